#include "screens/widgets/preorder/CartTestBase.h"

#include "composer/ComposerPreviews.h"
#include "composer/KvLineCopies.h"
#include "composer/StaticFunctionComposer.h"
#include "config/ConstantsKv.h"
#include "support/KvTestFiles.h"
#include "utils/KvPrintRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace cartfx;

// The lines the cart hands out are read-only: a line changes only through
// the service's operations, whose writes know which stored texts still
// hold.
static_assert(std::is_const_v<std::remove_reference_t<decltype(*KvCartService::instance().lines().front())>>);
static_assert(std::is_const_v<std::remove_reference_t<decltype(*KvCartService::instance().flatLines().front())>>);

TEST_F(CartTest, MergeStoresTheCartAndLeavesTheCallersLineAlone)
{
    storeCart(fixtureCart());
    auto incoming = line({}, 4001, 0);
    const auto outcome = runTask(cart().merge(incoming));
    EXPECT_TRUE(outcome.stored);
    EXPECT_FALSE(incoming->guidInPreOrder); // the cart keeps its own copy
    const auto stored = storedCart();
    EXPECT_EQ(ids(stored), QStringList({"A", "P", outcome.lineId}));
    EXPECT_EQ(childIds(*stored[0]), QStringList({"A1", "A2"}));
    EXPECT_EQ(ids(cart().lines()), ids(stored));
}

// Changes asked for one after the other, without waiting, all reach the
// store: none writes back a list read before another one's change.
TEST_F(CartTest, ChangesAskedTogetherRunInOrder)
{
    storeCart(fixtureCart());
    auto first = cart().merge(line("N1", 4001, 0));
    auto copies = cart().setCopies(QStringLiteral("A"), 9);
    auto second = cart().merge(line("N2", 4002, 0));
    auto removal = cart().deleteLine(QStringLiteral("A2"));
    runTask(std::move(first));
    runTask(std::move(copies));
    runTask(std::move(second));
    runTask(std::move(removal));
    const auto stored = storedCart();
    EXPECT_EQ(ids(stored), QStringList({"A", "P", "N1", "N2"}));
    EXPECT_EQ(stored[0]->num_cpy_composer, 9);
    EXPECT_EQ(childIds(*stored[0]), QStringList({"A1"}));
}

TEST_F(CartTest, CopiesBelowOneAreRefused)
{
    storeCart(fixtureCart());
    for (qint64 copies : {0, -2}) {
        EXPECT_FALSE(runTask(cart().setCopies(QStringLiteral("A"), copies)).stored);
    }
    EXPECT_EQ(storedCart()[0]->num_cpy_composer, 3);
}

// Unreadable stored lines are set aside whole, the readable ones stay, and
// the incoming line is added; the customer is told.
TEST_F(CartTest, UnreadableLinesAreSetAsideNotLost)
{
    const KvCartRules::Cart fixture = fixtureCart();
    Json raw = Json::array();
    raw.push_back(fixture[0]->toJson());
    Json broken = fixture[1]->toJson();
    broken["num_pages"] = 3.0;
    raw.push_back(broken);
    raw.push_back("not a line");
    storeRaw(raw);

    const auto outcome = runTask(cart().merge(line("N", 4001, 0)));
    ASSERT_FALSE(outcome.messages.isEmpty());
    EXPECT_TRUE(outcome.messages.join(' ').contains(QStringLiteral("2 prodotti")));
    EXPECT_EQ(ids(storedCart()), QStringList({"A", "N"}));
    const auto aside = runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrderAside));
    ASSERT_TRUE(aside && aside->is_array());
    ASSERT_EQ(aside->size(), 1u);
    EXPECT_EQ((*aside)[0], raw);

    // A cart that is not a list at all is kept aside the same way.
    storeRaw(Json("garbage"));
    EXPECT_FALSE(runTask(cart().reload()).messages.isEmpty());
    EXPECT_TRUE(cart().lines().empty());
    EXPECT_EQ(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrderAside))->size(), 2u);
}

