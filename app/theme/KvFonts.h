#pragma once

#include <QFont>
#include <QString>

// The font provider: a text style by family name. Families come from the
// system's font packages; a family that cannot be resolved gives the fallback
// family, the first of the editor's font list.
class KvFonts {
public:
    // Registers the font families bundled with the application (the
    // "fonts" folder beside the executable, KELVORA_FONTS_DIR, or the
    // folder the set-up script filled); once per process, after the GUI
    // application exists. Returns how many files were loaded.
    static int loadBundledFonts();
    static QString fallbackFamily();
    // True when the family is installed (exact name, case-insensitive).
    static bool hasFamily(const QString &family);
    // `family` when installed, else the fallback family.
    static QString resolve(const QString &family);
    // The family the common text view takes for a requested name: "arimo" in
    // any case asks for Arimo, every other name for the fallback family.
    static QString familyForTypography(const QString &requested);
    static QFont font(const QString &family, double pixelSize, QFont::Weight weight);
};
