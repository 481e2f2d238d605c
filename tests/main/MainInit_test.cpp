/*
 * Drives the top-level view's start sequence against a scripted lab and fake platform services,
 * then checks what it leaves behind: window calls, backend requests, stored customer data, folders
 * on disk and log records. A test usually prepares storage and replies, lets run() carry initMain
 * to its end, and reads the fakes afterwards. ConstantsKv, AppLocalStorage and NetworkCallUtils
 * hold static state, so a test that starts more than once sets isFirstStart back to true before
 * each further start.
 */
#include "main/MainInit.h"

#include "resources/TextStrings.h"
#include "support/LabFixture.h"
#include "services/models/AppSetupModel.h"

#include "composer/StaticFunctionComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "config/ConstantsKv.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/KvChanges.h"

#include <QDir>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <algorithm>

namespace {

TEST(MainInitTexts, MeasuresAreShortestRoundTripWithAFraction)
{
    struct Case {
        double value;
        const char *text;
    };
    // The products are computed rather than written as literals because the rounding error belongs
    // to the expected text: 1920 * 0.93 has 1785.6000000000001 as its shortest round-trip form,
    // while 900 * 0.93 prints as a whole number and still needs its ".0".
    for (const Case &c : {Case{1440 * 0.93, "1339.2"}, Case{900 * 0.93, "837.0"},
                          Case{1920 * 0.93, "1785.6000000000001"}, Case{1080 * 0.93, "1004.4000000000001"}}) {
        EXPECT_EQ(MainInit::formatMeasure(c.value).toStdString(), c.text);
    }
    EXPECT_EQ(MainInit::screenText({1440 * 0.93, 900 * 0.93}),
              QStringLiteral("getKvScreen()-> wFullScreen:1339.2 - hFullScreen:837.0"));
    EXPECT_EQ(MainInit::windowTitle(), QStringLiteral("Kelvora Studio - Versione 1.1.15"));
}

class StartSequence : public LabTest {
protected:
    // Both raw pointers are borrowed: ownership of the fakes moves into KvPlatform, so they hold
    // only while those services stay installed.
    FakeWindowManager *wm = nullptr;
    FakeDeviceInfo *device = nullptr;
    std::unique_ptr<MainInit> view;

    void SetUp() override
    {
        // The base set-up comes first so that the fakes installed below replace whatever it put in
        // place, and the view is built last so that it finds them.
        LabTest::SetUp();
        auto w = std::make_unique<FakeWindowManager>();
        wm = w.get();
        KvPlatform::install(std::move(w));
        auto d = std::make_unique<FakeDeviceInfo>();
        device = d.get();
        KvPlatform::install(std::move(d));
        KvPlatform::install(std::make_unique<FakeScreenInfo>());
        // A quiet home screen: only the start sequence talks to the lab here.
        view = std::make_unique<MainInit>(
            QHash<QString, Navigator::RouteBuilder>{{MainInit::initialRoute, [] { return new QWidget; }}});
    }
    void TearDown() override
    {
        // The view goes before the base class dismantles what the view was using.
        view.reset();
        LabTest::TearDown();
    }

    // The lab's app setup: the customer is logged in; the clean-up setting.
    void scriptSetup(int deleteFoldersNoProject)
    {
        Json setup = Json::object();
        setup["code"] = 200;
        setup["message"] = "";
        setup["user_is_logged"] = 1;
        setup["delete_folders_no_project"] = deleteFoldersNoProject;
        // Uses script rather than scriptOnce because one call may have to serve several starts:
        // the damaged-store test sets it once and then starts twice for each case.
        lab->script("get_app_setup", FakeLab::Script::reply(setup));
    }

    // Runs the sequence to its end and returns the flag carried by startSequenceFinished, which is
    // false for an offline start. The spy is attached before initMain so the signal cannot slip
    // by; if no signal came, the result is false and the count check has already failed.
    bool run()
    {
        QSignalSpy finished(view.get(), &MainInit::startSequenceFinished);
        runTask(view->initMain());
        EXPECT_EQ(finished.count(), 1);
        return finished.isEmpty() ? false : finished.first().first().toBool();
    }

