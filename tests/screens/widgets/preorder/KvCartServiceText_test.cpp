#include "screens/widgets/preorder/CartTestBase.h"
#include "screens/widgets/preorder/KvCartServiceText.h"

#include <cmath>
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
        EXPECT_EQ(KvCartServiceText::photosText(*prints->kv_photos),
                  straightDump(prints->toJson()["kv_photos"]));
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

// An edited book joined into the held cart is stored as the straight dump of
// the line the cart holds, beside the other lines' unchanged bytes, and the
// cart's copy shares no object with the caller's book.
TEST_F(CartTest, AnEditedBookIsStoredAsItsStraightDump)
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
    const ModelItemPreOrderPtr held = cart().lines()[0];
    EXPECT_EQ(texts[0], straightDump(held->toJson()));
    EXPECT_EQ(texts[1], printsBefore);
    EXPECT_EQ(held->project_composer_model->projectName, QStringLiteral("Libro modificato"));
    EXPECT_EQ(held->num_cpy_composer, 1) << "an edited line keeps the copies of the line it replaces";
    EXPECT_NE(held->project_composer_model, edited->project_composer_model);
    EXPECT_NE(held->project_composer_model->listPhotoComposerInPage->front(),
              edited->project_composer_model->listPhotoComposerInPage->front());
    EXPECT_EQ(texts[0], straightDump(storedCart()[0]->toJson()));
}
