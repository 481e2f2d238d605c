// The content panels in the open editor (offscreen): photos placed by a
// double tap, a layout applied, a background set, a design added; and a tile
// whose thumbnail cannot be read.

#include "EditorLabFixture.h"
#include "composer/CallBackComposer.h"
#include "composer/panels/BackgroundsPanel.h"
#include "composer/panels/ComposerContentPanels.h"
#include "composer/panels/ElementsPanel.h"
#include "composer/panels/LayoutsPanel.h"
#include "composer/panels/PagesPanel.h"
#include "composer/panels/PanelTile.h"
#include "composer/panels/PhotoTray.h"
#include "composer/panels/PhotosPanel.h"
#include "composer/panels/RightCommandPanel.h"
#include "composer/widgets/IconTextButton.h"
#include "screens/ChooseSource.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/common/AppTypographyWidget.h"

#include <QComboBox>
#include <QLabel>

using namespace editortest;

namespace {

class ContentPanelsTest : public EditorLabTest {
protected:
    // Saves what the customer sees when KV_PANEL_SHOTS names a folder.
    static void shot(QWidget *w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("KV_PANEL_SHOTS");
        if (folder.isEmpty())
            return;
        // Pending events are worked off before the grab, so the picture shows the state the test
        // has reached.
        settle();
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Polls until a child with this object name and type is visible, and returns the first such
    // child. Hidden ones are passed over, since a panel may hold widgets it does not show. The
    // result of the wait is dropped because a null pointer already tells of the timeout, so
    // callers have to assert the pointer before using it.
    template <class W> static W *waitForChild(QWidget *parent, const QString &name)
    {
        W *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (W *w : parent->findChildren<W *>(name))
                    if (w->isVisible()) {
                        found = w;
                        return true;
                    }
                return false;
            }, kvWaitLimitMs);
        return found;
    }

    static int photoElementsOnPage(qint64 page)
    {
        int n = 0;
        // The condition adds 1 for a match and 0 otherwise; null entries count as 0.
        for (const KvPhotoComposerPtr &p : *DragDropComposer::listPhotoComposerInPage)
            n += p && p->indexPageContained == page;
        return n;
    }
};

// The tile's middle, in the colour of the photo or not.
bool tileShowsColour(const QImage &image, QPoint centre, QColor colour)
{
    // Takes 25 samples, 5 pixels apart, in a square reaching 10 pixels to each side of the centre.
    // A sample counts when its three channel differences add up to less than 120. For the red
    // (192, 32, 32) used here, white differs by 63 + 223 + 223 = 509 and does not count. At least
    // 6 of the 25 have to match, so a tile need not be evenly coloured. The centre must lie 10
    // pixels or more inside the image.
    int hits = 0;
    for (int dx = -10; dx <= 10; dx += 5)
        for (int dy = -10; dy <= 10; dy += 5) {
            const QColor c = image.pixelColor(centre + QPoint(dx, dy));
            hits += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 120;
        }
    return hits > 5;
}

} // namespace

