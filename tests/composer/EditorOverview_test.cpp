/*
 * Checks the page overview against the document and the preview files together. Each test composes
 * a book, opens the overview over it, and acts on it through the grid's model, movePage() or a
 * mouse click. Moving a page has to carry its photos, its layout and its preview file along, so
 * the state before is recorded by page and compared after the move through the fixture's helpers.
 * Leaving the overview, by the back arrow or by a tile's edit button, must bring back the same
 * editor on the right page.
 */
#include "EditorLabFixture.h"
#include "composer/ComposerPages.h"
#include "composer/MultipleView.h"
#include "utils/KvAsync.h"
#include "utils/KvIds.h"
#include "widgets/Header/Header.h"

#include <QImageReader>
#include <QListView>
#include <QMimeData>
#include <QToolButton>

using namespace editortest;

namespace {

class EditorOverviewTest : public EditorLabTest {
protected:
    // Sorted, so that two pages compare equal by what they hold, whatever the order in the
    // document's list.
    static QStringList guidsOn(qint64 page)
    {
        QStringList out;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            if (e->indexPageContained == page)
                out << e->GuIdInComposer;
        out.sort();
        return out;
    }
    // Joins the layout's digest with the address of the object, so equal strings mean the very
    // same layout object and not a copy of it. A page without a layout gives an empty string.
    static QString layoutOf(qint64 page)
    {
        const LayoutOfPagePtr &l = DragDropComposer::listPagesComposer->at(size_t(page))->elements;
        return l ? l->md5_guid.value_or(QString()) + QString::number(quintptr(l.get())) : QString();
    }
    // The content digest of each page's preview, by page index.
    static std::map<qint64, QString> previewDigests(const QString &folder)
    {
        std::map<qint64, QString> out;
        for (const composerpages::PreviewFile &f : composerpages::readPreviews(folder)) {
            EXPECT_EQ(out.count(f.pageIndex), 0u) << "one file per page";
            out[f.pageIndex] = KvIds::md5OfFile(f.path).value_or(QString());
        }
        return out;
    }

