#pragma once

#include "utils/KvJson.h"

#include <QString>

// A font family choice of the text panel; its identifier is its name.
struct FontFamilyModel {
    QString idFontFamily;
    QString fontFamily;

    static FontFamilyModel named(const QString &family) { return {family, family}; }
    Json toJson() const;
};
