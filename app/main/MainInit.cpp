#include "main/MainInit.h"

#include "catalogs/KvStaticCatalogs.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/optionScreens/OptionsProductScreen.h"
#include "composer/optionScreens/OptionsProfessionalScreen.h"
#include "composer/widgets/ComposerWarmUp.h"
#include "config/ConstantsKv.h"
#include "platform/KvPlatform.h"
#include "resources/TextStrings.h"
#include "screens/AccountProfileScreen.h"
#include "screens/ActivePromotionsListScreen.h"
#include "screens/CropFillScreen.h"
#include "screens/Home/Home.h"
#include "screens/LoginScreen.h"
#include "screens/MyOrdersListScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/ProjectScreen.h"
#include "screens/PromotionsScreen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAccessToken.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvSession.h"
#include "utils/StaticClass.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

const QString MainInit::initialRoute = KvRoutes::home;

namespace {

// Re-maximizing more often than this within a second means the window
// manager refuses it; giving up then avoids an endless tug of war.
constexpr int kMaxRemaximizePerSecond = 3;

} // namespace

MainInit::MainInit(QWidget *parent) : MainInit(routeTable(), parent)
{ }

MainInit::MainInit(QHash<QString, Navigator::RouteBuilder> routes, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvMainInit"));
    build(std::move(routes));
}

void MainInit::applyTheme()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QPalette pal = QApplication::palette();
    const QColor orange = AppColors::color(AppColors::accent);
    pal.setColor(QPalette::Highlight, orange);
    pal.setColor(QPalette::Link, orange);
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    QApplication::setPalette(pal);
    QFont font = QApplication::font();
    font.setFamily(KvFonts::resolve(QStringLiteral("OpenSans")));
    QApplication::setFont(font);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QHash<QString, Navigator::RouteBuilder> MainInit::routeTable()
{
    return {
        {KvRoutes::home, [] { return new Home(); }},
        {KvRoutes::preorderScreen, [] { return new PreOrderScreen({}); }},
        {KvRoutes::productsScreen, [] { return ProductsScreen::fromRoute(false); }},
        {KvRoutes::productsScreenSub, [] { return ProductsScreen::fromRoute(true); }},
        {KvRoutes::productSheet, [] { return ProductSheet::fromRoute(); }},
        {KvRoutes::optionsProduct, [] { return OptionsProductScreen::fromRoute(); }},
        {KvRoutes::optionsProfessional, [] { return OptionsProfessionalScreen::fromRoute(); }},
        {KvRoutes::cropFill, [] { return CropFillScreen::fromRoute(); }},
        {KvRoutes::loginScreen, [] { return new LoginScreen(LoginScreen::Args{}); }},
        {KvRoutes::accountProfile, [] { return new AccountProfileScreen(AccountProfileScreen::Args{}); }},
        // The customer's history: the two named routes, and the screens the
        // header opens by their names.
        {KvRoutes::myOrdersList, [] { return new MyOrdersListScreen(); }},
        {KvRoutes::promotionsScreen, [] { return PromotionsScreen::fromRoute(); }},
        {KvRoutes::projectScreen, [] { return new ProjectScreen(); }},
        {KvRoutes::activePromotions, [] { return new ActivePromotionsListScreen(); }},
    };
}

void MainInit::build(QHash<QString, Navigator::RouteBuilder> routes)
{
    applyTheme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    Navigator::setRoot(m_navigator);
    m_navigator->setRoutes(std::move(routes));
    m_navigator->pushNamed(initialRoute);
    layout->addWidget(m_navigator);
}

void MainInit::initState()
{
    if (m_started)
        return;
    m_started = true;
    if (QWidget *top = window(); top && top != this)
        KvWindowMetrics::setMainWindow(top);
    watchWindow();
    kvLaunch(initMain(), "MainInit::initMain");
}

void MainInit::watchWindow()
{
    connect(&KvPlatform::windowManager(), &IWindowManager::unmaximized, this, &MainInit::onWindowUnmaximize,
            Qt::UniqueConnection);
    KvNavigate::watchWindowClose(this);
}

