#include "theme/HexColor.h"

#include "utils/KvError.h"

namespace {

[[noreturn]] void formatError(const QString &original)
{
    throw KvException(QStringLiteral("FormatException: not a hexadecimal colour: \"") + original + QLatin1Char('"'));
}

} // namespace

HexColor::HexColor(const QString &hexText) : QColor(QColor::fromRgba(_getColorFromHex(hexText)))
{ }

quint32 HexColor::_getColorFromHex(const QString &hexText)
{
    QString hex = hexText.toUpper();
    hex.remove(QLatin1Char('#'));
    if (hex.size() == 10)
        hex.remove(QStringLiteral("0X"));
    else if (hex.size() == 8)
        hex.replace(QStringLiteral("0X"), QStringLiteral("FF"));
    else if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));

    // Only plain hexadecimal digits: no sign, no spaces, and nothing that
    // would not fit a 64-bit number.
    if (hex.isEmpty() || hex.size() > 16)
        formatError(hexText);
    quint64 value = 0;
    for (const QChar c : std::as_const(hex)) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            formatError(hexText);
        value = (value << 4) | quint64(digit);
    }
    // The colour keeps the low 32 bits: alpha, red, green, blue.
    return quint32(value & 0xFFFFFFFFu);
}
