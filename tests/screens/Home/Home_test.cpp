/*
 * Tests the home screen against a fake lab: its start and failures, the update offer, recent
 * projects, shop tiles, offer cards and the main menu. Much of what the screen shows depends on
 * caches and flags that outlive it, in KvStaticCatalogs, ConstantsKv and NetworkCallUtils. The
 * tests therefore count the lab's requests to tell a cached answer from a fetched one, and reset
 * such state where one case would colour the next. openHome() waits only for the screen's own
 * start; the projects and the menu load separately and are waited for where they matter.
 */
#include "HomeFixture.h"

#include "catalogs/KvStaticCatalogs.h"
#include "composer/StaticFunctionComposer.h"
#include "screens/Home/HomeMessageData.h"
#include "screens/KvOpen.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvDataLog.h"
#include "utils/NetworkCallUtils.h"
#include "widgets/MainMenu/MainMenu.h"
#include "widgets/Project/HomePoject.h"
#include "widgets/Store/HomeStore.h"

#include <QFile>
#include <QListView>
#include <QUrlQuery>

namespace {

using kvscreen::dialogTitled;
using kvscreen::press;

// Parsed anew on each call, so a test can change its copy without touching another's.
Json fixtureProject()
{
    QFile f(QStringLiteral(KV_TEST_FIXTURES "/project_full.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return Json::parse(f.readAll().toStdString());
}

TEST_F(HomeTest, StartShowsMenuProjectsAndOffersAndAddsTheHomeCrumb)
{
    Home *home = openHome();
    EXPECT_FALSE(home->hasError());
    EXPECT_EQ(StaticBreadCrumpManager::listRoute.size(), 1);
    EXPECT_EQ(home->titleText(), QStringLiteral("I miei progetti"));
    EXPECT_TRUE(home->mainMenu()->isVisibleTo(home));
    EXPECT_TRUE(home->projects()->isVisibleTo(home));
    EXPECT_FALSE(home->store()->isVisibleTo(home));
    EXPECT_FALSE(home->loadingRow()->isVisibleTo(home));
    EXPECT_EQ(home->offersStrip()->model()->rowCount(), 5);
    // One cached entry, tagged HOME, stands behind the strip of five rows.
    ASSERT_EQ(KvStaticCatalogs::KvMessageDataAll.size(), 1u);
    EXPECT_EQ(KvStaticCatalogs::KvMessageDataAll.front().tag, QStringLiteral("HOME"));

    // A later home screen takes the offers from the run's cache.
    Home *second = openHome();
    // Still one request after two screens, which shows that the second did not ask.
    EXPECT_EQ(lab->requestsTo("get_client_message").size(), 1u);
    EXPECT_EQ(second->offersStrip()->model()->rowCount(), 5);
}

TEST_F(HomeTest, StartFailuresEndInTheConnectionErrorView)
{
    // arrange() sets up the failure just before the screen opens; an empty text means that only
    // the dialog's title is checked.
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QString text;
    };
    const Case cases[] = {
        {"no token and no backend",
         [this] {
             runTask(AppLocalStorage::remove(AppLocalStorage::keys.accessToken));
             lab->script("auth", FakeLab::Script::status(500));
         },
         QString()},
        {"this fetch renewed an expired token and brought no offer",
         [this] {
             lab->scriptOnce("get_client_message", FakeLab::Script::reply({{"code", -100}, {"message", "expired"}}));
         },
         QStringLiteral("Si è verificato un errore. #-1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // This state outlives a screen. With offers still cached the start would not ask for them,
        // and the arranged failure would never be met.
        NetworkCallUtils::resetForTests();
        KvStaticCatalogs::KvMessageDataAll.clear();
        c.arrange();
        Home *home = openHome();
        EXPECT_TRUE(home->hasError());
        EXPECT_TRUE(home->errorView()->isVisible());
        QDialog *error = dialogTitled(window.get(), Home::errorTitle);
        ASSERT_TRUE(error);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(kvscreen::bodyOf(error), c.text);
        }
        // A dialog left open would be found by the next case and taken for its own.
        kvscreen::closeDialogs(window.get());
        lab->clearScripts();
    }
}

TEST_F(HomeTest, EmptyOffersShowAnEmptyStripAndAreAskedForAgain)
{
    lab->script("get_client_message",
                FakeLab::Script::reply({{"code", 1}, {"message", "OK"}, {"messages", Json::array()}}));
    Home *home = openHome();
    EXPECT_FALSE(home->hasError());
    EXPECT_EQ(home->offersStrip()->model()->rowCount(), 0);
    // An empty answer leaves no entry behind, so the next screen finds nothing cached and asks
    // again: two screens, two requests.
    EXPECT_TRUE(KvStaticCatalogs::KvMessageDataAll.empty());
    openHome();
    EXPECT_EQ(lab->requestsTo("get_client_message").size(), 2u);
    // Even after a renewal earlier in the run, an empty list is no error.
    NetworkCallUtils::refreshTokenState = 1;
    EXPECT_FALSE(openHome()->hasError());
}

TEST_F(HomeTest, UpdateOfferFollowsTheSetupRecord)
{
    // The local name hides the fixture's lab, hence this->lab further down.
    const std::string lab = this->lab->baseUrl();
    struct Case {
        const char *what;
        Json setup;
        std::optional<QString> title; // none: nothing offered
        QStringList buttons;
    };
    // In the first case the empty link outweighs mandatory_update 1: with nothing to download,
    // nothing is offered. The other two differ in the flag, which decides both the title and
    // whether there is a way to say no.
    const Case cases[] = {
        {"empty link", {{"link_update", ""}, {"mandatory_update", 1}}, std::nullopt, {}},
        {"optional",
         {{"link_update", lab + "/download?v=2"}, {"message_update", "<b>Nuova</b>"}, {"mandatory_update", 0}},
         QStringLiteral("Aggiornamento Software"),
         {"NO", "SI"}},
        {"mandatory",
         {{"link_update", lab + "/download?v=2"}, {"mandatory_update", 1}},
         QStringLiteral("Aggiornamento Obbligatorio"),
         {"OK"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Once this flag is set the check stays quiet for the rest of the run, so an earlier
        // optional offer would silence the cases after it.
        ConstantsKv::updateChecked = false;
        Json reply = c.setup;
        reply["code"] = 200;
        reply["message"] = "OK";
        this->lab->script("get_app_setup", FakeLab::Script::reply(reply));
        Home *home = openHome();
        // The check is run to its end here, so the dialog, or its absence, is settled before the
        // next line looks for it.
        runTask(home->checkUpdateSoftware());
        if (!c.title) {
            EXPECT_TRUE(dialogs().isEmpty());
            continue;
        }
        QDialog *offer = dialogTitled(window.get(), *c.title);
        ASSERT_TRUE(offer);
        QStringList labels;
        for (auto *b : offer->findChildren<AppButton *>())
            labels << b->text();
        EXPECT_EQ(labels, c.buttons);
        urls->opened.clear();
        // The last button is the one that accepts in both forms, SI or OK.
        press(offer, c.buttons.last());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !urls->opened.isEmpty(); }, kvWaitLimitMs));
        // The link keeps its own v=2 and gains actv and the token; the token is added because the
        // link points to the lab itself.
        const QUrlQuery query(urls->opened.front());
        EXPECT_EQ(urls->opened.front().path(), QStringLiteral("/download"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("v")), QStringLiteral("2"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("actv")), QStringLiteral("15"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("token")), kAccessToken);
        // A mandatory update is offered again by the next home screen.
        EXPECT_EQ(ConstantsKv::updateChecked, c.buttons.size() == 2);
    }
}

TEST_F(HomeTest, ExpiredTokenOnTheSetupIsRenewedAndNeverShown)
{
    // The screen's own check stays quiet; the one below is the one watched.
    ConstantsKv::updateChecked = true;
    Home *home = openHome();
    ConstantsKv::updateChecked = false;
    NetworkCallUtils::resetForTests(); // this run has not renewed its token yet
    // The script is spent on the first request, so a repeat after the token's renewal gets the
    // lab's normal answer.
    lab->scriptOnce("get_app_setup", FakeLab::Script::reply({{"code", -100}, {"message", "expired"}}));
    runTask(home->checkUpdateSoftware());
    EXPECT_TRUE(ConstantsKv::tokenRefreshed);
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST(UpdateAddress, TokenOnlyForTheLabsOwnHostAndOnlyWhenStored)
{
    KvSettings::resetForTests();
    // Which host counts as the lab's own comes from the settings. They are shared by the whole
    // process, so they are put back at the end.
    KvSettings s = KvSettings::current();
    s.webSiteHost = QStringLiteral("https://www.lab.example");
    s.backendRoot = QStringLiteral("https://api.lab.example");
    KvSettings::setCurrent(s);
    struct Case {
        QString link, token, expected;
    };
    // A link with a query gets actv added after an ampersand, one without gets a question mark
    // first. The third link goes to another host: it still gets actv, but no token although there
    // is one.
    const Case cases[] = {
        {"https://www.lab.example/upd?x=1", "T", "https://www.lab.example/upd?x=1&actv=15&token=T"},
        {"https://www.lab.example/upd", "", "https://www.lab.example/upd?actv=15"},
        {"https://elsewhere.example/upd?x=1", "T", "https://elsewhere.example/upd?x=1&actv=15"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Home::updateAddress(c.link, c.token).toString(), c.expected) << c.link.toStdString();
    KvSettings::resetForTests();
}

TEST_F(HomeTest, MandatoryUpdateWithoutATokenStillOpens)
{
    runTask(AppLocalStorage::remove(AppLocalStorage::keys.accessToken));
    runTask(Home::GoUpdateSoftware(QString::fromStdString(lab->baseUrl() + "/download?v=3")));
    ASSERT_EQ(urls->opened.size(), 1);
    // Without a stored token the parameter is left out altogether, not sent empty.
    EXPECT_FALSE(QUrlQuery(urls->opened.front()).hasQueryItem(QStringLiteral("token")));
    // A link that may not be opened is not handed to the browser.
    runTask(Home::GoUpdateSoftware(QStringLiteral("file:///etc/passwd")));
    // Still the one address from the first call.
    EXPECT_EQ(urls->opened.size(), 1);
}

TEST_F(HomeTest, RecentProjectsAreTheFourNewestWithShortenedTexts)
{
    // The projects are stored out of order: the four of 2026 must come out newest first, and those
    // of 2024 and 2020 drop off the end.
    std::vector<Json> stored;
    const struct {
        const char *name;
        const char *date;
    } projects[] = {
        {"Vecchio", "1/1/2024"},
        {"Un nome di ventuno c.", "5/6/2026"}, // 21 characters
        {"Nome di venti lettere", "4/6/2026"}, // 21 too: shortened
        {"Venti caratteri esat", "3/6/2026"}, // 20: whole
        {"Quarto", "2/6/2026"},
        {"Ancora più vecchio", "1/1/2020"},
    };
    // Gives each project a folder of its own, by which editProject() is asked for one below:
    // folder1 is the second entry.
    int i = 0;
    for (const auto &p : projects) {
        Json j = fixtureProject();
        j["projectName"] = p.name;
        j["dataProject"] = p.date;
        j["kvFolderProject"] = "folder" + std::to_string(i++);
        j["product"]["description"] = "Fotolibro con copertina rigida 30x30"; // 36 characters
        stored.push_back(j);
    }
    runTask(StaticFunctionComposer::setProjectStorage(stored));
    Home *home = openHome();
    // The row of projects loads on its own, after the start that openHome() waits for may already
    // have ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->projects()->isLoading(); }, kvWaitLimitMs));
    RecentProjectsModel *model = home->projects()->model();
    ASSERT_EQ(model->rowCount(), 4);
    QStringList names;
    for (int row = 0; row < 4; ++row)
        names << model->index(row).data().toString();
    // A name over 20 characters keeps its first 18 and gets three dots, so 21 characters become 21
    // again; a name of exactly 20 stays whole.
    EXPECT_EQ(names, (QStringList{"Un nome di ventuno...", "Nome di venti lett...", "Venti caratteri esat", "Quarto"}));
    // The first 24 of the 36 characters stay, and the space they end in is not trimmed before the
    // dots.
    EXPECT_EQ(model->index(0).data(RecentProjectsModel::DescriptionRole).toString(),
              QStringLiteral("Fotolibro con copertina ..."));
    // The fourth place is a real project as well, not a filler.
    EXPECT_FALSE(model->index(3).data(RecentProjectsModel::IsPlaceholderRole).toBool());
    // The thumbnail file is not there: the crossed-out picture, still a card.
    EXPECT_TRUE(model->index(0).data(RecentProjectsModel::ThumbnailRole).value<QPixmap>().isNull());

    // A project gone since the row loaded: told, nothing opens.
    runTask(StaticFunctionComposer::setProjectStorage({}));
    // The row on screen still shows the project while the store is already empty, so the lookup
    // has to cope with a folder that is gone.
    runTask(home->projects()->editProject(QStringLiteral("folder1")));
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("ATTENZIONE!!!")});
}

// Once the row of recent projects has loaded, its four places are placeholders.
void expectFourPlaceholders(Home *home)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->projects()->isLoading(); }, kvWaitLimitMs));
    RecentProjectsModel *model = home->projects()->model();
    ASSERT_EQ(model->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(model->index(row).data(RecentProjectsModel::IsPlaceholderRole).toBool());
}