TEST_F(ContentPanelsTest, TileWithoutReadableThumbnailShowsTheBrokenImageMark)
{
    const QString folder = docs.filePath(QStringLiteral("tray"));
    auto good = makePhoto(folder, QStringLiteral("good"), QColor(0xC0, 0x20, 0x20), QSize(400, 300), QSize(200, 150));
    auto missing =
        makePhoto(folder, QStringLiteral("missing"), QColor(0xC0, 0x20, 0x20), QSize(400, 300), QSize(200, 150));
    // Removed after the photo was made, so the record still names a thumbnail path that leads to
    // no file.
    QFile::remove(missing->FullPath_TMB);
    auto broken =
        makePhoto(folder, QStringLiteral("broken"), QColor(0xC0, 0x20, 0x20), QSize(400, 300), QSize(200, 150));
    QFile f(broken->FullPath_TMB);
    // The second way to fail: the file exists and opens, but its bytes are no picture. Truncate
    // drops the old image data, so nothing of it is left to decode.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not an image");
    f.close();

    PhotosPanel panel({200, 600, 50});
    panel.show();
    panel.refresh({good, missing, broken}, {});
    // The grid lays its rows out in the next turn of the event loop.
    QCoreApplication::processEvents();
    const QImage image = panel.grab().toImage();
    // visualRect and tileRect work in the coordinates of the grid's viewport, while the grabbed
    // image is of the whole panel. Without mapTo the samples would be off by the viewport's
    // position in the panel.
    auto centre = [&](int row, int column) {
        const QRect r = panel.grid()->visualRect(panel.model()->index(row));
        return panel.grid()->viewport()->mapTo(&panel, phototray::tileRect(r, column).center());
    };
    shot(&panel, QStringLiteral("photos-panel-missing-thumbnail"));
    // Two photos share a row in the order of the list: good is at (0, 0), missing at (0, 1) and
    // broken at (1, 0). The good tile has to match, otherwise the two negative checks below would
    // also pass on a panel that painted no thumbnails.
    EXPECT_TRUE(tileShowsColour(image, centre(0, 0), QColor(0xC0, 0x20, 0x20)));
    EXPECT_FALSE(tileShowsColour(image, centre(0, 1), QColor(0xC0, 0x20, 0x20)));
    EXPECT_FALSE(tileShowsColour(image, centre(1, 0), QColor(0xC0, 0x20, 0x20)));
    // Read once each, not at every paint.
    panel.grab();
    // The failed reads are counted too, which makes 3 for the three photos. If a failure were not
    // remembered, the second grab would try those two again and the count would go above 3.
    EXPECT_EQ(panel.grid()->trayDelegate()->thumbnails().decodedCount(), 3);
    EXPECT_EQ(panel.countLabel()->text(), "  Numero foto: 3");
}

TEST_F(ContentPanelsTest, OrderChosenInTheDropDownGroupsTheGrid)
{
    const QString folder = docs.filePath(QStringLiteral("tray"));
    auto a = makePhoto(folder, QStringLiteral("a"), Qt::red, QSize(40, 30), QSize(20, 15));
    auto b = makePhoto(folder, QStringLiteral("b"), Qt::blue, QSize(40, 30), QSize(20, 15));
    a->dateByExif = QStringLiteral("01/03/2023");
    a->tagSortOption_Date = QStringLiteral("Marzo 2023");
    b->tagSortOption_Date = QStringLiteral("senza data");
    // b stands before a here, so finding a in the first photo row later shows that the grouping
    // took effect and not the order of the list.
    const KvPhotoList tray = {b, a};
    PhotosPanel panel({200, 600, 50});
    // The test plays the part of the panel's owner: the panel announces a new choice, and the
    // refresh with the same tray comes from outside. Without this connection the grid would not be
    // handed the photos again.
    QObject::connect(&panel, &PhotosPanel::choiceChanged, &panel, [&] { panel.refresh(tray, {}); });
    panel.show();
    panel.refresh(tray, {});
    // Both photos fit side by side in a single row, with no group label yet.
    EXPECT_EQ(panel.model()->rowCount(), 1);
    // Use this pointer only up to the choice. The drop-down is rebuilt afterwards, which is why
    // the last check asks the panel for the combo again.
    auto *combo = panel.orderDropDown()->combo();
    combo->setCurrentIndex(1); // "In ordine di data", as the user picks it
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    Q_EMIT combo->activated(1);
    // Two groups of one photo each give four rows: a label and a photo row for "Marzo 2023", then
    // the same for "senza data".
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.model()->rowCount() == 4; }, kvWaitLimitMs));
    EXPECT_EQ(panel.model()->rowAt(0)->label, "Marzo 2023");
    EXPECT_EQ(panel.model()->rowAt(1)->left, a);
    // The choice is kept in the composer's static state and not just in the widget.
    EXPECT_EQ(DragDropComposer::sortOptionPhotosOrder->id, 1);
    // The drop-down rebuilt for the choice shows it.
    EXPECT_EQ(panel.orderDropDown()->combo()->currentText(), "In ordine di data");
    shot(&panel, QStringLiteral("photos-panel-date-order"));
}

