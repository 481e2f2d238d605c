// The content panels' controllers, without a window: what the photo tray,
// the layouts, the backgrounds, the catalogues, the pages panel and the bar
// right of the page show and do.

#include "composer/DragDropComposer.h"
#include "composer/panels/BackgroundPanelController.h"
#include "composer/panels/ElementsPanelController.h"
#include "composer/panels/LayoutsPanelController.h"
#include "composer/panels/PagesPanelController.h"
#include "composer/panels/PanelImages.h"
#include "composer/panels/PanelTile.h"
#include "composer/panels/PhotosPanelController.h"
#include "composer/panels/RightCommandPanel.h"
#include "composer/widgets/IconTextButton.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "support/KvTestReset.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

using Kind = PhotosPanelController::Entry::Kind;

// A photo without a date gets the label "senza data", and one with any date gets "Marzo 2023"
// whatever the date says, so callers should pass March 2023 dates only. An empty orientation
// leaves V_O_Q as the constructor set it, which is how the tests make a photo of unknown shape.
KvPhotoPtr photo(const QString &guid, const QString &date = {}, const QString &orientation = {})
{
    // The paths are made from the guid, so two photos with different guids never share a path. No
    // file stands behind them.
    auto p = std::make_shared<KvPhoto>(guid, QStringLiteral("/p/") + guid + QStringLiteral(".jpg"), 100, 100,
                                       QStringLiteral("/p/") + guid + QStringLiteral("_tmb.jpg"), 50, 50);
    if (!date.isEmpty())
        p->dateByExif = date;
    p->tagSortOption_Date = date.isEmpty() ? QStringLiteral("senza data") : QStringLiteral("Marzo 2023");
    if (!orientation.isEmpty())
        p->V_O_Q = orientation;
    return p;
}

// Copies the tray photo into a page element, so the element carries the same guid as its tray
// photo and counts as a use of it.
KvPhotoComposerPtr placed(const KvPhotoPtr &p)
{
    return std::make_shared<KvPhotoComposer>(*p);
}

// The display list as text: a guid per photo, "[label]" per label entry and
// "_" per filler.
QStringList shape(const std::vector<PhotosPanelController::Entry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << (e.kind == Kind::Photo       ? e.photo->Photo_Guid
                    : e.kind == Kind::Label ? QLatin1Char('[') + e.label + QLatin1Char(']')
                                            : QStringLiteral("_"));
    return out;
}

// The tray choices and the composer's page lists are static and would leak from one test into the
// next. One test leaves filter 1 chosen, for example, and the test after it expects the first
// filter, so each test has to start from this reset.
class PanelControllers : public ::testing::Test {
protected:
    void SetUp() override { kvResetForTests(); }
};

} // namespace

// Runs the tray's steps one after the other as static calls, without a controller object: count
// the uses, filter, sort, insert labels and fillers, then cut the list into rows of two.
TEST_F(PanelControllers, TrayFilterAndOrderTable)
{
    // Tray order: a b c d e; b and d are on pages.
    const KvPhotoList tray = {photo("a", "10/03/2023"), photo("b"), photo("c", "02/03/2023"), photo("d"),
                              photo("e", "20/03/2023")};
    // The fourth photo is placed twice, so its count is 2, yet it must appear once in the list of
    // used photos.
    const KvPhotoComposerList elements = {placed(tray[1]), placed(tray[3]), placed(tray[3])};
    const auto uses = PhotosPanelController::useCounts(elements);

    // Filter 0 keeps all photos, 1 those on no page and 2 those on a page. Order 0 is the tray's
    // own order without labels, and order 1 is by date.
    struct Case {
        qint64 filter;
        qint64 order;
        QStringList expected;
    };
    const Case cases[] = {
        {0, 0, {"a", "b", "c", "d", "e"}},
        {1, 0, {"a", "c", "e"}},
        {2, 0, {"b", "d"}},
        // The March example: three dated photos, the third alone on its
        // row, a filler, then the undated ones under their own label.
        {0, 1, {"[Marzo 2023]", "[Marzo 2023]", "c", "a", "e", "_", "[senza data]", "[senza data]", "b", "d"}},
        {1, 1, {"[Marzo 2023]", "[Marzo 2023]", "c", "a", "e"}},
        {2, 1, {"[senza data]", "[senza data]", "b", "d"}},
    };
    for (const Case &c : cases) {
        // Filtering comes first and labelling last, because labels are set where the group changes
        // in the list as it will be shown. The order id goes to both the sort and the labelling
        // and must be the same in both, or labels would follow one grouping and photos another.
        const auto entries = PhotosPanelController::_createLabelPhoto(
            PhotosPanelController::getPhotoListSort(c.order,
                                                    PhotosPanelController::getPhotoListUsed(c.filter, tray, uses)),
            c.order);
        // A label fills two cells of the two-column grid, so it stands twice in the list. A filler
        // closes a group of odd size only when another group follows, which is why filter 1 ends
        // with "e" and no "_".
        EXPECT_EQ(shape(entries), c.expected) << "filter " << c.filter << " order " << c.order;
    }

    // Rows of two: a label takes its row, the filler leaves the right cell empty.
    const auto rows = PhotosPanelController::rows(
        PhotosPanelController::_createLabelPhoto(PhotosPanelController::getPhotoListSort(1, tray), 1));
    // The ten entries of filter 0 and order 1 make five rows: label, c and a, e and filler, label,
    // b and d. The size is asserted because the checks below index into the rows.
    ASSERT_EQ(rows.size(), 5u);
    // Only the label that opens the whole list is marked firstRow; the "senza data" label in row 3
    // is not.
    EXPECT_TRUE(rows[0].isLabel() && rows[0].firstRow);
    EXPECT_EQ(rows[2].left->Photo_Guid, "e");
    EXPECT_FALSE(rows[2].right);
    EXPECT_EQ(rows[3].label, "senza data");
    EXPECT_FALSE(rows[3].firstRow);
    EXPECT_EQ(rows[4].right->Photo_Guid, "d");
}

