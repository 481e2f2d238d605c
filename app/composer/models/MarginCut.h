#pragma once

#include "utils/KvJson.h"

#include <memory>
#include <optional>

// The cut margins of a page. Pages copied from one another share one cut.
class MarginCut {
public:
    QString margin_color;
    qint64 margin_width = 0;
    qint64 margin_height = 0;
    qint64 margin_border_width = 0;
    qint64 margin_alfa = 0; // 0..255
    std::optional<qint64> spine_book;

    MarginCut() = default;
    MarginCut(QString marginColor, qint64 marginWidth, qint64 marginHeight, qint64 marginBorderWidth, qint64 marginAlfa,
              std::optional<qint64> spineBook = std::nullopt);

    static MarginCut fromJson(const Json &json);
    static MarginCut fromJson(const JsonIn &in);
    Json toJson() const;
};

using MarginCutPtr = std::shared_ptr<MarginCut>;
