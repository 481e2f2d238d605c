#pragma once

#include "composer/models/modelsDesign/ThemeBackground.h"

#include <optional>

// A background chosen by the user, with its position in its theme's list.
class SubThemeDetails {
public:
    std::optional<ThemeBackground> themeBackground;
    std::optional<qint64> index;

    SubThemeDetails() = default;
    SubThemeDetails(std::optional<ThemeBackground> themeBackground, std::optional<qint64> index);

    static SubThemeDetails fromJson(const Json &json);
    static SubThemeDetails fromJson(const JsonIn &in);
    Json toJson() const;
};
