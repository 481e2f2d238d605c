/*
 * Builds the small controls of the shop screens: text labels, round back arrows and a pill-shaped
 * button. popArrow() is backArrow() with a guarded pop as its action. The pill button keeps its
 * colours and radius in fields and rebuilds its whole style sheet from them when they or its
 * enabled state change.
 */
#include "screens/widgets/product/ShopWidgets.h"

#include "theme/AppColors.h"
#include "theme/KvFonts.h"

#include "widgets/Navigator.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace ShopWidgets {

QLabel *label(const QString &text, double size, QFont::Weight weight, QWidget *parent, const QColor &color)
{
    auto *l = new QLabel(text, parent);
    l->setFont(KvFonts::font(KvFonts::fallbackFamily(), size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(color)));
    l->setWordWrap(true);
    return l;
}

QToolButton *backArrow(QWidget *parent, std::function<void()> onTap)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("shopBack"));
    b->setIcon(b->style()->standardIcon(QStyle::SP_ArrowLeft));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("#shopBack { border: 1px solid %1; border-radius: 18px; background: white; }")
                         .arg(AppColors::css(AppColors::text)));
    // The button is also the connection's context, so the callback goes away with it. With an
    // empty onTap a click does nothing.
    QObject::connect(b, &QToolButton::clicked, b, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return b;
}

QToolButton *popArrow(QWidget *screen, QWidget *parent)
{
    // The arrow can have another parent and outlive the screen; the guard is then null and the
    // click is ignored.
    QPointer<QWidget> guard(screen);
    return backArrow(parent, [guard] {
        if (guard)
            if (Navigator *nav = Navigator::of(guard))
                nav->pop();
    });
}

} // namespace ShopWidgets

namespace {
constexpr int kShopWidgetsPadding = 16;
} // namespace

ShopPillButton::ShopPillButton(const QString &text, int width, int height, double fontSize, bool arrow, QWidget *parent)
    : QPushButton(arrow ? text + QStringLiteral("  ➜") : text, parent),
      m_ground(AppColors::color(AppColors::accent)),
      m_radius(height / 2)
{
    // Set before measuring, as fontMetrics() below follows the current font.
    setFont(KvFonts::font(KvFonts::fallbackFamily(), fontSize, QFont::DemiBold));
    // The width asked for is a minimum: a longer label (a variant's
    // description, say) widens the button instead of being cut on both sides.
    const int needed = fontMetrics().horizontalAdvance(QPushButton::text()) + 2 * kShopWidgetsPadding + 4;
    // A label 200 wide needs 200 + 2 * 16 + 4 = 236, so a requested width of 180 becomes 236 while
    // one of 300 stays.
    setFixedSize(qMax(width, needed), height);
    setCursor(Qt::PointingHandCursor);
    applyStyle();
}

void ShopPillButton::setColours(const QColor &ground, const QColor &text, const QColor &border)
{
    m_ground = ground;
    m_text = text;
    m_border = border;
    applyStyle();
}

void ShopPillButton::setRadius(int radius)
{
    m_radius = radius;
    applyStyle();
}

void ShopPillButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // applyStyle() sets a style sheet, which itself sends a change event here; reacting to
    // EnabledChange only keeps this from looping.
    if (event->type() == QEvent::EnabledChange)
        applyStyle();
}

void ShopPillButton::applyStyle()
{
    // m_ground is left alone while the button is disabled, so enabling it again brings its own
    // colour back.
    const QColor ground = isEnabled() ? m_ground : AppColors::color(AppColors::border);
    setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: 0 %6px; }"
            "QPushButton:hover { border: 2px solid %5; }")
            .arg(AppColors::css(ground), AppColors::css(m_text), AppColors::css(m_border))
            .arg(m_radius)
            .arg(isEnabled() ? AppColors::css(ground.darker(115)) : AppColors::css(ground))
            .arg(kShopWidgetsPadding));
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
