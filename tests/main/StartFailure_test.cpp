// A start whose requests fail (an error status, a reply that cannot be read,
// a lab that stays silent) ends in a message, and once the lab answers again
// the customer gets the catalogue back by clicking, without a restart.

#include "MainRoadFixture.h"

#include "catalogs/KvStaticCatalogs.h"
#include "config/KvSettings.h"
#include "utils/KvAccessToken.h"
#include "widgets/Header/Header.h"
#include "widgets/Header/HeaderProductsMenu.h"

#include <QMenu>

using kvroad::click;
using kvroad::clickRow;

namespace {

enum class Fault { Status500, Unreadable, Silent };
// How the customer asks for the catalogue again after a failed category bar.
enum class Way { Logo, Products };

struct StartCase {
    const char *endpoint;
    Fault fault;
    Way way = Way::Logo;
};

std::string caseName(const ::testing::TestParamInfo<StartCase> &info)
{
    std::string name = info.param.endpoint;
    name += info.param.fault == Fault::Status500 ? "_500" : info.param.fault == Fault::Unreadable ? "_unreadable"
                                                                                                  : "_silent";
    if (std::string(info.param.endpoint) == "get_categories")
        name += info.param.way == Way::Logo ? "_logo" : "_products";
    return name;
}

} // namespace

class StartFailure : public MainRoad, public ::testing::WithParamInterface<StartCase> {
protected:
    // A silent lab is given up well before the test's own limits.
    static constexpr int kRequestTimeoutMs = 400;

    void SetUp() override
    {
        MainRoad::SetUp();
        KvSettings s = KvSettings::current();
        s.requestTimeoutMs = kRequestTimeoutMs;
        KvSettings::setCurrent(s);
    }

    void breakEndpoint()
    {
        const StartCase &c = GetParam();
        switch (c.fault) {
        case Fault::Status500:
            lab->script(c.endpoint, FakeLab::Script::status(500));
            break;
        case Fault::Unreadable:
            lab->script(c.endpoint, FakeLab::Script::malformedBody());
            break;
        case Fault::Silent:
            lab->script(c.endpoint, FakeLab::Script::delay(kRequestTimeoutMs * 4));
            break;
        }
    }

    Home *home() const { return qobject_cast<Home *>(nav()->top()); }

    // A new home screen on top whose bar shows the catalogue.
    bool catalogueShows(Home *before)
    {
        return QTest::qWaitFor(
            [&] {
                Home *now = home();
                return now && now != before && !now->isLoading() && now->mainMenu()
                    && now->mainMenu()->model()->rowCount() > 1;
            },
            kvWaitLimitMs);
    }

    // The bar of `h` holds the catalogue and a tap on a category shows it.
    void expectWorkingBar(Home *h)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return h->mainMenu() && h->mainMenu()->model()->rowCount() > 1; },
                                    kvWaitLimitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !h->mainMenu()->model()->busy(); }, kvWaitLimitMs));
        clickRow(h->mainMenu()->tabs(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !h->categories().empty(); }, kvWaitLimitMs)) << dialogTexts();
    }

    bool answerDialog(const QString &title)
    {
        if (!kvscreen::waitForDialog(window.get(), title))
            return false;
        return kvscreen::press(kvscreen::dialogTitled(window.get(), title), QStringLiteral("OK"));
    }
};

