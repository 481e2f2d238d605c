/*
 * Exercises the key-value store and the typed accessors above it, mostly by planting raw bytes as
 * the store file, calling an accessor and comparing three places: the value returned, the file on
 * disk and the fake credential store. Tokens must end up in the credentials and not in the file,
 * unreadable data must be kept and reported, and failed writes must reach the caller. Open stores
 * outlive a single call, so tests that plant another file or imitate a new run call a
 * resetForTests first. Runs of tasks and log records are waited for, since both finish later than
 * the call that starts them.
 */
#include "support/LabFixture.h"

#include "catalogs/KvStaticCatalogs.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class StoreTest : public LabTest {
protected:
    // Replaces the whole store file with the given bytes, bypassing the store. A store that is
    // already open does not have to notice, so plant the file before the first access or after a
    // reset.
    void writeStoreFile(const QByteArray &bytes)
    {
        QFile f(docs.filePath(AppLocalStorage::storage));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Parses the file on disk rather than the values in memory, so a check on it proves what was
    // really saved. Text that is not JSON throws here.
    Json fileJson() { return Json::parse(storeFileText().toStdString()); }

    // Builds a cart line in its stored form. An empty parent makes it a top-level line; the guid
    // of another line makes it that line's child.
    static Json cartLine(const QString &guid, const QString &parent)
    {
        ModelItemPreOrder line;
        line.guidInPreOrder = guid;
        line.product.guidParentInPreOrder = parent;
        return line.toJson();
    }
};

TEST_F(StoreTest, EmptyAndMissingFilesAreEmptyStores)
{
    // A file of zero bytes is not JSON, yet it counts as an empty store and not as a damaged one.
    // After the read it holds an empty object.
    writeStoreFile(QByteArray());
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(QStringLiteral("x"))).has_value());
    EXPECT_EQ(storeFileText(), QStringLiteral("{}"));

    KvKeyValueStore::open(QStringLiteral("other_store"));
    // Opening alone creates the file, before any value is set.
    EXPECT_TRUE(QFile::exists(docs.filePath(QStringLiteral("other_store"))));
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndReported)
{
    // The text stops inside the first cart line, so neither the list nor the outer object is ever
    // closed.
    const QByteArray damaged = R"({"listModelItemPreOrder":[{"product":)";
    writeStoreFile(damaged);
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrder)).has_value());

    // The old bytes survive under a new name; the store works again.
    const QStringList aside =
        QDir(docs.path()).entryList({QStringLiteral("kelvora_studio_storage*.damaged")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(docs.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    runTask(AppLocalStorage::setLocalData(QStringLiteral("k"), Json(1)));
    EXPECT_EQ(fileJson()["k"], 1);

    // The record arrives some time after the read, so it is waited for. It has to name the moved
    // file, or nobody could tell where the old data went.
    ASSERT_TRUE(waitForLogRecords(KvDataLog::CodeLogError_GenericCatch));
    const Json record = logRecords(KvDataLog::CodeLogError_GenericCatch).front();
    EXPECT_NE(record["description"].get<std::string>().find(aside.first().toStdString()), std::string::npos);

    // A second damaged file gets its own name.
    AppLocalStorage::resetForTests();
    // This is valid JSON, but an array has no keys to look up, so it is moved aside just like text
    // that cannot be parsed.
    writeStoreFile("[1,2,3]");
    runTask(AppLocalStorage::getLocalData(QStringLiteral("k")));
    EXPECT_EQ(QDir(docs.path()).entryList({QStringLiteral("kelvora_studio_storage*.damaged")}, QDir::Files).size(), 2);
}

TEST_F(StoreTest, CustomerTokensNeverReachTheFile)
{
    storeCustomer();
    const Json onDisk = fileJson()["customer"];
    // The token fields stay in the stored customer but are empty. The user token itself lives in
    // the credential store and is joined to the model again when the user is read.
    EXPECT_EQ(onDisk["token_user"], "");
    EXPECT_EQ(onDisk["access_token"], "");
    EXPECT_EQ(credentials->secrets.value(QStringLiteral("userToken")), kUserToken);
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).tokenUser, kUserToken);

    storeAccessToken();
    EXPECT_FALSE(storeFileText().contains(kAccessToken));
    EXPECT_EQ(credentials->secrets.value(QStringLiteral("accessToken")), kAccessToken);

    // Null removes the credential.
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json(nullptr)));
    EXPECT_FALSE(credentials->secrets.contains(QStringLiteral("accessToken")));
    // Any copy held in memory has to go as well, or the removed token would still be handed out.
    EXPECT_EQ(runTask(AppLocalStorage::storedAccessToken()), Json(nullptr));
}