// Covers the three remaining orders, 4 by orientation, 2 by folder and 3 by name, each with the
// group tags its labels are taken from.
TEST_F(PanelControllers, TrayGroupsOrientationFoldersNamesAndCase)
{
    // The tray starts with a square photo and the vertical ones are apart, so the expected list
    // shows that the groups have a fixed order, O then V then Q, and that v1 and v2 keep their
    // tray order within their group.
    KvPhotoList tray = {photo("q1", {}, "Q"), photo("v1", {}, "V"), photo("none"),
                        photo("o1", {}, "O"), photo("x", {}, "X"),  photo("v2", {}, "V")};
    // The label text comes from these tags and not from the orientation letter. "none" and "x" get
    // no tag, since neither of them appears under a label.
    tray[0]->tagSortOption_VOQ = QStringLiteral("Quadrate");
    tray[1]->tagSortOption_VOQ = tray[5]->tagSortOption_VOQ = QStringLiteral("Verticali");
    tray[3]->tagSortOption_VOQ = QStringLiteral("Orizzontali");
    // Unknown orientations are left out; photos without one come first,
    // without a label.
    EXPECT_EQ(shape(PhotosPanelController::_createLabelPhoto(PhotosPanelController::getPhotoListSort(4, tray), 4)),
              QStringList({"none", "_", "[Orizzontali]", "[Orizzontali]", "o1", "_", "[Verticali]", "[Verticali]", "v1",
                           "v2", "[Quadrate]", "[Quadrate]", "q1"}));

    // Folder tags differing only in case form one group, labelled by the first.
    KvPhotoList folders = {photo("f1"), photo("f2"), photo("f3")};
    // The sort tells upper from lower case and the grouping does not. "MARE" sorts before "Mare",
    // so f2 comes ahead of f1 and lends its spelling to the label they share.
    folders[0]->folderPhotoSource = QStringLiteral("Mare");
    folders[1]->folderPhotoSource = QStringLiteral("MARE");
    folders[2]->folderPhotoSource = QStringLiteral("Bosco");
    folders[0]->tagSortOption_Folder = QStringLiteral("Mare");
    folders[1]->tagSortOption_Folder = QStringLiteral("MARE");
    folders[2]->tagSortOption_Folder = QStringLiteral("Bosco");
    EXPECT_EQ(shape(PhotosPanelController::_createLabelPhoto(PhotosPanelController::getPhotoListSort(2, folders), 2)),
              QStringList({"[Bosco]", "[Bosco]", "f3", "_", "[MARE]", "[MARE]", "f2", "f1"}));

    // Name order follows the whole path: a letter heads a new group each time
    // the paths come back to it.
    KvPhotoList names = {photo("n1"), photo("n2"), photo("n3")};
    // By path the order is /a/Mela, /a/Pera, /b/Mora, which gives the letters M, P, M. A label is
    // set at each change of letter, so M appears twice; sorting by file name alone would have put
    // both M photos together.
    names[0]->FullPath_ORIG = QStringLiteral("/a/Mela.jpg");
    names[1]->FullPath_ORIG = QStringLiteral("/b/Mora.jpg");
    names[2]->FullPath_ORIG = QStringLiteral("/a/Pera.jpg");
    names[0]->tagSortOption_Name = names[1]->tagSortOption_Name = QStringLiteral("M");
    names[2]->tagSortOption_Name = QStringLiteral("P");
    EXPECT_EQ(shape(PhotosPanelController::_createLabelPhoto(PhotosPanelController::getPhotoListSort(3, names), 3)),
              QStringList({"[M]", "[M]", "n1", "_", "[P]", "[P]", "n3", "_", "[M]", "[M]", "n2"}));
}