TEST_F(ContentPanelsTest, OnlyAnUnusedPhotoOffersItsDeleteButton)
{
    const QString folder = docs.filePath(QStringLiteral("tray"));
    auto used = makePhoto(folder, QStringLiteral("used"), Qt::red, QSize(40, 30), QSize(20, 15));
    auto unused = makePhoto(folder, QStringLiteral("unused"), Qt::blue, QSize(40, 30), QSize(20, 15));
    PhotosPanel panel({200, 600, 50});
    QStringList deleted, informed;
    QObject::connect(&panel, &PhotosPanel::deleteRequested, &panel, [&](const KvPhoto &p) { deleted << p.Photo_Guid; });
    QObject::connect(&panel, &PhotosPanel::infoRequested, &panel, [&](const KvPhoto &p) { informed << p.Photo_Guid; });
    panel.show();
    // The second list holds the elements on the pages. One element made from the used photo gives
    // it a use, while the unused photo has none.
    panel.refresh({used, unused}, {std::make_shared<KvPhotoComposer>(*used)});
    // The rows need a turn of the event loop to be laid out; the click positions below are
    // computed from their rectangles.
    QCoreApplication::processEvents();
    const QRect row = panel.grid()->visualRect(panel.model()->index(0));
    // Both tiles get the same two clicks, on the badge and on the information spot. Only the
    // meaning of the badge differs between them.
    for (int column : {0, 1}) {
        const QRect tile = phototray::tileRect(row, column);
        QTest::mouseClick(panel.grid()->viewport(), Qt::LeftButton, {}, phototray::badgeRect(tile).center());
        QTest::mouseClick(panel.grid()->viewport(), Qt::LeftButton, {}, phototray::infoRect(tile).center());
    }
    // The used photo shows its count where the unused one has the bin.
    EXPECT_EQ(deleted, QStringList({"unused"}));
    // Information is offered for both photos, and the ids arrive in the order of the clicks.
    EXPECT_EQ(informed, QStringList({"used", "unused"}));
}

TEST_F(ContentPanelsTest, DoubleTapPlacesAPhotoAndTheBadgeCountsIt)
{
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, newFolder(), 4);
    ASSERT_EQ(editor->panelCode(), ComposerPanel::Photos);
    PhotosPanel *panel = editor->panelHost()->contentPanels()->photosPanel();
    // The panel shows with the refresh that follows the composition.
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, kvWaitLimitMs));
    ASSERT_EQ(editor->panelHost()->contentPanel(), panel);
    shot(w.window.get(), QStringLiteral("editor-photos-panel"));

    const QModelIndex first = panel->model()->index(0);
    const KvPhotoPtr photo = panel->model()->rowAt(0)->left;
    ASSERT_TRUE(photo);
    // The tray counts what the composition placed (its refresh follows the
    // composition's change on the next turn).
    const auto usesOnPages = [&] {
        // Counts the uses of this one photo over all pages by its id. That is a different measure
        // from photoElementsOnPage, which counts whatever photos lie on a single page.
        return int(std::count_if(DragDropComposer::listPhotoComposerInPage->begin(),
                                 DragDropComposer::listPhotoComposerInPage->end(), [&](const KvPhotoComposerPtr &e) {
                                     return e && e->kvPhoto.Photo_Guid == photo->Photo_Guid;
                                 }));
    };
    const int usesBefore = usesOnPages();
    // The tray has to catch up before the tap. Otherwise the wait for usesBefore + 1 at the end
    // would start from a count that is still changing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->controller().useCount(*photo) == usesBefore; }, kvWaitLimitMs));
    const int onPage = photoElementsOnPage(DragDropComposer::indexCurrentPage);
    const QPoint at = phototray::tileRect(panel->grid()->visualRect(first), 0).center();
    // The position is in viewport coordinates, so the event has to go to the viewport and not to
    // the grid or the panel.
    QTest::mouseDClick(panel->grid()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return photoElementsOnPage(DragDropComposer::indexCurrentPage) == onPage + 1; }, kvWaitLimitMs));
    // The new element is the last one because the insertion appends. It may be read only after the
    // wait above has seen the page grow by one.
    const KvPhotoComposerPtr added = DragDropComposer::listPhotoComposerInPage->back();
    EXPECT_EQ(added->kvPhoto.Photo_Guid, photo->Photo_Guid);
    // The photo lies free on the page and does not fill a box of the layout.
    EXPECT_EQ(added->inLayout, 0);
    EXPECT_GT(added->width, 0); // sized by the insertion
    // A copy went onto the page, not the tray's record.
    EXPECT_NE(&added->kvPhoto, photo.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->controller().useCount(*photo) == usesBefore + 1; }, kvWaitLimitMs));

    // The information tap opens the photo's information.
    const QRect tile = phototray::tileRect(panel->grid()->visualRect(first), 0);
    QTest::mouseClick(panel->grid()->viewport(), Qt::LeftButton, {}, phototray::infoRect(tile).center());
    QDialog *info = nullptr;
    // The dialog is looked for both among the top level widgets and among the window's children,
    // so it is found whichever way it was opened. A timeout is recorded but does not end the test,
    // and info is then null.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("photoInfoDialog") && top->isVisible())
                    info = qobject_cast<QDialog *>(top);
            for (QDialog *d : w.window->findChildren<QDialog *>(QStringLiteral("photoInfoDialog")))
                if (d->isVisible())
                    info = d;
            return info != nullptr;
        }, kvWaitLimitMs));
    // Closed before the test goes on, so that it does not stay open over the editor during the
    // next click.
    if (info)
        info->reject();

    // "Aggiungi foto" opens the photo source for this project's list.
    panel->addButton()->click();
    ChooseSource *source = nullptr;
    // The predicate also stores its find: source stays null as long as the top screen is of
    // another type, and is set once the wait succeeds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (source = qobject_cast<ChooseSource *>(w.navigator->top())) != nullptr; }, kvWaitLimitMs));
    EXPECT_EQ(source->args().photos, editor->args().photoList);
    EXPECT_EQ(source->args().folderProject, DragDropComposer::currentFolderProject.value_or(QString()));
}