TEST_F(CartTest, AccessoryStoredAtTopLevelGoesUnderItsParentOrStays)
{
    KvCartRules::Cart cart0 = fixtureCart();
    Json raw = Json::array();
    for (const auto &l : cart0)
        raw.push_back(l->toJson());
    raw.push_back(line("C1", 3011, 0, "P")->toJson());
    raw.push_back(line("C2", 3011, 0, "GONE")->toJson());
    storeRaw(raw);
    const auto outcome = runTask(cart().reload());
    EXPECT_EQ(ids(cart().lines()), QStringList({"A", "P", "C2"}));
    EXPECT_EQ(childIds(*cart().lines()[1]), QStringList({"C1"}));
    EXPECT_TRUE(outcome.messages.contains(KvCartRules::orphanAccessoryText));
}

TEST_F(CartTest, UploadStateReachesEveryCopyOfThePhoto)
{
    KvCartRules::Cart fixture = fixtureCart();
    auto &project = *fixture[0]->project_composer_model;
    fixture[0]->kv_photos->push_back(photo("b1"));
    project.kvPhotoList->push_back(photo("b1"));
    auto element = std::make_shared<KvPhotoComposer>();
    element->kvPhoto = *photo("b1");
    project.listPhotoComposerInPage->push_back(element);
    storeCart(fixture);

    runTask(cart().setPhotoStates(QStringLiteral("A"), {{QStringLiteral("b1"), 4711, 0, QString()}}));
    runTask(cart().setPhotoStates(QStringLiteral("P"), {{QStringLiteral("p2"), 0, 2, QStringLiteral("Errore")}}));
    const auto stored = storedCart();
    EXPECT_EQ(stored[0]->kv_photos->front()->photo_id, 4711);
    EXPECT_EQ(stored[0]->project_composer_model->kvPhotoList->front()->photo_id, 4711);
    EXPECT_EQ(stored[0]->project_composer_model->listPhotoComposerInPage->front()->kvPhoto.photo_id, 4711);
    EXPECT_EQ((*stored[1]->kv_photos)[1]->in_Error, 2);
    EXPECT_EQ((*stored[1]->kv_photos)[1]->info_LastError, "Errore");

    // A photo deleted on the prints screen after a rotation (new file, same
    // identifier) leaves the line; the last one takes the line with it.
    runTask(cart().removePrintsPhoto(2011, QStringLiteral("p2")));
    EXPECT_EQ(photoIds(*storedCart()[1]), QStringList({"p1", "p3"}));
    runTask(cart().removePrintsPhoto(2011, QStringLiteral("p1")));
    runTask(cart().removePrintsPhoto(2011, QStringLiteral("p3")));
    EXPECT_EQ(ids(storedCart()), QStringList({"A"}));

    EXPECT_TRUE(runTask(cart().clear()).stored);
    EXPECT_TRUE(storedCart().empty());
}

class CartDeletionTest : public CartTest {
protected:
    QString root;