TEST_F(HomeTest, NoProjectsShowFourPlaceholders)
{
    expectFourPlaceholders(openHome());
}

TEST_F(HomeTest, AProjectListThatCannotBeReadIsReportedAndLeavesThePlacesEmpty)
{
    QList<qint64> codes;
    KvDataLog::setSinkForTests([&codes](qint64 code, const QString &, const QString &) { codes << code; });
    {
        // The file is written past the store, with an object where the project list should be an
        // array. The enclosing block closes the file, and so flushes it, before the store reads
        // it.
        QFile f(docs.filePath(AppLocalStorage::projectListStore));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"project_list":{"kvFolderProject":"A"}})");
    }
    // Without this the store could go on with what it had read before the file changed.
    KvKeyValueStore::resetForTests();
    expectFourPlaceholders(openHome());
    EXPECT_TRUE(dialogs().contains(QStringLiteral("Errore")));
    // The bad list is logged once under this code, besides the dialog for the user.
    EXPECT_EQ(codes.count(-666), 1);
}

TEST_F(HomeTest, StoreTilesUseTheRunsCacheAndFreeThemselvesAfterAFailure)
{
    std::vector<ProductsScreenArgs> opened;
    // Replaces the step that opens the products screen with a recorder, so the tests see its
    // arguments and no such screen appears.
    KvOpen::setProductsOpener([&](QWidget *, const ProductsScreenArgs &a) { opened.push_back(a); });
    Home *home = openHome();
    CategoryModel tile;
    tile.id = 10; // has sub-categories in the demo catalogue
    tile.description = QStringLiteral("Fotolibri");
    // Two tiles for the same category: the second is there to show that the cache goes by
    // identifier, not by tile.
    home->SetHomeStore({tile, tile});
    EXPECT_EQ(home->titleText(), QStringLiteral("I nostri prodotti"));
    EXPECT_TRUE(home->store()->isVisibleTo(home));
    EXPECT_FALSE(home->offersStrip()->isVisibleTo(home));

    lab->clearRequests();
    home->store()->onTapTile(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, kvWaitLimitMs));
    // A category with sub-categories hands those on and leaves the product list empty.
    EXPECT_FALSE(opened[0].categories.empty());
    EXPECT_TRUE(opened[0].products.empty());
    EXPECT_EQ(opened[0].title, QStringLiteral("Fotolibri"));
    EXPECT_EQ(KvStaticCatalogs::KvCatalogsAll.size(), 1u);
    // Another tile with the same identifier: from the cache, no request.
    home->store()->onTapTile(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, kvWaitLimitMs));
    // Other parts of the screen may ask for categories too, so only the requests for identifier 10
    // are counted.
    size_t asked = 0;
    for (const auto &r : lab->requestsTo("get_categories"))
        asked += r.json().value("id", 0) == 10 ? 1 : 0;
    EXPECT_EQ(asked, 1u);

    // A failing tile is told and can be tried again.
    CategoryModel broken;
    broken.id = 999;
    home->SetHomeStore({broken});
    lab->script("get_categories", FakeLab::Script::status(500));
    runTask(home->store()->onTapItemStore(999, QStringLiteral("Rotto")));
    EXPECT_EQ(dialogs(), QStringList{HomeStore::failureTitle});
    // Answered a moment later, so the tile is seen tapped while it waits.
    FakeLab::Script slowFailure = FakeLab::Script::status(500);
    slowFailure.delayMs = 300;
    lab->script("get_categories", slowFailure);
    home->store()->onTapTile(0);
    EXPECT_TRUE(home->store()->model()->isTapped(0));
    // The mark has to go once the failure is in, or the tile could not be tried again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->store()->model()->isTapped(0); }, kvWaitLimitMs));

    home->SetHomeProject();
    EXPECT_EQ(home->titleText(), QStringLiteral("I miei progetti"));
    EXPECT_TRUE(home->offersStrip()->isVisibleTo(home));
}

