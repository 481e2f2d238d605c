#include "screens/widgets/preorder/CartTestBase.h"
#include "screens/widgets/preorder/KvCartServiceText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace cartfx;

namespace {

// A book of `items` placed photos: shared page objects, texts (the
// placeholder among them), designs, an accessory line, and values whose
// stored form differs from the held one (an absent text is written as null
// and read back as empty, -0.0).
ModelItemPreOrderPtr textBook(int items)
{
    auto book = withProject(line(QStringLiteral("B"), 1011, 3), QStringLiteral("folderB"), items / 4 + 1);
    ProjectComposerModel &project = *book->project_composer_model;
    project.wCopComposer = -0.0;
    project.hPageComposer = 0.1 + 0.2;
    for (size_t i = 0; i < project.listPagesComposer->size(); ++i)
        (*project.listPagesComposer)[i]->index = qint64(i);
    *project.listFullPagesComposer = *project.listPagesComposer;
    for (int i = 0; i < items; ++i) {
        const KvPhotoPtr p = photo(QStringLiteral("b%1").arg(i), 1 + i % 3);
        p->guidInComposer.reset();
        p->AreaCrop = KvAreaCrop(0.01 * i, 0.05, 0.8, 0.7);
        auto element = std::make_shared<KvPhotoComposer>(*p);
        element->left = 1.5 * i;
        if (i % 3 == 0)
            element->shapePath = QStringLiteral("forme/cuore_%1.svg").arg(i);
        project.listPhotoComposerInPage->push_back(element);
        project.kvPhotoList->push_back(p);
        book->kv_photos->push_back(p);
    }
    for (int i = 0; i <= items / 10; ++i) {
        project.listTextComposerInPage->push_back(std::make_shared<KvTextComposer>(
            i % 2 ? KvTextComposer::placeholder : QStringLiteral("Città di \"Là\" n. %1").arg(i)));
        project.listKvClipartComposerInPage->push_back(std::make_shared<KvClipartComposer>());
    }
    addChild(book, withProject(line(QStringLiteral("B1"), 3011, 0), QStringLiteral("folderB1")));
    return book;
}

QByteArray straightDump(const Json &json)
{
    return QByteArray::fromStdString(kvjson::dumpCompact(json));
}

} // namespace

// The texts made item by item (on the pool from 64 items on) are the bytes
// the whole record's dump gives, for a book, a prints line and the copy of
// a project; the copy shares nothing with its original.
TEST(KvCartServiceText, TextsAreTheStraightDumpsByteForByte)
{
    for (const int items : {3, 300}) {
        SCOPED_TRACE(items);
        const ModelItemPreOrderPtr book = textBook(items);
        EXPECT_EQ(KvCartServiceText::lineText(*book), straightDump(book->toJson()));
        const ProjectComposerModel &project = *book->project_composer_model;
        EXPECT_EQ(KvCartServiceText::projectText(project), straightDump(project.toJson()));

        const KvCartServiceText::ProjectCopy copy = KvCartServiceText::copyWithText(project, book->kv_photos);
        EXPECT_EQ(copy.text, straightDump(project.clone().toJson()));
        EXPECT_EQ(copy.photosText, straightDump(book->toJson()["kv_photos"]));
        EXPECT_EQ(copy.text, straightDump(copy.project->toJson()));
        EXPECT_NE(copy.text, straightDump(project.toJson())) << "the copy is the stored form, not the held one";
        ASSERT_EQ(copy.project->listPhotoComposerInPage->size(), size_t(items));
        EXPECT_NE(copy.project->listPhotoComposerInPage->front(), project.listPhotoComposerInPage->front());
        EXPECT_NE(copy.project->kvPhotoList->back(), project.kvPhotoList->back());
        ModelItemPreOrder withCopy = *book;
        withCopy.project_composer_model = copy.project;
        EXPECT_EQ(KvCartServiceText::lineText(withCopy, &copy.text, &copy.photosText), straightDump(withCopy.toJson()));

        auto prints = line(QStringLiteral("P"), 2011, 1);
        *prints->kv_photos = *book->kv_photos;
        EXPECT_EQ(KvCartServiceText::lineText(*prints), straightDump(prints->toJson()));
        EXPECT_EQ(KvCartServiceText::photosText(*prints->kv_photos), straightDump(prints->toJson()["kv_photos"]));
    }
}

