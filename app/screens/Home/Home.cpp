/*
 * Shows the start screen as a stack of two pages, a scrolling column and an error box, and steers
 * it from one state record. The constructor builds the widgets, then launches initHome, which gets
 * the token, the cart and the offers in that order; each change of m_state is followed by
 * refresh(), which turns it into visibility. The menu bar and the project row are made only after
 * a start without error. An empty category list means project mode, a filled one store mode. The
 * settings check runs beside the start, and its failure is held until startEnded() has been
 * called. Coroutines that touch the screen keep a QPointer to it, since it may be destroyed while
 * they are suspended.
 */
#include "screens/Home/Home.h"

#include "catalogs/KvStaticCatalogs.h"
#include "config/ConstantsKv.h"
#include "platform/KvPlatform.h"
#include "screens/Home/HomeMessageData.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAccessToken.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/NetworkCallUtils.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/MainMenu/MainMenu.h"
#include "widgets/Project/HomePoject.h"
#include "widgets/Store/HomeStore.h"

#include <QDebug>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

const QString Home::connectionErrorText =
    QStringLiteral("Siamo spiacenti, c'è stato un problema di comunicazione con il server di Kelvora.")
    + QStringLiteral("\r\n\r\n") + QStringLiteral(" Verifica la connessione ad Internet.") + QStringLiteral("\r\n\r\n")
    + QStringLiteral("Chiudi e Riapri questo software") + QStringLiteral("\r\n\r\n") + QStringLiteral("Grazie.");

namespace {
constexpr QRgb kDivider = AppColors::lineLight;

// A widget rather than layout spacing, so that a caller can keep the pointer and hide the gap
// later, as is done with m_menuSpace and m_loadingGap.
QWidget *gap(QWidget *parent, int height)
{
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

// A grey line 1 thick, 20 short of both ends.
QWidget *divider(QWidget *parent)
{
    // The holder takes the full width offered and its layout margins shorten the line, so the line
    // follows the width of the parent.
    auto *holder = new QWidget(parent);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(20, 0, 20, 0);
    auto *line = new QFrame(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::color(kDivider))));
    row->addWidget(line);
    return holder;
}
} // namespace

// build() has to come first: refresh() uses the widgets it makes without null checks, apart from
// the two that buildContent() adds later. Passing this as the connection's context ends the
// subscription together with the screen.
Home::Home(Args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("home"));
    build();
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        if (areas & (KvChanges::Catalogue | KvChanges::User))
            refresh();
    });
    refresh();
    kvLaunch(initHome(), "Home::initHome");
}

Home::~Home() = default;

