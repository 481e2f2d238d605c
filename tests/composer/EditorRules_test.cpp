/*
 * Checks the composer's editing rules by building pages, photos, cliparts and texts by hand,
 * calling the rule functions and comparing the results with worked numbers. Page fitting,
 * alignment, areas, captions and shadows are tested through their arguments and results. Stacking,
 * insertion, page queries and the quality check work on the static lists and flags of
 * DragDropComposer, so those tests fill that shared state before the call. The fixture supplies a
 * single 3600 x 2400 page at index 0, and tests that need other pages build them on the spot.
 */
#include "ComposerTestUtil.h"
#include "composer/ChooseComposerType.h"
#include "composer/ComposerGeometry.h"
#include "composer/models/LayoutOfPage.h"

#include <QTest>

#include <cmath>

namespace {

using composergeometry::AlignCommand;

// Builds a page that belongs to no list yet. Passing std::nullopt for a side models a page whose
// size was never recorded, which is a different case from a side of 0. In the margin tests type 1
// stands for an inner page and 0 for the cover. The index is fixed at 0, so a caller that needs
// several pages must set it afterwards.
ComposerPagePtr sizedPage(std::optional<qint64> w, std::optional<qint64> h, qint64 type = 1)
{
    auto p = std::make_shared<ComposerPageModel>();
    p->width = w;
    p->height = h;
    p->page_type = type;
    p->index = 0;
    return p;
}

// Gives the tests one ready page plus two helpers: photoAt builds a photo with just the fields
// that stacking and page queries look at, and order reduces a stack to its identifiers, so a whole
// drawing order can be compared in one assertion.
class EditorRulesTest : public ComposerFixture {
protected:
    void SetUp() override
    {
        ComposerFixture::SetUp();
        // The base setup runs before this, and tests that use at(0) rely on this page being there.
        // CompositionChoiceSkipRules clears the list first because it needs its own pages.
        DragDropComposer::listPagesComposer->push_back(sizedPage(3600, 2400));
    }
    static KvPhotoComposerPtr photoAt(qint64 page, double z, qint64 inLayout = 0, QString guid = {})
    {
        auto e = std::make_shared<KvPhotoComposer>();
        e->indexPageContained = page;
        e->zindex = z;
        e->inLayout = inLayout;
        e->width = 100;
        e->height = 80;
        // Without an explicit guid the identifier comes from the z-index, so z 2 gives "p2". Two
        // photos with the same z would share an identifier unless a guid is passed.
        e->GuIdInComposer = guid.isEmpty() ? QStringLiteral("p%1").arg(z) : guid;
        return e;
    }
    static QStringList order(const KvElementStack &stack)
    {
        QStringList out;
        for (const KvPositioned &p : stack)
            out << p.element->GuIdInComposer;
        return out;
    }
};

TEST_F(EditorRulesTest, PageFitOfTheWorkedExample)
{
    // The scale is the smaller of 1200/2000 = 0.6 and 800/1000 = 0.8. The page is then drawn at
    // 95% of that: 2000 * 0.6 * 0.95 = 1140 and 1000 * 0.6 * 0.95 = 570. The offsets centre it:
    // (1200 - 1140) / 2 = 30 and (800 - 570) / 2 = 115. The ratios lead back from screen to page
    // pixels: 2000 / 1140 = 1.754.
    const PageFit f = PageFit::compute(*sizedPage(2000, 1000), 1200, 800, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(f.scale, 0.6);
    EXPECT_DOUBLE_EQ(f.wPage, 1140);
    EXPECT_DOUBLE_EQ(f.hPage, 570);
    EXPECT_DOUBLE_EQ(f.pageOffsetX, 30);
    EXPECT_DOUBLE_EQ(f.pageOffsetY, 115);
    EXPECT_NEAR(f.wRatio, 1.754, 0.001);
    EXPECT_NEAR(f.hRatio, 1.754, 0.001);

    // With no recorded size the page falls back to a square fitted to the shorter side of the
    // area: 800 * 0.95 = 760.
    const PageFit square = PageFit::compute(*sizedPage(std::nullopt, std::nullopt), 1200, 800, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(square.wPage, 760);
    EXPECT_DOUBLE_EQ(square.hPage, 760);

    // A side of 0 or an area of 0 leaves no scale: nothing is drawn, nothing is infinite.
    for (const PageFit &empty : {PageFit::compute(*sizedPage(0, 1000), 1200, 800, nullptr, nullptr),
                                 PageFit::compute(*sizedPage(2000, 1000), 0, 0, nullptr, nullptr)}) {
        EXPECT_TRUE(std::isfinite(empty.wRatio) && std::isfinite(empty.hRatio));
        EXPECT_EQ(empty.wPage, 0);
    }
}

TEST_F(EditorRulesTest, MarginsAndSpine)
{
    // The two shared records: inner is handed to compute as the fallback for inner pages and cover
    // as the one for covers. Only the cover record names a spine, 80.
    auto inner = std::make_shared<MarginCut>(QStringLiteral("white"), 3400, 2200, 1, 128);
    auto cover = std::make_shared<MarginCut>(QStringLiteral("white"), 3600, 0, 1, 255, 80);
    // Inner page without its own record shares the static one.
    auto page = sizedPage(3600, 2400);
    // A 3600 x 2400 page in this area has scale 1/3 and is drawn 1140 x 760. The page's margin_cut
    // is checked after applyTo, which is the step that hands the chosen record to the page.
    PageFit f = PageFit::compute(*page, 1200, 800, inner, cover);
    f.applyTo(*page);
    EXPECT_EQ(page->margin_cut, inner);
    // The record's width is scaled like the page, and what remains is split between two sides:
    // (1140 - 3400 / 3 * 0.95) / 2 is about 31.67.
    EXPECT_NEAR(f.marginBandWidth, (f.wPage - 3400 * f.scale * 0.95) / 2, 1e-9);
    EXPECT_NEAR(f.marginBandOpacity, 128.0 / 255, 1e-9);
    EXPECT_EQ(f.spineWidth, 0) << "an inner page without its own spine shows none";

    // Without any record: the default one, no bands.
    auto bare = sizedPage(3600, 2400);
    f = PageFit::compute(*bare, 1200, 800, nullptr, nullptr);
    f.applyTo(*bare);
    ASSERT_TRUE(bare->margin_cut);
    EXPECT_EQ(bare->margin_cut->margin_alfa, 150);
    EXPECT_EQ(f.marginBandWidth + f.marginBandHeight, 0);

    // A cover whose record has spine 0 takes the static cover's spine;
    // margin_height 0 gives side bands only.
    auto coverPage = sizedPage(3600, 2400, 0);
    coverPage->margin_cut = std::make_shared<MarginCut>(QStringLiteral("white"), 3600, 0, 1, 255, 0);
    f = PageFit::compute(*coverPage, 1200, 800, inner, cover);
    f.applyTo(*coverPage);
    EXPECT_EQ(coverPage->margin_cut->spine_book, 80);
    // The borrowed spine is scaled like the page: 80 / 3 * 0.95 is about 25.33.
    EXPECT_NEAR(f.spineWidth, 80 * f.scale * 0.95, 1e-9);
    EXPECT_EQ(f.marginBandHeight, 0);

    // A record larger than the page gives no bands rather than negative ones.
    auto big = sizedPage(3600, 2400);
    // The negative spine of -5 is covered too: it must come out as width 0.
    big->margin_cut = std::make_shared<MarginCut>(QStringLiteral("white"), 9000, 9000, 1, 255, -5);
    f = PageFit::compute(*big, 1200, 800, nullptr, nullptr);
    EXPECT_EQ(f.marginBandWidth, 0);
    EXPECT_EQ(f.marginBandHeight, 0);
    EXPECT_EQ(f.spineWidth, 0);
}

TEST_F(EditorRulesTest, SizeCheckText)
{
    // Stored and shown sizes start out equal, which must give an empty text. Each later case
    // changes the shown side, so the text names the saved value first and the actual one second.
    StoredSizes s{1140, 760, 1100, 733.5, 3600, 2400};
    ShownSizes n{1140, 760, 1100, 733.5, 3600, 2400};
    EXPECT_TRUE(composerSizeCheckText(3, s, n).isEmpty());
    n.pageWidth = 3800;
    EXPECT_EQ(composerSizeCheckText(3, s, n), QStringLiteral(" - wPageInListSaved: 3600 | wPageInListActual: 3800"));
    // On the cover a different cover width reports the page widths.
    n = ShownSizes{1150, 760, 1000, 733.5, 3600, 2400};
    EXPECT_EQ(composerSizeCheckText(0, s, n),
              QStringLiteral(" - wPageComposerSaved: 1100.0 | wPageComposerActual: 1000.0"));
}

TEST_F(EditorRulesTest, AreasNameAndShadowTables)
{
    // The expected sizes are fixed deductions from the window: 810 - 40 = 770 for the work height,
    // 1440 - 300 = 1140 for the centre, and 1140 - 60 = 1080 for the page area inside it.
    const ComposerAreas a = ComposerAreas::measure(1440, 810);
    EXPECT_EQ(a.workHeight, 770);
    EXPECT_EQ(a.leftPanelHeight, 710);
    EXPECT_EQ(a.centralWidth, 1140);
    EXPECT_EQ(a.pageAreaWidth, 1080);
    EXPECT_EQ(a.pageAreaHeight, 670);

    EXPECT_EQ(composergeometry::projectNameCaption(QString()), QStringLiteral("nessun nome"));
    // Thirty characters is the longest name shown whole. At 31 the caption keeps the first 28 and
    // adds the ending.
    EXPECT_EQ(composergeometry::projectNameCaption(QString(30, QLatin1Char('a'))), QString(30, QLatin1Char('a')));
    EXPECT_EQ(composergeometry::projectNameCaption(QString(31, QLatin1Char('a'))),
              QString(28, QLatin1Char('a')) + QStringLiteral(" ..."));

    // The offset moves in steps: each component is -7, 0 or 7. A half turn reverses both signs,
    // since the offset is turned against the element's rotation. The last rows cover a negative
    // angle, a full turn, and an angle just short of one that already gives the unrotated offset.
    const struct {
        double angle;
        QPointF offset;
    } shadows[] = {{0, {7, 7}},         {M_PI / 2, {7, 0}},     {M_PI * 0.75, {7, -7}},
                   {M_PI, {-7, -7}},    {M_PI * 1.25, {-7, 0}}, {M_PI * 1.5, {-7, 7}},
                   {-M_PI / 4, {0, 7}}, {M_PI * 2, {7, 7}},     {M_PI * 1.9, {7, 7}}};
    for (const auto &c : shadows)
        EXPECT_EQ(composergeometry::shadowOffset(c.angle), c.offset) << c.angle;
}

TEST_F(EditorRulesTest, AlignAndSizeTable)
{
    // The reference element, which spans 100 to 300 across and 50 to 150 down. Each case aligns a
    // fresh 100 x 50 element to it, so no case inherits the result of the one before.
    KvElementComposer s;
    s.left = 100;
    s.top = 50;
    s.width = 200;
    s.height = 100;
    const struct {
        AlignCommand command;
        double left, top, width, height;
    } cases[] = {
        {AlignCommand::Left, 100, 10, 100, 50},      {AlignCommand::Centres, 150, 10, 100, 50},
        {AlignCommand::Right, 200, 10, 100, 50},     {AlignCommand::Top, 10, 50, 100, 50},
        {AlignCommand::Middles, 10, 75, 100, 50},    {AlignCommand::Bottom, 10, 100, 100, 50},
        {AlignCommand::SameWidth, 10, 10, 200, 100}, {AlignCommand::SameHeight, 10, 10, 200, 100},
    };
    for (const auto &c : cases) {
        KvElementComposer p;
        p.left = 10;
        p.top = 10;
        p.width = 100;
        p.height = 50;
        composergeometry::applyAlign(c.command, s, p);
        EXPECT_EQ(QRectF(p.left, p.top, p.width, p.height), QRectF(c.left, c.top, c.width, c.height)) << int(c.command);
    }
}

TEST_F(EditorRulesTest, LowResolutionRule)
{
    DragDropComposer::scalePageQuality = 0.5;
    auto photo = [](qint64 w, qint64 h, qint64 inLayout, double ew, double eh) {
        KvPhotoComposer e;
        e.kvPhoto.WidthPhoto_ORIG = w;
        e.kvPhoto.HeightPhoto_ORIG = h;
        e.inLayout = inLayout;
        e.width = ew;
        e.height = eh;
        return e;
    };
    // 300 x 200 on screen at scale 0.5 needs about 29,548 pixels.
    KvPhotoComposer enough = photo(200, 150, 0, 300, 200);
    KvPhotoComposer marked = photo(170, 170, 0, 300, 200);
    // 600 x 400 is what 300 x 200 becomes after division by 0.5, so this box has the same need as
    // the marked photo and must get the same verdict.
    KvPhotoComposer box = photo(170, 170, 1, 600, 400);
    KvPhotoComposer cropped = photo(200, 150, 0, 300, 200);
    // Half of each side leaves 30,000 / 4 = 7,500 pixels, so a photo that passes uncropped now
    // fails.
    cropped.kvPhoto.AreaCrop = KvAreaCrop(0, 0, 0.5, 0.5);
    KvPhotoComposer unknown = photo(170, 170, 0, std::nan(""), 200);
    for (KvPhotoComposer *e : {&enough, &marked, &box, &cropped, &unknown})
        DragDropComposer::doNeedToshowWarning(*e);
    EXPECT_EQ(enough.checkQuality, 0);
    EXPECT_EQ(marked.checkQuality, 1);
    EXPECT_EQ(box.checkQuality, 1) << "a box holds page pixels: no division by the scale";
    EXPECT_EQ(cropped.checkQuality, 1) << "a quarter of the pixels";
    EXPECT_EQ(unknown.checkQuality, 0) << "undecidable counts as enough";

    // The page's own resolution counts: at 150 dpi the same photo is enough.
    DragDropComposer::listPagesComposer->at(0)->dpi = 600;
    // The same object still holds 1 from the first check, so this also shows that the call writes
    // the passing verdict and does not merely set the warning.
    DragDropComposer::doNeedToshowWarning(marked);
    EXPECT_EQ(marked.checkQuality, 0);
}

TEST_F(EditorRulesTest, StackOrderAndSelection)
{
    auto &photos = *DragDropComposer::listPhotoComposerInPage;
    // The list is deliberately out of z order. The photo inside a layout box and the one on page 1
    // must both stay out of the stack for page 0.
    photos = {photoAt(0, 2), photoAt(0, 0), photoAt(0, 1), photoAt(0, 9, 1, QStringLiteral("layout")), photoAt(1, -1)};
    auto background = photoAt(0, 5, 0, QStringLiteral("bg"));
    background->isBackground = 1;
    photos.push_back(background);
    auto design = std::make_shared<KvClipartComposer>();
    design->GuIdInComposer = QStringLiteral("design");
    // The z of -5 is lower than that of every stacked photo, yet the clipart is expected after
    // them: z-index orders the photos among themselves, and cliparts and then texts follow.
    design->zindex = -5;
    DragDropComposer::listKvClipartComposerInPage->push_back(design);
    auto text = std::make_shared<KvTextComposer>(QStringLiteral("Ciao"));
    text->GuIdInComposer = QStringLiteral("text");
    auto boxText = std::make_shared<KvTextComposer>(QStringLiteral("Box"));
    boxText->GuIdInComposer = QStringLiteral("boxText");
    boxText->inLayout = 1;
    *DragDropComposer::listTextComposerInPage = {text, boxText};

    KvElementStack stack = DragDropComposer::buildElementStack(background);
    EXPECT_EQ(order(stack), (QStringList{"p0", "p1", "p2", "design", "text"}));
    EXPECT_EQ(background->isSelected, 0) << "a background photo is never selected nor stacked";

    // photos[2] is the photo with z 1, so it sits in slot 1 of the stack. Its slot is kept but
    // marked empty, so the order of the others does not shift.
    stack = DragDropComposer::buildElementStack(photos[2]);
    EXPECT_EQ(photos[2]->isSelected, 1);
    EXPECT_TRUE(stack[1].isEmpty) << "the transformable box draws the selected element";
    stack = DragDropComposer::buildElementStack(text);
    // Building the stack for another element also clears the earlier selection, across element
    // kinds.
    EXPECT_EQ(photos[2]->isSelected, 0);
    EXPECT_EQ(text->isSelected, 1);
}

TEST_F(EditorRulesTest, FirstRepaintKeepsTheSavedFlag)
{
    DragDropComposer::isProjectSaved = true;
    DragDropComposer::isFirstRepaintDone = false;
    // The first build after loading is not an edit, so the saved flag survives it. It also marks
    // the first repaint as done, which is why the identical second call clears the flag.
    DragDropComposer::buildElementStack({});
    EXPECT_TRUE(DragDropComposer::isProjectSaved);
    DragDropComposer::buildElementStack({});
    EXPECT_FALSE(DragDropComposer::isProjectSaved);
}

TEST_F(EditorRulesTest, AddDefaultsAndPositions)
{
    auto photo = std::make_shared<KvPhotoComposer>();
    photo->kvPhoto.WidthPhoto_TMB = 400;
    photo->kvPhoto.HeightPhoto_TMB = 300;
    // Set on purpose to show that adding the photo as a free element resets it to 0. The new photo
    // also gets the default width 90, and its height follows the thumbnail: 90 * 300 / 400 = 67.5.
    photo->inLayout = 1;
    auto first = photoAt(0, 0);
    DragDropComposer::listPhotoComposerInPage->push_back(first);
    DragDropComposer::addElementInPage(0, 0, photo, {}, false);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->front(), photo) << "position 0 inserts at the head";
    EXPECT_EQ(photo->width, 90);
    EXPECT_EQ(photo->height, 67.5);
    EXPECT_EQ(photo->inLayout, 0);
    EXPECT_FALSE(photo->GuIdInComposer.isEmpty());

    // There are no thumbnail sizes here to take a proportion from, so the height must not become
    // infinite or NaN.
    auto noThumb = std::make_shared<KvPhotoComposer>();
    DragDropComposer::addElementInPage(0, -1, noThumb, {}, false);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->back(), noThumb) << "a negative position appends";
    EXPECT_TRUE(std::isfinite(noThumb->height));

    auto text = std::make_shared<KvTextComposer>(QStringLiteral("x"));
    // The given width is replaced: a new text gets the fixed box 50, 50, 150 x 50. The clipart
    // below keeps the geometry it came with.
    text->width = 300;
    DragDropComposer::addElementInPage(2, -1, text, {}, false);
    EXPECT_EQ(QRectF(text->left, text->top, text->width, text->height), QRectF(50, 50, 150, 50));
    EXPECT_EQ(text->indexPageContained, 2);

    auto design = std::make_shared<KvClipartComposer>();
    design->width = 90;
    design->height = 90;
    design->left = 7;
    DragDropComposer::addElementInPage(0, -1, design, {}, false);
    EXPECT_EQ(QRectF(design->left, design->top, design->width, design->height), QRectF(7, 0, 90, 90));
}

TEST_F(EditorRulesTest, CroppedGeometryAndItsFaults)
{
    KvPhotoComposer e;
    e.width = 100;
    e.height = 999;
    e.kvPhoto.WidthPhoto_TMB = 400;
    e.kvPhoto.HeightPhoto_TMB = 300;
    // The crop keeps 0.5 * 400 = 200 by 0.25 * 300 = 75 thumbnail pixels, so at width 100 the
    // height is 100 * 75 / 200 = 37.5 instead of the stored 999. The later cases expect 999 again,
    // so the extraction must leave the element's own height untouched.
    e.kvPhoto.AreaCrop = KvAreaCrop(0, 0, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(DragDropComposer::_extract_data_KvElementComposer(e).height, 37.5);
    e.inLayout = 1;
    EXPECT_DOUBLE_EQ(DragDropComposer::_extract_data_KvElementComposer(e).height, 999) << "a box keeps its height";
    e.inLayout = 0;
    // A crop with no width would divide by zero and one with no height would flatten the photo. In
    // both cases, and with a thumbnail height of 0, the stored height is used.
    for (KvAreaCrop crop : {KvAreaCrop(0, 0, 0, 0.25), KvAreaCrop(0, 0, 0.5, 0)}) {
        e.kvPhoto.AreaCrop = crop;
        EXPECT_DOUBLE_EQ(DragDropComposer::_extract_data_KvElementComposer(e).height, 999);
    }
    e.kvPhoto.AreaCrop = KvAreaCrop(0, 0, 0.5, 0.5);
    e.kvPhoto.HeightPhoto_TMB = 0;
    EXPECT_DOUBLE_EQ(DragDropComposer::_extract_data_KvElementComposer(e).height, 999);
}

TEST_F(EditorRulesTest, TextStyleRepairsItsProperties)
{
    TextProperties p;
    p.font_size = QString();
    p.font_family = QStringLiteral("No Such Family");
    p.font_weight = 1;
    p.text_decoration = 1;
    p.text_align = 0;
    // The call changes its argument as well as returning a style: the missing size is stored as
    // "0" while 16 pixels are used for drawing, and the unknown family is replaced by the first
    // entry of the known list.
    const DragDropComposer::TextStyle style = DragDropComposer::getTextWithProperties(p);
    EXPECT_EQ(style.pixelSize, 16);
    EXPECT_EQ(p.font_size, QStringLiteral("0"));
    EXPECT_EQ(p.font_family, ConstantsKv::fontFamily.first());
    EXPECT_TRUE(style.font.bold());
    EXPECT_TRUE(style.font.strikeOut());
    EXPECT_EQ(style.alignment, Qt::AlignLeft);
    EXPECT_EQ(style.color, QColor(Qt::black));
    EXPECT_EQ(style.background.alpha(), 0);
}

TEST_F(EditorRulesTest, PageQueries)
{
    EXPECT_TRUE(DragDropComposer::hasBorderAllPhoto()) << "a page without photos";
    EXPECT_FALSE(DragDropComposer::pageHasBackgound());
    auto page = DragDropComposer::listPagesComposer->at(0);
    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->element_background = QStringLiteral("http://x/bg.png");
    EXPECT_TRUE(DragDropComposer::pageHasBackgound());
    // This value is a marker for no background, so a non-empty string alone is not enough to count
    // as one.
    page->elements->element_background = QStringLiteral("#no_background");
    EXPECT_FALSE(DragDropComposer::pageHasBackgound());

    auto withBorder = photoAt(0, 0);
    withBorder->kvEffectProperties = KvEffectProperties();
    withBorder->kvEffectProperties->applyBorder = 1;
    DragDropComposer::listPhotoComposerInPage->push_back(withBorder);
    EXPECT_TRUE(DragDropComposer::hasBorderAllPhoto());
    EXPECT_FALSE(DragDropComposer::hasShadowAllPhoto());
    DragDropComposer::listPhotoComposerInPage->push_back(photoAt(0, 1));
    EXPECT_FALSE(DragDropComposer::hasBorderAllPhoto()) << "one photo without effects";

    // Emptying a page removes every element of it and its layout's boxes.
    DragDropComposer::listPhotoComposerInPage->push_back(photoAt(1, 2));
    DragDropComposer::removeAllElementsInPage(0, {});
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 1u);
    EXPECT_FALSE(page->elements->photos);
    EXPECT_FALSE(page->elements->element_background);
}

TEST_F(EditorRulesTest, CompositionChoiceSkipRules)
{
    auto &pages = *DragDropComposer::listPagesComposer;
    pages.clear();
    EXPECT_EQ(ChooseComposerType::pagesNeedingPhotos(), 0)
        << "a new project has no pages yet, and no photos: never skipped";
    for (qint64 i = 0; i < 2; ++i) {
        auto p = sizedPage(3600, 2400);
        p->index = i;
        p->elements = std::make_shared<LayoutOfPage>();
        p->elements->photos = std::make_shared<ElmentDimensionList>();
        auto box = std::make_shared<ElmentDimension>();
        // The box and the photo placed in it are paired by this identifier, so photos g0 and g1
        // below each fill the box of their own page.
        box->GuIdInComposer = QStringLiteral("g%1").arg(i);
        p->elements->photos->push_back(box);
        pages.push_back(p);
    }
    DragDropComposer::listPhotoComposerInPage->push_back(photoAt(0, 0, 1, QStringLiteral("g0")));
    EXPECT_EQ(ChooseComposerType::pagesNeedingPhotos(), 1);
    DragDropComposer::listPhotoComposerInPage->push_back(photoAt(1, 0, 1, QStringLiteral("g1")));
    EXPECT_EQ(ChooseComposerType::pagesNeedingPhotos(), 0);
    // This box has no matching photo, so page 1 needs photos again although its first box is
    // filled.
    pages[1]->elements->photos->push_back(std::make_shared<ElmentDimension>());
    EXPECT_EQ(ChooseComposerType::pagesNeedingPhotos(), 1) << "an empty photo box";

    KvPhotoList tray;
    for (const char *g : {"a", "b", "c"}) {
        auto p = std::make_shared<KvPhoto>();
        p->Photo_Guid = QString::fromLatin1(g);
        tray.push_back(p);
    }
    // Both placed photos refer to tray photo "a", so "b" and "c" remain unused. Subtracting
    // placements from the tray size would give 1 instead of 2.
    DragDropComposer::listPhotoComposerInPage->at(0)->kvPhoto.Photo_Guid = QStringLiteral("a");
    DragDropComposer::listPhotoComposerInPage->at(1)->kvPhoto.Photo_Guid = QStringLiteral("a");
    EXPECT_EQ(ChooseComposerType::unusedPhotos(tray), 2) << "a photo placed twice counts once";
    EXPECT_EQ(ChooseComposerType::minimumMessage(20),
              QStringLiteral("Per usare l'autocomposizione, devi selezionare un minimo di 20 foto"));
}

} // namespace
