/*
 * A button made of child labels, an icon and a text in a row or a column, with a thin border while
 * the mouse is over it. The constructor builds everything from the options, which are kept because
 * the click handler calls onTap from them. Enter and leave events only change the border colour
 * and ask for a repaint; paintEvent() draws that border, and the labels draw themselves.
 */
#include "composer/widgets/IconTextButton.h"

#include "theme/AppColors.h"
#include "theme/KvAssets.h"
#include "theme/KvFonts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
// kMargin lies outside the border and kPadding inside it; with 1 for the line itself the content
// starts 5 from the edge.
constexpr int kMargin = 2;
constexpr int kPadding = 2;
} // namespace

IconTextButton::IconTextButton(IconTextButtonOptions options, QWidget *parent)
    : QAbstractButton(parent), m_options(std::move(options))
{
    setToolTip(m_options.toolTip);
    setText(m_options.text);
    setMinimumSize(m_options.minWidth + 2 * kMargin, m_options.minHeight + 2 * kMargin);
    // The options give sizes without the margin, so 28 becomes 32. QWIDGETSIZE_MAX means no limit
    // and is passed on unchanged, since adding to it would exceed what Qt accepts.
    setMaximumSize(m_options.maxWidth == QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : m_options.maxWidth + 2 * kMargin,
                   m_options.maxHeight == QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : m_options.maxHeight + 2 * kMargin);
    if (isTappable()) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }

    QBoxLayout *box = m_options.inVertical ? static_cast<QBoxLayout *>(new QVBoxLayout(this))
                                           : static_cast<QBoxLayout *>(new QHBoxLayout(this));
    const int inset = kMargin + kPadding + 1;
    box->setContentsMargins(inset, inset, inset, inset);
    box->setSpacing(0);
    box->addStretch(1);

    const int side = qMax(1, qRound(m_options.icoWidth));
    if (!m_options.iconData.isNull()) {
        m_icon = new QLabel(this);
        m_icon->setPixmap(KvAssets::tinted(m_options.iconData, side, m_options.fontColor));
    } else if (!m_options.asset.isEmpty()) {
        m_icon = new QLabel(this);
        const QPixmap pm = KvAssets::pixmap(m_options.asset);
        if (!pm.isNull()) {
            // Twice the pixels at a ratio of 2 keeps the picture sharp on dense screens: a side of
            // 18 gives 36 pixels shown 18 wide.
            QPixmap scaled = pm.scaledToWidth(side * 2, Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(2);
            m_icon->setPixmap(scaled);
        }
    }
    if (m_icon) {
        // The labels cover the button, so they let the mouse through for it to receive the clicks.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->addWidget(m_icon, 0, Qt::AlignCenter);
    }
    if (!m_options.text.isEmpty()) {
        if (m_icon)
            box->addSpacing(qRound(m_options.spaceIconText));
        m_label = new QLabel(m_options.text, this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFont(KvFonts::font(KvFonts::fallbackFamily(), m_options.fontSize, QFont::Normal));
        // Its own style sheet, so a styled ancestor cannot take the colour away.
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(m_options.fontColor)));
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->addWidget(m_label, 0, Qt::AlignCenter);
    }
    box->addStretch(1);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_options.onTap)
            m_options.onTap();
    });
}

QSize IconTextButton::sizeHint() const
{
    // The content's wish is held within the fixed limits, the maximum having the last word.
    return layout()->sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
}

QSize IconTextButton::minimumSizeHint() const
{
    return minimumSize();
}

void IconTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_border.alpha() == 0)
        return;
    p.setPen(QPen(m_border, 1));
    p.setBrush(Qt::NoBrush);
    // The half pixel puts the 1 wide line on whole pixels, and the margin keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(kMargin + 0.5, kMargin + 0.5, -kMargin - 0.5, -kMargin - 0.5), 4, 4);
}

void IconTextButton::enterEvent(QEnterEvent *event)
{
    if (isTappable()) {
        m_border = QColor::fromRgba(kHoverColor);
        update();
    }
    QAbstractButton::enterEvent(event);
}

void IconTextButton::leaveEvent(QEvent *event)
{
    // Reset without asking isTappable(), so no border stays behind if that changed while the mouse
    // was inside.
    m_border = Qt::transparent;
    update();
    QAbstractButton::leaveEvent(event);
}
