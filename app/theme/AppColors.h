#pragma once

#include <QColor>

// The colours the common views share. Values are 32-bit ARGB.
namespace AppColors {

inline constexpr QRgb accent = 0xFFFF6600; // default buttons, icons, dialog titles, hover outlines
inline constexpr QRgb text = 0xFF3D3D3D; // default text, captions, hairline outlines
inline constexpr QRgb placeholder = 0xFF797979; // hints inside empty fields
inline constexpr QRgb crumbLink = 0xFF3A589B; // breadcrumb items that can be chosen
inline constexpr QRgb neutralButton = 0xFF9E9E9E; // grey of "OK"-only dialogs
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb transparent = 0x00000000;
inline constexpr QRgb waitingFill = 0x4DC8C8C8; // 0xFFC8C8C8 at 30 % opacity
inline constexpr QRgb waitingOutline = 0xFFF0EFEF;

inline QColor color(QRgb argb)
{
    return QColor::fromRgba(argb);
}

// "#AARRGGBB" for style sheets, which read the alpha first.
QString css(const QColor &c);

} // namespace AppColors