// A refresh does more than rebuild the grid: it also writes to the tray's photos, taking the error
// off those that no element uses.
TEST_F(PanelControllers, UseCountDecidesBadgeAndClearsStaleErrors)
{
    const KvPhotoList tray = {photo("used"), photo("free")};
    tray[0]->in_Error = 2;
    tray[0]->info_LastError = QStringLiteral("Timeout");
    tray[1]->in_Error = 1;
    PhotosPanelController c;
    // Two elements made from the same photo give a count of 2, so the count is of placements and
    // not of distinct photos.
    c.refresh(tray, {placed(tray[0]), placed(tray[0])});
    EXPECT_EQ(c.useCount(*tray[0]), 2);
    EXPECT_EQ(c.useCount(*tray[1]), 0);
    // A used photo keeps its error; an unused one loses it.
    EXPECT_EQ(tray[0]->in_Error, 2);
    // The controller was given the list of shared pointers, so the change is seen directly in the
    // test's own photo.
    EXPECT_EQ(tray[1]->in_Error, 0);

    // Once no longer used, its error goes at the next refresh.
    c.refresh(tray, {});
    // The same photo kept its error while it was in use; with an empty element list its count
    // falls to 0 and the error is cleared.
    EXPECT_EQ(tray[0]->in_Error, 0);

    // "Non utilizzate" with every photo used: nothing to show, the count
    // still counts the whole tray.
    PhotosPanelController::chooseFilter(1);
    c.refresh(tray, {placed(tray[0]), placed(tray[1])});
    EXPECT_TRUE(c.gridRows().empty());
    EXPECT_EQ(c.trayCount(), 2);
}

// With nothing chosen the first entry of each list applies, and a choice once made is not tied to
// the open project.
TEST_F(PanelControllers, ChoicesStartAtFirstEntryAndSurviveClearing)
{
    // The stored order is still empty here, so the description below comes from the fallback to
    // the first entry and not from a stored value.
    EXPECT_FALSE(DragDropComposer::sortOptionPhotosOrder);
    EXPECT_EQ(PhotosPanelController::chosenOrder().description, "In ordine di inserimento");
    EXPECT_EQ(PhotosPanelController::chosenFilter().description, "Tutte le foto");
    PhotosPanelController::chooseOrder(3);
    PhotosPanelController::chooseFilter(2);
    // An id outside the list must leave the earlier choice of 3 in place and not fall back to the
    // first entry.
    PhotosPanelController::chooseOrder(99); // not in the list: ignored
    // Clearing the composer's state must not put the tray back to its first entries: order 3 and
    // filter 2 are still expected afterwards.
    DragDropComposer::clearForTests();
    EXPECT_EQ(PhotosPanelController::chosenOrder().id, 3);
    EXPECT_EQ(PhotosPanelController::chosenFilter().description, "Solo le utilizzate");
}

TEST_F(PanelControllers, DoubleTapPlacesACopyAtThirtyThirty)
{
    const KvPhotoPtr p = photo("a");
    // The element holds the photo by value. The position is fixed at 30, 30 and the width is still
    // 0, so whoever places the element cannot rely on a size from here.
    const KvPhotoComposerPtr e = PhotosPanelController::elementFor(*p);
    EXPECT_EQ(e->kvPhoto.Photo_Guid, "a");
    EXPECT_EQ(e->top, 30);
    EXPECT_EQ(e->left, 30);
    EXPECT_EQ(e->width, 0);
    // An error set on the element must not show up on the tray photo, which would happen if the
    // two shared one record.
    e->kvPhoto.in_Error = 5;
    EXPECT_EQ(p->in_Error, 0);
}

namespace {

// Builds a group with a single layout. Its guid is the only thing that tells it from a layout in
// another group of the same caption.
ListlayoutOfPage group(const QString &caption, const QString &layoutGuid)
{
    ListlayoutOfPage g;
    g.caption = caption;
    auto layout = std::make_shared<LayoutOfPage>();
    layout->md5_guid = layoutGuid;
    g.layouts_pages = {layout};
    return g;
}

// Gives an empty string both when no group is open and when the first open layout has no guid, so
// tests that mean "closed" check openLayouts directly.
QString openGuid(const LayoutsPanelController &c)
{
    const auto open = c.openLayouts();
    return open.empty() ? QString() : open.front()->md5_guid.value_or(QString());
}

} // namespace

