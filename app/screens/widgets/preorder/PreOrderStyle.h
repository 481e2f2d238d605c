#pragma once

#include "theme/AppColors.h"
#include "theme/KvFonts.h"

#include <QLabel>
#include <QString>

// Text and colour choices shared by the cart's views.
namespace PreOrderStyle {

inline constexpr QRgb grey = 0xFF8A8A8A;
inline constexpr QRgb red = 0xFFD32F2F;
inline constexpr QRgb border = 0xFFE3E3E3;
inline constexpr QRgb ground = 0xFFF6F6F6;

inline QFont font(double px, QFont::Weight weight = QFont::Normal)
{
    return KvFonts::font(QStringLiteral("OpenSans"), px, weight);
}

// A label that keeps its text on one line unless `wrap`.
inline QLabel *label(QWidget *parent, double px, QFont::Weight weight, QRgb color, bool wrap = false)
{
    auto *l = new QLabel(parent);
    l->setFont(font(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, AppColors::color(color));
    l->setPalette(pal);
    l->setWordWrap(wrap);
    l->setTextFormat(Qt::PlainText);
    return l;
}

inline void setStruck(QLabel *l, bool struck)
{
    QFont f = l->font();
    f.setStrikeOut(struck);
    l->setFont(f);
}

// Hides a label whose text is empty, so empty rows take no room.
inline void setTextShown(QLabel *l, const QString &text)
{
    if (l->text() != text)
        l->setText(text);
    l->setVisible(!text.isEmpty());
}

} // namespace PreOrderStyle
