#pragma once

#include "utils/KvJson.h"

#include <QString>

// A font size choice of the text panel; its identifier is its text.
struct FontSizeModel {
    QString idFontSize;
    QString fontSize;

    static FontSizeModel named(const QString &size) { return {size, size}; }
    Json toJson() const;
};