TEST_F(ContentPanelsTest, LayoutAppliedByDoubleTapAndCoverGroupsStayOnTheCover)
{
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, newFolder(), 4);
    // Page 0 is the cover and page 1 an inner page. The change is a task and is run before the
    // panel is opened, so the panel offers the layouts of the new page.
    runTask(editor->changePage(1));
    editor->tapPanelManagement(ComposerPanel::PageLayouts);
    LayoutsPanel *panel = editor->panelHost()->contentPanels()->layoutsPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, kvWaitLimitMs));
    QWidget *header = waitForChild<QWidget>(panel, QStringLiteral("layoutGroup"));
    ASSERT_TRUE(header);
    // Kept as text for the last check, since the header itself may be gone once the panel has
    // changed to the cover.
    const QString caption = header->property("caption").toString();
    // The layouts of a group are shown once its header is clicked, so the wait for a tile comes
    // after this.
    QTest::mouseClick(header, Qt::LeftButton);
    auto *tile = waitForChild<PanelTile>(panel, QStringLiteral("layoutTile"));
    ASSERT_TRUE(tile);
    shot(w.window.get(), QStringLiteral("editor-layouts-panel"));
    // A copy, not a reference, so the later comparisons do not depend on the tile surviving the
    // double click.
    const auto layout = std::get<LayoutOfPage>(tile->payload());
    // Inner page layouts are told by "page-" in their icon address. The loop at the end of the
    // test relies on the same mark to find none of them on the cover.
    EXPECT_TRUE(layout.icon_url.value_or(QString()).contains(QStringLiteral("page-")));
    EXPECT_FALSE(tile->shownAddress().isEmpty());
    QTest::mouseDClick(tile, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The page and its elements may be null while the layout is being applied, so both are
            // tested before the id is compared.
            const ComposerPagePtr page = DragDropComposer::currentPage();
            return page && page->elements && page->elements->md5_guid == layout.md5_guid;
        }, kvWaitLimitMs));

    // Back to the cover: the group of the same caption is not left open with
    // the inner pages' layouts.
    runTask(editor->changePage(0));
    editor->tapPanelManagement(ComposerPanel::CoverLayouts);
    // What follows checks that something is absent, which leaves no condition to wait for; the
    // pending events are handled first instead.
    settle();
    // With no tiles present the loop checks nothing, so the open caption is compared as well.
    for (PanelTile *t : panel->findChildren<PanelTile *>(QStringLiteral("layoutTile")))
        EXPECT_FALSE(
            std::get<LayoutOfPage>(t->payload()).icon_url.value_or(QString()).contains(QStringLiteral("page-")));
    EXPECT_NE(panel->controller().openCaption(), caption);
}