// Makes the widgets that exist from the start, including the ones hidden at first. What is visible
// is left to refresh(), so nothing is shown or hidden here.
void Home::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the width of the viewport. As the horizontal bar is off, content wider than
    // that could not be reached by a scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget(scroll);
    m_column->setObjectName(QStringLiteral("homeColumn"));
    // The id selector limits the rule to this widget; a bare background rule would also apply to
    // its children.
    m_column->setStyleSheet(QStringLiteral("#homeColumn { background: white; }"));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_header = new Header({.logoGoesHome = false,
                           .showProjects = true,
                           .showAccount = true,
                           .mode = HeaderMode::Full,
                           .logoReloadsHome = true},
                          m_column);
    column->addWidget(m_header);
    column->addWidget(gap(m_column, 10));
    // Holds the menu bar's place while loading. It also marks the position: buildContent() inserts
    // the bar right after it, so it must stay in the layout even when hidden.
    m_menuSpace = gap(m_column, 50);
    column->addWidget(m_menuSpace);
    // The bar, the title, the middle block and the offers join this column
    // once the start's loading has ended (buildContent).

    m_titleBlock = new QWidget(m_column);
    auto *titleColumn = new QVBoxLayout(m_titleBlock);
    titleColumn->setContentsMargins(0, 10, 0, 0);
    titleColumn->setSpacing(0);
    titleColumn->addWidget(divider(m_titleBlock));
    AppTypographyOptions title;
    title.fontFamilyGoogle = QStringLiteral("arimo");
    title.weight = QFont::Bold;
    title.fontSize = 20;
    title.color = Qt::black;
    title.paddingTop = 10;
    title.paddingLeft = 30;
    title.textAlign = Qt::AlignCenter;
    title.selfAlign = Qt::AlignHCenter;
    // Both titles are created at once and refresh() shows one of them, depending on whether
    // categories are chosen.
    m_titleProjects = new AppTypographyWidget(QStringLiteral("I miei progetti"), title, m_titleBlock);
    titleColumn->addWidget(m_titleProjects);
    m_titleProducts = new AppTypographyWidget(QStringLiteral("I nostri prodotti"), title, m_titleBlock);
    titleColumn->addWidget(m_titleProducts);
    column->addWidget(m_titleBlock);
    column->addWidget(gap(m_column, 15));
    m_loadingGap = gap(m_column, 20);
    column->addWidget(m_loadingGap);

    // Also the marker for the project row, which buildContent() inserts directly before it.
    m_store = new HomeStore(m_column);
    column->addWidget(m_store, 0, Qt::AlignHCenter);
    column->addWidget(gap(m_column, 10));

    m_loadingRow = new QWidget(m_column);
    m_loadingRow->setObjectName(QStringLiteral("homeLoading"));
    m_loadingRow->setFixedHeight(100);
    auto *loadingLine = new QHBoxLayout(m_loadingRow);
    loadingLine->addStretch(1);
    auto *spinner = new AppLoader(m_loadingRow);
    spinner->setFixedSize(48, 48);
    loadingLine->addWidget(spinner);
    loadingLine->addSpacing(30);
    AppTypographyOptions wait;
    wait.fontSize = 26;
    wait.weight = QFont::Normal;
    wait.color = AppColors::color(AppColors::text);
    loadingLine->addWidget(new AppTypographyWidget(QStringLiteral("Caricamento in corso..."), wait, m_loadingRow));
    loadingLine->addStretch(1);
    column->addWidget(m_loadingRow);

    m_offers = new HomeMessageData(m_column);
    column->addWidget(m_offers, 0, Qt::AlignHCenter);
    column->addStretch(1);

    scroll->setWidget(m_column);
    // The scroll area has to be added first: refresh() reaches the normal page as widget(0).
    m_pages->addWidget(scroll);
    m_errorView = buildErrorView();
    m_pages->addWidget(m_errorView);
}

// Builds the page shown when m_state.error is set. It is made up front with the other widgets, so
// showing it after a failed start needs no further loading.
QWidget *Home::buildErrorView()
{
    auto *view = new QWidget(m_pages);
    view->setObjectName(QStringLiteral("homeErrorView"));
    auto *centre = new QVBoxLayout(view);
    const QSize window = KvWindowMetrics::windowSize(this);
    auto *box = new QFrame(view);
    box->setObjectName(QStringLiteral("homeErrorBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#homeErrorBox { background: %1; border-radius: 10px; }")
                           .arg(AppColors::css(AppColors::color(AppColors::accent))));
    // The size is worked out once, when the page is built: a window of 1000 x 700 gives a box of
    // 800 x 560.
    box->setFixedSize(qRound(window.width() * 0.8), qRound(window.height() * 0.8));
    auto *shadow = new QGraphicsDropShadowEffect(box);
    shadow->setColor(AppColors::color(AppColors::softShadow));
    shadow->setBlurRadius(7 + 5);
    shadow->setOffset(0, 3);
    box->setGraphicsEffect(shadow);
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(30, 30, 30, 30);
    AppTypographyOptions text;
    text.fontSize = 30;
    text.weight = QFont::Normal;
    text.color = Qt::white;
    text.textAlign = Qt::AlignTop | Qt::AlignLeft;
    auto *message = new AppTypographyWidget(connectionErrorText, text, box);
    message->setObjectName(QStringLiteral("homeErrorText"));
    inside->addWidget(message);
    inside->addStretch(1);
    // Once the connection is back the customer need not close the program:
    // a new home screen starts again.
    AppButtonOptions retry;
    retry.width = 260;
    retry.height = 52;
    retry.fontSize = 22;
    retry.bgColor = Qt::white;
    retry.textColor = AppColors::color(AppColors::accent);
    // The button is a descendant of this screen, so the captured pointer is valid for as long as
    // the button can be clicked.
    m_retryButton = new AppButton(
        [this] { KvNavigate::goHome(this, KvNavigate::HomeWay::InPlace); }, retryText, retry, box);
    inside->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    centre->addWidget(box, 0, Qt::AlignCenter);
    return view;
}

