#pragma once

#include "composer/models/modelsDesign/ThemeBackground.h"

#include <optional>
#include <vector>

// One theme of a product: a name, an icon and its backgrounds.
class ThemeModel {
public:
    std::optional<QString> name;
    std::optional<QString> icon;
    std::vector<ThemeBackground> backgrounds;

    static ThemeModel fromJson(const Json &json);
    static ThemeModel fromJson(const JsonIn &in);
    Json toJson() const;
};