    // Log records are posted on their own timing, so they are left out; otherwise the exact
    // endpoint sequences compared in the tests would vary from run to run.
    std::vector<std::string> endpoints() const
    {
        std::vector<std::string> out;
        for (const auto &r : lab->requests())
            if (!r.endpoint.empty() && r.endpoint != "send_data_log")
                out.push_back(r.endpoint);
        return out;
    }

    QList<QPair<QString, QMap<QString, QVariant>>> initEvents() const
    {
        QList<QPair<QString, QMap<QString, QVariant>>> out;
        for (const auto &e : analytics->events)
            if (e.first == QLatin1String("kvInitMain"))
                out << e;
        return out;
    }
};

TEST_F(StartSequence, WindowIsMeasuredSizedTitledAndShown)
{
    storeAccessToken();
    EXPECT_TRUE(run());
    // The whole list is compared, so order counts: full screen is entered and left before a size
    // is applied, and show and focus come last. The size is 1440 * 0.93 by 900 * 0.93; the fake
    // writes 837 where formatMeasure writes 837.0.
    const QStringList expected{
        QStringLiteral("setFullScreen 1"),
        QStringLiteral("setFullScreen 0"),
        QStringLiteral("waitUntilReadyToShow 1339.2x837 1"),
        QStringLiteral("setResizable 0"),
        QStringLiteral("setMaximizable 0"),
        QStringLiteral("setMinimizable 1"),
        QStringLiteral("setTitle Kelvora Studio - Versione 1.1.15"),
        QStringLiteral("setMinimumSize 1339.2x837"),
        QStringLiteral("show"),
        QStringLiteral("focus"),
    };
    EXPECT_EQ(wm->calls, expected);
    EXPECT_EQ(crash->customKeys.value(QStringLiteral("INFO_PC")),
              QStringLiteral("wScreen: 1339.2 - hScreen: 837.0 - fullVersion: Realese: 1 - Versione 1.1.15 - pcName: "
                             "test-host [it_IT]"));
}

TEST_F(StartSequence, NoStoredTokenAuthenticatesAndStoresIt)
{
    EXPECT_TRUE(run());
    const auto eps = endpoints();
    // Guards the two index accesses below; any later request is of no interest here.
    ASSERT_GE(eps.size(), 2u);
    EXPECT_EQ(eps[0], "auth");
    EXPECT_EQ(eps[1], "get_app_setup");
    const auto token = runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken));
    ASSERT_TRUE(token.has_value());
    EXPECT_FALSE(token->get<std::string>().empty());
    const auto setupBody = lab->requestsTo("get_app_setup").front().json();
    // The setup call must carry the very token now in storage, which shows that authentication had
    // finished before the call was built.
    EXPECT_EQ(setupBody["access_token"], *token);
    EXPECT_FALSE(ConstantsKv::isFirstStart);
}

TEST_F(StartSequence, NotLoggedAtTheBackendLogsOutAndForgetsTheCustomer)
{
    storeAccessToken();
    // The lab does not recognise this user token, so its unscripted setup reply reports the
    // customer as not logged in.
    storeCustomer(Json("ut-unknown-to-the-lab"));
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.userInfo, Json{{"name", "Mario"}}));
    ConstantsKv::userIsLogged = true;
    QSignalSpy changed(&KvChanges::instance(), &KvChanges::changed);

    EXPECT_TRUE(run());
    EXPECT_EQ(endpoints(), (std::vector<std::string>{"get_app_setup", "logout"}));
    EXPECT_EQ(lab->requestsTo("logout").front().json()["token_user"], "ut-unknown-to-the-lab");
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.userInfo)).has_value());
    EXPECT_FALSE(ConstantsKv::userIsLogged);
    // Lets pending events run first, in case the change notice is delivered through the event
    // loop.
    QCoreApplication::processEvents();
    ASSERT_FALSE(changed.isEmpty());
    // The areas are a bit mask: User has to be among them, and others may be set as well.
    EXPECT_TRUE(changed.last().first().value<KvChanges::Areas>() & KvChanges::User);
    ASSERT_EQ(initEvents().size(), 1);
    EXPECT_EQ(initEvents().first().second.value(QStringLiteral("user_is_logged")).toString(), QStringLiteral("0"));
}