// Adds the menu bar and the project row to the finished column. refresh() calls it each time the
// state is neither loading nor in error; m_menu serves as the mark that the work is done, so later
// calls return at once.
void Home::buildContent()
{
    if (m_menu)
        return;
    // The cast holds because build() gives m_column a QVBoxLayout; a change of layout type there
    // must be made here too.
    auto *column = static_cast<QVBoxLayout *>(m_column->layout());
    m_menu = new MainMenu(m_column);
    connect(m_menu, &MainMenu::categoriesChosen, this, &Home::SetHomeStore);
    connect(m_menu, &MainMenu::goHomeChosen, this, &Home::SetHomeProject);
    // The bar's start is the last of the home's: whatever it showed ends it.
    connect(m_menu, &MainMenu::started, this, [this] { startEnded(m_menu->startFailed()); });
    // Covers a bar whose start had already ended before the connection above was made, when the
    // signal would have been missed. Should both paths run, the second startEnded() does no harm.
    if (m_menu->hasStarted())
        startEnded(m_menu->startFailed());
    // The index is looked up instead of fixed, so widgets added above the marker do not shift the
    // bar to a wrong place.
    column->insertWidget(column->indexOf(m_menuSpace) + 1, m_menu);
    m_projects = new HomePoject(m_column);
    column->insertWidget(column->indexOf(m_store), m_projects, 0, Qt::AlignHCenter);
}

// Uses the same test as refresh(), so the text returned belongs to the title that is shown in the
// current mode.
QString Home::titleText() const
{
    return m_state.categories.empty() ? m_titleProjects->text() : m_titleProducts->text();
}

// Applies m_state to the widgets and can be called at any time after build(), as often as needed.
// Callers change the state first and then call this; setting a widget's visibility elsewhere would
// be undone by the next call.
void Home::refresh()
{
    const bool loading = m_state.loading;
    const bool homeMode = m_state.categories.empty();
    if (!loading && !m_state.error)
        buildContent();
    // The error page wins over loading, so a start that failed midway shows it even though
    // m_state.loading is still true.
    m_pages->setCurrentWidget(m_state.error ? m_errorView : m_pages->widget(0));

    m_menuSpace->setVisible(loading);
    // The bar and the project row stay null until buildContent() has run, hence the checks here
    // and below.
    if (m_menu)
        m_menu->setVisible(!loading);
    m_titleBlock->setVisible(!loading);
    m_titleProjects->setVisible(homeMode);
    m_titleProducts->setVisible(!homeMode);
    // Taken from the window at each call, for example 970 for a window 1000 wide, so the width is
    // renewed whenever the screen is shown again.
    m_titleBlock->setFixedWidth(qRound(KvWindowMetrics::windowSize(this).width() * 0.97));
    m_loadingGap->setVisible(loading);
    if (m_projects)
        m_projects->setVisible(!loading && homeMode);
    m_store->setVisible(!loading && !homeMode);
    m_loadingRow->setVisible(loading);
    m_offers->setVisible(!loading && homeMode);
    m_offers->setOffers(m_state.offers);
}

// Runs the start once per screen. Each path that still finds the screen alive ends with
// loadingFinished, after success and failure alike; a screen destroyed meanwhile ends the
// coroutine without it.
QCoro::Task<> Home::initHome()
{
    QPointer<Home> self(this);
    try {
        if (ConstantsKv::isFirstStart)
            co_await KvDelay::wait(3000);
        StaticBreadCrumpManager::AddRoute({QStringLiteral("Home"), KvRoutes::home});

        // Without a stored token this authenticates, sharing the start
        // sequence's authentication when that one is under way.
        co_await KvAccessToken::get();
        std::vector<std::shared_ptr<ModelItemPreOrder>> cart = co_await AppLocalStorage::getListPreOrders();
        if (!self)
            co_return;
        self->m_state.cart = std::move(cart);
        // Yields 1, or -1 when the offers count as refused. The offers themselves are already in
        // m_state by then, so only the sign matters here.
        const int offers = co_await self->SetHomeMessageData();
        if (!self)
            co_return;
        self->m_state.loading = false;
        if (offers < 0) {
            // Set before refresh() runs, because loading is already false: without the error flag
            // refresh() would build the menu and the project row.
            self->m_state.error = true;
            StaticClass::kvFailureDialog(self, errorTitle,
                                         QStringLiteral("Si è verificato un errore. #") + QString::number(offers));
            // Records that the customer has seen a message, so a held settings failure is dropped
            // instead of opening a second dialog.
            self->startEnded(true);
        }
        self->refresh();
    } catch (...) {
        // Fetched inside the handler, while the exception is still the current one. The log gets
        // the redacted form, the dialog below the full text.
        const QString text = kvCurrentErrorText();
        qWarning().noquote() << "Home start:" << KvDataLog::redact(text);
        if (!self)
            co_return;
        // loading is left true on this path; the error flag alone selects the error page and keeps
        // buildContent() from running.
        self->m_state.error = true;
        StaticClass::kvFailureDialog(self, errorTitle, text);
        self->startEnded(true);
        self->refresh();
    }
    if (self) {
        if (self->m_state.error && ConstantsKv::crashReportingEnabled)
            KvDataLog::SendCrashlyticsLog(
                QStringLiteral("Home"), QStringLiteral("getContainerErrorConnection()"),
                QStringLiteral("Mostri schermata arancione di cambio ambiente test/vero o viceversa "
                               "(questo genera dei log in CrashLyt.."));
        Q_EMIT self->loadingFinished();
    }
}