TEST(OfferColours, IntegerTextDecimalOrHex)
{
    // The text is a single number with alpha in its top byte: 4294927872 is 0xFFFF6600, fully
    // opaque, and 0x80FFFFFF is half-transparent white. Hex digits count only after 0x, and
    // 4294967296 is 2 to the 32nd, one more than 32 bits can hold, so it gives no colour.
    const struct {
        std::optional<QString> text;
        std::optional<QRgb> colour;
    } cases[] = {
        {QStringLiteral("4294927872"), 0xFFFF6600},
        {QStringLiteral("0xFFFF6600"), 0xFFFF6600},
        {QStringLiteral("0x80FFFFFF"), 0x80FFFFFF},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("FF6600"), std::nullopt},
        {QStringLiteral("#FF6600"), std::nullopt},
        {QStringLiteral("4294967296"), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto colour = OfferColor::parse(c.text);
        // rgba() keeps the alpha byte in the comparison, which rgb() would force to opaque.
        EXPECT_EQ(colour ? std::optional<QRgb>(colour->rgba()) : std::nullopt, c.colour)
            << c.text.value_or("<none>").toStdString();
    }
}

TEST_F(HomeTest, OfferCardsOpenOnlyTheirOwnLinks)
{
    Home *home = openHome();
    HomeMessageData *strip = home->offersStrip();
    ASSERT_GE(strip->model()->rowCount(), 2);
    EXPECT_TRUE(strip->openOffer(0)); // has a link
    EXPECT_FALSE(strip->openOffer(1)); // has none
    ASSERT_EQ(urls->opened.size(), 1);
    // An offer's link is opened as it stands, without the actv and token parameters that an update
    // link gets.
    EXPECT_FALSE(urls->opened.front().hasQuery());
}