// A token this very start obtained belongs to no session, and without a user
// token there is nobody to log out: the backend is not told (which would
// only spend the new token), and what is stored here is forgotten.
TEST_F(StartSequence, NoLogoutForATokenJustObtainedOrWithoutAUserToken)
{
    struct Case {
        const char *what;
        bool tokenStored;
        std::optional<Json> userToken;
    };
    const Case cases[] = {
        {"new token, stale customer", false, Json("ut-unknown-to-the-lab")},
        {"new token, nobody stored", false, std::nullopt},
        {"stored token, customer without a user token", true, Json("")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case leaves the flag cleared and a token stored, so both are put back along
        // with the network state; each case then begins like a new process.
        ConstantsKv::isFirstStart = true;
        NetworkCallUtils::resetForTests();
        runTask(AppLocalStorage::remove(AppLocalStorage::keys.accessToken));
        if (c.tokenStored)
            storeAccessToken();
        // Nothing removes a customer here: the second case has nobody stored because the first
        // start forgot its customer, so the order of the cases matters.
        if (c.userToken)
            storeCustomer(*c.userToken);
        // Cleared after the preparation, so the counts below cover this start alone.
        lab->clearRequests();
        EXPECT_TRUE(run());
        EXPECT_TRUE(lab->requestsTo("logout").empty());
        EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
        EXPECT_FALSE(ConstantsKv::userIsLogged);
        EXPECT_EQ(lab->requestsTo("auth").size(), c.tokenStored ? 0u : 1u);
        EXPECT_EQ(NetworkCallUtils::refreshTokenState, 0);
    }
}

TEST_F(StartSequence, LoggedInUserStaysAndTheEventSaysSo)
{
    storeAccessToken();
    // This token is known to the lab, so the unscripted setup reply reports the customer as logged
    // in.
    storeCustomer(Json(lab->demoUserToken()));
    EXPECT_TRUE(run());
    EXPECT_EQ(endpoints(), std::vector<std::string>{"get_app_setup"});
    EXPECT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
    ASSERT_EQ(initEvents().size(), 1);
    EXPECT_EQ(initEvents().first().second.value(QStringLiteral("user_is_logged")).toString(), QStringLiteral("1"));
}

TEST_F(StartSequence, ReplyWithoutCode200CausesNoLogout)
{
    storeAccessToken();
    storeCustomer();
    // The failure sits in the body's code field, and the reply says nothing about the login.
    // userIsLogged must then stay without a value, which keeps "unknown" apart from "not logged
    // in" and spares the stored customer.
    lab->scriptOnce("get_app_setup", FakeLab::Script::reply({{"code", 500}, {"message", "boh"}}));
    EXPECT_TRUE(run());
    EXPECT_EQ(endpoints(), std::vector<std::string>{"get_app_setup"});
    EXPECT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
    EXPECT_FALSE(ConstantsKv::APPSetupModel.userIsLogged.has_value());
}

TEST_F(StartSequence, BackendLogoutFailureStillForgetsTheCustomerLocally)
{
    storeAccessToken();
    storeCustomer(Json("ut-unknown-to-the-lab"));
    // Here the logout call itself fails. It is sent once and not repeated, and the local data must
    // go regardless of the backend's answer.
    lab->script("logout", FakeLab::Script::status(500));
    EXPECT_TRUE(run());
    EXPECT_EQ(lab->requestsTo("logout").size(), 1u);
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
    EXPECT_FALSE(runTask(AppLocalStorage::storedUserToken()).has_value());
}

TEST_F(StartSequence, OfflineMakesNoRequestsAndStillClearsTheFirstStartFlag)
{
    // No access token is stored, so an online start would call "auth"; the empty request list
    // therefore shows that reachability is settled before authentication.
    storeCustomer();
    reachability->hostResolves = false;
    EXPECT_FALSE(run());
    EXPECT_TRUE(endpoints().empty());
    EXPECT_FALSE(ConstantsKv::isFirstStart);
    EXPECT_TRUE(initEvents().isEmpty());
    EXPECT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
}

TEST_F(StartSequence, ExpiredTokenOnTheSetupCallIsRenewedAndTheCallRepeated)
{
    storeAccessToken(QStringLiteral("at-expired"));
    // Scripted once, so the first setup call gets code -100 and the repeat gets the lab's normal
    // reply. That makes two setup calls with a single "auth" between them, and still one
    // kvInitMain event.
    lab->scriptOnce("get_app_setup", FakeLab::Script::reply({{"code", -100}, {"message", "token scaduto"}}));
    EXPECT_TRUE(run());
    EXPECT_EQ(lab->requestsTo("get_app_setup").size(), 2u);
    EXPECT_EQ(lab->requestsTo("auth").size(), 1u);
    EXPECT_TRUE(ConstantsKv::APPSetupModel.userIsLogged.has_value());
    EXPECT_EQ(initEvents().size(), 1);
    EXPECT_FALSE(ConstantsKv::isFirstStart);
}

TEST_F(StartSequence, LeavingMaximizedMaximizesAgainWithoutLooping)
{
    // Goes through initState instead of run(), so the start sequence may still be under way while
    // the signals below are sent.
    view->initState();
    runTask(KvDelay::wait(0));
    QCoreApplication::processEvents();
    // Drops the calls made while starting, so the list compared next holds just the reaction to
    // the signal.
    wm->calls.clear();
    Q_EMIT wm->unmaximized();
    EXPECT_EQ(wm->calls, QStringList{QStringLiteral("maximize")});
    // A window manager that keeps refusing: the view gives up quickly.
    for (int i = 0; i < 20; ++i)
        Q_EMIT wm->unmaximized();
    // The signal has been sent 21 times since the list was cleared (once, then 20 more), and at
    // most 3 of them may be answered with a maximize.
    EXPECT_LE(wm->calls.count(QStringLiteral("maximize")), 3);
    // Waits for the sequence begun by initState to clear the flag before the fixture is taken
    // down.
    EXPECT_TRUE(QTest::qWaitFor([] { return !ConstantsKv::isFirstStart; }, kvWaitLimitMs));
}

} // namespace