// Fills the offers from the shared catalogue if it has an entry, otherwise from the server.
// Returns -1 if the token was renewed during the fetch and no offers came back, else 1, also when
// there are simply no offers.
QCoro::Task<int> Home::SetHomeMessageData()
{
    QPointer<Home> self(this);
    std::vector<MessageData> offers;
    if (!KvStaticCatalogs::KvMessageDataAll.empty()) {
        offers = KvStaticCatalogs::KvMessageDataAll.front().messageDataList;
    } else {
        // Only a renewal that this very fetch caused means the offers were
        // refused; an empty list on its own is just a lab without offers.
        const int before = NetworkCallUtils::refreshTokenState;
        std::optional<std::vector<MessageData>> fetched = co_await EndpointCall::doGetClientMessage();
        // The counter is read before and after the fetch: 0 then 1 is a renewal during it, while 1
        // then 1 is an older one, and an empty list then passes as normal.
        const bool renewedNow = before == 0 && NetworkCallUtils::refreshTokenState == 1;
        if (fetched)
            offers = std::move(*fetched);
        if (renewedNow && offers.empty())
            co_return -1;
        // An empty result is not stored, so the next home screen asks the server again.
        if (!offers.empty()) {
            // The offers are copied here because they are moved into m_state below. Storing does
            // not depend on the screen still existing, and the save is launched without waiting
            // for it.
            KvStaticCatalogs::KvMessageDataAll.push_back(StaticMessageDataList{QStringLiteral("HOME"), offers});
            kvLaunch(KvStaticCatalogs::SaveKvMessageDataAll(), "KvStaticCatalogs::SaveKvMessageDataAll");
        }
    }
    if (self) {
        self->m_state.offers = std::move(offers);
        self->refresh();
    }
    co_return 1;
}

// Switches to store mode with the chosen categories; an empty list would lead back to project
// mode.
void Home::SetHomeStore(std::vector<CategoryModel> categories)
{
    m_state.categories = std::move(categories);
    // Reads from m_state because the parameter has just been moved from.
    m_store->setCategories(m_state.categories);
    refresh();
}

void Home::SetHomeProject()
{
    // Must be read before the clear below, which wipes the evidence. Choosing home while already
    // in project mode therefore does not reload the projects.
    const bool wasStore = !m_state.categories.empty();
    m_state.categories.clear();
    refresh();
    // The row shows anew, so it loads anew.
    if (wasStore && m_projects)
        kvLaunch(m_projects->loadAllProject(), "HomePoject::loadAllProject");
}

void Home::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    // A screen can be shown several times, but it schedules the settings check once; refresh()
    // above still runs at each showing.
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // After the first frame, and only if the screen still shows then.
    QPointer<Home> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            kvLaunch(self->checkUpdateSoftware(), "Home::checkUpdateSoftware");
    });
}

