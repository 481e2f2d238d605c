#pragma once

#include <QCoro/QCoroTask>

// Starts a task without waiting for it. A failure is caught and recorded as a
// non-fatal error (crash reporter and console); it never reaches the caller.
void kvLaunch(QCoro::Task<> task, const char *what = "kvLaunch");

// Fixed waits of the application. A setting scales them (tests set 0, which
// makes every wait return at once).
class KvDelay {
public:
    static QCoro::Task<> wait(int milliseconds);
    static double scale();
    static void setScale(double scale);
    static void resetForTests();
};
