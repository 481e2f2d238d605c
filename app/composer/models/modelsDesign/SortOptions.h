#pragma once

#include "utils/KvJson.h"

// One entry of a short choice list (photo tray order and filter, contact reasons).
class SortOptions {
public:
    qint64 id = 0;
    QString description;

    SortOptions() = default;
    SortOptions(qint64 id, QString description);

    Json toJson() const;

    bool operator==(const SortOptions &) const = default;
};
