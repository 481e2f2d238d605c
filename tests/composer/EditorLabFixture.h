/*
 * Gives tests an editor over a known document. SetUp clears the static state that one test could
 * leave to the next, newFolder makes the project folder, composedArgs fills it with photos, and
 * openComposed opens the editor on them and waits until it rests; openOverview starts from such an
 * open editor. The document lives in static lists of DragDropComposer, so the page helpers take no
 * editor and read whichever document is current. Waits are bounded and fail with EXPECT, so a
 * helper still returns after a failure.
 */
#pragma once

// An editor over the fake lab: a new project folder, generated photos, the
// automatic composition accepted, and helpers to edit and inspect pages.

#include "EditorSupport.h"
#include "composer/ComposerPreviews.h"
#include "composer/MultipleView.h"
#include "composer/canvas/ComposerImageStore.h"
#include "config/ConstantsKv.h"
#include "generik_widget/KvImageCache.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "support/LabFixture.h"
#include "support/KvTestUtil.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"

#include <QTemporaryDir>

namespace editortest {

// The editor's preview run for the page overview, and the overview once it
// shows its pages; null (and a failure) when it does not come.
inline MultipleView *openOverview(EditorWindow &w, ComposerScreen *editor)
{
    kvLaunch(editor->goToMultipleView(false), "preview run");
    MultipleView *view = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The cast gives null while another screen is on top, so the pointer is fetched anew
            // at each poll.
            view = qobject_cast<MultipleView *>(w.navigator->top());
            return view && !view->isLoading();
        },
        kvWaitLimitMs));
    // After a timeout the view may be there but still loading, so both conditions are tested
    // again; callers must check for null.
    return view && !view->isLoading() ? view : nullptr;
}

class EditorLabTest : public LabTest {
protected:
    QTemporaryDir cache;

    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
        storeCustomer();
        DragDropComposer::resetForTests();
        KvCartService::resetForTests();
        KvImageCache::resetForTests();
        // Set after the reset, so that this test's own folder is the one in use whatever the reset
        // does.
        KvImageCache::setCacheDirectory(cache.path());
        ComposerImageStore::instance().resetForTests();
        ConstantsKv::isFirstStart = false;
    }
    void TearDown() override
    {
        closeDialogs();
        // Queued events are delivered while the document still stands, not after the reset has
        // emptied it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        DragDropComposer::resetForTests();
        KvCartService::resetForTests();
        LabTest::TearDown();
    }

    // A new project folder under the documents root, as the photo intake
    // makes it.
    QString newFolder()
    {
        const QString folder = runTask(AppLocalStorage::createFolderProject());
        return AppLocalStorage::getFolderProjectName(folder);
    }

    // The arguments of a new photo book in `folder` with generated photos, to
    // be composed automatically.
    ComposerScreen::Args composedArgs(const QString &folder, int photoCount = 14, qint64 variant = 1011)
    {
        auto list = std::make_shared<KvPhotoList>();
        const QColor colors[] = {QColor(0x2E, 0x86, 0xAB), QColor(0xF2, 0x8F, 0x3B), QColor(0x4C, 0xAF, 0x50),
                                 QColor(0xC0, 0x39, 0x2B)};
        for (int i = 0; i < photoCount; ++i)
            list->push_back(makePhoto(ConstantsKv::PathDocumentsStorage + folder, QStringLiteral("photo%1").arg(i),
                                      colors[i % 4], QSize(600, 400), QSize(300, 200)));
        ComposerScreen::Args a;
        a.compositionMode = 1;
        a.product = photoBook();
        a.productVariation = photoBookVariant(variant);
        a.folderProject = folder;
        a.photoList = list;
        return a;
    }

    // The composition question turns up some time after opening, so pressing SI is itself the
    // polled condition: the poll that finds the button presses it. The editor is returned even
    // when a wait failed.
    ComposerScreen *openComposed(EditorWindow &w, const QString &folder, int photoCount = 14, qint64 variant = 1011)
    {
        ComposerScreen *editor = w.open(composedArgs(folder, photoCount, variant));
        EXPECT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs))
            << dialogTexts().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs))
            << busyEditors();
        return editor;
    }

    // Goes to the page before adding, as the selection is given no page of its own. The id is
    // built from page and top: page 2 at 40 gives text-2-40, so two texts on one page need
    // different tops.
    KvTextComposerPtr addText(ComposerScreen *editor, qint64 pageIndex, const QString &content, double top = 40)
    {
        runTask(editor->changePage(pageIndex));
        auto text = std::make_shared<KvTextComposer>(content);
        text->GuIdInComposer = QStringLiteral("text-%1-%2").arg(pageIndex).arg(top);
        text->indexPageContained = pageIndex;
        text->left = 30;
        text->top = top;
        text->width = 200;
        text->height = 30;
        editor->selection()->addElementInPage(text);
        return text;
    }

    // Index 3 gives pag_0003_ and a page without an index counts as 0. That is nine characters,
    // the length prefixes() cuts file names to, so the two lists can be compared directly.
    static QStringList visiblePageNames()
    {
        QStringList names;
        for (const ComposerPagePtr &p : *DragDropComposer::listPagesComposer)
            if (p->hidden_in_preview == 0)
                names << QStringLiteral("pag_%1_").arg(p->index.value_or(0), 4, 10, QLatin1Char('0'));
        return names;
    }

    // Nine characters hold the page part only up to index 9999; a shorter name is kept whole.
    static QStringList prefixes(const QStringList &files)
    {
        QStringList out;
        for (const QString &f : files)
            out << f.left(9);
        return out;
    }
};

} // namespace editortest
