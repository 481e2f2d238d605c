#pragma once

#include "utils/KvJson.h"

// One entry of the editor's page drop-down.
class PagingDesc {
public:
    qint64 index = 0;
    QString description;

    PagingDesc() = default;
    PagingDesc(qint64 index, QString description);

    Json toJson() const;
    bool operator==(const PagingDesc &) const = default;
};