    // Each tile shows the preview file of its own page, read as the grid
    // reads it.
    static void expectTilesShowTheirFiles(MultipleView *view)
    {
        // The grid size is in logical pixels; times the device pixel ratio it is the size in real
        // pixels at which the tiles are decoded.
        const QSize cell = view->grid()->gridSize() * view->devicePixelRatioF();
        for (const MultipleViewTile &tile : view->model()->previews()) {
            QImageReader reader(tile.preview.file);
            // The scaled size must be set before read(), as it steers the decoding. Reading at
            // full size and scaling afterwards could give other pixels, and the pictures are
            // compared exactly.
            reader.setScaledSize(reader.size().scaled(cell, Qt::KeepAspectRatio));
            EXPECT_EQ(tile.picture, reader.read()) << tile.preview.file.toStdString();
        }
    }
};

TEST_F(EditorOverviewTest, DraggingAPageMovesItsContentAndPreviewAndTheEditorShowsThePageChosen)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    MultipleView *view = openOverview(w, editor);
    ASSERT_TRUE(view);
    const qint64 pages = qint64(DragDropComposer::listPagesComposer->size());
    EXPECT_EQ(view->model()->rowCount(), pages);
    // The app's header stands at the top.
    const Header *header = view->findChild<Header *>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->y(), 0);
    EXPECT_EQ(view->model()->labelAt(0), QStringLiteral("Copertina"));
    EXPECT_EQ(view->model()->index(0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Copertina non riposizionabile"));
    // Every picture arrives decoded, no larger than its tile shows it.
    const QSize cell = view->grid()->gridSize() * view->devicePixelRatioF();
    for (const MultipleViewTile &tile : view->model()->previews()) {
        EXPECT_FALSE(tile.picture.isNull()) << tile.preview.file.toStdString();
        EXPECT_LE(tile.picture.width(), cell.width());
        EXPECT_LE(tile.picture.height(), cell.height());
    }
    expectTilesShowTheirFiles(view);

    const QString previews = ConstantsKv::PathDocumentsStorage + folder + QStringLiteral("/preview/");
    // A text rendering and the archive never show in the grid.
    QFile stray(previews + QStringLiteral("text_0001_x.png"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    std::map<qint64, QString> before = previewDigests(previews);
    std::vector<QStringList> content;
    std::vector<QString> layouts;
    // Slot i holds what page i had before any move; the expectations below refer to these old
    // positions.
    for (qint64 i = 0; i < pages; ++i) {
        content.push_back(guidsOn(i));
        layouts.push_back(layoutOf(i));
    }

    // Page 3 dropped on page 1, through the grid's model.
    auto *mime = view->model()->mimeData({view->model()->index(3)});
    // The return value is false even though the move goes ahead; the move completes later, hence
    // the wait for page 1 to hold the old page 3. The mime data belongs to the caller and is
    // deleted here.
    EXPECT_FALSE(view->model()->dropMimeData(mime, Qt::CopyAction, -1, -1, view->model()->index(1)));
    delete mime;
    ASSERT_TRUE(QTest::qWaitFor([&] { return guidsOn(1) == content[3]; }, kvWaitLimitMs));
    settle();
    const std::map<qint64, QString> after = previewDigests(previews);
    ASSERT_EQ(after.size(), before.size());
    // from[i] is the old position of what page i now holds. Taking page 3 to place 1 pushes the
    // old 1 and 2 back by one, while 0 and 4 stay.
    const qint64 from[] = {0, 3, 1, 2, 4};
    for (qint64 i = 0; i < 5; ++i) {
        EXPECT_EQ(guidsOn(i), content[size_t(from[i])]) << "page " << i;
        EXPECT_EQ(layoutOf(i), layouts[size_t(from[i])]) << "page " << i;
        EXPECT_EQ(after.at(i), before.at(from[i])) << "preview of page " << i;
    }
    EXPECT_EQ(view->model()->rowCount(), pages);
    // The grid reads the folder again after the move.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<MultipleViewTile> &tiles = view->model()->previews();
            return std::all_of(tiles.begin(), tiles.end(),
                               [](const MultipleViewTile &t) { return QFileInfo::exists(t.preview.file); });
        },
        kvWaitLimitMs));
    expectTilesShowTheirFiles(view);

    // Page 1 dropped on page 4, then refusals: nothing changes.
    runTask(view->movePage(1, 4));
    // The order was 0, 3, 1, 2, 4 in old positions; taking place 1 to place 4 gives 0, 1, 2, 4, 3,
    // so the old 3 is now last of these and the old 1 is back in its place.
    EXPECT_EQ(guidsOn(4), content[3]);
    EXPECT_EQ(guidsOn(1), content[1]);
    const std::map<qint64, QString> settled = previewDigests(previews);
    // Nothing may be dropped on the cover, the cover may not be moved, and a page dropped on
    // itself stays.
    for (auto [s, t] : {std::pair<qint64, qint64>{2, 0}, {0, 2}, {2, 2}})
        runTask(view->movePage(s, t));
    EXPECT_EQ(previewDigests(previews), settled);
    EXPECT_EQ(guidsOn(0), content[0]);

    // The back arrow closes the overview; the editor shows page 0.
    runTask(editor->changePage(0));
    view->findChild<QToolButton *>(QStringLiteral("overviewBack"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == editor; }, kvWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isSettled(); }, kvWaitLimitMs));
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 0);
}

TEST_F(EditorOverviewTest, TheEditButtonReturnsToItsPage)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    MultipleView *view = openOverview(w, editor);
    ASSERT_TRUE(view);
    QListView *grid = view->grid();
    const QRect cell = grid->visualRect(view->model()->index(2));
    ASSERT_TRUE(cell.isValid());
    // The button is hit by position, 16 to the right of the cell's left edge and 11 above its
    // bottom. visualRect() is in viewport coordinates, so the click goes to the viewport. If the
    // tile's layout changes, these offsets have to follow.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 16, cell.bottom() - 11));
    // Both conditions belong in one wait: the editor comes back on top first and may still have
    // the chosen page to draw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == editor && editor->isSettled(); }, kvWaitLimitMs));
    settle();
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 2);
}

} // namespace
