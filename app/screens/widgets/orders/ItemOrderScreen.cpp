/*
 * Supplies two list models and the delegates that paint their rows: orders as cards with a link,
 * and the products of an order as a four-column table row. The setters replace a model's whole
 * content inside a reset, which makes the views read it again. The order card takes its data
 * straight from OrdersModel, the product row through item roles. Painting and mouse handling share
 * linkRect(), so the clickable area follows the drawn link, and a left release on it emits
 * openRequested.
 */
#include "screens/widgets/orders/ItemOrderScreen.h"

#include "theme/AppColors.h"
#include "theme/KvFonts.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr QRgb kItemOrderScreenBorder = AppColors::border;
constexpr int kLabelColumn = 90;
constexpr int kValueColumn = 170;
constexpr int kCardWidth = kLabelColumn + kValueColumn + 30;
constexpr int kRow = 26;

QFont orderFont(double size, QFont::Weight weight)
{
    return KvFonts::font(KvFonts::fallbackFamily(), size, weight);
}
} // namespace

// --- order list -------------------------------------------------------------

int OrdersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_orders.size());
}

const OrderListModel *OrdersModel::order(int row) const
{
    // A negative row is rejected before the cast to size_t would turn it into a huge number. The
    // pointer leads into m_orders and holds only until the next setOrders().
    return row >= 0 && size_t(row) < m_orders.size() ? &m_orders[size_t(row)] : nullptr;
}

QVariant OrdersModel::data(const QModelIndex &index, int role) const
{
    const OrderListModel *o = index.isValid() ? order(index.row()) : nullptr;
    if (!o || role != Qt::DisplayRole)
        return {};
    return o->idOrder ? QString::number(*o->idOrder) : QString();
}

void OrdersModel::setOrders(std::vector<OrderListModel> orders)
{
    beginResetModel();
    m_orders = std::move(orders);
    endResetModel();
}

// cardRect() reserves height for four rows, so a further entry needs a change there too. Only
// payed equal to 1 adds the word: an amount of 12,50 then reads "12,50 Pagato".
std::vector<std::pair<QString, QString>> ItemOrderScreen::rows(const OrderListModel &order)
{
    const QString paid = order.payed == 1 ? QStringLiteral("Pagato") : QString();
    return {
        {QStringLiteral("N° Ordine:"), order.idOrder ? QString::number(*order.idOrder) : QString()},
        {QStringLiteral("Data:"), order.date.value_or(QString())},
        {QStringLiteral("Prezzo:"), order.amount.value_or(QString()) + QLatin1Char(' ') + paid},
        {QStringLiteral("Stato:"), order.status.value_or(QString())},
    };
}

QRect ItemOrderScreen::cardRect(const QRect &cell) const
{
    // Keeps at least 4 pixels free on each side and centres the card. Four rows of 26 plus 52 for
    // padding and link make a height of 156, so a 300 x 170 cell gets a 290 x 156 card, 5 from the
    // left and 7 from the top.
    const int width = qMin(kCardWidth, cell.width() - 8);
    const int height = qMin(4 * kRow + 52, cell.height() - 8);
    return {cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2, width, height};
}

QRect ItemOrderScreen::linkRect(const QRect &cell) const
{
    const QRect card = cardRect(cell);
    // Measured with the font paint() uses for the link; the two must change together, or the
    // clickable area no longer fits the text. In a 156 high card the link starts at 155 - 36 =
    // 119, just below the rows, which end at 12 + 4 * 26 = 116.
    const int width = QFontMetrics(orderFont(14, QFont::Bold)).horizontalAdvance(linkText) + 4;
    return {card.right() - 14 - width, card.bottom() - 36, width, 26};
}

QSize ItemOrderScreen::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tile;
}