// A record that cannot be written fails as its whole dump fails, also when
// the fault lies in an item written on a worker thread.
TEST(KvCartServiceText, AFaultyItemFailsLikeTheWholeRecord)
{
    const auto pathOfFailure = [](const std::function<void()> &write) {
        try {
            write();
        } catch (const KvJsonError &e) {
            return e.path();
        }
        return QStringLiteral("(written)");
    };
    const auto faults = std::vector<std::function<void(ModelItemPreOrder &)>>{
        [](ModelItemPreOrder &b) { (*b.project_composer_model->listPhotoComposerInPage)[250] = nullptr; },
        [](ModelItemPreOrder &b) {
            (*b.project_composer_model->listPhotoComposerInPage)[250]->left = std::numeric_limits<double>::infinity();
        },
        [](ModelItemPreOrder &b) { (*b.project_composer_model->kvPhotoList)[7] = nullptr; },
        [](ModelItemPreOrder &b) { (*b.kv_photos)[299] = nullptr; },
    };
    for (size_t f = 0; f < faults.size(); ++f) {
        SCOPED_TRACE(f);
        const ModelItemPreOrderPtr book = textBook(300);
        faults[f](*book);
        const QString expected = pathOfFailure([&] { book->toJson(); });
        EXPECT_NE(expected, QStringLiteral("(written)"));
        EXPECT_EQ(pathOfFailure([&] { KvCartServiceText::lineText(*book); }), expected);
    }
}

// An edited book joined into the held cart is stored as the line the cart
// holds (its stored text reads back as that line), beside the other lines'
// unchanged bytes, and the cart's copy shares no object with the caller's
// book.
TEST_F(CartTest, AnEditedBookIsStoredAsTheCartHoldsIt)
{
    auto prints = line(QStringLiteral("P"), 2011, 1);
    prints->kv_photos->push_back(photo(QStringLiteral("p1")));
    storeCart({textBook(120), prints});
    runTask(cart().reload());
    const QByteArray printsBefore = (*AppLocalStorage::listPreOrderTexts())[1];

    const ModelItemPreOrderPtr edited = textBook(120);
    edited->num_cpy_composer = 5;
    edited->project_composer_model->projectName = QStringLiteral("Libro modificato");
    (*edited->project_composer_model->listPhotoComposerInPage)[80]->left = 7.25;
    ASSERT_TRUE(runTask(cart().merge(edited)).stored);

    const std::vector<QByteArray> texts = *AppLocalStorage::listPreOrderTexts();
    ASSERT_EQ(texts.size(), 2u);
    const ModelItemPreOrderConstPtr held = cart().lines()[0];
    EXPECT_EQ(straightDump(storedCart()[0]->toJson()), straightDump(held->toJson()));
    EXPECT_EQ(texts[1], printsBefore);
    EXPECT_EQ(held->project_composer_model->projectName, QStringLiteral("Libro modificato"));
    EXPECT_EQ(held->num_cpy_composer, 1) << "an edited line keeps the copies of the line it replaces";
    EXPECT_NE(held->project_composer_model, edited->project_composer_model);
    EXPECT_NE(held->project_composer_model->listPhotoComposerInPage->front(),
              edited->project_composer_model->listPhotoComposerInPage->front());
}

