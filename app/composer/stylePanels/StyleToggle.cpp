/*
 * Paints a 32 by 32 button showing either a styled letter or an alignment glyph. A click does not
 * change the on state by itself: the owner calls setOn(), and the setters schedule a repaint.
 */
#include "composer/stylePanels/StyleToggle.h"
#include "theme/AppColors.h"

#include <QPainter>

StyleToggle::StyleToggle(const QString &letter, QWidget *parent) : QAbstractButton(parent)
{
    setText(letter);
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    m_font = font();
    m_font.setPixelSize(16);
}

void StyleToggle::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void StyleToggle::setLetterStyle(bool bold, bool italic, bool underline)
{
    m_font.setBold(bold);
    m_font.setItalic(italic);
    m_font.setUnderline(underline);
    update();
}

void StyleToggle::setAlignmentGlyph(int alignment)
{
    m_alignGlyph = alignment;
    update();
}

void StyleToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel border reaches one pixel outside its path, so the box is inset by one to avoid
    // clipping.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(borderColor(), m_on ? 2 : 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 4, 4);
    p.setPen(AppColors::color(AppColors::textStrong));
    if (m_alignGlyph < 0) {
        p.setFont(m_font);
        p.drawText(box, Qt::AlignCenter, text());
        return;
    }
    p.setPen(QPen(AppColors::color(AppColors::iconInk), 2, Qt::SolidLine, Qt::RoundCap));
    // The lines share a band from x = 8 to 24. The second, 10 wide, runs 8 to 18 when left
    // aligned, 11 to 21 centred and 14 to 24 right aligned.
    const double widths[] = {16, 10, 14, 8};
    for (int i = 0; i < 4; ++i) {
        const double w = widths[i];
        const double y = 10 + i * 4;
        double x = 8;
        if (m_alignGlyph == 1)
            x = 16 - w / 2;
        else if (m_alignGlyph == 2)
            x = 24 - w;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
}