TEST_F(StoreTest, TokensOfAnOlderFileMoveIntoTheCredentialStore)
{
    // Here the tokens stand in plain text, two at the top level and two inside the customer. The
    // reads below must return them as before while moving them out of the file.
    writeStoreFile(
        R"({"accessToken":"legacy-access-token","googleRefreshToken":"legacy-google-refresh",)"
        R"("customer":{"name":"Anna","access_token":"legacy-access-in-customer","id":5,"token_user":"legacy-user-token"}})");
    EXPECT_EQ(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken)), Json("legacy-access-token"));
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).tokenUser, QStringLiteral("legacy-user-token"));
    EXPECT_EQ(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.googleRefreshToken)),
              Json("legacy-google-refresh"));

    // The two access tokens differ on purpose: the credential store must hold the top-level one,
    // not the copy inside the customer.
    EXPECT_EQ(credentials->secrets.value(QStringLiteral("accessToken")), QStringLiteral("legacy-access-token"));
    EXPECT_EQ(credentials->secrets.value(QStringLiteral("userToken")), QStringLiteral("legacy-user-token"));
    const QString file = storeFileText();
    // All four planted tokens begin with the same prefix, so one search shows that none was left
    // behind, the customer's own access token included.
    EXPECT_FALSE(file.contains(QStringLiteral("legacy-")));
    EXPECT_EQ(fileJson()["customer"]["name"], "Anna");
}

TEST_F(StoreTest, WithoutAKeyringTokensStayInMemoryOnly)
{
    // Every credential write is refused from here on. The tokens must remain readable during this
    // run, but the file must not become the fallback for them.
    credentials->failWrites = true;
    storeAccessToken();
    storeCustomer();
    EXPECT_EQ(runTask(AppLocalStorage::storedAccessToken()), Json(kAccessToken.toStdString()));
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).tokenUser, kUserToken);
    EXPECT_FALSE(storeFileText().contains(kAccessToken));
    EXPECT_FALSE(storeFileText().contains(kUserToken));
    EXPECT_TRUE(credentials->secrets.isEmpty());
}

TEST_F(StoreTest, FifthFailedWriteReachesTheCaller)
{
    // The documents folder is replaced by a plain file: no write can succeed,
    // whoever runs the test.
    const QString folder = docs.filePath(QStringLiteral("sub"));
    QDir().mkpath(folder);
    KvSettings s = KvSettings::current();
    s.documentsFolder = folder;
    KvSettings::setCurrent(s);
    // Opens the store while the folder still exists, so that the failure below comes from the
    // write and not from the first load.
    runTask(AppLocalStorage::getLocalData(QStringLiteral("k")));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(runTask(AppLocalStorage::setLocalData(QStringLiteral("k"), Json(1))), KvError);
}

TEST_F(StoreTest, CartKeepsTopLevelLinesWithTheirChildren)
{
    // Nothing stored is an empty cart, not an error; a stored value that cannot be read as a cart
    // is treated differently and throws.
    EXPECT_TRUE(runTask(AppLocalStorage::getListPreOrders()).empty());

    // Children travel nested inside their parent, so this list has one element and must come back
    // as one line with two children, not as three lines.
    Json parent = cartLine(QStringLiteral("p1"), QString());
    parent["items_child_order"] = Json::array(
        {cartLine(QStringLiteral("c1"), QStringLiteral("p1")), cartLine(QStringLiteral("c2"), QStringLiteral("p1"))});
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, Json::array({parent})));
    auto lines = runTask(AppLocalStorage::getListPreOrders());
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0]->items_child_order.has_value());
    EXPECT_EQ(lines[0]->items_child_order->size(), 2u);

    // A flat list of a parent and its child stores one element.
    auto p =
        std::make_shared<ModelItemPreOrder>(ModelItemPreOrder::fromJson(cartLine(QStringLiteral("p2"), QString())));
    auto c = std::make_shared<ModelItemPreOrder>(
        ModelItemPreOrder::fromJson(cartLine(QStringLiteral("c3"), QStringLiteral("p2"))));
    runTask(AppLocalStorage::setListPreOrders({p, c}));
    EXPECT_EQ(fileJson()["listModelItemPreOrder"].size(), 1u);
}