namespace {

// The book the editor gives back after opening `held` and changing it with
// `edit`: read from the line's stored form, so nothing is shared with it.
ModelItemPreOrderPtr editedCopy(const ModelItemPreOrderConstPtr &held,
                                const std::function<void(ProjectComposerModel &)> &edit)
{
    auto book = std::make_shared<ModelItemPreOrder>(ModelItemPreOrder::fromJson(held->toJson()));
    edit(*book->project_composer_model);
    return book;
}

// Every object of the project lists of `a` that `b` holds too.
template <class List> size_t sharedItems(const List &a, const List &b)
{
    size_t shared = 0;
    for (const auto &item : a)
        shared += size_t(std::find(b.begin(), b.end(), item) != b.end());
    return shared;
}

size_t sharedProjectItems(const ProjectComposerModel &a, const ProjectComposerModel &b)
{
    return sharedItems(*a.listFullPagesComposer, *b.listFullPagesComposer)
        + sharedItems(*a.listPagesComposer, *b.listPagesComposer)
        + sharedItems(*a.listPhotoComposerInPage, *b.listPhotoComposerInPage)
        + sharedItems(*a.listTextComposerInPage, *b.listTextComposerInPage)
        + sharedItems(*a.listKvClipartComposerInPage, *b.listKvClipartComposerInPage)
        + sharedItems(*a.kvPhotoList, *b.kvPhotoList);
}

} // namespace

// A book edited and joined again, once after the cart was read and again
// after that join: the items the edit left as the cart held them go back as
// the bytes they were stored as (a key this build does not know survives),
// the others are written anew, and what is stored reads back as the line
// the cart holds, which shares no item with the line it replaced or with
// the editor's book. Edits that move items (an element removed at the
// front, a page added) find the held items by their identifiers.
TEST_F(CartTest, AnEditedBookKeepsTheStoredTextsOfItsUnchangedItems)
{
    Json raw = Json::array({textBook(40)->toJson()});
    Json &project = raw[0]["project_composer_model"];
    for (const char *list : {"listFullPagesComposer", "listPagesComposer", "listPhotoComposerInPage",
                             "listTextComposerInPage", "listKvClipartComposerInPage", "kvPhotoList"})
        for (Json &item : project[list])
            item["chiave_futura"] = "x";
    for (Json &item : raw[0]["kv_photos"])
        item["chiave_futura"] = "x";
    for (size_t i = 0; i < project["listPhotoComposerInPage"].size(); ++i)
        project["listPhotoComposerInPage"][i]["GuIdInComposer"] = "e" + std::to_string(i);
    // A page with a layout box and a margin cut: its copy shares neither.
    ComposerPageModel laidOut;
    laidOut.elements = std::make_shared<LayoutOfPage>();
    laidOut.elements->photos =
        std::make_shared<ElmentDimensionList>(ElmentDimensionList{std::make_shared<ElmentDimension>()});
    laidOut.margin_cut = std::make_shared<MarginCut>();
    project["listPagesComposer"][1] = laidOut.toJson();
    project["listPagesComposer"][1]["chiave_futura"] = "x";
    storeRaw(raw);
    runTask(cart().reload());

    const std::vector<std::function<void(ProjectComposerModel &)>> edits = {
        [](ProjectComposerModel &p) {
            (*p.listPhotoComposerInPage)[5]->left = 7.25;
            (*p.listPagesComposer)[2]->description = QStringLiteral("Pagina modificata");
        },
        [](ProjectComposerModel &p) {
            p.listPhotoComposerInPage->erase(p.listPhotoComposerInPage->begin());
            p.listPagesComposer->push_back(std::make_shared<ComposerPageModel>());
            (*p.kvPhotoList)[3]->n_copy = 9;
        },
    };
    for (size_t e = 0; e < edits.size(); ++e) {
        SCOPED_TRACE(e);
        const ModelItemPreOrderConstPtr before = cart().lines()[0];
        const ModelItemPreOrderPtr edited = editedCopy(before, edits[e]);
        ASSERT_TRUE(runTask(cart().merge(edited)).stored);
        const ModelItemPreOrderConstPtr held = cart().lines()[0];
        EXPECT_EQ(straightDump(storedCart()[0]->toJson()), straightDump(held->toJson()));
        EXPECT_EQ(sharedProjectItems(*held->project_composer_model, *before->project_composer_model), 0u);
        EXPECT_EQ(sharedProjectItems(*held->project_composer_model, *edited->project_composer_model), 0u);
        const ComposerPageModel &page = *(*held->project_composer_model->listPagesComposer)[1];
        const ComposerPageModel &wasPage = *(*before->project_composer_model->listPagesComposer)[1];
        ASSERT_TRUE(page.elements && page.margin_cut);
        EXPECT_NE(page.elements, wasPage.elements);
        EXPECT_NE(page.elements->photos->front(), wasPage.elements->photos->front());
        EXPECT_NE(page.margin_cut, wasPage.margin_cut);
    }

    const Json stored = storedRaw()[0];
    const Json &lists = stored["project_composer_model"];
    const auto kept = [](const Json &item) { return item.contains("chiave_futura"); };
    const Json &elements = lists["listPhotoComposerInPage"];
    ASSERT_EQ(elements.size(), 39u);
    EXPECT_FALSE(kept(elements[4])) << "the element moved by the first edit";
    EXPECT_EQ(elements[4]["left"], 7.25);
    for (const size_t i : {0, 3, 5, 38})
        EXPECT_TRUE(kept(elements[i])) << i;
    EXPECT_FALSE(kept(lists["listPagesComposer"][2]));
    EXPECT_TRUE(kept(lists["listPagesComposer"][1]));
    EXPECT_FALSE(kept(lists["listPagesComposer"].back()));
    EXPECT_TRUE(kept(lists["listFullPagesComposer"][2]));
    EXPECT_FALSE(kept(lists["kvPhotoList"][3]));
    EXPECT_EQ(lists["kvPhotoList"][3]["n_copy"], 9);
    EXPECT_TRUE(kept(lists["kvPhotoList"][4]));
    EXPECT_TRUE(kept(lists["listTextComposerInPage"][1]));
    EXPECT_TRUE(kept(lists["listKvClipartComposerInPage"][0]));
    EXPECT_TRUE(kept(stored["kv_photos"][0]));
}

