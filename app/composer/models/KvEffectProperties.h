#pragma once

#include "utils/KvJson.h"

#include <optional>

// Border and shadow settings of a page element. Colours are 32-bit ARGB.
class KvEffectProperties {
public:
    std::optional<double> borderWidth;
    std::optional<qint64> borderColor;
    std::optional<double> borderColorOpacity;
    std::optional<qint64> boxShadowColor;
    std::optional<double> boxShadowOpacity;
    std::optional<double> boxShadowBlur;
    std::optional<double> boxShadowSize;
    std::optional<qint64> applyShadow = 0;
    std::optional<qint64> applyBorder = 0;

    // The reader gives 0 for absent numbers, always blur 3.0 and size 0.0;
    // the writer always writes radius 0.0 and blur 3.0.
    static KvEffectProperties fromJson(const Json &json);
    static KvEffectProperties fromJson(const JsonIn &in);
    Json toJson() const;

    bool operator==(const KvEffectProperties &) const = default;
};