// The open group is remembered by caption within one kind and one family. Leaving either of them
// closes it, while new lists for the same kind keep it open.
TEST_F(PanelControllers, LayoutGroupsOpenByCaptionAndNeverCrossKinds)
{
    using Family = LayoutsPanelController::Family;
    LayoutsPanelController c;
    c.setGroups(LayoutsPanelController::Kind::Cover, {group("Una foto", "cover-1"), group("Due foto", "cover-2")},
                {group("Grafiche", "cover-g")});
    // With both lists filled the controller offers both families and starts with the classic one.
    EXPECT_FALSE(c.graphicOnly());
    EXPECT_EQ(c.family(), Family::Classic);
    c.tapGroup("Una foto");
    EXPECT_EQ(openGuid(c), "cover-1");
    c.tapGroup("Due foto");
    EXPECT_EQ(openGuid(c), "cover-2");
    // A tap on another group moves the opening there, and a second tap on the open group closes
    // it.
    c.tapGroup("Due foto");
    EXPECT_TRUE(c.openLayouts().empty());

    // Switching family closes the open group.
    c.tapGroup("Una foto");
    // The group "Una foto" was opened just before, so an empty caption here can only come from the
    // change of family.
    c.chooseFamily(Family::Graphic);
    EXPECT_TRUE(c.openCaption().isEmpty());
    EXPECT_EQ(c.currentGroups().front().caption, "Grafiche");

    // The inner pages have a group of the same caption: the cover's layouts
    // must not be offered there.
    c.chooseFamily(Family::Classic);
    c.tapGroup("Una foto");
    // The caption "Una foto" exists in both kinds. If the caption alone were kept across the
    // change, page layouts would open without a tap.
    c.setGroups(LayoutsPanelController::Kind::Pages, {group("Una foto", "page-1")}, {});
    EXPECT_EQ(c.family(), Family::Classic);
    EXPECT_TRUE(c.openLayouts().empty());
    c.tapGroup("Una foto");
    EXPECT_EQ(openGuid(c), "page-1");
    // New lists of the same kind keep the open group, looked up again.
    c.setGroups(LayoutsPanelController::Kind::Pages, {group("Una foto", "page-1b")}, {});
    EXPECT_EQ(openGuid(c), "page-1b");

    // Graphic only: no tabs, graphic groups at once.
    LayoutsPanelController g;
    // A new controller is used so that no earlier family choice plays a part. With no classic
    // groups the current groups are the graphic ones without any call to chooseFamily.
    g.setGroups(LayoutsPanelController::Kind::Pages, {}, {group("Grafiche", "page-g")});
    EXPECT_TRUE(g.graphicOnly());
    EXPECT_EQ(g.currentGroups().front().caption, "Grafiche");
    // Classic only: one tab.
    LayoutsPanelController k;
    k.setGroups(LayoutsPanelController::Kind::Pages, {group("Una foto", "p")}, {});
    EXPECT_TRUE(k.hasClassic() && !k.hasGraphic() && !k.graphicOnly());
}