// A book the cart copied itself is stored as the straight dump of the line
// it holds, byte for byte, however its edits join again: with the texts
// kept from the last copy, and, after the cart is read anew, with the texts
// found in the stored bytes.
TEST_F(CartTest, ABookJoinedAgainIsStoredAsItsStraightDump)
{
    storeCart({});
    ASSERT_TRUE(runTask(cart().merge(textBook(40))).stored);
    const std::vector<std::function<void(ProjectComposerModel &)>> edits = {
        [](ProjectComposerModel &p) { (*p.listPhotoComposerInPage)[5]->left = 7.25; },
        [](ProjectComposerModel &p) { p.projectName = QStringLiteral("Libro rinominato"); },
    };
    for (const bool readAnew : {false, true}) {
        for (size_t e = 0; e < edits.size(); ++e) {
            SCOPED_TRACE(testing::Message() << "read anew " << readAnew << ", edit " << e);
            if (readAnew && e == 0) {
                KvCartService::resetForTests();
                runTask(cart().reload());
            }
            ASSERT_TRUE(runTask(cart().merge(editedCopy(cart().lines()[0], edits[e]))).stored);
            EXPECT_EQ((*AppLocalStorage::listPreOrderTexts())[0], straightDump(cart().lines()[0]->toJson()));
        }
    }
}

