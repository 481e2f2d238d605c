/*
 * Builds the order list page, fetches the orders and swaps a waiting indicator for a grid of
 * cards. The constructor lays out the widgets, shows the loading page through refresh() and hands
 * LoadMyOrders() to kvLaunchNextTurn. That coroutine stores the reply in m_state, gives the same
 * orders to the model and calls refresh() again, so the visible page follows m_state.loading. A
 * card's link comes back from the delegate as an order id, which onTapItemOrder() turns into the
 * detail screen. Errors from loading and from opening a detail both go to
 * KvHistoryGrid::reportFailure.
 */
#include "screens/MyOrdersListScreen.h"

#include "screens/KvOpen.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/KvHistoryGrid.h"
#include "screens/widgets/orders/ItemOrderScreen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kMyOrdersListScreenSource = QStringLiteral("MyOrdersListScreen");
}

MyOrdersListScreen::MyOrdersListScreen(Args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myOrdersListScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header =
        new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 10, 20, 10);
    m_home = new QToolButton(this);
    m_home->setObjectName(QStringLiteral("ordersHomeButton"));
    m_home->setIcon(KvGlyphs::icon(KvGlyphs::Glyph::Home, 28, Qt::black));
    m_home->setIconSize(QSize(28, 28));
    m_home->setAutoRaise(true);
    m_home->setCursor(Qt::PointingHandCursor);
    connect(m_home, &QToolButton::clicked, this, &MyOrdersListScreen::goHome);
    titleRow->addWidget(m_home);
    auto *title = new QLabel(QStringLiteral("I miei ordini"), this);
    title->setObjectName(QStringLiteral("ordersTitle"));
    title->setFont(KvFonts::font(KvFonts::fallbackFamily(), 26, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(title, 1);
    // Balances the home button on the left with an equally wide gap on the right, so the stretched
    // title is centred on the whole row.
    titleRow->addSpacing(m_home->sizeHint().width());
    column->addLayout(titleRow);

    m_body = new QStackedWidget(this);
    m_loader = new AppLoader(m_body);
    // The loader has to be added first: refresh() picks pages by number, 0 for the loader and 1
    // for the grid page.
    m_body->addWidget(m_loader);
    auto *gridPage = new QWidget(m_body);
    auto *gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_model = new OrdersModel(this);
    m_delegate = new ItemOrderScreen(this);
    m_grid = KvHistoryGrid::cardGrid(m_model, m_delegate, QStringLiteral("ordersGrid"), gridPage);
    gridColumn->addWidget(m_grid, 0, Qt::AlignHCenter | Qt::AlignTop);
    gridColumn->addStretch(1);
    m_body->addWidget(gridPage);
    column->addWidget(m_body, 1);

    connect(m_delegate, &ItemOrderScreen::openRequested, this, &MyOrdersListScreen::onTapItemOrder);
    // applySizes() uses m_grid and m_delegate, and refresh() uses m_body, so both calls have to
    // come after the widgets exist.
    applySizes();
    refresh();
    kvLaunchNextTurn(
        this, [this] { return LoadMyOrders(); }, "MyOrdersListScreen::LoadMyOrders");
    KvDataLog::SendCrashlyticsLog(kMyOrdersListScreenSource, QStringLiteral("initState()"),
                                  QStringLiteral("initState"));
}

// Fits the tiles into 90 % of the window's width and 70 % of its height: a window of 1600 x 1000
// offers the grid 1440 x 700. The column count is worked out first because fitTiles() needs it,
// and the resulting tile size goes to the delegate.
void MyOrdersListScreen::applySizes()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    m_columns = KvHistoryGrid::columnCount(window.width());
    m_delegate->setTileSize(
        KvHistoryGrid::fitTiles(m_grid, QSize(qRound(window.width() * 0.9), qRound(window.height() * 0.7)), m_columns));
}

void MyOrdersListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

void MyOrdersListScreen::refresh()
{
    m_body->setCurrentIndex(m_state.loading ? 0 : 1);
}

QCoro::Task<> MyOrdersListScreen::LoadMyOrders()
{
    // The screen can be destroyed while the request is pending. The guard turns null then, and the
    // coroutine ends before it touches a member.
    QPointer<MyOrdersListScreen> self(this);
    std::optional<OrderListRead> read;
    QString failure;
    try {
        read = co_await EndpointCall::doGetMyOrderListEach();
    } catch (...) {
        // The text is taken here, while the exception is still being handled. Reporting waits
        // until the guard has shown that the screen still exists.
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    // An empty result means the await threw. m_state.loading stays true on this path, so
    // isLoading() keeps answering true even though loadFinished is emitted.
    if (!read) {
        // The waiting indicator stays: there is nothing to show.
        KvHistoryGrid::reportFailure(self, errorTitle, failure, QStringLiteral("MyOrdersList"),
                                     QStringLiteral("LoadMyOrders"));
        Q_EMIT self->loadFinished();
        co_return;
    }
    // The orders go to two places: m_state answers orders(), the model feeds the grid. Set both
    // together, or the two will disagree.
    self->m_state.orders = read->orders;
    self->m_state.loading = false;
    self->m_model->setOrders(read->orders);
    self->refresh();
    // A partly readable reply still counts as loaded. With two unreadable orders the message
    // starts with "(2)" and then names one order per line.
    if (!read->unreadable.isEmpty()) {
        // The orders that could be read show; the others are named.
        const QString text =
            QStringLiteral("Alcuni ordini non possono essere mostrati (%1):\n").arg(read->unreadable.size())
            + read->unreadable.join(QLatin1Char('\n'));
        KvHistoryGrid::reportFailure(self, errorTitle, text, QStringLiteral("MyOrdersList"),
                                     QStringLiteral("LoadMyOrders"));
    }
    Q_EMIT self->loadFinished();
}

void MyOrdersListScreen::onTapItemOrder(qint64 id)
{
    try {
        // Throwing sends a missing navigator down the same path as a failure inside orderDetail(),
        // so the user gets the same error report for both.
        if (!Navigator::of(this))
            throw KvException(QStringLiteral("no navigator"));
        KvOpen::orderDetail(this, id);
    } catch (...) {
        KvHistoryGrid::reportFailure(this, QStringLiteral("Errore Ordine"), kvCurrentErrorText(),
                                     kMyOrdersListScreenSource, QStringLiteral("onTapItemOrder"));
    }
}

void MyOrdersListScreen::goHome()
{
    KvNavigate::goHome(this, KvNavigate::HomeWay::OnTop, &StaticBreadCrumpManager::SetInizialRoute);
}
