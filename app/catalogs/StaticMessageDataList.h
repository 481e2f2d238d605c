#pragma once

#include "screens/Home/MessageData.h"
#include "utils/KvJson.h"

#include <QString>
#include <vector>

// The cached home offers of one tag ("HOME"). Writer only.
struct StaticMessageDataList {
    QString tag;
    std::vector<MessageData> messageDataList;

    Json toJson() const;
};