// Upload marks set on a joined book where its photos stand, then a change
// of another line that stores the book anew: the next join of the edited book meets the
// marked photos, never the texts they had before.
TEST_F(CartTest, AnEditedBookJoinedAfterUploadMarksMeetsTheMarkedPhotos)
{
    auto prints = line(QStringLiteral("P"), 2011, 1);
    prints->kv_photos->push_back(photo(QStringLiteral("p1")));
    storeCart({textBook(12), prints});
    runTask(cart().reload());
    ASSERT_TRUE(runTask(cart().merge(editedCopy(cart().lines()[0], [](ProjectComposerModel &) {}))).stored);
    const ModelItemPreOrderConstPtr held = cart().lines()[0];
    const KvPhoto &marked = *held->project_composer_model->kvPhotoList->front();
    KvCartService::UploadState marks;
    marks.photos.insert(KvCartService::uploadKey(*held->kv_photos->front()), {4711, 0, QString()});
    marks.tray.insert(KvCartService::uploadKey(marked), {4711, 0, QString()});
    ASSERT_TRUE(runTask(cart().setUploadState(KvCartRules::idOf(*held), marks)).stored);
    ASSERT_EQ(marked.photo_id, 4711);
    // Another line's change stores the book anew, as it now stands.
    ASSERT_TRUE(runTask(cart().setCopies(QStringLiteral("P"), 2)).stored);
    ASSERT_EQ(cart().lines()[0], held);

    for (const qint64 id : {qint64(4711), qint64(0)}) {
        SCOPED_TRACE(id);
        const ModelItemPreOrderPtr edited =
            editedCopy(cart().lines()[0], [id](ProjectComposerModel &p) { p.kvPhotoList->front()->photo_id = id; });
        edited->kv_photos->front()->photo_id = id;
        ASSERT_TRUE(runTask(cart().merge(edited)).stored);
        const Json stored = storedRaw()[0];
        EXPECT_EQ(stored["project_composer_model"]["kvPhotoList"][0]["photo_id"], id);
        EXPECT_EQ(stored["kv_photos"][0]["photo_id"], id);
        EXPECT_EQ(straightDump(storedCart()[0]->toJson()), straightDump(cart().lines()[0]->toJson()));
    }
}

namespace {

// A JSON object's members as text, in order: each key as spelled in the
// file (quotes included) and its value's text.
struct MemberText {
    std::string key;
    QByteArray value;
};
using MemberTexts = std::vector<MemberText>;

MemberTexts memberTexts(const Json &object)
{
    MemberTexts out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.push_back({kvjson::dumpCompact(Json(it.key())), straightDump(it.value())});
    return out;
}

QByteArray objectText(const MemberTexts &members)
{
    QByteArray out = "{";
    for (const MemberText &m : members) {
        if (out.size() > 1)
            out += ',';
        out += QByteArray::fromStdString(m.key) + ':' + m.value;
    }
    return out + '}';
}

MemberText &memberOf(MemberTexts &members, const std::string &key)
{
    return *std::find_if(members.begin(), members.end(),
                         [&](const MemberText &m) { return m.key == '"' + key + '"'; });
}

// Ahead of the member `key`: a decoy under the plain key, `key`'s value
// with every file name changed; the member itself is then spelled `as`.
void decoyBefore(MemberTexts &members, const std::string &key, const std::string &as)
{
    MemberText &real = memberOf(members, key);
    const MemberText decoy{real.key, QByteArray(real.value).replace("/photos/", "/decoy/")};
    real.key = as;
    members.insert(std::find_if(members.begin(), members.end(), [&](const MemberText &m) { return &m == &real; }),
                   decoy);
}

} // namespace