// Two objects share the work. The controller holds the position of the switch, and the state holds
// the backgrounds shown and the opened theme. After a theme is opened or the switch flipped, build
// has to run again to bring shownBackgrounds up to date.
TEST_F(PanelControllers, BackgroundsModeTable)
{
    const std::vector<ThemeBackground> own = {ThemeBackground(1, QStringLiteral("own-1.png"))};
    ThemeModel viaggi;
    viaggi.name = QStringLiteral("Viaggi");
    viaggi.backgrounds = {ThemeBackground(2, QStringLiteral("viaggi-1.png")),
                          ThemeBackground(3, QStringLiteral("viaggi-2.png"))};
    ThemeModel mare;
    mare.name = QStringLiteral("Mare");
    const std::vector<ThemeModel> themes = {viaggi, mare};

    BackgroundPanelController controller;
    int refreshes = 0;

    // A chosen theme: its backgrounds, the switch offered.
    BackgroundsPanelState s(own, themes);
    // Besides choosing the backgrounds, build hands the controller the callback to run when the
    // switch moves. The counter shows that a flip runs it once.
    s.build(controller, [&] { ++refreshes; });
    EXPECT_TRUE(s.offersSwitch());
    EXPECT_TRUE(s.showsGrid(controller));
    EXPECT_EQ(s.shownBackgrounds, own);
    EXPECT_EQ(BackgroundsPanelState::switchText(controller), "Visualizza tutti i temi");
    controller.SetMyModeTheme(false);
    EXPECT_EQ(refreshes, 1);
    // With the switch on all themes there is no grid of backgrounds until a theme is opened.
    EXPECT_FALSE(s.showsGrid(controller));
    EXPECT_EQ(BackgroundsPanelState::switchText(controller), "Visualizza solo il tuo tema");
    s.openTheme(viaggi);
    // The switch is still on all themes here. The grid returns because a theme is open, and its
    // backgrounds take the place of the own ones.
    s.build(controller, [&] { ++refreshes; });
    EXPECT_TRUE(s.showsGrid(controller));
    EXPECT_EQ(s.openThemeName, "Viaggi");
    EXPECT_EQ(s.shownBackgrounds, viaggi.backgrounds);
    // Flipping the switch leaves the opened theme.
    controller.SetMyModeTheme(true);
    EXPECT_FALSE(s.themeOpened);
    s.build(controller, [&] { ++refreshes; });
    EXPECT_EQ(s.shownBackgrounds, own);

    // The switch position outlives the panel's state.
    BackgroundsPanelState again(own, themes);
    // An empty callback is accepted here. The position set earlier is still in the controller
    // although the state is new.
    again.build(controller, {});
    EXPECT_TRUE(controller.showOwnThemeOnly);

    // No chosen theme, themes offered: the first theme's backgrounds, no switch.
    BackgroundsPanelState none(std::nullopt, themes);
    none.build(controller, {});
    EXPECT_FALSE(none.offersSwitch());
    EXPECT_TRUE(none.showsGrid(controller));
    EXPECT_EQ(none.shownBackgrounds, viaggi.backgrounds);

    // Cover backgrounds: the switch, and an empty all-themes view.
    BackgroundsPanelState cover(own, std::nullopt);
    cover.build(controller, {});
    // The last build gave the controller an empty callback, so this flip also shows that a missing
    // callback is tolerated.
    controller.SetMyModeTheme(false);
    EXPECT_TRUE(cover.offersSwitch());
    // The own backgrounds are there, but the switch now asks for all themes and none were given,
    // so no grid is shown and themes() has no value.
    EXPECT_FALSE(cover.showsGrid(controller));
    EXPECT_FALSE(cover.themes());
}

// Applying a background needs a current page with a layout record and an address the panels may
// load. If either is missing the call returns false and the page stays as it was.
TEST_F(PanelControllers, BackgroundGoesOnThePageOnlyFromAllowedAddresses)
{
    QTemporaryDir docs;
    kvResetForTests(docs.path());
    // The storage folder is placed inside the temporary one, so a file can lie next to it but
    // outside it. The folder has to be made by hand, since opening a file does not create its
    // directories.
    ConstantsKv::PathDocumentsStorage = docs.path() + QStringLiteral("/KelvoraSoftwareStorage/");
    QDir().mkpath(ConstantsKv::PathDocumentsStorage);
    auto page = std::make_shared<ComposerPageModel>();
    // The page starts without a layout record on purpose. The record is added only after the first
    // refusal has been checked.
    DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>(ComposerPageList{page});
    DragDropComposer::indexCurrentPage = 0;
    // No layout record: nothing changes.
    EXPECT_FALSE(applyBackgroundToCurrentPage(ThemeBackground(1, QStringLiteral("https://img.example/a.png"))));

    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->element_background_sx = QStringLiteral("left.png");
    // Only the background of the whole page is replaced; the one stored in element_background_sx
    // stays.
    EXPECT_TRUE(applyBackgroundToCurrentPage(ThemeBackground(1, QStringLiteral("https://img.example/a.png"))));
    EXPECT_EQ(page->elements->element_background.value_or(QString()), "https://img.example/a.png");
    EXPECT_EQ(page->elements->element_background_sx.value_or(QString()), "left.png");

    const QString outside = docs.path() + QStringLiteral("/outside.png");
    // Opening for writing creates an empty file. Both files really exist, so the outside one is
    // refused for where it lies and not because it is missing.
    QFile(outside).open(QIODevice::WriteOnly);
    const QString inside = ConstantsKv::PathDocumentsStorage + QStringLiteral("inside.png");
    QFile(inside).open(QIODevice::WriteOnly);
    EXPECT_FALSE(applyBackgroundToCurrentPage(ThemeBackground(1, outside)));
    EXPECT_FALSE(applyBackgroundToCurrentPage(ThemeBackground(1, QStringLiteral("http://elsewhere.example/a.png"))));
    // After two refusals the page still has the earlier picture, so a refused address neither
    // replaces nor clears the background.
    EXPECT_EQ(page->elements->element_background.value_or(QString()), "https://img.example/a.png");
    EXPECT_TRUE(applyBackgroundToCurrentPage(ThemeBackground(1, inside)));

    struct Case {
        QString address;
        bool allowed;
    };
    // Read from the settings and not written out, so the table holds for whichever image host is
    // configured.
    const QString host = KvSettings::current().imageHost;
    // Any host will do over https, and a bare path such as /image/x.png is taken as one on the
    // image host. Local files must lie in the storage folder once the path is resolved:
    // "../outside.png" begins with the folder's name but leads out of it.
    const Case cases[] = {
        {QStringLiteral("https://cdn.example/x.png"), true},
        {QStringLiteral("/image/x.png"), true}, // a path on the image host
        {host + QStringLiteral("/image/x.png"), true},
        {QStringLiteral("http://cdn.example/x.png"), false},
        {QStringLiteral("ftp://cdn.example/x.png"), false},
        {QStringLiteral("file://") + outside, false},
        {QStringLiteral("file://") + inside, true},
        {ConstantsKv::PathDocumentsStorage + QStringLiteral("../outside.png"), false},
        {QString(), false},
    };
    // allowedAddress answers with the address to load, or with an empty string when it is refused,
    // so emptiness is the verdict.
    for (const Case &c : cases)
        EXPECT_EQ(!panelimages::allowedAddress(c.address).isEmpty(), c.allowed) << c.address.toStdString();
}