    void SetUp() override
    {
        CartTest::SetUp();
        root = runTask(AppLocalStorage::createFolderRoot());
        ASSERT_FALSE(root.isEmpty());
    }
    void makeFolder(const QString &name)
    {
        ASSERT_TRUE(QDir().mkpath(root + name));
        QFile f(root + name + QStringLiteral("/photo.jpg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    bool exists(const QString &name) { return QDir(root + name).exists(); }
    void saveProject(const QString &folder)
    {
        ProjectComposerModel project;
        project.kvFolderProject = folder;
        project.projectName = folder;
        project.dataProject = QStringLiteral("1/1/2026");
        runTask(StaticFunctionComposer::setProjectStorage({project.toJson()}));
    }
};

TEST_F(CartDeletionTest, UnusedFoldersGoSavedAndSharedOnesStay)
{
    KvCartRules::Cart fixture = fixtureCart();
    // folderA1 is also used by another line; folderA is a saved project's.
    auto other = withProject(line("B", 1012, 3), "folderA1");
    fixture.push_back(other);
    addChild(fixture[0], withProject(line("A3", 1013, 3), "folderA3"));
    storeCart(fixture);
    for (const char *name : {"folderA", "folderA1", "folderA3"})
        makeFolder(name);
    saveProject(QStringLiteral("folderA"));

    const auto outcome = runTask(cart().deleteLine(QStringLiteral("A")));
    EXPECT_TRUE(outcome.stored);
    EXPECT_EQ(ids(storedCart()), QStringList({"P", "B"}));
    EXPECT_TRUE(exists("folderA"));
    EXPECT_TRUE(exists("folderA1"));
    EXPECT_FALSE(exists("folderA3"));

    // An accessory line alone: its folder goes, its parent stays.
    runTask(cart().merge(withProject(line("B1", 3011, 0, "B"), "folderB1")));
    makeFolder("folderB1");
    runTask(cart().deleteLine(QStringLiteral("B1")));
    EXPECT_FALSE(exists("folderB1"));
    EXPECT_EQ(childIds(*storedCart()[1]), QStringList());

    // The last line: an empty stored list.
    runTask(cart().deleteLine(QStringLiteral("P")));
    runTask(cart().deleteLine(QStringLiteral("B")));
    EXPECT_TRUE(storedRaw().is_array() && storedRaw().empty());
    EXPECT_FALSE(exists("folderA1")); // its last user is gone
}

// The folder goes only after the cart without the line is stored: with the
// store unwritable the line stays, and so does its folder.
TEST_F(CartDeletionTest, FolderStaysWhenTheCartCannotBeStored)
{
    storeCart(fixtureCart());
    makeFolder("folderA");
    // A folder where the store's file goes: every write fails from now on.
    ASSERT_TRUE(QFile::remove(docs.filePath(AppLocalStorage::storage)));
    ASSERT_TRUE(QDir(docs.path()).mkdir(AppLocalStorage::storage));
    const auto outcome = runTask(cart().deleteLine(QStringLiteral("A")));
    EXPECT_FALSE(outcome.stored);
    EXPECT_FALSE(outcome.messages.isEmpty());
    EXPECT_TRUE(exists("folderA"));
}

TEST_F(CartDeletionTest, UnsafeFolderNamesAreNeverDeleted)
{
    makeFolder("victim");
    KvCartRules::Cart fixture;
    for (const char *name : {"../KelvoraSoftwareStorage/victim", "victim/..", "/etc", ".."})
        fixture.push_back(withProject(line(QString::fromLatin1(name), 1011, 3), QString::fromLatin1(name)));
    storeCart(fixture);
    for (const char *name : {"../KelvoraSoftwareStorage/victim", "victim/..", "/etc", ".."})
        runTask(cart().deleteLine(QString::fromLatin1(name)));
    EXPECT_TRUE(storedCart().empty());
    EXPECT_TRUE(exists("victim"));
    EXPECT_TRUE(QDir(root).exists());
}

// The folders named by set-aside lines outlive both a deletion in the cart
// and the start-up clean-up.
TEST_F(CartDeletionTest, SetAsideLinesKeepTheirFolders)
{
    KvCartRules::Cart fixture = fixtureCart();
    Json raw = Json::array();
    raw.push_back(fixture[0]->toJson());
    Json broken = withProject(line("X", 1011, 3), "folderA")->toJson();
    broken["num_cpy_composer"] = "tre";
    raw.push_back(broken);
    storeRaw(raw);
    for (const char *name : {"folderA", "stray"})
        makeFolder(name);
    saveProject(QStringLiteral("other"));

    runTask(cart().deleteLine(QStringLiteral("A")));
    EXPECT_TRUE(storedCart().empty());
    EXPECT_TRUE(exists("folderA"));

    ProjectComposerModel saved;
    saved.kvFolderProject = QStringLiteral("other");
    runTask(AppLocalStorage::RemoveFolderProjectNotUsed({saved}, {}, 1));
    EXPECT_TRUE(exists("folderA"));
    EXPECT_FALSE(exists("stray"));
}

// While a damaged store is kept aside, a cart line that goes takes no folder
// with it: the damaged copy may be the only record of who uses it.
TEST_F(CartDeletionTest, KeptAsideStoreStopsFolderDeletion)
{
    storeCart(fixtureCart());
    makeFolder("folderA");
    QFile damaged(docs.filePath(QStringLiteral("kelvora_project_list.damaged")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("[{\"kvFolderProject\"");
    damaged.close();
    ASSERT_FALSE(AppLocalStorage::folderDeletionAllowed());

    EXPECT_TRUE(runTask(cart().deleteLine(QStringLiteral("A"))).stored);
    EXPECT_TRUE(exists("folderA"));

    // Once the copy is dealt with, the next line that goes takes its folder.
    ASSERT_TRUE(QFile::remove(damaged.fileName()));
    runTask(cart().merge(withProject(line("B", 1012, 3), "folderB")));
    makeFolder("folderB");
    EXPECT_TRUE(runTask(cart().deleteLine(QStringLiteral("B"))).stored);
    EXPECT_FALSE(exists("folderB"));
}

// A composed line with its own copy of its project's page previews.
class CartCopiesTest : public CartDeletionTest {
protected:
    QString preview;

    void SetUp() override
    {
        CartDeletionTest::SetUp();
        preview = composerpreviews::previewFolder(root, QStringLiteral("folderA"));
        writeFile(preview + QStringLiteral("pag_0000_a.png"), "page");
    }
    ModelItemPreOrderPtr book(const QString &id, QString *archive)
    {
        auto l = withProject(line(id, 1011, 3), QStringLiteral("folderA"));
        *archive = runTask(cart().makeLineCopy(QStringLiteral("folderA"), id));
        EXPECT_FALSE(archive->isEmpty());
        l->kv_photos->push_back(std::make_shared<KvPhoto>(QString(), *archive, 0, 0, QString(), 0, 0));
        return l;
    }
    static bool held(const QString &archive) { return QFileInfo::exists(QFileInfo(archive).path()); }
};

// A line's copy goes as soon as the stored cart names it no more: the line
// deleted, or replaced by a new hand-over of it; the cart emptied after an
// order takes every copy.
TEST_F(CartCopiesTest, ALinesCopyGoesOnceNoStoredLineNamesIt)
{
    QString a, b, a2, c;
    runTask(cart().merge(book(QStringLiteral("A"), &a)));
    runTask(cart().merge(book(QStringLiteral("B"), &b)));
    runTask(cart().merge(book(QStringLiteral("A"), &a2)));
    EXPECT_NE(a, a2);
    EXPECT_FALSE(held(a)) << "replaced";
    EXPECT_TRUE(held(a2));
    EXPECT_TRUE(held(b));
    EXPECT_TRUE(runTask(cart().deleteLine(QStringLiteral("B"))).stored);
    EXPECT_FALSE(held(b)) << "deleted";
    EXPECT_TRUE(held(a2));

    // A copy made for a hand-over that has not reached the cart yet is
    // never swept; one left by an earlier run is.
    const QString earlier = KvLineCopies::make(root, QStringLiteral("folderA"), QStringLiteral("E"));
    book(QStringLiteral("C"), &c);
    runTask(cart().removeUnnamedCopies(QStringLiteral("folderA")));
    EXPECT_FALSE(held(earlier));
    EXPECT_TRUE(held(c));
    EXPECT_TRUE(held(a2));
    EXPECT_TRUE(QFileInfo::exists(preview + QStringLiteral("pag_0000_a.png")));

    runTask(cart().clear());
    EXPECT_FALSE(held(a2)) << "ordered";
}

// While the cart cannot be read whole, whatever could not be read may name
// any copy: none goes, by a deletion or by the sweep.
enum class NotWhole { UnreadableLine, LinesSetAside, StoreKeptAside };

class CartCopiesNotWholeTest : public CartCopiesTest, public ::testing::WithParamInterface<NotWhole> { };

TEST_P(CartCopiesNotWholeTest, NothingGoes)
{
    QString a, b;
    runTask(cart().merge(book(QStringLiteral("A"), &a)));
    runTask(cart().merge(book(QStringLiteral("B"), &b)));
    const QString earlier = KvLineCopies::make(root, QStringLiteral("folderA"), QStringLiteral("E"));
    switch (GetParam()) {
    case NotWhole::UnreadableLine: {
        Json raw = storedRaw();
        Json broken = raw[0];
        broken["num_cpy_composer"] = "tre";
        raw.push_back(broken);
        storeRaw(raw);
        break;
    }
    case NotWhole::LinesSetAside:
        runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrderAside,
                                              Json::array({Json("a line that could not be read")})));
        break;
    case NotWhole::StoreKeptAside:
        writeFile(docs.filePath(QStringLiteral("kelvora_project_list.damaged")), "[{");
        break;
    }
    EXPECT_TRUE(runTask(cart().deleteLine(QStringLiteral("B"))).stored);
    runTask(cart().removeUnnamedCopies(QStringLiteral("folderA")));
    EXPECT_TRUE(held(b));
    EXPECT_TRUE(held(earlier));
    EXPECT_TRUE(held(a));
}

INSTANTIATE_TEST_SUITE_P(Cases, CartCopiesNotWholeTest,
                         ::testing::Values(NotWhole::UnreadableLine, NotWhole::LinesSetAside,
                                           NotWhole::StoreKeptAside));

// A photo deleted on the prints screen leaves a whole line: its counts are
// those of the photos it keeps.
TEST_F(CartTest, APrintsLineKeepsCountsOfThePhotosLeft)
{
    auto p = line(QStringLiteral("P"), 2011, 1);
    p->product_variation.pageWidth = 150;
    p->product_variation.pageHeight = 100;
    // Two photos out of the format's ratio and not cropped: white bands.
    p->kv_photos->push_back(photo(QStringLiteral("wide1"), 1, 3000, 1000));
    p->kv_photos->push_back(photo(QStringLiteral("wide2"), 2, 3000, 1000));
    p->kv_photos->push_back(photo(QStringLiteral("fits"), 1, 1500, 1000));
    p->qta_photos_white_bands = 2;
    runTask(cart().merge(p));
    ASSERT_EQ(storedCart().at(0)->qta_photos_white_bands, 2);

    EXPECT_TRUE(runTask(cart().removePrintsPhoto(2011, QStringLiteral("wide1"))).stored);
    const auto stored = storedCart();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->kv_photos->size(), 2u);
    EXPECT_EQ(stored[0]->qta_photos_white_bands, 1);
    EXPECT_EQ(KvCartRules::photoCopies(*stored[0]), 3);
    EXPECT_EQ(stored[0]->qta_photos_low_quality,
              KvPrintRules::count(*stored[0]->kv_photos, stored[0]->product_variation).lowQuality);
}

// A line stored without identifier (older carts, other writers) gets one, so
// it can be changed and deleted like any other.
TEST_F(CartTest, LineStoredWithoutIdentifierCanBeDeleted)
{
    storeCart({line({}, 4001, 0)});
    runTask(cart().reload());
    const QString id = KvCartRules::idOf(*cart().lines().at(0));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(runTask(cart().deleteLine(id)).stored);
    EXPECT_TRUE(storedCart().empty());
}

// A change stores anew only the lines it alters: the others go back as the
// bytes they were read as (a key this version does not know stays with
// them), the lines the views hold are never altered in place, and a store
// written behind the cart's back is read afresh.
TEST_F(CartTest, AChangeStoresAnewOnlyTheLinesItAlters)
{
    Json raw = Json::array();
    for (const auto &l : fixtureCart()) {
        Json j = l->toJson();
        j["chiave_futura"] = "x";
        raw.push_back(j);
    }
    storeRaw(raw);
    runTask(cart().reload());
    const ModelItemPreOrderConstPtr shown = cart().lines()[0];
    const qint64 shownCopies = shown->num_cpy_composer;

    ASSERT_TRUE(runTask(cart().setCopies(QStringLiteral("A"), 9)).stored);
    Json stored = storedRaw();
    EXPECT_FALSE(stored[0].contains("chiave_futura"));
    EXPECT_EQ(stored[0]["num_cpy_composer"], 9);
    EXPECT_TRUE(stored[1].contains("chiave_futura"));
    EXPECT_EQ(shown->num_cpy_composer, shownCopies);
    EXPECT_EQ(cart().lines()[0]->num_cpy_composer, 9);

    ASSERT_TRUE(runTask(cart().deleteLine(QStringLiteral("A2"))).stored);
    ASSERT_TRUE(runTask(cart().merge(line("N1", 4001, 0))).stored);
    stored = storedRaw();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_TRUE(stored[1].contains("chiave_futura"));
    EXPECT_EQ(childIds(*storedCart()[0]), QStringList({"A1"}));
    EXPECT_EQ(storedCart()[0]->num_cpy_composer, 9);

    storeCart({fixtureCart()[1]});
    ASSERT_TRUE(runTask(cart().setCopies(QStringLiteral("P"), 4)).stored);
    const auto now = storedCart();
    EXPECT_EQ(ids(now), QStringList({"P"}));
    EXPECT_EQ(now[0]->num_cpy_composer, 4);
}

// A prints order joined into the held cart: the photos the line had go back
// as their stored texts (a key this version does not know survives), the
// others are written out, and the line reads back as the line the cart holds,
// with its keys in the usual order.
TEST_F(CartTest, AJoinedPrintsLineKeepsItsPhotosStoredTexts)
{
    Json raw = Json::array();
    for (const auto &l : fixtureCart())
        raw.push_back(l->toJson());
    raw[1]["kv_photos"][0]["chiave_futura"] = "x";
    storeRaw(raw);
    runTask(cart().reload());

    // Read back, the stored line is the held one; its members keep their order.
    const auto storedAsHeld = [this](size_t at) {
        const Json stored = storedRaw()[at];
        const Json held = cart().lines()[at]->toJson();
        std::vector<std::string> storedKeys;
        std::vector<std::string> heldKeys;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            storedKeys.push_back(it.key());
        for (auto it = held.begin(); it != held.end(); ++it)
            heldKeys.push_back(it.key());
        return storedKeys == heldKeys
            && kvjson::dumpCompact(ModelItemPreOrder::fromJson(stored).toJson())
            == kvjson::dumpCompact(ModelItemPreOrder::fromJson(held).toJson());
    };
    auto order = line({}, 2011, 1);
    order->kv_photos->push_back(photo(QStringLiteral("p2"), 7));
    order->kv_photos->push_back(photo(QStringLiteral("p4"), 1));
    addChild(order, line(QStringLiteral("C1"), 3011, 0));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(runTask(cart().merge(order)).stored);
        const Json stored = storedRaw();
        ASSERT_EQ(stored.size(), 2u);
        const Json &photos = stored[1]["kv_photos"];
        ASSERT_EQ(photos.size(), 4u);
        EXPECT_EQ(photos[0]["chiave_futura"], "x");
        EXPECT_EQ(photos[1]["n_copy"], 7);
        EXPECT_EQ(photos[3]["Photo_Guid"], "p4");
        EXPECT_EQ(stored[1]["guidInPreOrder"], "P");
        EXPECT_TRUE(storedAsHeld(0));
        EXPECT_TRUE(storedAsHeld(1));
        EXPECT_EQ(childIds(*storedCart()[1]), QStringList({"C1"}));
    }
    EXPECT_FALSE(order->guidInPreOrder) << "the caller's line stays as it was";

    // A photo removed: the line is copied, and the copies of the photos left
    // still go back as their stored texts.
    ASSERT_TRUE(runTask(cart().removePrintsPhoto(2011, QStringLiteral("p3"))).stored);
    EXPECT_EQ(storedRaw()[1]["kv_photos"].size(), 3u);
    EXPECT_EQ(storedRaw()[1]["kv_photos"][0]["chiave_futura"], "x");
    EXPECT_TRUE(storedAsHeld(1));
}

// A prints order sent again brings the photos the line holds as new
// objects: those equal to a held photo go back as its stored text (a key
// this version does not know survives), a changed one is written anew.
TEST_F(CartTest, AnOrderSentAgainKeepsTheStoredTextsOfItsUnchangedPhotos)
{
    Json raw = Json::array();
    for (const auto &l : fixtureCart())
        raw.push_back(l->toJson());
    raw[1]["kv_photos"][0]["chiave_futura"] = "x";
    raw[1]["kv_photos"][1]["chiave_futura"] = "y";
    storeRaw(raw);
    runTask(cart().reload());
    const KvPhotoList &held = *cart().lines()[1]->kv_photos;

    auto order = line({}, 2011, 1);
    order->kv_photos->push_back(std::make_shared<KvPhoto>(*held[0]));
    order->kv_photos->push_back(std::make_shared<KvPhoto>(*held[1]));
    order->kv_photos->back()->AreaCrop = KvAreaCrop(0.1, 0.1, 0.5, 0.5);
    order->kv_photos->push_back(photo(QStringLiteral("p4"), 2));
    ASSERT_TRUE(runTask(cart().merge(order)).stored);

    const Json photos = storedRaw()[1]["kv_photos"];
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos[0]["chiave_futura"], "x");
    EXPECT_FALSE(photos[1].contains("chiave_futura"));
    EXPECT_EQ(photos[1]["AreaCrop"]["width"], 0.5);
    EXPECT_EQ(photos[3]["Photo_Guid"], "p4");
    const auto stored = storedCart();
    EXPECT_EQ(kvjson::dumpCompact(stored[1]->toJson()), kvjson::dumpCompact(cart().lines()[1]->toJson()));
}