void MainInit::onWindowUnmaximize()
{
    if (m_remaximizing)
        return;
    if (!m_burst.isValid() || m_burst.elapsed() > 1000) {
        m_burst.start();
        m_burstCount = 0;
    }
    if (++m_burstCount > kMaxRemaximizePerSecond)
        return;
    m_remaximizing = true;
    QPointer<MainInit> self(this);
    kvLaunch(
        [](QPointer<MainInit> self) -> QCoro::Task<> {
            try {
                co_await KvPlatform::windowManager().maximize();
            } catch (...) {
                if (self)
                    self->m_remaximizing = false;
                throw;
            }
            if (self)
                self->m_remaximizing = false;
        }(self),
        "MainInit::onWindowUnmaximize");
}

QString MainInit::formatMeasure(double value)
{
    // The shortest text that reads back as the same double, always with a
    // fraction part: 1339.2, 837.0, 1785.6000000000001.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

QString MainInit::screenText(const KvScreen &screen)
{
    return QStringLiteral("getKvScreen()-> wFullScreen:") + formatMeasure(screen.width)
        + QStringLiteral(" - hFullScreen:") + formatMeasure(screen.height);
}

QString MainInit::machineText(const KvScreen &screen)
{
    IDeviceInfo &device = KvPlatform::deviceInfo();
    return QStringLiteral("wScreen: ") + formatMeasure(screen.width) + QStringLiteral(" - hScreen: ")
        + formatMeasure(screen.height) + QStringLiteral(" - fullVersion: ") + TextStrings::versionString()
        + QStringLiteral(" - pcName: ") + device.hostName() + QStringLiteral(" [") + device.localeName()
        + QStringLiteral("]");
}

QString MainInit::windowTitle()
{
    return QStringLiteral("Kelvora Studio - ") + TextStrings::fullVersionAPP();
}

QCoro::Task<> MainInit::setUpWindow(KvScreen screen)
{
    IWindowManager &wm = KvPlatform::windowManager();
    const QSizeF size(screen.width, screen.height);
    co_await wm.waitUntilReadyToShow(size, true);
    co_await wm.setResizable(false);
    co_await wm.setMaximizable(false);
    co_await wm.setMinimizable(true);
    co_await wm.setTitle(windowTitle());
    co_await wm.setMinimumSize(size);
    co_await wm.show();
    co_await wm.focus();
}

QCoro::Task<bool> MainInit::ensureAccessToken()
{
    const std::optional<Json> stored = co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken);
    const bool empty = !stored || !stored->is_string() || stored->get<std::string>().empty();
    // The home screen and the update check may be asking at the same time:
    // they all share one authentication.
    co_await KvAccessToken::get();
    co_return empty;
}

QCoro::Task<> MainInit::fetchAppSetup()
{
    // The client renews an expired application token and reports it as
    // "refreshed_token"; the settings are then asked for once more with the
    // new token rather than leaving the whole start sequence undone.
    bool renewed = false;
    try {
        ConstantsKv::APPSetupModel = co_await EndpointCall::doGetAppSetup();
        co_return;
    } catch (const KvError &e) {
        if (e.message() != QLatin1String("refreshed_token"))
            throw;
        renewed = true;
    }
    if (renewed)
        ConstantsKv::APPSetupModel = co_await EndpointCall::doGetAppSetup();
}

QCoro::Task<> MainInit::reportStart(QString screenText, QString machineText)
{
    const QString file = QStringLiteral("main");
    const QString operation = QStringLiteral("initMain()");
    try {
        // Decisions below rest on what is stored, readable or not: a project
        // that cannot be read still keeps its folder and the backup.
        const qint64 storedProjects = co_await StaticFunctionComposer::countStoredProjects();
        std::vector<ProjectComposerModel> projects = co_await StaticFunctionComposer::LoadAllProject();
        const qint64 projectCount = std::max<qint64>(storedProjects < 0 ? 1 : storedProjects, qint64(projects.size()));
        std::vector<ModelItemPreOrderPtr> cart = co_await AppLocalStorage::getListPreOrders();
        const qint64 cartCount = qint64(cart.size());

        const QString folderReport =
            co_await AppLocalStorage::InfoFolderKelvoraSoftwareStorage(cartCount, projectCount);
        if (projectCount > 0)
            co_await AppLocalStorage::backupAllProject(projectCount);

        const qint64 deleteSetting = ConstantsKv::APPSetupModel.deleteFoldersNoProject;
        QString removed;
        if (deleteSetting == 1) {
            if (projectCount == 0 && cart.empty())
                removed = QStringLiteral(" [projectList e listItemPreOrder isEmpty] ");
            else
                removed =
                    co_await AppLocalStorage::RemoveFolderProjectNotUsed(std::move(projects), cart, storedProjects);
        }

        co_await KvDelay::wait(1000);
        KvDataLog::start(KvDataLog::CodeLogInfo_StartAPP,
                         QStringLiteral("START DuRodovo - [Prodotti nel Carrello: ") + QString::number(cartCount)
                             + QStringLiteral("] - [Progetti salvati: ") + QString::number(projectCount)
                             + QStringLiteral("] - [Info Cartella KelvoraSoftwareStorage: ") + folderReport
                             + QStringLiteral("]- [InfoScreen: ") + screenText + QStringLiteral("] - [INFO_PC: ")
                             + machineText + QStringLiteral("]"),
                         file, operation);
        co_await KvDelay::wait(1000);
        const QString second = removed.isEmpty()
            ? QStringLiteral("DuRodovo - [_delete_folders_no_project: ") + QString::number(deleteSetting)
                + QStringLiteral("] - [Nessuna cartella rimossa]")
            : QStringLiteral("DuRodovo - [_info_FolderRemoved: ") + removed + QStringLiteral("]");
        KvDataLog::start(KvDataLog::CodeLogInfo_StartAPP, second, file, operation);
    } catch (...) {
        const QString text = kvCurrentErrorText();
        qWarning().noquote() << "Start records:" << KvDataLog::redact(text);
        KvDataLog::start(KvDataLog::CodeLogError_StartSequence,
                         QStringLiteral("Eccezione ") + text + QStringLiteral(" - STK: "), file, operation);
    }
}