namespace {

// The two start records, first and second. With the waits scaled to 0 they
// are posted back to back and may reach the lab in either order.
QStringList startRecordTexts(FakeLab &lab)
{
    QStringList out;
    for (const auto &r : lab.requestsTo("send_data_log")) {
        const Json body = r.json();
        // A record without a code compares as null and is skipped.
        if (body.value("code", Json()) == KvDataLog::CodeLogInfo_StartAPP)
            out << QString::fromStdString(body["description"].get<std::string>());
    }
    // Moves the START record ahead of the other whatever the arrival order, so texts[0] and
    // texts[1] have fixed meanings: [folders, START] becomes [START, folders]. Records of the same
    // kind keep their arrival order.
    std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return a.contains(QStringLiteral("START DuRodovo")) && !b.contains(QStringLiteral("START DuRodovo"));
    });
    return out;
}

} // namespace

TEST_F(StartSequence, StartRecordsReportTheCleanUpSetting)
{
    struct Case {
        int setting;
        const char *second;
    } cases[] = {
        {0, "DuRodovo - [_delete_folders_no_project: 0] - [Nessuna cartella rimossa]"},
        {1, "DuRodovo - [_info_FolderRemoved:  [projectList e listItemPreOrder isEmpty] ]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        lab->clearRequests();
        ConstantsKv::isFirstStart = true;
        storeAccessToken();
        storeCustomer(Json(lab->demoUserToken()));
        scriptSetup(c.setting);
        EXPECT_TRUE(run());
        // run() can return before the records have reached the lab, so the test waits for both
        // before reading them.
        ASSERT_TRUE(waitForLogRecords(KvDataLog::CodeLogInfo_StartAPP, 2));
        const QStringList texts = startRecordTexts(*lab);
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(
            texts[0].contains(QStringLiteral("START DuRodovo - [Prodotti nel Carrello: 0] - [Progetti salvati: 0]")))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("[InfoScreen: getKvScreen()-> wFullScreen:")));
        EXPECT_TRUE(texts[1].contains(QString::fromLatin1(c.second))) << texts[1].toStdString();
        // The TEMP folder must exist under either setting.
        EXPECT_TRUE(QDir(ConstantsKv::PathDocumentsStorage).exists(QStringLiteral("TEMP")));
    }
}