TEST_F(ContentPanelsTest, BackgroundSetByDoubleTap)
{
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, newFolder(), 4);
    // Without a cover background there would be no tile, and the test would only fail later with a
    // timeout.
    ASSERT_FALSE(editor->design().coverBackgrounds.empty());
    editor->tapPanelManagement(ComposerPanel::CoverBackgrounds);
    BackgroundsPanel *panel = editor->panelHost()->contentPanels()->backgroundsPanel();
    auto *tile = waitForChild<PanelTile>(panel, QStringLiteral("backgroundTile"));
    ASSERT_TRUE(tile);
    auto *themeSwitch = waitForChild<AppButton>(panel, QStringLiteral("themeSwitch"));
    ASSERT_TRUE(themeSwitch);
    shot(w.window.get(), QStringLiteral("editor-backgrounds-panel"));
    // Copied before the double click, like the layout in the test above.
    const ThemeBackground background = std::get<ThemeBackground>(tile->payload());
    QTest::mouseDClick(tile, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ComposerPagePtr page = DragDropComposer::currentPage();
            return page && page->elements && page->elements->element_background == background.background;
        }, kvWaitLimitMs));
    // Setting a background leaves no element selected.
    EXPECT_FALSE(DragDropComposer::selectedElementComposer);

    // The switch shows the (empty) list of all themes and outlives the panel.
    themeSwitch->click();
    // This also counts hidden tiles, unlike waitForChild, so the old tiles have to be gone and not
    // merely out of sight.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return panel->findChildren<PanelTile *>(QStringLiteral("backgroundTile")).isEmpty(); }, kvWaitLimitMs));
    EXPECT_FALSE(editor->panelHost()->contentPanels()->backgroundPanelController()->showOwnThemeOnly);
    // Leaving for another panel and coming back shows whether the choice survives. It is read from
    // the controller, which belongs to the panel host's contents and not to the panel.
    editor->tapPanelManagement(ComposerPanel::Photos);
    editor->tapPanelManagement(ComposerPanel::CoverBackgrounds);
    settle();
    EXPECT_FALSE(editor->panelHost()->contentPanels()->backgroundPanelController()->showOwnThemeOnly);
    // Looked up anew, as the first button may have been replaced. Its text names what a click
    // would do next: with all themes shown, it offers only the own one.
    auto *again = waitForChild<AppButton>(panel, QStringLiteral("themeSwitch"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->labelView()->label()->text(), "Visualizza solo il tuo tema");
}