QCoro::Task<> Home::checkUpdateSoftware()
{
    if (ConstantsKv::updateChecked)
        co_return;
    // Shared by all home screens and set before the first suspension, so a second screen shown
    // meanwhile does not start a parallel check.
    ConstantsKv::updateChecked = true;
    QPointer<Home> self(this);
    try {
        // A stale application token is renewed by the client and reported as
        // "refreshed_token", which is not for the customer: ask once more with
        // the new token.
        std::optional<AppSetupModel> fetched;
        // The language forbids co_await inside a handler, so the handler just leaves fetched empty
        // and the repeat follows after it. Other errors go on to the outer handler, as does a
        // failure of the second request.
        try {
            fetched = co_await EndpointCall::doGetAppSetup();
        } catch (const KvError &e) {
            if (e.message() != QLatin1String("refreshed_token"))
                throw;
        }
        if (!fetched)
            fetched = co_await EndpointCall::doGetAppSetup();
        const AppSetupModel setup = *fetched;
        // Kept for the whole program, even if this screen has gone in the meantime.
        ConstantsKv::APPSetupModel = setup;
        const QString link = setup.linkUpdate.value_or(QString());
        if (link.isEmpty())
            co_return;
        // A missing value counts as 0, an optional update.
        const bool mandatory = setup.mandatoryUpdate.value_or(0) == 1;
        // A mandatory update is offered again by every later home screen.
        if (mandatory)
            ConstantsKv::updateChecked = false;
        // Checked only after updateChecked was reset, so a mandatory update is still offered by
        // the next screen when this one closed during the request.
        if (!self)
            co_return;
        KvMessageDialogOptions options;
        options.isHTML = true;
        options.onlyOk = mandatory;
        // The link is captured by value, as the callback runs after this coroutine's locals are
        // gone.
        options.callBack = [link] { kvLaunch(GoUpdateSoftware(link), "Home::GoUpdateSoftware"); };
        StaticClass::kvMessageDialog(
            self, mandatory ? QStringLiteral("Aggiornamento Obbligatorio") : QStringLiteral("Aggiornamento Software"),
            setup.messageUpdate.value_or(QString()), options);
    } catch (...) {
        const QString text = kvCurrentErrorText();
        qWarning().noquote() << "Software setup check:" << KvDataLog::redact(text);
        if (self) {
            // Not shown directly: this check and the start run side by side and may finish in
            // either order. If the start has already ended, the next call deals with it at once.
            self->m_heldSetupFailure = text;
            self->sayHeldSetupFailure();
        }
    }
}

// Called by initHome on failure and by the menu bar when its start ends, so possibly more than
// once. A failure once reported stays recorded: true followed by false remains true.
void Home::startEnded(bool failureShown)
{
    m_startEnded = true;
    m_startFailureShown = m_startFailureShown || failureShown;
    sayHeldSetupFailure();
}

void Home::sayHeldSetupFailure()
{
    // The lab down or the catalogue failing fail the settings check too: the
    // start's own message, with its way on ("Riprova", the logo), says it
    // all, and a second dialog on top would take the click meant for it.
    if (!m_heldSetupFailure || !m_startEnded)
        return;
    // Takes the text and empties the holder before a dialog opens, so it is said at most once. It
    // is also used up when the start's own message makes it unnecessary.
    const QString text = *std::exchange(m_heldSetupFailure, std::nullopt);
    if (!m_startFailureShown)
        StaticClass::kvFailureDialog(this, QStringLiteral("Errore settaggio software"), text);
}

// Adds the client version, and for the lab's host the token, to the link's query. Parameters
// already there are kept: a=1 becomes a=1, actv and possibly token, in that order.
QUrl Home::updateAddress(const QString &link, const QString &accessToken)
{
    QUrl url(link);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("actv"), EndpointCall::clientVersion);
    // Only the lab's own site may see the token.
    if (!accessToken.isEmpty() && KvLinks::isLabHost(url))
        query.addQueryItem(QStringLiteral("token"), accessToken);
    // QUrlQuery works on a copy, so the additions reach the address only through this call.
    url.setQuery(query);
    return url;
}

// Takes the link by value because the coroutine suspends before using it, and a reference could
// dangle by then. It uses no state of the screen, so the update opens even after that has closed.
QCoro::Task<> Home::GoUpdateSoftware(QString link)
{
    // Without a stored token the update still opens, without the token.
    const std::optional<Json> stored = co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken);
    // A stored value that is not a string is treated like a missing token; the type is tested
    // before get, which would throw on a mismatch.
    const QString token =
        stored && stored->is_string() ? QString::fromStdString(stored->get<std::string>()) : QString();
    const QUrl url = updateAddress(link, token);
    // Checked on the finished address, just before it is handed to the platform. The log line
    // leaves the address out, since it may carry the token.
    if (!KvLinks::isOpenable(url)) {
        qWarning().noquote() << "The update link cannot be opened.";
        co_return;
    }
    KvPlatform::urlLauncher().open(url);
}
