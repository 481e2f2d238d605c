#include "EditorSupport.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "generik_widget/KvImageCache.h"
#include "services/LabFixture.h"

#include <QTemporaryDir>

using namespace editortest;

namespace {

class EditorOpenTest : public LabTest {
protected:
    QTemporaryDir cache;

    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
        storeCustomer();
        DragDropComposer::resetForTests();
        KvImageCache::resetForTests();
        KvImageCache::setCacheDirectory(cache.path());
        ComposerImageStore::instance().resetForTests();
    }
    void TearDown() override
    {
        closeDialogs();
        QTest::qWait(10);
        DragDropComposer::resetForTests();
        LabTest::TearDown();
    }
    KvPhotoListPtr photos(int count)
    {
        auto list = std::make_shared<KvPhotoList>();
        const QColor colors[] = {QColor(0x2E, 0x86, 0xAB), QColor(0xF2, 0x8F, 0x3B), QColor(0x4C, 0xAF, 0x50), QColor(0xC0, 0x39, 0x2B),
                                 QColor(0x8E, 0x44, 0xAD), QColor(0x16, 0xA0, 0x85)};
        for (int i = 0; i < count; ++i)
            list->push_back(makePhoto(docs.filePath(QStringLiteral("demo")), QStringLiteral("photo%1").arg(i), colors[i % 6]));
        return list;
    }
    ComposerScreen::Args newBook(qint64 mode, KvPhotoListPtr list)
    {
        ComposerScreen::Args a;
        a.compositionMode = mode;
        a.product = photoBook();
        a.productVariation = photoBookVariant();
        a.folderProject = QStringLiteral("Project_1");
        a.photoList = std::move(list);
        return a;
    }
};

// The main road: a new photo book from the design, composed automatically.
TEST_F(EditorOpenTest, NewPhotoBookIsComposedAndShown)
{
    EditorWindow w;
    ComposerScreen *editor = w.open(newBook(1, photos(14)));
    ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, 5000)) << dialogTexts().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, 8000));
    EXPECT_EQ(DragDropComposer::listFullPagesComposer->size(), 13u);
    EXPECT_EQ(DragDropComposer::listPagesComposer->size(), 12u) << "the optional page is left out";
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 14u);
    editor->goToPage(0);
    QTest::qWait(50);
    (void)QTest::qWaitFor([] { return ComposerImageStore::instance().pendingLoads() == 0; }, 3000);
    QTest::qWait(50);
    const QString dir = qEnvironmentVariable("KV_EDITOR_SHOTS");
    if (!dir.isEmpty())
        w.window->grab().save(dir + QStringLiteral("/editor-cover.png"));
    editor->goToPage(1);
    QTest::qWait(50);
    (void)QTest::qWaitFor([] { return ComposerImageStore::instance().pendingLoads() == 0; }, 3000);
    QTest::qWait(50);
    if (!dir.isEmpty())
        w.window->grab().save(dir + QStringLiteral("/editor-page.png"));
}

} // namespace