// Stored lines whose keys a reader and a plain scan of their text could
// take differently (an escaped key, a key given twice) are written anew at
// the next join; lines whose keys are plain and given once, in any order,
// keep their items' stored texts. Either way, what is stored after the join
// reads back as the line the cart holds.
TEST_F(CartTest, AJoinStoresWhatTheReaderReadWhateverTheKeysSpelling)
{
    // A book line and a prints line of format 2011, every item marked with
    // a key this build does not know: an item that keeps its stored text
    // keeps the mark.
    Json book = textBook(12)->toJson();
    book.erase("items_child_order");
    Json &lists = book["project_composer_model"];
    for (const char *list : {"listPhotoComposerInPage", "kvPhotoList"})
        for (Json &item : lists[list])
            item["chiave_futura"] = "x";
    for (Json &item : book["kv_photos"])
        item["chiave_futura"] = "x";
    auto printsLine = line(QStringLiteral("P"), 2011, 1);
    printsLine->kv_photos->push_back(photo(QStringLiteral("p1")));
    printsLine->kv_photos->push_back(photo(QStringLiteral("p2")));
    Json prints = printsLine->toJson();
    for (Json &item : prints["kv_photos"])
        item["chiave_futura"] = "x";

    using Respell = std::function<void(MemberTexts &line, MemberTexts &project)>;
    struct Case {
        const char *name;
        Respell book;
        Respell prints;
        bool bookKeepsTexts;
        bool printsKeepsTexts;
    };
    const Respell asWritten = [](MemberTexts &, MemberTexts &) {};
    const std::vector<Case> cases = {
        {"as written", asWritten, asWritten, true, true},
        {"members in reverse order",
         [](MemberTexts &l, MemberTexts &p) {
             std::reverse(l.begin(), l.end());
             std::reverse(p.begin(), p.end());
         },
         [](MemberTexts &l, MemberTexts &) { std::reverse(l.begin(), l.end()); }, true, true},
        {"a decoy, then the photos under an escaped key",
         [](MemberTexts &l, MemberTexts &) { decoyBefore(l, "kv_photos", "\"kv\\u005fphotos\""); },
         [](MemberTexts &l, MemberTexts &) { decoyBefore(l, "kv_photos", "\"kv\\u005fphotos\""); }, false, false},
        {"a decoy, then the tray and the elements under escaped keys",
         [](MemberTexts &, MemberTexts &p) {
             decoyBefore(p, "kvPhotoList", "\"kv\\u0050hotoList\"");
             decoyBefore(p, "listPhotoComposerInPage", "\"listPhotoComposerIn\\u0050age\"");
         },
         asWritten, false, true},
        {"the photos given twice, the decoy first",
         [](MemberTexts &l, MemberTexts &p) {
             decoyBefore(l, "kv_photos", "\"kv_photos\"");
             decoyBefore(p, "kvPhotoList", "\"kvPhotoList\"");
         },
         [](MemberTexts &l, MemberTexts &) { decoyBefore(l, "kv_photos", "\"kv_photos\""); }, false, false},
        {"an escaped key elsewhere",
         [](MemberTexts &l, MemberTexts &) { memberOf(l, "kvFullVersion").key = "\"kvFull\\u0056ersion\""; },
         [](MemberTexts &l, MemberTexts &) { memberOf(l, "num_pages").key = "\"num\\u005fpages\""; }, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KvCartService::resetForTests();
        MemberTexts bookMembers = memberTexts(book);
        MemberTexts projectMembers = memberTexts(book["project_composer_model"]);
        MemberTexts printsMembers = memberTexts(prints);
        MemberTexts none;
        c.book(bookMembers, projectMembers);
        c.prints(printsMembers, none);
        memberOf(bookMembers, "project_composer_model").value = objectText(projectMembers);
        runTask(AppLocalStorage::setListPreOrderTexts({objectText(bookMembers), objectText(printsMembers)}));
        runTask(cart().reload());
        ASSERT_EQ(cart().lines().size(), 2u);
        ASSERT_EQ(cart().lines()[0]->kv_photos->front()->FullPath_ORIG, QStringLiteral("/photos/b0.jpg"));

        // The book comes back from the editor unchanged; the prints order of
        // its format brings one photo more.
        ASSERT_TRUE(runTask(cart().merge(editedCopy(cart().lines()[0], [](ProjectComposerModel &) {}))).stored);
        auto order = line(QString(), 2011, 1);
        order->kv_photos->push_back(photo(QStringLiteral("p3")));
        ASSERT_TRUE(runTask(cart().merge(order)).stored);

        const KvCartRules::Cart stored = storedCart();
        ASSERT_EQ(stored.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(straightDump(stored[i]->toJson()), straightDump(cart().lines()[i]->toJson())) << i;
        const Json raw = storedRaw();
        EXPECT_EQ(raw[0]["kv_photos"][0].contains("chiave_futura"), c.bookKeepsTexts);
        EXPECT_EQ(raw[0]["project_composer_model"]["kvPhotoList"][0].contains("chiave_futura"), c.bookKeepsTexts);
        EXPECT_EQ(raw[1]["kv_photos"][0].contains("chiave_futura"), c.printsKeepsTexts);
        EXPECT_EQ(raw[1]["kv_photos"][0]["FullPath_ORIG"], "/photos/p1.jpg");
    }
}
