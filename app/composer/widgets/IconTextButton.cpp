#include "composer/widgets/IconTextButton.h"

#include "theme/KvAssets.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kMargin = 2;
constexpr double kPadding = 2;
}

IconTextButton::IconTextButton(Params params, QWidget *parent)
    : QWidget(parent)
    , m_params(std::move(params))
{
    setAttribute(Qt::WA_Hover, bool(m_params.on_Tap));
    setToolTip(m_params.tool_tip);
    if (m_params.on_Tap)
        setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(std::max(1, int(std::lround(m_params.font_size))));
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSizeF IconTextButton::contentSize() const
{
    const bool hasIcon = !m_params.iconData.isNull() || !m_params.asset.isEmpty();
    const QSizeF icon = hasIcon ? QSizeF(m_params.ico_width, m_params.ico_width) : QSizeF();
    QSizeF text;
    if (!m_params.text.isEmpty())
        text = QFontMetricsF(font()).size(0, m_params.text);
    const double gap = m_params.space_icon_text;
    if (m_params.inVertical)
        return QSizeF(std::max(icon.width(), text.width()), icon.height() + gap + text.height());
    return QSizeF(icon.width() + gap + text.width(), std::max(icon.height(), text.height()));
}

QSize IconTextButton::sizeHint() const
{
    const QSizeF c = contentSize();
    const double inner = 2 * (kPadding + 1);
    const double w = std::clamp(c.width() + inner, m_params.min_width, m_params.max_width);
    const double h = std::clamp(c.height() + inner, m_params.min_height, m_params.max_height);
    return QSize(int(std::ceil(w + 2 * kMargin)), int(std::ceil(h + 2 * kMargin)));
}

void IconTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    p.setPen(QPen(m_border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    const QSizeF c = contentSize();
    QPointF origin = box.center() - QPointF(c.width() / 2, c.height() / 2);
    const double iw = m_params.ico_width;
    QRectF iconRect;
    if (!m_params.iconData.isNull() || !m_params.asset.isEmpty()) {
        iconRect = m_params.inVertical ? QRectF(QPointF(box.center().x() - iw / 2, origin.y()), QSizeF(iw, iw))
                                       : QRectF(QPointF(origin.x(), box.center().y() - iw / 2), QSizeF(iw, iw));
        if (!m_params.iconData.isNull()) {
            const QPixmap pm = KvAssets::tinted(m_params.iconData, int(std::lround(iw)), m_params.font_color);
            p.drawPixmap(iconRect.toRect(), pm);
        } else {
            const QPixmap pm = KvAssets::pixmap(m_params.asset);
            if (!pm.isNull())
                p.drawPixmap(iconRect.toRect(), pm.scaled(iconRect.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    if (!m_params.text.isEmpty()) {
        p.setPen(m_params.font_color);
        p.setFont(font());
        const QSizeF t = QFontMetricsF(font()).size(0, m_params.text);
        QRectF textRect;
        if (m_params.inVertical) {
            const double top = iconRect.isNull() ? origin.y() : iconRect.bottom() + m_params.space_icon_text;
            textRect = QRectF(box.left(), top, box.width(), t.height());
            p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, m_params.text);
        } else {
            const double left = iconRect.isNull() ? origin.x() : iconRect.right() + m_params.space_icon_text;
            textRect = QRectF(left, box.center().y() - t.height() / 2, t.width() + 1, t.height());
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_params.text);
        }
    }
}

void IconTextButton::enterEvent(QEnterEvent *)
{
    if (!m_params.on_Tap)
        return;
    m_border = hoverColor();
    update();
}

void IconTextButton::leaveEvent(QEvent *)
{
    if (!m_params.on_Tap)
        return;
    m_border = Qt::transparent;
    update();
}

void IconTextButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_params.on_Tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_params.on_Tap();
}