void ItemOrderScreen::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // With a proxy model in between, the cast gives null and nothing is painted.
    const auto *model = qobject_cast<const OrdersModel *>(index.model());
    const OrderListModel *order = model ? model->order(index.row()) : nullptr;
    if (!order)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    p->fillPath(shape, Qt::white);
    p->setPen(QPen(AppColors::color(kItemOrderScreenBorder), 1));
    p->drawPath(shape);

    const double left = card.left() + 14;
    // A full 290 wide card gives 175 here; the minimum of 10 keeps the width positive in a very
    // narrow cell.
    const double valueWidth = qMax(10.0, card.right() - 10 - left - kLabelColumn);
    double y = card.top() + 12;
    const QFont labelFont = orderFont(14, QFont::Normal);
    const QFont valueFont = orderFont(14, QFont::Bold);
    for (const auto &[label, value] : rows(*order)) {
        p->setPen(AppColors::color(AppColors::text));
        p->setFont(labelFont);
        p->drawText(QRectF(left, y, kLabelColumn, kRow), Qt::AlignLeft | Qt::AlignVCenter, label);
        p->setFont(valueFont);
        p->setPen(Qt::black);
        p->drawText(QRectF(left + kLabelColumn, y, valueWidth, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(valueFont).elidedText(value, Qt::ElideRight, valueWidth));
        y += kRow;
    }
    const QRect link = linkRect(option.rect);
    p->setFont(orderFont(14, QFont::Bold));
    p->setPen(AppColors::color(AppColors::accent));
    p->drawText(link, Qt::AlignRight | Qt::AlignVCenter, linkText);
    p->restore();
}

bool ItemOrderScreen::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const auto *orders = qobject_cast<const OrdersModel *>(model);
    const OrderListModel *order = orders ? orders->order(index.row()) : nullptr;
    if (!order)
        return false;
    // With no button held, moves arrive only if the view has mouse tracking on. Returning false
    // leaves the event to the view.
    if (event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            view->viewport()->setCursor(
                linkRect(option.rect).contains(move->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *release = static_cast<QMouseEvent *>(event);
    if (release->button() != Qt::LeftButton || !linkRect(option.rect).contains(release->position().toPoint()))
        return false;
    // An order without an id is announced as 0.
    Q_EMIT openRequested(order->idOrder.value_or(0));
    return true;
}

// --- product table ----------------------------------------------------------

int OrderProductsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant OrderProductsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_products.size())
        return {};
    const auto texts = ItemOrderProduct::cells(m_products[size_t(index.row())]);
    if (role == Qt::DisplayRole)
        return texts[0];
    // One index carries all four columns, as Qt::UserRole + 0 to + 3, and paint() asks for them
    // that way; + 2 is the price before the discount.
    if (role >= Qt::UserRole && role < Qt::UserRole + 4)
        return texts[size_t(role - Qt::UserRole)];
    return {};
}

void OrderProductsModel::setProducts(std::vector<OrderProductDetails> products)
{
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

std::array<QString, 4> ItemOrderProduct::cells(const OrderProductDetails &product)
{
    // A missing value becomes emptyCell, an empty text stays empty. For a price of 10,00, a
    // strikethrough price of 12,00 shows 12,00, an empty one shows 10,00 and a missing one shows
    // emptyCell.
    auto orEmpty = [](const std::optional<QString> &value) { return value ? *value : emptyCell; };
    // Without a price before the discount (the empty text), the price itself.
    const std::optional<QString> before = product.strikethroughPrices && product.strikethroughPrices->isEmpty()
        ? product.price
        : product.strikethroughPrices;
    return {orEmpty(product.product), orEmpty(product.copy), orEmpty(before), orEmpty(product.price)};
}

QSize ItemOrderProduct::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_width, kRowHeight};
}

void ItemOrderProduct::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    double x = option.rect.left();
    const QFont normal = orderFont(13, QFont::Normal);
    const QFont semiBold = orderFont(13, QFont::DemiBold);
    for (int c = 0; c < 4; ++c) {
        // The half-pixel offset puts the thin frame on whole pixels. A 100 wide column starting at
        // 0 is framed from 0.5 to 99.5 and the next one starts at 100.5, so neighbouring borders
        // lie side by side.
        const QRectF cell(x + 0.5, option.rect.top() + 0.5, columnWidths[c] - 1, kRowHeight - 1);
        p->setPen(QPen(AppColors::color(kItemOrderScreenBorder), 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(cell);
        p->setPen(Qt::black);
        p->setFont(c == 3 ? semiBold : normal);
        const QString text = index.data(Qt::UserRole + c).toString();
        const QRectF inner = cell.adjusted(6, 0, -6, 0);
        p->drawText(inner, (c >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                    QFontMetricsF(p->font()).elidedText(text, Qt::ElideRight, inner.width()));
        x += columnWidths[c];
    }
    p->restore();
}
