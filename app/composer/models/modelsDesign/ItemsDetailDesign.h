#pragma once

#include "utils/KvJson.h"

#include <optional>

// One item of the design catalogue: a quotation (1), a design (2), a frame
// (3) or a shape (4). The type is never taken from the JSON: the reader is
// told which catalogue the item belongs to.
class ItemsDetailDesign {
public:
    std::optional<qint64> id;
    std::optional<qint64> id_master;
    std::optional<qint64> actived;
    std::optional<QString> image_url;
    std::optional<QString> image_base64;
    qint64 id_design_type = 2;

    static ItemsDetailDesign fromJson(const Json &json, qint64 designType);
    static ItemsDetailDesign fromJson(const JsonIn &in, qint64 designType);
    Json toJson() const;
};
