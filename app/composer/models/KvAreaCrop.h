#pragma once

#include "utils/KvJson.h"

// The crop of a photo as fractions (0 to 1) of the full-size image.
class KvAreaCrop {
public:
    double top = 0.0;
    double left = 0.0;
    double width = 0.0;
    double height = 0.0;

    KvAreaCrop() = default;
    KvAreaCrop(double top, double left, double width, double height);

    static KvAreaCrop fromJson(const Json &json);
    static KvAreaCrop fromJson(const JsonIn &in);
    Json toJson() const;

    bool operator==(const KvAreaCrop &) const = default;
};