TEST_F(StartSequence, StartBacksUpTheProjectListAndRemovesOnlyUnusedFolders)
{
    storeAccessToken();
    storeCustomer(Json(lab->demoUserToken()));
    const QString root = runTask(AppLocalStorage::createFolderRoot());
    // Two project folders on disk, but the list stored below names just 20261214101, which makes
    // 20261214102 the unused one.
    for (const char *name : {"20261214101", "20261214102"})
        QDir(root).mkpath(QString::fromLatin1(name) + QStringLiteral("/preview"));
    ProjectComposerModel project;
    project.projectName = QStringLiteral("Vacanze");
    project.kvFolderProject = QStringLiteral("20261214101");
    project.dataProject = QStringLiteral("14/12/2026");
    runTask(StaticFunctionComposer::setProjectStorage({project.toJson()}));

    // Setting 1 turns the clean-up on; with 0 the start reports that no folder was removed.
    scriptSetup(1);
    EXPECT_TRUE(run());

    EXPECT_TRUE(QDir(root).exists(QStringLiteral("20261214101")));
    EXPECT_FALSE(QDir(root).exists(QStringLiteral("20261214102")));
    EXPECT_TRUE(QFile::exists(docs.filePath(QStringLiteral("kelvora_project_list_BKP"))));
    ASSERT_TRUE(waitForLogRecords(KvDataLog::CodeLogInfo_StartAPP, 2));
    const QStringList texts = startRecordTexts(*lab);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("[Progetti salvati: 1]"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("DuRodovo - [_info_FolderRemoved: "))) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("20261214102"))) << texts[1].toStdString();
}

TEST_F(StartSequence, AnUnreadableSavedProjectStopsTheCleanUpButNotTheBackup)
{
    storeAccessToken();
    storeCustomer(Json(lab->demoUserToken()));
    const QString root = runTask(AppLocalStorage::createFolderRoot());
    for (const char *name : {"A1", "B1", "orphan"})
        QDir(root).mkpath(QString::fromLatin1(name));
    ProjectComposerModel readable;
    readable.kvFolderProject = QStringLiteral("A1");
    readable.dataProject = QStringLiteral("1/1/2024");
    // A copy that differs in folder and date alone, so the date is what makes it unreadable.
    ProjectComposerModel unreadable = readable;
    unreadable.kvFolderProject = QStringLiteral("B1");
    unreadable.dataProject = QStringLiteral("not a date");
    runTask(StaticFunctionComposer::setProjectStorage({readable.toJson(), unreadable.toJson()}));

    scriptSetup(1);
    EXPECT_TRUE(run());

    // Even "orphan", which no project names, has to stay: one project that cannot be read stops
    // the whole clean-up, not just the deletion of its own folder.
    for (const char *kept : {"A1", "B1", "orphan"})
        EXPECT_TRUE(QDir(root).exists(QString::fromLatin1(kept))) << kept;
    EXPECT_TRUE(QFile::exists(docs.filePath(QStringLiteral("kelvora_project_list_BKP"))));
    ASSERT_TRUE(waitForLogRecords(KvDataLog::CodeLogInfo_StartAPP, 2));
    // The unreadable project still counts as saved, hence 2 and not 1.
    EXPECT_TRUE(startRecordTexts(*lab).first().contains(QStringLiteral("[Progetti salvati: 2]")));
}