namespace {

// Ids may repeat between catalogues, and the type on each item tells them apart: 4 is a shape, 3 a
// frame and 1 a quotation in these tests. The https picture addresses pass the address check that
// applyToPhoto makes.
ItemsMasterDesign category(qint64 id, qint64 type, std::initializer_list<qint64> items)
{
    ItemsMasterDesign c;
    c.id = id;
    c.name = QStringLiteral("cat%1").arg(id);
    for (qint64 i : items) {
        ItemsDetailDesign d;
        d.id = i;
        d.image_url = QStringLiteral("https://img.example/%1.png").arg(i);
        d.id_design_type = type;
        c.items.push_back(d);
    }
    return c;
}

} // namespace

TEST_F(PanelControllers, ElementsCategoriesStayWithTheirCatalogue)
{
    // Both catalogues use the category ids 1 and 2, so an open category remembered by id alone
    // would show up in the wrong one.
    const ItemMasterList shapes = {category(1, 4, {41, 42}), category(2, 4, {43})};
    const ItemMasterList frames = {category(1, 3, {31}), category(2, 3, {32})};
    ElementsPanelController c;
    c.setCode(ComposerPanel::Shapes);
    // The taps end with category 1 open: 1 opens, 2 takes over, 2 again closes, 1 opens once more.
    // That last state is what the shapes must return to below.
    c.tapCategory(1);
    EXPECT_EQ(c.openItems(shapes).size(), 2u);
    c.tapCategory(2);
    EXPECT_EQ(c.openItems(shapes).front().id, 43);
    c.tapCategory(2);
    EXPECT_TRUE(c.openItems(shapes).empty());
    c.tapCategory(1);

    // Frames have a category 1 too: nothing of the shapes shows there, and
    // frames start closed.
    c.setCode(ComposerPanel::Frames);
    // 0 stands for no open category, so no real category may have that id.
    EXPECT_EQ(c.openCategoryId(), 0);
    EXPECT_TRUE(c.openItems(frames).empty());
    c.tapCategory(2);
    EXPECT_EQ(c.openItems(frames).front().id_design_type, 3);
    // Back to shapes: their own open category comes back.
    c.setCode(ComposerPanel::Shapes);
    // Category 2 was opened in the frames meanwhile. Item 41 belongs to category 1 of the shapes,
    // so each panel code keeps its own open category.
    EXPECT_EQ(c.openItems(shapes).front().id, 41);
}

