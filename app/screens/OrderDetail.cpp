/*
 * Shows one order in a card that is built with empty labels and filled when the reply arrives.
 * build() creates the widgets and files the row labels by position, refresh() copies m_state into
 * them, and createProductSheet() fetches the order, updates m_state and the product model, then
 * calls refresh() again. build() has to run before the first refresh(), which dereferences all
 * eight row labels and four address labels without a check. Until the reply is in, the left block
 * shows a loader, the right block a blank page, and the bottom block is hidden.
 */
#include "screens/OrderDetail.h"

#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/orders/ItemOrderScreen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/Header/Header.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr QRgb kOrderDetailBorder = AppColors::border;
constexpr QRgb kShade = AppColors::shade;

// Creates the labels for both fixed captions and backend values. Plain text is forced because
// QLabel would otherwise guess the format, and a value that looks like markup would be rendered as
// rich text instead of shown as it came.
QLabel *detailTextLabel(const QString &text, double size, QFont::Weight weight, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(KvFonts::font(KvFonts::fallbackFamily(), size, weight));
    return l;
}
} // namespace

OrderDetail::OrderDetail(Args args, QWidget *parent) : QWidget(parent), m_args(args)
{
    setObjectName(QStringLiteral("orderDetail"));
    build();
    refresh();
    kvLaunchNextTurn(
        this, [this] { return createProductSheet(); }, "OrderDetail::createProductSheet");
}

// Builds one caption and value pair with empty texts and files both labels under their position,
// where refresh() finds them. Money rows get a narrow, right-aligned value so the amounts line up
// in a column; in other rows the value takes the remaining width.
QWidget *OrderDetail::detailRowWidget(int position, int labelWidth, bool money, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(4);
    auto *label = detailTextLabel(QString(), 14, QFont::Normal, row);
    label->setFixedWidth(labelWidth);
    label->setObjectName(QStringLiteral("orderDetailLabel%1").arg(position));
    // Ordinary values are bold. Among the money rows 5, 6 and 7 only the last is bold and the
    // other two are semi-bold, so row 7 stands out.
    const QFont::Weight weight = !money ? QFont::Bold : position == 7 ? QFont::Bold : QFont::DemiBold;
    auto *value = detailTextLabel(QString(), 14, weight, row);
    value->setObjectName(QStringLiteral("orderDetailValue%1").arg(position));
    line->addWidget(label);
    if (money) {
        value->setFixedWidth(60);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
    } else {
        line->addWidget(value, 1);
    }
    // The arrays have eight slots and the index is not checked, so a position must lie between 0
    // and 7. leftRows, rightRows and moneyRows together name each of the eight exactly once. A
    // position dropped from them would leave a null label for refresh() to dereference.
    m_detailLabels[size_t(position)] = label;
    m_detailValues[size_t(position)] = value;
    return row;
}