TEST_F(StartSequence, DamagedStoresDeleteNoFolderAndAreToldOnce)
{
    ProjectComposerModel a1;
    a1.kvFolderProject = QStringLiteral("A1");
    a1.dataProject = QStringLiteral("1/1/2024");
    // A valid list store naming folder A1. The cases below use it whole, or cut short so that its
    // closing brackets are lost.
    const QByteArray listA1 = kvjson::dumpBytes(Json::object({{"project_list", Json::array({a1.toJson()})}}));
    ModelItemPreOrder line;
    line.project_composer_model = std::make_shared<ProjectComposerModel>();
    line.project_composer_model->kvFolderProject = QStringLiteral("CART1");
    const QByteArray cartStore =
        kvjson::dumpBytes(Json::object({{"listModelItemPreOrder", Json::array({line.toJson()})}}));
    const struct {
        const char *what;
        QByteArray projectList;
        QByteArray mainStore; // empty: the one the fixture wrote
        QStringList readable; // projects the list still shows
        const char *toldAbout; // the kept-aside file named to the user, if any
    } cases[] = {
        // Without the guard the empty stand-in would empty the whole root.
        {"list store cut short", listA1.left(listA1.size() - 9), {}, {}, "kelvora_project_list.damaged"},
        // A value nested too deeply is kept as its bytes: the file stays,
        // the item reads as no project, and its folder is not an orphan.
        {"list store nested far too deep",
         "{\"project_list\":[" + QByteArray(50000, '[') + QByteArray(50000, ']') + "]}",
         {},
         {},
         nullptr},
        {"invalid byte in one project",
         "{\"project_list\":[" + kvjson::dumpBytes(a1.toJson())
             + ",{\"kvFolderProject\":\"B1\",\"projectName\":\"Estate\xff\"}]}",
         {},
         {"A1"},
         nullptr},
        // The cart named CART1: a damaged main store must not make it an orphan.
        {"damaged main store whose cart used a folder",
         listA1,
         cartStore.left(cartStore.size() - 3),
         {"A1"},
         "kelvora_studio_storage.damaged"},
    };
    // The file closes when the lambda ends, so the bytes are on disk before a store reads them. A
    // failed ASSERT leaves just this lambda, not the test.
    auto writeDoc = [&](const QString &name, const QByteArray &bytes) {
        QFile f(docs.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto noticesShown = [&] {
        QStringList shown;
        for (QDialog *dialog : view->findChildren<QDialog *>(QStringLiteral("kvMessageDialog"))) {
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                shown << label->text();
            // Deleting each dialog once read means that the next call reports new notices alone;
            // the loop walks a list of pointers already collected, so deletion does not disturb
            // it.
            delete dialog;
        }
        return shown.join(' ');
    };
    scriptSetup(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes the kept-aside copies of the previous case, which would otherwise silence
        // the notice expected in this one.
        for (const QString &f : QDir(docs.path()).entryList(QDir::Files))
            QFile::remove(docs.filePath(f));
        AppLocalStorage::resetForTests();
        storeAccessToken();
        storeCustomer(Json(lab->demoUserToken()));
        const QString root = runTask(AppLocalStorage::createFolderRoot());
        for (const char *name : {"A1", "B1", "CART1", "orphan"})
            QDir(root).mkpath(QString::fromLatin1(name));
        // Taken before the start and compared as a whole afterwards, so a folder that was added
        // would show up as well as one that was deleted.
        const QStringList tree = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        writeDoc(QStringLiteral("kelvora_project_list"), c.projectList);
        // An empty entry leaves the main store as the calls above wrote it.
        if (!c.mainStore.isEmpty())
            writeDoc(AppLocalStorage::storage, c.mainStore);
        KvKeyValueStore::resetForTests(); // as a new process would find them

        ConstantsKv::isFirstStart = true;
        EXPECT_TRUE(run());
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tree);
        QStringList readable;
        for (const auto &p : runTask(StaticFunctionComposer::LoadAllProject()))
            readable << p.kvFolderProject;
        EXPECT_EQ(readable, c.readable);
        const QString shown = noticesShown();
        if (c.toldAbout)
            EXPECT_TRUE(shown.contains(QString::fromLatin1(c.toldAbout))) << shown.toStdString();
        else
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();

        // The next start still finds the kept-aside copy: nothing is deleted,
        // and nothing more is said.
        AppLocalStorage::resetForTests();
        // Nothing on disk is rewritten between the two starts, so the second one sees exactly what
        // the first left.
        ConstantsKv::isFirstStart = true;
        EXPECT_TRUE(run());
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tree);
        EXPECT_TRUE(noticesShown().isEmpty());
    }

    // Deleting a project while a damaged store is kept aside leaves its folder.
    ASSERT_FALSE(AppLocalStorage::folderDeletionAllowed());
    // The state is that of the last case: the main store is damaged, while the list is intact and
    // holds the single project A1.
    const auto projects = runTask(StaticFunctionComposer::LoadAllProject());
    ASSERT_EQ(projects.size(), 1u);
    // Deletion succeeds and the project leaves the list, yet folder A1 must remain because
    // folderDeletionAllowed() is false.
    EXPECT_TRUE(runTask(StaticFunctionComposer::DeleteProject(projects[0])));
    EXPECT_TRUE(runTask(StaticFunctionComposer::LoadAllProject()).empty());
    EXPECT_TRUE(QDir(ConstantsKv::PathDocumentsStorage).exists(QStringLiteral("A1")));
}