QCoro::Task<> MainInit::initMain()
{
    QPointer<MainInit> self(this);

    if (ConstantsKv::isFirstStart) {
        try {
            co_await KvStaticCatalogs::clearLocalData();
        } catch (...) {
            qWarning().noquote() << "######## " + kvCurrentErrorText();
        }
    }

    const KvScreen screen = co_await StaticClass::getKvScreen();
    kvLaunch(setUpWindow(screen), "MainInit::setUpWindow");

    QString machine;
    if (ConstantsKv::crashReportingEnabled) {
        machine = machineText(screen);
        KvPlatform::crashReporter().setCustomKey(QStringLiteral("INFO_PC"), machine);
    }

    bool completed = true;
    try {
        if (ConstantsKv::isFirstStart) {
            const bool newToken = co_await ensureAccessToken();
            co_await fetchAppSetup();
            const auto &setup = ConstantsKv::APPSetupModel;
            if (setup.userIsLogged && *setup.userIsLogged == 0) {
                // A token obtained by this very start belongs to nobody's
                // session, and without a user token there is nobody to log
                // out: telling the backend would only spend the new token.
                const bool someone = co_await KvSession::hasUserToken();
                if (someone && !newToken)
                    co_await KvSession::logout();
                else
                    co_await KvSession::forget();
            }
            co_await reportStart(screenText(screen), machine);
        }
        co_await AppLocalStorage::createFolderRoot();
        if (ConstantsKv::crashReportingEnabled) {
            KvDataLog::SendCrashlyticsLog(QStringLiteral("main"), QStringLiteral("initMain()"),
                                          QStringLiteral("ConstantsKv.PathDocumentsStorage: ")
                                              + ConstantsKv::PathDocumentsStorage);
            const qint64 logged = ConstantsKv::APPSetupModel.userIsLogged.value_or(0);
            QMap<QString, QVariant> parameters;
            parameters.insert(QStringLiteral("user_is_logged"), QString::number(logged));
            co_await KvPlatform::analytics().logEvent(QStringLiteral("kvInitMain"), parameters);
        }
    } catch (...) {
        completed = false;
        qWarning().noquote() << "Start sequence stopped:" << KvDataLog::redact(kvCurrentErrorText());
    }

    // Whatever failed, the run goes on as a normal one: the header must not
    // stay in its first-start form for the whole session.
    ConstantsKv::isFirstStart = false;
    KvChanges::markDirty(KvChanges::User);
    if (self) {
        // Told once: a list that could not be read was kept aside, and the
        // start-up deleted no folder because of it.
        const QString notice = AppLocalStorage::takeDamagedStoreNotice();
        if (!notice.isEmpty())
            StaticClass::kvMessageDialog(self, QStringLiteral("Attenzione"), notice);
        // While the customer looks at the first screen, the editor's bars
        // and panels are prepared: the first "Modifica" opens at once.
        composerwarmup::start(self->window());
        self->m_startSequenceEnded = true;
        Q_EMIT self->startSequenceFinished(completed);
    }
}