TEST_F(ContentPanelsTest, DesignAddedByDoubleTapAndShapePutOnTheSelectedPhoto)
{
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, newFolder(), 4);
    ASSERT_FALSE(editor->design().designs.empty());
    editor->tapPanelManagement(ComposerPanel::Designs);
    ElementsPanel *panel = editor->panelHost()->contentPanels()->elementsPanel();
    QWidget *category = waitForChild<QWidget>(panel, QStringLiteral("elementCategory"));
    ASSERT_TRUE(category);
    QTest::mouseClick(category, Qt::LeftButton);
    auto *tile = waitForChild<PanelTile>(panel, QStringLiteral("elementTile"));
    ASSERT_TRUE(tile);
    shot(w.window.get(), QStringLiteral("editor-elements-panel"));
    // Taken right before the double click, so the wait below looks for exactly one new element.
    const size_t before = DragDropComposer::listKvClipartComposerInPage->size();
    QTest::mouseDClick(tile, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return DragDropComposer::listKvClipartComposerInPage->size() == before + 1; }, kvWaitLimitMs));
    const KvClipartComposerPtr design = DragDropComposer::listKvClipartComposerInPage->back();
    EXPECT_EQ(design->width, 90);
    EXPECT_EQ(design->height, 90);
    // The position is tested by one bound on each axis, top from 3 upwards and left up to 102, and
    // not by exact values.
    EXPECT_GE(design->top, 3);
    EXPECT_LE(design->left, 102);
    EXPECT_EQ(design->indexPageContained, DragDropComposer::indexCurrentPage);
    EXPECT_FALSE(design->GuIdInComposer.isEmpty());

    // A shape onto the selected photo, then "Elimina forma".
    if (editor->design().shapes.empty())
        return;
    // The loop runs on after a match, so this ends up as the last photo on the current page.
    KvPhotoComposerPtr photo;
    for (const KvPhotoComposerPtr &p : *DragDropComposer::listPhotoComposerInPage)
        if (p->indexPageContained == DragDropComposer::indexCurrentPage)
            photo = p;
    ASSERT_TRUE(photo);
    editor->selection()->callBackOnTapElementInPage(photo);
    editor->tapPanelManagement(ComposerPanel::Shapes);
    // Designs and shapes share one panel. Without waiting for the controller's code to change, the
    // category found next could still be one of the designs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->controller().code() == ComposerPanel::Shapes; }, kvWaitLimitMs));
    QWidget *shapes = waitForChild<QWidget>(panel, QStringLiteral("elementCategory"));
    ASSERT_TRUE(shapes);
    QTest::mouseClick(shapes, Qt::LeftButton);
    auto *shapeTile = waitForChild<PanelTile>(panel, QStringLiteral("elementTile"));
    ASSERT_TRUE(shapeTile);
    // Type 4 confirms that the tile is a shape and not left over from the designs.
    EXPECT_EQ(std::get<ItemsDetailDesign>(shapeTile->payload()).id_design_type, 4);
    // The shape goes onto the selected photo, so the selection has to have survived the change of
    // panel.
    ASSERT_EQ(DragDropComposer::selectedElementComposer, photo);
    QTest::mouseDClick(shapeTile, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo->shapeID > 0; }, kvWaitLimitMs)) << qint64(editor->panelCode());
    // The photo is selected again, which shows the photos panel; the shapes
    // then offer the removal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->panelCode() == ComposerPanel::Photos; }, kvWaitLimitMs));
    editor->tapPanelManagement(ComposerPanel::Shapes);
    // Waits until the host shows this panel again; the removal button is looked for only after
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->panelHost()->contentPanel() == panel; }, kvWaitLimitMs));
    auto *remove = waitForChild<AppButton>(panel, QStringLiteral("removeShapeFrame"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->labelView()->label()->text(), "Elimina forma");
    remove->click();
    // A shapeID of 0 means no shape and a positive one means a shape is applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo->shapeID == 0; }, kvWaitLimitMs));
    // Removing the shape keeps the photo selected, and it is still the same object.
    EXPECT_EQ(DragDropComposer::selectedElementComposer, photo);
}

TEST_F(ContentPanelsTest, PagesPanelAndRightBarShowTheVariantAndThePage)
{
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, newFolder(), 4);
    editor->tapPanelManagement(ComposerPanel::Pages);
    PagesPanel *panel = editor->panelHost()->contentPanels()->pagesPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, kvWaitLimitMs));
    shot(w.window.get(), QStringLiteral("editor-pages-panel"));
    auto *dpi = panel->findChild<QLabel *>(QStringLiteral("formatDpi"));
    ASSERT_TRUE(dpi);
    EXPECT_EQ(dpi->text(), "300");
    RightCommandPanel *right = editor->panelHost()->rightCommandPanel();
    ASSERT_TRUE(right && right->isVisible());

    // Shadow on every photo of the page from the bar: its switch turns to
    // the removing one.
    ASSERT_GT(photoElementsOnPage(DragDropComposer::indexCurrentPage), 0);
    // The text is checked before the click too, so the change at the end is known to come from
    // this action.
    EXPECT_EQ(right->shadowButton()->toolTip(), "Applica ombra a tutte le foto");
    right->shadowButton()->click();
    // The click raises a question. Each poll tries to press "SI" until a dialog is there to take
    // it, so click() has to return while the question is still open. On failure the texts of the
    // dialogs are printed.
    ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    // The bar is updated only after the answer, so the new text is waited for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return right->shadowButton()->toolTip() == QLatin1String("Elimina ombra a tutte le foto"); }, kvWaitLimitMs));
}
