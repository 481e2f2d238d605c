// A start whose requests fail (an error status, a reply that cannot be read,
// a lab that stays silent) ends in a message, and once the lab answers again
// the customer gets the catalogue back by clicking, without a restart.

#include "MainRoadFixture.h"

#include "catalogs/KvStaticCatalogs.h"
#include "config/KvSettings.h"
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
        // The update check asks for a token too, and says its failure on its
        // own. Whether it shared the home's authentication or, that one
        // having failed already, made its own, none is under way once it has
        // spoken: the click below starts afresh.
        ASSERT_TRUE(answerDialog(QStringLiteral("Errore settaggio software"))) << dialogTexts();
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