TEST_F(StoreTest, UnreadableCartIsReportedNotEmptied)
{
    // A text is valid JSON, so the store itself accepts it and the failure arises only when the
    // cart is built from it.
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, Json("not a list")));
    try {
        runTask(AppLocalStorage::getListPreOrders());
        FAIL();
    } catch (const KvException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Impossibile caricare il carrello."));
    }
    ASSERT_TRUE(waitForLogRecords(-666));
    const Json record = logRecords(-666).front();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the description begins with this text.
    EXPECT_EQ(record["description"].get<std::string>().rfind("getListPreOrders (", 0), 0u);
    // The failed read must leave the stored value alone; writing an empty cart over it would
    // destroy what might still be recovered.
    EXPECT_EQ(fileJson()["listModelItemPreOrder"], "not a list");
}

TEST_F(StoreTest, StartUpTagsTheCrashReporterWithTheCustomer)
{
    runTask(AppLocalStorage::setUserID_AccessToken_InCrashLytics());
    // With no customer stored there is nothing to tag, and the id stays empty instead of becoming
    // "0".
    EXPECT_TRUE(crash->userId.isEmpty());
    storeCustomer(Json(kUserToken.toStdString()), 991);
    ConstantsKv::crashReportingEnabled = false; // does not depend on the flag
    runTask(AppLocalStorage::setUserID_AccessToken_InCrashLytics());
    // The numeric id 991 reaches both services as text.
    EXPECT_EQ(crash->userId, QStringLiteral("991"));
    EXPECT_EQ(analytics->userId, QStringLiteral("991"));
}

TEST_F(StoreTest, CatalogueListsAreSavedWhenNotEmpty)
{
    // The lists are static and shared by the whole process, so they are reset here and again at
    // the end; otherwise catalogue 10 would show up in other tests.
    KvStaticCatalogs::resetForTests();
    // No category has been added yet, so this save must write no key at all, which the check for
    // KvCategories below relies on.
    runTask(KvStaticCatalogs::SaveKvCategories());
    CategoryModel c;
    c.id = 10;
    c.description = QStringLiteral("Fotolibri");
    KvStaticCatalogs::KvCatalogsAll.push_back({10, {c}});
    runTask(KvStaticCatalogs::SaveKvCatalogsAll());
    EXPECT_EQ(KvStaticCatalogs::findCatalog(10)->productList.size(), 1u);
    // An unknown id gives a null pointer, so callers have to test the result before using it.
    EXPECT_EQ(KvStaticCatalogs::findCatalog(11), nullptr);
    QFile f(docs.filePath(KvStaticCatalogs::storeName));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Json stored = Json::parse(f.readAll().toStdString());
    EXPECT_FALSE(stored.contains("KvCategories"));
    EXPECT_EQ(stored["KvCatalogsAll"][0]["id"], 10);
    EXPECT_EQ(stored["KvCatalogsAll"][0]["productList"][0]["description"], "Fotolibri");
    runTask(KvStaticCatalogs::clearLocalData());
    KvStaticCatalogs::resetForTests();
}

