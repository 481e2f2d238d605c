/*
 * Gives a menu rows of fixed height with an icon at the left and text beside it, by means of a
 * style that wraps the application's usual one. Measuring and painting rely on the same constants,
 * so the width asked for is the width the text gets. Separators and other controls pass through to
 * the wrapped style.
 */
#include "composer/widgets/KvMenuRows.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// The cast gives null for a null option or one of another type, so true also guarantees that the
// static casts below are valid.
bool isRow(const QStyleOption *option)
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    return item && item->menuItemType != QStyleOptionMenuItem::Separator;
}

class MenuRowStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize)
            return kvmenurows::kIconSize;
        // Keeps the rows inside the menu's outline, which they would paint over.
        if (metric == PM_MenuPanelWidth)
            return std::max(1, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type != CT_MenuItem || !isRow(option))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = static_cast<const QStyleOptionMenuItem *>(option);
        const int text = item->fontMetrics.horizontalAdvance(item->text);
        // Mirrors partsOf(): taking the paddings, icon and gap off this width leaves exactly the
        // text's advance, so nothing is elided at the preferred size. A change to one needs the
        // same change to the other.
        return {kvmenurows::kPadding + kvmenurows::kIconSize + kvmenurows::kGap + text + kvmenurows::kPadding,
                kvmenurows::kRowHeight};
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element != CE_MenuItem || !isRow(option)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const auto *item = static_cast<const QStyleOptionMenuItem *>(option);
        const bool enabled = item->state & State_Enabled;
        // A disabled row is not highlighted even when the pointer is on it.
        const bool selected = enabled && (item->state & State_Selected);
        const kvmenurows::RowParts parts = kvmenurows::partsOf(item->rect);
        painter->save();
        // Unselected rows show the menu's own background.
        if (selected)
            painter->fillRect(item->rect, item->palette.highlight());
        if (!item->icon.isNull())
            item->icon.paint(painter, parts.icon, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        painter->setFont(item->font);
        painter->setPen(selected ? item->palette.highlightedText().color()
                                 : item->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                                       QPalette::WindowText));
        // The text is shortened with an ellipsis when the row is narrower than it asked to be.
        painter->drawText(parts.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          item->fontMetrics.elidedText(item->text, Qt::ElideRight, parts.text.width()));
        painter->restore();
    }
};

QStyle *sharedStyle()
{
    // Owned by the application, so that it goes before the style it wraps.
    static QPointer<MenuRowStyle> shared;
    // The guarded pointer turns null when the application deletes the style, so a later call
    // builds a new one and does not return a dangling pointer.
    if (!shared) {
        shared = new MenuRowStyle();
        shared->setParent(qApp);
    }
    return shared;
}

} // namespace

namespace kvmenurows {

RowParts partsOf(const QRect &row)
{
    const QRect icon(row.left() + kPadding, row.top() + (row.height() - kIconSize) / 2, kIconSize, kIconSize);
    // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the edge.
    // The same holds for the row's right side below.
    const int textLeft = icon.right() + 1 + kGap;
    return {icon, QRect(textLeft, row.top(), row.right() + 1 - kPadding - textLeft, row.height())};
}

void apply(QMenu *menu)
{
    // partsOf() places the icon from the left and does not mirror, so the direction is fixed to
    // match it in right-to-left locales too.
    menu->setLayoutDirection(Qt::LeftToRight);
    // QWidget::setStyle() does not take ownership, which is why one style can serve many menus.
    menu->setStyle(sharedStyle());
}

} // namespace kvmenurows