// The upload's results are set on the held photos where they stand: the
// line is not copied, and at the next write its other photos keep their
// stored texts while the marked ones carry their marks.
TEST_F(CartTest, UploadMarksAreSetWhereThePhotosStand)
{
    Json raw = Json::array();
    for (const auto &l : fixtureCart())
        raw.push_back(l->toJson());
    for (Json &p : raw[1]["kv_photos"])
        p["chiave_futura"] = "x";
    storeRaw(raw);
    runTask(cart().reload());
    const ModelItemPreOrderConstPtr held = cart().lines()[1];
    const KvPhotoPtr second = (*held->kv_photos)[1];

    for (const qint64 id : {77, 78}) {
        KvCartService::UploadState marks;
        marks.photos.insert(KvCartService::uploadKey(*second), {id, 0, QString()});
        marks.photos.insert(QStringLiteral("not in the line"), {5, 0, QString()});
        ASSERT_TRUE(runTask(cart().setUploadState(QStringLiteral("P"), marks)).stored);
        EXPECT_EQ(cart().lines()[1], held);
        EXPECT_EQ((*held->kv_photos)[1], second);
        EXPECT_EQ(second->photo_id, id);
        EXPECT_EQ((*runTask(KvCartService::readStored()).lines[1]->kv_photos)[1]->photo_id, id);
    }
    EXPECT_TRUE(QFileInfo::exists(KvCartService::uploadJournalPath()));

    ASSERT_TRUE(runTask(cart().setCopies(QStringLiteral("A"), 2)).stored);
    EXPECT_FALSE(QFileInfo::exists(KvCartService::uploadJournalPath()));
    const Json photos = storedRaw()[1]["kv_photos"];
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_EQ(photos[0]["chiave_futura"], "x");
    EXPECT_EQ(photos[1]["photo_id"], 78);
    EXPECT_EQ(photos[2]["chiave_futura"], "x");
    EXPECT_EQ(photos[2]["photo_id"], 0);
    KvCartService::resetForTests();
    runTask(cart().reload());
    EXPECT_EQ((*cart().lines()[1]->kv_photos)[1]->photo_id, 78);
}