// A photo has either a shape or a frame. Applying one clears the id and the path of the other, and
// the caption for removal is empty when there is nothing of that kind to remove.
TEST_F(PanelControllers, ShapesAndFramesExcludeEachOther)
{
    auto p = std::make_shared<KvPhotoComposer>(*photo("a"));
    const ItemsDetailDesign shape = category(1, 4, {41}).items.front();
    const ItemsDetailDesign frame = category(1, 3, {31}).items.front();
    const ItemsDetailDesign quote = category(1, 1, {11}).items.front();

    EXPECT_EQ(ElementsPanelController::removalCaption(ComposerPanel::Shapes, p), "");
    ASSERT_TRUE(ElementsPanelController::applyToPhoto(shape, p));
    EXPECT_EQ(p->shapeID, 41);
    EXPECT_EQ(ElementsPanelController::removalCaption(ComposerPanel::Shapes, p), "Elimina forma");
    EXPECT_EQ(ElementsPanelController::removalCaption(ComposerPanel::Frames, p), "");
    // The photo still has shape 41 at this point. Leaving its id or path behind would give the
    // photo both at once.
    ASSERT_TRUE(ElementsPanelController::applyToPhoto(frame, p));
    EXPECT_EQ(p->frameID, 31);
    EXPECT_EQ(p->framePath.value_or(QString()), frame.image_url.value_or(QString()));
    EXPECT_EQ(p->shapeID, 0);
    EXPECT_FALSE(p->shapePath);
    EXPECT_EQ(ElementsPanelController::removalCaption(ComposerPanel::Frames, p), "Elimina cornice");
    ASSERT_TRUE(ElementsPanelController::applyToPhoto(shape, p));
    EXPECT_EQ(p->frameID, 0);
    EXPECT_FALSE(p->framePath);
    // Removal is asked for by panel code, so only what that panel manages is taken off.
    ASSERT_TRUE(ElementsPanelController::removeFromPhoto(ComposerPanel::Shapes, p));
    EXPECT_EQ(p->shapeID, 0);

    // A picture from an address the panels may not load stays off the page.
    ItemsDetailDesign foreign = shape;
    // A copy of a valid shape with nothing but the address changed, so the refusal can only come
    // from the address. The id must stay 0 too, or the photo would name a shape without a picture.
    foreign.image_url = QStringLiteral("http://elsewhere.example/shape.png");
    EXPECT_FALSE(ElementsPanelController::applyToPhoto(foreign, p));
    EXPECT_EQ(p->shapeID, 0);

    // Nothing selected, a design selected, or a quotation: nothing happens.
    EXPECT_FALSE(ElementsPanelController::applyToPhoto(shape, nullptr));
    // A design is a page element as well but not a photo, so it can take neither a shape nor a
    // frame. The quotation below is the opposite case, a photo given an item of type 1.
    auto design = std::make_shared<KvClipartComposer>(quote);
    EXPECT_FALSE(ElementsPanelController::applyToPhoto(shape, design));
    EXPECT_FALSE(ElementsPanelController::applyToPhoto(quote, p));
    EXPECT_EQ(ElementsPanelController::removalCaption(ComposerPanel::Shapes, design), "");
}

