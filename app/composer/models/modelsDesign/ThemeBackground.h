#pragma once

#include "utils/KvJson.h"

#include <optional>

// One background picture of a theme. The editor also makes ones that hold
// only the picture address (cover backgrounds of the product design).
class ThemeBackground {
public:
    std::optional<qint64> id;
    std::optional<QString> background;

    ThemeBackground() = default;
    ThemeBackground(std::optional<qint64> id, std::optional<QString> background);

    static ThemeBackground fromJson(const Json &json);
    static ThemeBackground fromJson(const JsonIn &in);
    Json toJson() const;

    bool operator==(const ThemeBackground &) const = default;
};
