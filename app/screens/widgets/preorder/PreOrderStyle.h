#pragma once

#include "theme/AppColors.h"
#include "theme/KvFonts.h"

#include <QLabel>
#include <QString>

// Text and colour choices shared by the cart's views.
namespace PreOrderStyle {

inline constexpr QRgb grey = AppColors::captionGrey;
inline constexpr QRgb red = AppColors::warningRed;
inline constexpr QRgb border = AppColors::cartBorder;
inline constexpr QRgb ground = AppColors::cartGround;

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