// Each coordinate is a whole number drawn from 0 to 99 with 3 added, so it lies between 3 and 102.
TEST_F(PanelControllers, DesignsLandAtARandomPlaceWithinRange)
{
    const ItemsDetailDesign quote = category(1, 1, {11}).items.front();
    std::mt19937 random(7);
    std::mt19937 same(7);
    // The starting values lie outside the range on the far side, so the first draw replaces both
    // of them.
    double minimum = 1000, maximum = -1;
    for (int i = 0; i < 300; ++i) {
        const KvClipartComposerPtr e = ElementsPanelController::designElement(quote, random);
        EXPECT_EQ(e->width, 90);
        EXPECT_EQ(e->height, 90);
        EXPECT_EQ(e->inLayout, 0);
        EXPECT_TRUE(e->GuIdInComposer.isEmpty());
        EXPECT_EQ(e->itemsDetailDesign.id.value_or(0), 11);
        // Top and left go into the same minimum and maximum. The 300 rounds give 600 draws over
        // 100 values, enough for both ends to turn up with this seed.
        for (double v : {e->top, e->left}) {
            EXPECT_EQ(v, std::floor(v));
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
    EXPECT_EQ(minimum, 3);
    EXPECT_EQ(maximum, 102);
    // Same seed, same place: top is drawn before left.
    const KvClipartComposerPtr first = ElementsPanelController::designElement(quote, same);
    // A third generator with the same seed repeats the draws by hand. The two checks must stay in
    // this order, since the first number drawn belongs to top and the second to left.
    std::mt19937 check(7);
    std::uniform_int_distribution<int> place(0, 99);
    EXPECT_EQ(first->top, place(check) + 3);
    EXPECT_EQ(first->left, place(check) + 3);
}

// Centimetres are pixels divided by dpi, times 2.54, rounded to the nearest whole number. For 3543
// pixels at 300 dpi that is 29.997 and so 30; cutting off the decimals would give 29.
TEST_F(PanelControllers, PagesPanelFormat)
{
    struct Case {
        std::optional<qint64> dpi, width, height;
        qint64 cmW, cmH, shownDpi;
    };
    // A dpi that is missing or 0 counts as 300, and a missing size gives 0 centimetres and 0
    // pixels.
    const Case cases[] = {
        {300, 3543, 2480, 30, 21, 300}, // 29.997 x 20.997
        {std::nullopt, 3543, 2480, 30, 21, 300},
        {300, std::nullopt, std::nullopt, 0, 0, 300},
        {150, 1772, 1181, 30, 20, 150}, // 30.006 x 19.998
        {0, 3543, 2480, 30, 21, 300}, // no division by zero
    };
    for (const Case &c : cases) {
        PagesPanelController p;
        p.productVariation.dpi = c.dpi;
        p.productVariation.pageWidth = c.width;
        p.productVariation.pageHeight = c.height;
        const auto f = p.format();
        EXPECT_EQ(f.widthCm, c.cmW);
        EXPECT_EQ(f.heightCm, c.cmH);
        EXPECT_EQ(f.dpi, c.shownDpi);
        EXPECT_EQ(f.widthPx, c.width.value_or(0));
    }
}

// A button offers to remove an effect only if no photo on the page lacks it; a single photo
// without it turns the offer into applying.
TEST_F(PanelControllers, RightPanelFollowsThePagePhotos)
{
    // The page is in place before the panel is made, because the first tooltips are checked
    // without a refresh. With no photo at all, none lacks the effect, hence the removing texts.
    auto page = std::make_shared<ComposerPageModel>();
    DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>(ComposerPageList{page});
    DragDropComposer::indexCurrentPage = 0;
    RightCommandPanel panel(60);
    // No photos: the removing switches.
    EXPECT_EQ(panel.shadowButton()->toolTip(), "Elimina ombra a tutte le foto");
    EXPECT_EQ(panel.borderButton()->toolTip(), "Elimina bordo bianco a tutte le foto");

    auto a = std::make_shared<KvPhotoComposer>(*photo("a"));
    auto b = std::make_shared<KvPhotoComposer>(*photo("b"));
    // The loop runs over copies of the two pointers, but they lead to the same elements, so the
    // changes reach a and b. The page index 0 matches the current page, and the border is left at
    // its default.
    for (auto &e : {a, b}) {
        e->indexPageContained = 0;
        e->kvEffectProperties = KvEffectProperties();
        e->kvEffectProperties->applyShadow = 1;
    }
    DragDropComposer::listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>(KvPhotoComposerList{a, b});
    panel.refresh();
    EXPECT_EQ(panel.shadowButton()->toolTip(), "Elimina ombra a tutte le foto");
    EXPECT_EQ(panel.borderButton()->toolTip(), "Applica bordo bianco a tutte le foto");
    // The panel does not watch the photos, so the change made here shows only after refresh has
    // been called.
    b->kvEffectProperties->applyShadow = 0;
    panel.refresh();
    EXPECT_EQ(panel.shadowButton()->toolTip(), "Applica ombra a tutte le foto");
    EXPECT_EQ(panel.shadowButton()->property("iconName").toString(), "shadow");
}

// The address rule applies to the picture a tile shows and not to the record it carries: a layout
// whose icon is refused can still be dragged.
TEST_F(PanelControllers, TilesCarryTheirRecordWithTheGrabbedPoint)
{
    LayoutOfPage layout;
    layout.md5_guid = QStringLiteral("page-2");
    layout.icon_url = QStringLiteral("http://elsewhere.example/icon.png");
    PanelTile tile(layout.icon_url.value_or(QString()), layout, {}, {});
    // The icon is not loaded from there, the layout still travels.
    EXPECT_TRUE(tile.shownAddress().isEmpty());
    // dragData hands over a raw pointer that the caller owns, so the test wraps it to have it
    // deleted.
    std::unique_ptr<QMimeData> mime(tile.dragData(QPoint(12, 40)));
    const auto payload = composermime::decode(*mime);
    // The payload is tested before its type, as there is nothing to look into if decoding failed.
    // It is an assertion because the next line reads the layout out of it.
    ASSERT_TRUE(payload && std::holds_alternative<LayoutOfPage>(*payload));
    EXPECT_EQ(std::get<LayoutOfPage>(*payload).md5_guid, layout.md5_guid);
    EXPECT_EQ(composermime::hotspot(*mime), QPoint(12, 40));
}