void OrderDetail::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The window is measured once, here, and the fixed sizes below do not follow a later resize.
    // For a window of 1600 x 1000 the card is 1040 wide, the left and right blocks are 480 each,
    // and the bottom block is 900 x 400.
    const QSize window = KvWindowMetrics::windowSize(this);
    const int w = window.width();
    const int h = window.height();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header =
        new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);
    column->addSpacing(20);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("orderDetailCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name. Without that selector the border and radius would also
    // reach the labels inside the card, since QLabel is a QFrame too.
    card->setStyleSheet(
        QStringLiteral("#orderDetailCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(AppColors::css(AppColors::color(kOrderDetailBorder))));
    card->setFixedWidth(qRound(w * 0.65));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(10, 10, 10, 10);
    m_back = new QToolButton(card);
    m_back->setObjectName(QStringLiteral("orderDetailBack"));
    m_back->setIcon(KvGlyphs::icon(KvGlyphs::Glyph::ArrowBack, 24, Qt::black));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    cardRow->addWidget(m_back, 0, Qt::AlignTop);

    auto *content = new QVBoxLayout;
    content->setSpacing(10);
    auto *blocks = new QHBoxLayout;
    blocks->setSpacing(20);
    blocks->addStretch(1);

    // Left block: rows 1, 0 and 2, or the waiting indicator.
    m_left = new QStackedWidget(card);
    m_left->setFixedSize(qRound(w * 0.3), 180);
    // Page 0 is the loader and page 1 the rows; refresh() selects them by number, so the order of
    // the two addWidget() calls matters.
    m_left->addWidget(new AppLoader(m_left));
    auto *leftRowsBox = new QWidget(m_left);
    auto *leftColumn = new QVBoxLayout(leftRowsBox);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    for (int position : leftRows)
        leftColumn->addWidget(detailRowWidget(position, 130, false, leftRowsBox));
    leftColumn->addStretch(1);
    m_left->addWidget(leftRowsBox);
    blocks->addWidget(m_left);

    // Right block: the address, then rows 3 and 4; empty while loading.
    m_right = new QStackedWidget(card);
    m_right->setFixedSize(qRound(w * 0.3), 180);
    // The blank page 0 keeps this block's place while loading, so it can be switched with the same
    // numbers as the left block.
    m_right->addWidget(new QWidget(m_right));
    auto *rightBox = new QWidget(m_right);
    auto *rightColumn = new QVBoxLayout(rightBox);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    const QString captions[4] = {QStringLiteral("Nominativo: "), QStringLiteral("Indirizzo: "),
                                 QStringLiteral("Città: "), QStringLiteral("PUDO: ")};
    // The captions are fixed and just the values change. Their order has to match the array from
    // addressValues(), which refresh() copies in by index.
    for (size_t i = 0; i < 4; ++i) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 2, 0, 2);
        auto *caption = detailTextLabel(captions[i], 14, QFont::Normal, rightBox);
        caption->setFixedWidth(120);
        row->addWidget(caption);
        m_addressValues[i] = detailTextLabel(QString(), 14, QFont::Bold, rightBox);
        m_addressValues[i]->setObjectName(QStringLiteral("orderAddressValue%1").arg(i));
        row->addWidget(m_addressValues[i], 1);
        rightColumn->addLayout(row);
    }
    rightColumn->addSpacing(15);
    for (int position : rightRows)
        rightColumn->addWidget(detailRowWidget(position, 120, false, rightBox));
    rightColumn->addStretch(1);
    m_right->addWidget(rightBox);
    blocks->addWidget(m_right);
    blocks->addStretch(1);
    content->addLayout(blocks);

    // Bottom block: the product table and the money rows.
    m_bottom = new QWidget(card);
    m_bottom->setFixedSize(qRound(w * 0.55) + 20, qRound(h * 0.4));
    auto *bottomColumn = new QVBoxLayout(m_bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(0);
    auto *headRow = new QHBoxLayout;
    headRow->setSpacing(0);
    const QString heads[4] = {QStringLiteral("Prodotto"), QStringLiteral("Copie"), QStringLiteral("Prezzo"),
                              QStringLiteral("Prezzo scontato")};
    for (size_t c = 0; c < 4; ++c) {
        auto *cell = detailTextLabel(heads[c], 13, QFont::Bold, m_bottom);
        // The head cells take their widths from the same table that sizes the list below, so a
        // change to columnWidths moves both together.
        cell->setFixedSize(ItemOrderProduct::columnWidths[c], ItemOrderProduct::kRowHeight);
        // Columns 2 and 3 hold the two prices and are right-aligned; product and copies are
        // left-aligned.
        cell->setAlignment((c >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        cell->setContentsMargins(2, 0, 2, 0);
        cell->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid %2;")
                .arg(AppColors::css(AppColors::color(kShade)), AppColors::css(AppColors::color(kOrderDetailBorder))));
        headRow->addWidget(cell);
    }
    headRow->addStretch(1);
    bottomColumn->addLayout(headRow);
    m_products = new OrderProductsModel(this);
    m_productRow = new ItemOrderProduct(this);
    m_productRow->setRowWidth(qRound(w * 0.55));
    m_productList = new QListView(m_bottom);
    m_productList->setObjectName(QStringLiteral("orderProducts"));
    m_productList->setModel(m_products);
    m_productList->setItemDelegate(m_productRow);
    // Lets the view measure one row and reuse the result for the rest, which holds as long as the
    // delegate gives all rows the same size.
    m_productList->setUniformItemSizes(true);
    m_productList->setSelectionMode(QAbstractItemView::NoSelection);
    m_productList->setFocusPolicy(Qt::NoFocus);
    m_productList->setFrameShape(QFrame::NoFrame);
    // The bar is permanently visible because its width is part of the fixed list width computed
    // below. The list is 120 high, so a longer order scrolls inside it.
    m_productList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_productList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar hugs the table's last column.
    int tableWidth = 0;
    for (int width : ItemOrderProduct::columnWidths)
        tableWidth += width;
    m_productList->setFixedSize(tableWidth + m_productList->verticalScrollBar()->sizeHint().width() + 2, 120);
    bottomColumn->addWidget(m_productList);
    bottomColumn->addSpacing(10);
    // The leading stretch pushes each amount row to the right, and the fixed gap after it keeps
    // the three rows on one right edge.
    for (int position : moneyRows) {
        auto *line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(detailRowWidget(position, 180, true, m_bottom));
        line->addSpacing(50);
        bottomColumn->addLayout(line);
    }
    bottomColumn->addStretch(1);
    content->addWidget(m_bottom, 0, Qt::AlignHCenter);
    cardRow->addLayout(content, 1);

    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card);
    centre->addStretch(1);
    column->addLayout(centre);
    column->addStretch(1);
}

// Turns a position into display text without reading past the reply. With five rows received,
// position 6 gives ":" and an empty value; a row labelled "Totale" gives "Totale:". A missing
// label or value inside an existing row counts as empty.
std::pair<QString, QString> OrderDetail::detailRow(const std::optional<OrderDetailsModel> &detail, int position)
{
    // A reply with fewer rows leaves the rest empty.
    const OrderLabelDetails *row = detail && position >= 0 && size_t(position) < detail->orderDetail.size()
        ? &detail->orderDetail[size_t(position)]
        : nullptr;
    if (!row)
        return {QStringLiteral(":"), QString()};
    return {row->label.value_or(QString()) + QLatin1Char(':'), row->value.value_or(QString())};
}

// Returns the values in the order of the captions made in build(). Address "Via Roma" with civic
// "5" becomes "Via Roma, 5". Without a shipping address the second value is just ", ", the same
// text that an empty street and number would give.
std::array<QString, 4> OrderDetail::addressValues(const std::optional<OrderDetailsModel> &detail)
{
    if (!detail || !detail->shippingAddress)
        return {QString(), QStringLiteral(", "), QString(), QString()};
    const ShippingAddress &a = *detail->shippingAddress;
    return {a.name.value_or(QString()), a.address.value_or(QString()) + QStringLiteral(", ") + a.civic,
            a.city.value_or(QString()), a.pudoID};
}

// Redraws all blocks from m_state and can be called at any time after build(). While
// m_state.detail is empty, detailRow() and addressValues() supply the placeholder texts, so no
// separate case is needed here.
void OrderDetail::refresh()
{
    m_left->setCurrentIndex(m_state.loading ? 0 : 1);
    m_right->setCurrentIndex(m_state.loading ? 0 : 1);
    m_bottom->setVisible(!m_state.loading);
    for (int position = 0; position < 8; ++position) {
        const auto [label, value] = detailRow(m_state.detail, position);
        m_detailLabels[size_t(position)]->setText(label);
        m_detailValues[size_t(position)]->setText(value);
    }
    const std::array<QString, 4> address = addressValues(m_state.detail);
    for (size_t i = 0; i < 4; ++i)
        m_addressValues[i]->setText(address[i]);
}

// Has three outcomes. An exception leaves the screen in its loading state and shows an error
// dialog. A call that returns without data ends the loading and shows empty blocks. A reply with
// data fills the blocks and, if parts of it were unreadable, names them in a dialog.
QCoro::Task<> OrderDetail::createProductSheet()
{
    QPointer<OrderDetail> self(this);
    std::optional<OrderDetailsModel::Read> read;
    QString failure;
    // Needed beside the optional, because an empty read has two meanings: the call threw, or it
    // returned normally without data. The two cases are shown differently.
    bool failed = false;
    try {
        read = co_await EndpointCall::doGetOrderDetailsEach(QString::number(m_args.idOrder));
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    // The screen may have been closed during the request, so the guard is checked before any
    // member is used.
    if (!self)
        co_return;
    if (failed) {
        // Nothing came: the waiting indicator stays, the back arrow works.
        StaticClass::kvFailureDialog(self, errorTitle, failure);
        Q_EMIT self->loadFinished();
        co_return;
    }
    // Another reply code: the blocks show empty.
    self->m_state.loading = false;
    if (read)
        self->m_state.detail = read->detail;
    // The model is set even without data, when it gets an empty list, so the table agrees with the
    // empty labels.
    self->m_products->setProducts(read ? read->detail.productDetails : std::vector<OrderProductDetails>{});
    self->refresh();
    // The dialog comes after refresh(), so the parts that could be read are already filled in when
    // the message about the others appears.
    if (read && !read->unreadable.isEmpty())
        StaticClass::kvMessageDialog(self, errorTitle,
                                     QStringLiteral("Alcuni dati dell'ordine non possono essere mostrati:\n")
                                         + read->unreadable.join(QLatin1Char('\n')));
    Q_EMIT self->loadFinished();
}