TEST_F(StoreTest, ValuesThatCannotBeParsedAreKeptAsTheyAreBesideTheReadableOnes)
{
    const QString name = QStringLiteral("kelvora_project_list");
    // Two kinds of unreadable value: the byte FF can never occur in UTF-8, and 1e999 lies beyond
    // the largest double, about 1.8e308. The brackets and quotes around both are intact, so the
    // file can still be split into its values.
    const QByteArray badName = "{\"kvFolderProject\":\"B\xff\"}";
    const QByteArray badNumber = R"({"kvFolderProject":"C","n":1e999})";
    const QByteArray file = "{\"project_list\":[{\"kvFolderProject\":\"A\"}, " + badName + "," + badNumber
        + ",{\"kvFolderProject\":\"D\"}],\"other\":\"\xfe\"}";
    QFile f(docs.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    auto store = KvKeyValueStore::open(name);
    // Damage inside single values does not condemn the file, so it stays where it is.
    EXPECT_TRUE(store->movedAsidePath().isEmpty());
    const Json list = store->value(QStringLiteral("project_list")).value();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["kvFolderProject"], "A");
    // An unreadable item keeps its place as a binary value. Dropping it would shift D from index 3
    // to index 1 and lose the bytes at the next write.
    EXPECT_TRUE(list[1].is_binary());
    EXPECT_TRUE(list[2].is_binary());
    EXPECT_EQ(list[3]["kvFolderProject"], "D");
    EXPECT_TRUE(store->value(QStringLiteral("other"))->is_binary());

    // Another write keeps the unreadable bytes exactly; a new run reads the same.
    store->setValue(QStringLiteral("k"), Json(1));
    const QByteArray written = [&] {
        QFile in(docs.filePath(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }();
    EXPECT_TRUE(written.contains(badName));
    EXPECT_TRUE(written.contains(badNumber));
    EXPECT_TRUE(written.contains("\"other\":\"\xfe\""));
    // Forgets the open store, so that the next open has to read the file again, as a new run
    // would.
    KvKeyValueStore::resetForTests();
    EXPECT_EQ(KvKeyValueStore::open(name)->value(QStringLiteral("project_list"))->size(), 4u);
    EXPECT_TRUE(KvKeyValueStore::movedAsideThisRun().isEmpty());
}

TEST_F(StoreTest, FilesThatCannotBeSplitAreMovedAsideAndToldOnce)
{
    // A parser that called itself for each of the 100000 levels could run out of stack. The case
    // below ends in a square bracket where the outer object needs its closing brace, so it is cut
    // short as well.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // With a key given twice, nothing tells which of the two lists is right, one line or none, so
    // the file is moved aside instead of choosing.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"cut short", R"({"customer":{"id":1},"listModelItemPreOrder":[{"a":1},{"b")"},
        {"duplicate key", R"({"listModelItemPreOrder":[{"a":1}],"listModelItemPreOrder":[]})"},
        {"nested far too deep and cut short", QByteArray("{\"x\":") + QByteArray::fromStdString(deep) + "]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AppLocalStorage::resetForTests();
        // Files from earlier cases stay in the folder, so their number must grow by exactly one.
        // The list of the current run starts afresh with each reset and therefore holds one path
        // every time.
        const int before =
            QDir(docs.path()).entryList({QStringLiteral("kelvora_studio_storage*.damaged")}, QDir::Files).size();
        writeStoreFile(c.bytes);
        EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrder)).has_value());
        const QStringList moved = KvKeyValueStore::movedAsideThisRun();
        ASSERT_EQ(moved.size(), 1);
        QFile kept(moved.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        EXPECT_EQ(QDir(docs.path()).entryList({QStringLiteral("kelvora_studio_storage*.damaged")}, QDir::Files).size(),
                  before + 1);
        // The empty store that replaces a moved file cannot tell which folders are still in use,
        // so deleting folders is not allowed after a move.
        EXPECT_FALSE(AppLocalStorage::folderDeletionAllowed());
    }
    // The notice names the file moved in the last case, and taking it uses it up.
    const QString notice = AppLocalStorage::takeDamagedStoreNotice();
    EXPECT_TRUE(notice.contains(QFileInfo(KvKeyValueStore::movedAsideThisRun().first()).fileName()))
        << notice.toStdString();
    EXPECT_TRUE(AppLocalStorage::takeDamagedStoreNotice().isEmpty()) << "told once";
}

