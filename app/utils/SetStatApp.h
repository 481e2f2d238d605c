#pragma once

#include <QCoro/QCoroTask>

// The usage statistic sent after an automatic composition.
class SetStatApp {
public:
    SetStatApp() = delete;
    // 0 after a request whose reply could be read, -1 on any failure.
    static QCoro::Task<int> SendDataStat();
};