TEST_F(HomeTest, MainMenuOfflineOffersAReloadTwice)
{
    // With no interface and no name lookup the menu takes the machine to be offline. The fake lab
    // keeps running, so the empty request list at the end shows that the menu did not ask.
    reachability->interfaces.clear();
    reachability->hostResolves = false;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const int depth = nav->depth();
        openHome();
        ASSERT_TRUE(kvscreen::waitForDialog(window.get(), MainMenu::offlineTitle));
        press(dialogTitled(window.get(), MainMenu::offlineTitle), QStringLiteral("OK"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ConstantsKv::offlineRetryCount == round; }, kvWaitLimitMs));
        // The first two confirmations open a new home screen (whose bar asks
        // again); the third changes nothing.
        if (round < 3) {
            ASSERT_TRUE(kvscreen::waitForDialog(window.get(), MainMenu::offlineTitle));
            // Closing this dialog instead of pressing OK leaves the retry count alone, so the next
            // round's press raises it by exactly one.
            kvscreen::closeDialogs(window.get());
        } else {
            EXPECT_TRUE(dialogs().isEmpty());
        }
        (void)depth;
    }
    EXPECT_TRUE(lab->requestsTo("get_categories").empty());
}

TEST_F(HomeTest, MainMenuOpensTheFirstTabAndHandsOverSubCategoriesWithoutAsking)
{
    Home *home = openHome();
    MainMenu *menu = home->mainMenu();
    // The menu fetches its tabs on its own, so its rows cannot be relied on right after
    // openHome().
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->hasStarted(); }, kvWaitLimitMs));
    ASSERT_GE(menu->model()->rowCount(), 2);
    // The demo's first tab is the home tab: projects and offers.
    EXPECT_EQ(menu->model()->categories().front().tag, QStringLiteral("GO_HOME"));
    EXPECT_TRUE(home->categories().empty());

    lab->clearRequests();
    menu->onTapItemMenu(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->model()->busy(); }, kvWaitLimitMs));
    // The sub-categories are already at hand with the tab, so the tap fills the screen without a
    // request.
    EXPECT_FALSE(home->categories().empty());
    EXPECT_TRUE(lab->requestsTo("get_categories").empty());
    EXPECT_EQ(menu->model()->selected(), 1);

    // A later home screen has the tabs at once and asks nothing for them.
    Home *second = openHome();
    EXPECT_EQ(second->mainMenu()->model()->rowCount(), menu->model()->rowCount());
    // The request list was cleared before the tap, so this zero covers both the tap and the second
    // home screen.
    EXPECT_EQ(lab->requestsTo("get_categories").size(), 0u);
}

TEST(MainMenuIcons, AssetsNamedByTilde)
{
    // A leading tilde, with or without a slash, marks an asset path and is cut off. Other names, a
    // web address or an empty one, give no asset at all.
    EXPECT_EQ(MainMenu::iconAsset(QStringLiteral("~/assets/icons/menu/home.png")),
              QStringLiteral("assets/icons/menu/home.png"));
    EXPECT_EQ(MainMenu::iconAsset(QStringLiteral("~assets/icons/menu/home.png")),
              QStringLiteral("assets/icons/menu/home.png"));
    EXPECT_EQ(MainMenu::iconAsset(QStringLiteral("https://x.example/a.png")), std::nullopt);
    EXPECT_EQ(MainMenu::iconAsset(QString()), std::nullopt);
}

} // namespace