TEST_F(StoreTest, StartUpRemovesOnlyTheTemporariesOfInterruptedWrites)
{
    // The name a store write really gives its temporary, seen while it runs.
    const QString store = docs.filePath(AppLocalStorage::projectListStore);
    QString inFlight;
    // The callback runs while the temporary file exists, so listing the folder inside it catches
    // the real name. Hidden files are included because a leading dot hides a name on Unix.
    ASSERT_TRUE(KvFiles::writeAtomic(store, [&](QIODevice &dev) {
        for (const QString &name : QDir(docs.path()).entryList(QDir::Files | QDir::Hidden))
            if (KvFiles::isAtomicWriteTemporary(name))
                inFlight = name;
        // The result tells the writer whether the content is complete, here that both bytes were
        // accepted.
        return dev.write("{}") == 2;
    }));
    ASSERT_FALSE(inFlight.isEmpty());
    EXPECT_FALSE(QFile::exists(docs.filePath(inFlight))) << "a finished write leaves no temporary";

    // The start of the run is the dividing line: a file changed 60 seconds before it belongs to an
    // earlier run, one changed 60 seconds after it to this run.
    const QDateTime runStart = QDateTime::currentDateTime();
    const QDateTime before = runStart.addSecs(-60);
    auto make = [&](const QString &fileName, const QDateTime &modified) {
        QDir().mkpath(QFileInfo(docs.filePath(fileName)).path());
        QFile f(docs.filePath(fileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
        // Flushed before the time is set, since bytes written out later, on close, would give the
        // file a new modification time.
        f.flush();
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    make(inFlight, before); // a write killed in an earlier run
    make(QStringLiteral(".kvsave-Zz00Zz00.kvtmp"), runStart.addSecs(60)); // a write of this run
    // Copies made by hand, whatever their names look like.
    const QStringList kept = {QStringLiteral("kelvora_project_list.backup"),
                              QStringLiteral("kelvora_project_list.aB3dE9"),
                              QStringLiteral("kelvora_studio_storage.BACKUP"),
                              QStringLiteral("kelvora_project_list_BKP.qwerty"),
                              QStringLiteral("kelvora_project_list.damaged"),
                              QStringLiteral(".kvsave-short.kvtmp"),
                              QStringLiteral("KelvoraSoftwareStorage/2026/.kvsave-Ab12Cd34.kvtmp")};
    for (const QString &name : kept)
        make(name, before);
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("keep"));
    ASSERT_TRUE(KvFiles::writeAtomic(elsewhere, QByteArray("not ours")));
    // The name of the link fits the pattern, but it leads out of the documents folder. Neither the
    // link nor its target may be removed.
    ASSERT_TRUE(QFile::link(elsewhere, docs.filePath(QStringLiteral(".kvsave-Link0000.kvtmp"))));

    AppLocalStorage::removeStaleStoreTemporaries(runStart);
    EXPECT_FALSE(QFile::exists(docs.filePath(inFlight)));
    EXPECT_TRUE(QFile::exists(docs.filePath(QStringLiteral(".kvsave-Zz00Zz00.kvtmp"))));
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(docs.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(docs.filePath(QStringLiteral(".kvsave-Link0000.kvtmp"))).isSymLink());
    EXPECT_TRUE(QFile::exists(elsewhere));
}

// A list written on a worker: the store holds it at once, the file gets the
// bytes the UI thread's write gives, writes land in the order they were
// made (a later write on the UI thread is never overwritten by an earlier
// one still on its way), and a failed write brings the old items back and
// leaves the file as it was.
TEST_F(StoreTest, AListWrittenOnAWorkerLandsInOrderOrLeavesTheStoreAsItWas)
{
    const auto fileOf = [&](const char *name) {
        QFile f(docs.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The reference file gets the same final values through writes on this thread, with the keys
    // first set in the same order, so that the two files can be compared byte for byte.
    const std::shared_ptr<KvKeyValueStore> onThread = KvKeyValueStore::open(QStringLiteral("list_on_thread"));
    onThread->setValue(QStringLiteral("v"), Json("a"));
    onThread->setItemTexts(QStringLiteral("k"), {"{\"n\":2}", "[1, 2]"});
    onThread->setValue(QStringLiteral("w"), Json(3));

    const std::shared_ptr<KvKeyValueStore> store = KvKeyValueStore::open(QStringLiteral("list_off_thread"));
    store->setValue(QStringLiteral("v"), Json("a"));
    // Both writes are started before either is waited for, and the key w is set while they may
    // still be under way. If the older list landed last, the file would hold n 1 instead of n 2.
    QCoro::Task<> first = store->setItemTextsOffThread(QStringLiteral("k"), {"{\"n\":1}"});
    QCoro::Task<> second = store->setItemTextsOffThread(QStringLiteral("k"), {"{\"n\":2}", "[1, 2]"});
    EXPECT_EQ(store->itemTexts(QStringLiteral("k")), (std::vector<QByteArray>{"{\"n\":2}", "[1, 2]"}));
    store->setValue(QStringLiteral("w"), Json(3));
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(fileOf("list_off_thread"), fileOf("list_on_thread"));

    // The documents folder turns into a plain file: no write can succeed.
    const QByteArray before = fileOf("list_off_thread");
    const QString folder = docs.path();
    const QString aside = folder + QStringLiteral(".kept");
    // The folder is renamed, not deleted, so the file from before the failed write can be compared
    // afterwards.
    ASSERT_TRUE(QDir().rename(folder, aside));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCoro::Task<> failing = store->setItemTextsOffThread(QStringLiteral("k"), {"{\"n\":3}"});
    EXPECT_THROW(runTask(std::move(failing)), KvError);
    // The rollback returns to the list of the last successful write, with n 2, not to the first
    // one or to an empty list.
    EXPECT_EQ(store->itemTexts(QStringLiteral("k")), (std::vector<QByteArray>{"{\"n\":2}", "[1, 2]"}));
    // The blocking file has to go first, since the folder can only take its old name back once
    // that name is free.
    QFile::remove(folder);
    ASSERT_TRUE(QDir().rename(aside, folder));
    EXPECT_EQ(fileOf("list_off_thread"), before);
}