TEST_P(StartFailure, EndsInAMessageAndTheCatalogueComesBackByClicking)
{
    const StartCase &c = GetParam();
    const std::string endpoint = c.endpoint;
    breakEndpoint();
    ASSERT_TRUE(launch());
    Home *first = home();
    ASSERT_TRUE(first);

    if (endpoint == "auth") {
        // Without a token the home cannot load: its error view offers "Riprova".
        ASSERT_TRUE(answerDialog(Home::errorTitle)) << dialogTexts();
        ASSERT_TRUE(first->hasError());
        // The update check asks for a token too, and may make its own once
        // the home's attempt has failed: the click below must not share an
        // attempt begun before the lab was mended.
        ASSERT_TRUE(QTest::qWaitFor([] { return !KvAccessToken::authenticating(); }, kvWaitLimitMs));
        lab->clearScripts();
        click(first->retryButton());
        ASSERT_TRUE(catalogueShows(first)) << dialogTexts();
        expectWorkingBar(home());
    } else if (endpoint == "get_app_setup") {
        // The settings fail on their own: said, and the catalogue is there.
        ASSERT_TRUE(answerDialog(QStringLiteral("Errore settaggio software"))) << dialogTexts();
        lab->clearScripts();
        expectWorkingBar(first);
    } else if (endpoint == "get_categories") {
        // The bar could not load: said, and the bar stays empty until asked.
        ASSERT_TRUE(waitMenuStarted());
        ASSERT_TRUE(answerDialog(QStringLiteral("Errore"))) << dialogTexts();
        EXPECT_EQ(first->mainMenu()->model()->rowCount(), 0);
        lab->clearScripts();
        if (c.way == Way::Logo) {
            QTest::mouseClick(first->header()->logo(), Qt::LeftButton);
            ASSERT_TRUE(catalogueShows(first)) << dialogTexts();
            expectWorkingBar(home());
        } else {
            // "Prodotti" asks for the catalogue; its menu and the bar fill.
            QMenu *menu = first->header()->productsMenu()->menu();
            menu->popup(first->header()->productsMenu()->mapToGlobal(QPoint(0, 0)));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !menu->actions().isEmpty() && menu->actions().front()->menu(); }, kvWaitLimitMs))
                << dialogTexts();
            menu->close();
            EXPECT_EQ(home(), first);
            expectWorkingBar(first);
        }
    } else {
        // The offers fail quietly: the home and its catalogue are whole.
        EXPECT_FALSE(first->hasError());
        ASSERT_TRUE(waitMenuStarted());
        EXPECT_TRUE(dialogs().isEmpty()) << dialogTexts();
        expectWorkingBar(first);
    }
    EXPECT_FALSE(KvStaticCatalogs::KvCategories.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EachRequest, StartFailure,
    ::testing::Values(StartCase{"auth", Fault::Status500}, StartCase{"auth", Fault::Unreadable},
                      StartCase{"auth", Fault::Silent}, StartCase{"get_app_setup", Fault::Status500},
                      StartCase{"get_app_setup", Fault::Unreadable}, StartCase{"get_app_setup", Fault::Silent},
                      StartCase{"get_categories", Fault::Status500, Way::Logo},
                      StartCase{"get_categories", Fault::Unreadable, Way::Products},
                      StartCase{"get_categories", Fault::Silent, Way::Logo},
                      StartCase{"get_categories", Fault::Status500, Way::Products},
                      StartCase{"get_client_message", Fault::Status500},
                      StartCase{"get_client_message", Fault::Unreadable},
                      StartCase{"get_client_message", Fault::Silent}),
    caseName);

namespace {

// A failure of the start: which requests fail (or the whole lab), and the
// one dialog that says it.
struct DialogCase {
    const char *name;
    std::vector<const char *> failing;
    bool labDown = false;
    QString title;
};

std::string dialogCaseName(const ::testing::TestParamInfo<DialogCase> &info)
{
    return info.param.name;
}

} // namespace

class OneStartDialog : public MainRoad, public ::testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override
    {
        MainRoad::SetUp();
        KvSettings s = KvSettings::current();
        s.requestTimeoutMs = 400;
        KvSettings::setCurrent(s);
    }

    Home *home() const { return qobject_cast<Home *>(nav()->top()); }
};

// However the start fails, one dialog says so, and its way on works: the
// home's "Riprova" when the lab is down, the catalogue as it is when only
// the settings fail, the logo when the catalogue failed (with the settings
// or without).
TEST_P(OneStartDialog, EachFailureOfTheStartShowsOneDialog)
{
    const DialogCase &c = GetParam();
    // The lab stopped: every request is refused at once.
    const int port = lab->port();
    if (c.labDown)
        lab->stop();
    for (const char *endpoint : c.failing)
        lab->script(endpoint, FakeLab::Script::status(500));
    ASSERT_TRUE(launch());
    Home *first = home();
    ASSERT_TRUE(first);
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), c.title)) << dialogTexts();
    // Whatever else of the start was under way has ended meanwhile (every
    // failing request is answered at once).
    ASSERT_TRUE(first->hasError() || waitMenuStarted());
    QTest::qWait(300);
    EXPECT_EQ(kvscreen::openDialogs(window.get()).size(), 1) << dialogTexts();
    ASSERT_TRUE(kvscreen::press(kvscreen::dialogTitled(window.get(), c.title), QStringLiteral("OK")));
    QTest::qWait(100);
    EXPECT_TRUE(dialogs().isEmpty()) << dialogTexts();

    // The way on, once the lab answers again.
    if (c.labDown) {
        ASSERT_TRUE(lab->start(port));
    }
    lab->clearScripts();
    Home *shown = first;
    if (c.labDown) {
        ASSERT_TRUE(first->hasError());
        kvroad::click(first->retryButton());
    } else if (first->mainMenu()->model()->rowCount() == 0) {
        QTest::mouseClick(first->header()->logo(), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = home();
            return shown && !shown->isLoading() && shown->mainMenu() && shown->mainMenu()->model()->rowCount() > 1;
        },
        kvWaitLimitMs))
        << dialogTexts();
    EXPECT_TRUE(dialogs().isEmpty()) << dialogTexts();
}

INSTANTIATE_TEST_SUITE_P(
    EachFailure, OneStartDialog,
    ::testing::Values(
        DialogCase{"lab_down", {}, true, Home::errorTitle},
        DialogCase{"setup_failing", {"get_app_setup"}, false, QStringLiteral("Errore settaggio software")},
        DialogCase{"categories_failing", {"get_categories"}, false, QStringLiteral("Errore")},
        DialogCase{
            "setup_and_categories_failing", {"get_app_setup", "get_categories"}, false, QStringLiteral("Errore")}),
    dialogCaseName);
