#pragma once

#include "utils/KvJson.h"

#include <optional>

// One entry of a text box's list of offered sizes; carried as the design gives it.
class FontSize {
public:
    std::optional<QString> size_text;
    std::optional<qint64> font_size;

    static FontSize fromJson(const Json &json);
    static FontSize fromJson(const JsonIn &in);
    Json toJson() const;

    bool operator==(const FontSize &) const = default;
};
