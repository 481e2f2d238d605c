#pragma once

#include <QColor>
#include <QString>

// A colour written as hexadecimal text, as projects and backend records store
// them: "#RRGGBB", "RRGGBB", "AARRGGBB" or the same with a "0x" prefix.
class HexColor : public QColor {
public:
    // Throws KvException when the text is not a hexadecimal number.
    explicit HexColor(const QString &hexText);

    // The 32-bit ARGB value the text stands for (alpha in bits 24 to 31).
    // A six-digit text is opaque; an eight-digit text keeps its own alpha;
    // any other length is read as it stands, so "FFF" has alpha 0.
    static quint32 _getColorFromHex(const QString &hexText);
};
