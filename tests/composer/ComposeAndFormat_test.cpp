/*
 * Checks how photos are spread over pages automatically and how a composed project adapts to
 * another page format or display area. The composing tests replace the random source with a queue
 * of scripted draws, fill the static lists of DragDropComposer, run the composition and read the
 * result from the same lists. The format tests build pages by hand and compare geometry before and
 * after. Their numbers rest on two units: elements in a layout box use page units, free elements
 * use on-screen pixels. A page's ratio is its own width or height divided by the size it is shown
 * at.
 */
#include "ComposerTestUtil.h"

#include <deque>

namespace {

class ComposeTest : public ComposerFixture {
protected:
    std::deque<qint64> draws;
    // The bound asked for at each draw, in call order. Its length shows how many random choices
    // were made, so an unexpected extra draw is noticed.
    std::vector<qint64> bounds;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        // A scripted source: the test names every draw it expects.
        StaticFunctionComposer::setRandomSource([this](qint64 bound) {
            bounds.push_back(bound);
            // An unscripted draw gives 0, the first candidate, so a test lists only the draws that
            // matter to it.
            if (draws.empty())
                return qint64(0);
            const qint64 v = draws.front();
            draws.pop_front();
            // Keeps a scripted value inside the range asked for: 5 with a bound of 2 becomes 1.
            return v % bound;
        });
    }
    void TearDown() override
    {
        // The source holds a pointer to this fixture, and googletest destroys the fixture after
        // its test. A source left in place would use a dead object at the next draw.
        StaticFunctionComposer::setRandomSource({});
        ComposerFixture::TearDown();
    }
    static LayoutOfPage layout(int boxes, int texts = 0, const QString &tag = QString())
    {
        LayoutOfPage l;
        // Without a tag the name tells the box count, so the expected lists can be read as photos
        // per page.
        l.md5_guid = tag.isEmpty() ? QString("L%1").arg(boxes) : tag;
        l.photos = std::make_shared<ElmentDimensionList>();
        for (int i = 0; i < boxes; ++i) {
            auto b = std::make_shared<ElmentDimension>();
            b->width = 100;
            b->height = 100;
            l.photos->push_back(b);
        }
        l.texts = std::make_shared<ElmentDimensionList>();
        for (int i = 0; i < texts; ++i)
            l.texts->push_back(std::make_shared<ElmentDimension>());
        return l;
    }
    // Three boxes is the one count with two layouts, so only there does choosing a layout need
    // chance. No layout has more than four boxes, which the fallback cases rely on.
    static std::vector<LayoutOfPage> layouts1to4()
    {
        return {layout(1), layout(2), layout(3, 0, "L3a"), layout(3, 0, "L3b"), layout(4)};
    }
    static std::vector<KvPhotoPtr> photos(int n)
    {
        std::vector<KvPhotoPtr> out;
        for (int i = 0; i < n; ++i)
            out.push_back(std::make_shared<KvPhoto>(QString("g%1").arg(i), QString("/p/%1.jpg").arg(i), 10, 10,
                                                    QString("/p/%1_t.jpg").arg(i), 5, 5));
        return out;
    }
    // Adds the cover as page 0 and then the inner pages from 1, so a page's index equals its
    // position in the list.
    void pagesInUse(int inner)
    {
        DragDropComposer::listPagesComposer->push_back(page(0, 0));
        for (int i = 1; i <= inner; ++i)
            DragDropComposer::listPagesComposer->push_back(page(i));
    }
    // One mark per page: "-" for a page without a layout, "?" for a layout without an identifier.
    QStringList layoutTags() const
    {
        QStringList out;
        for (const auto &p : *DragDropComposer::listPagesComposer)
            out << (p->elements ? p->elements->md5_guid.value_or("?") : "-");
        return out;
    }
    static QStringList sequenceBoxes(const std::vector<LayoutOfPage> &seq)
    {
        QStringList out;
        for (const auto &l : seq)
            out << l.md5_guid.value_or("?");
        return out;
    }
};

TEST_F(ComposeTest, OneFreePageTakesAThreeBoxLayout)
{
    pagesInUse(1);
    // One page has to take all three photos, so the draw only chooses between L3a and L3b; index 1
    // is L3b.
    draws = {1};
    runTask(StaticFunctionComposer::selfComposition(photos(3), layouts1to4()));
    EXPECT_EQ(layoutTags(), (QStringList{"-", "L3b"}));
    EXPECT_EQ(bounds, std::vector<qint64>{2}) << "only the pick among the two 3-box layouts";
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 3u);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 1);
}

TEST_F(ComposeTest, SequenceTables)
{
    struct Case {
        const char *what;
        qint64 photos, pages;
        std::deque<qint64> draws;
        QStringList expected;
    };
    const Case cases[] = {
        {"two pages ask 5 then 9: no such layouts", 10, 2, {}, {"L1", "L1"}},
        {"last two pages use the quotient", 4, 2, {}, {"L2", "L2"}},
        {"six pages of 12: random step, then a repeat draws again",
         12,
         6,
         {2, 0, 1, 0, 1, 0, 2, 0, 0, 1, 0},
         {"L3a", "L2", "L1", "L1", "L3b", "L2"}},
        {"no photos left still gives one layout per page", 0, 3, {}, {"L1", "L1", "L1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole queue, so draws left over from one case cannot leak into the next.
        draws = c.draws;
        const auto seq = runTask(StaticFunctionComposer::_layoutSequenceManagement(layouts1to4(), c.photos, c.pages));
        EXPECT_EQ(sequenceBoxes(seq), c.expected);
    }
    // With no layouts to choose from the result is empty, not a list of empty pages.
    EXPECT_TRUE(runTask(StaticFunctionComposer::_layoutSequenceManagement({}, 5, 3)).empty());
}

TEST_F(ComposeTest, PartlyFilledPagesFirstAndTextsOfFreePagesGo)
{
    pagesInUse(3);
    auto &pages = *DragDropComposer::listPagesComposer;
    // Page 1: a 2-box layout with one photo placed.
    pages[1]->elements = std::make_shared<LayoutOfPage>(layout(2, 0, "keep"));
    auto placed = photoElement(1, "e0", "g0");
    placed->inLayout = 1;
    // A box counts as filled when it carries the identifier of an element; an empty identifier
    // marks it as open. Here the first box is taken and the second is open.
    pages[1]->elements->photos->at(0)->GuIdInComposer = "e0";
    DragDropComposer::listPhotoComposerInPage->push_back(placed);
    // Page 2: empty boxes and a written text: a free page.
    pages[2]->elements = std::make_shared<LayoutOfPage>(layout(1, 1, "old"));
    auto written = std::make_shared<KvTextComposer>(QString("ciao"));
    written->GuIdInComposer = "t";
    written->indexPageContained = 2;
    // The text is tied to its box in the same way, but a text does not keep the page in use:
    // without photos the page gets a new layout and the text is removed.
    pages[2]->elements->texts->at(0)->GuIdInComposer = "t";
    DragDropComposer::listTextComposerInPage->push_back(written);
    // The cover's empty boxes are never filled.
    pages[0]->elements = std::make_shared<LayoutOfPage>(layout(1, 0, "cover"));

    runTask(StaticFunctionComposer::selfComposition(photos(4), layouts1to4()));
    EXPECT_EQ(layoutTags()[0], "cover");
    EXPECT_TRUE(pages[0]->elements->photos->at(0)->GuIdInComposer.isEmpty());
    EXPECT_EQ(layoutTags()[1], "keep");
    EXPECT_FALSE(pages[1]->elements->photos->at(1)->GuIdInComposer.isEmpty()) << "filled first";
    EXPECT_TRUE(DragDropComposer::listTextComposerInPage->empty());
    EXPECT_NE(layoutTags()[2], "old");
    // g0 was already placed: g1 goes to page 1, g2 and g3 to pages 2 and 3.
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 4u);
    // The current page ends on the last page that received photos.
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 3);
}

TEST_F(ComposeTest, NothingToPlaceChangesNothing)
{
    pagesInUse(2);
    auto placed = photoElement(1, "e0", "g0");
    DragDropComposer::listPhotoComposerInPage->push_back(placed);
    // The only photo offered is g0, which an element on page 1 already shows. The pages therefore
    // stay without layouts instead of getting empty boxes.
    runTask(StaticFunctionComposer::selfComposition(photos(1), layouts1to4()));
    EXPECT_EQ(layoutTags(), (QStringList{"-", "-", "-"}));
}

class FormatChangeTest : public ComposerFixture {
protected:
    // Type 0 is the cover and 1 an inner page. The last argument is 0 for a regular page and 1 for
    // an extra one.
    static ComposerPagePtr sized(qint64 index, qint64 type, qint64 w, qint64 h, std::optional<qint64> optional = 0)
    {
        auto p = page(index, type);
        p->width = w;
        p->height = h;
        p->optional = optional;
        return p;
    }
};

TEST_F(FormatChangeTest, LayoutsScaleToTheNewInnerWidth)
{
    ComposerPageList old{sized(0, 0, 3000, 2000), sized(1, 1, 2000, 1000)};
    old[1]->elements = std::make_shared<LayoutOfPage>();
    auto box = std::make_shared<ElmentDimension>();
    box->top = 101;
    box->left = 50;
    box->width = 301;
    box->height = 200;
    old[1]->elements->photos = std::make_shared<ElmentDimensionList>(ElmentDimensionList{box});
    old[0]->elements = std::make_shared<LayoutOfPage>();
    old[0]->elements->md5_guid = QString("old cover");
    // The inner pages grow from 2000 to 2500 wide, a factor of 1.25. The cover grows by a
    // different factor, so using its width by mistake would change every number below.
    ComposerPageList fresh{sized(0, 0, 3500, 2500), sized(1, 1, 2500, 1250)};
    fresh[0]->elements = std::make_shared<LayoutOfPage>();
    fresh[0]->elements->md5_guid = QString("new cover");
    auto boxed = photoElement(1, "b");
    boxed->inLayout = 1;
    boxed->top = 101.0;
    auto free = photoElement(1, "f");
    free->top = 101.0;
    *DragDropComposer::listPhotoComposerInPage = {boxed, free};

    ASSERT_TRUE(runTask(StaticFunctionComposer::chageProductComposer(fresh, old)));
    // Box values are rounded to whole numbers: 101 * 1.25 = 126.25 gives 126, 50 * 1.25 = 62.5
    // gives 63 and 301 * 1.25 = 376.25 gives 376.
    EXPECT_EQ(fresh[1]->elements->photos->at(0)->top, 126);
    EXPECT_EQ(fresh[1]->elements->photos->at(0)->left, 63);
    EXPECT_EQ(fresh[1]->elements->photos->at(0)->width, 376);
    EXPECT_EQ(fresh[1]->elements->photos->at(0)->height, 250);
    // The cover keeps the layout that came with the new format; the old one is not carried over.
    EXPECT_EQ(fresh[0]->elements->md5_guid, QString("new cover"));
    // An element in a box follows the same factor without rounding, while the free element is left
    // alone by this step.
    EXPECT_DOUBLE_EQ(boxed->top, 126.25);
    EXPECT_DOUBLE_EQ(free->top, 101.0);
}

TEST_F(FormatChangeTest, ExtraPagesAndTheCut)
{
    struct Case {
        int oldPages;
        int newPages;
        int optionalFrom;
        size_t expected;
    };
    // In the first case pages 0 to 23 are regular and the 26 old pages need two extra ones, so 40
    // new pages are cut to 26. In the second the 4 old pages match the 4 regular ones and all 14
    // stay, extra pages included.
    for (const Case c : {Case{26, 40, 24, 26}, Case{4, 14, 4, 14}}) {
        ComposerPageList old;
        for (int i = 0; i < c.oldPages; ++i)
            old.push_back(sized(i, i == 0 ? 0 : 1, 2000, 1000));
        ComposerPageList fresh;
        for (int i = 0; i < c.newPages; ++i)
            fresh.push_back(sized(i, i == 0 ? 0 : 1, 2000, 1000, i >= c.optionalFrom ? 1 : 0));
        ASSERT_TRUE(runTask(StaticFunctionComposer::chageProductComposer(fresh, old)));
        EXPECT_EQ(fresh.size(), c.expected) << c.oldPages;
    }
    // A new page without an index beyond the cut makes the change fail.
    ComposerPageList old{sized(0, 0, 1, 1)};
    ComposerPageList fresh;
    for (int i = 0; i < 8; ++i)
        fresh.push_back(sized(i, 1, 1, 1));
    fresh[7]->index.reset();
    fresh[6]->index = 6;
    old.resize(1);
    // The cut goes by the index stored in a page, not by its position. The page at position 7 has
    // no index, so it cannot be compared with the cut.
    fresh[1]->index = 7; // an extra page first: the cut is 7
    EXPECT_FALSE(runTask(StaticFunctionComposer::chageProductComposer(fresh, old)));
    // The single entry also shows that the two successful changes above logged nothing.
    EXPECT_EQ(logCodes(), QList<qint64>{-5059});
}

TEST_F(FormatChangeTest, RatioChangeOfAnImportedProject)
{
    // Editor now: cover 1000x500 shown in 600x400 -> scale 0.6 -> 570 wide.
    ComposerPageList &editor = *DragDropComposer::listPagesComposer;
    for (int i = 0; i < 4; ++i)
        editor.push_back(sized(i, i == 0 ? 0 : 1, 1000, 500));
    editor[2]->elements = std::make_shared<LayoutOfPage>();
    auto box = std::make_shared<ElmentDimension>();
    box->top = 7;
    box->left = 8;
    box->width = 90;
    box->height = 60;
    // Ties the box to the photo element of the same name below, which has to end up with the box's
    // geometry.
    box->GuIdInComposer = "boxed";
    editor[2]->elements->photos = std::make_shared<ElmentDimensionList>(ElmentDimensionList{box});

    ProjectComposerModel project;
    project.need_change_ratio = 1;
    for (int i = 0; i < 4; ++i) {
        auto p = sized(i, i == 0 ? 0 : 1, 1000, 500);
        // The size at saving is told by the imported project's pages, not by the editor's. Going
        // from 475 to 570 wide is a factor of 1.2, applied below to the free elements.
        p->w_rapp_page_orig_tmb = 1000.0 / 475.0; // shown 475 wide when saved
        p->h_rapp_page_orig_tmb = 500.0 / 237.5;
        project.listPagesComposer->push_back(p);
    }
    auto design = std::make_shared<KvClipartComposer>();
    design->width = 100;
    design->left = 50;
    DragDropComposer::listKvClipartComposerInPage->push_back(design);
    auto freeInner = photoElement(2, "free");
    freeInner->width = 95;
    auto boxed = photoElement(2, "boxed");
    boxed->inLayout = 1;
    *DragDropComposer::listPhotoComposerInPage = {freeInner, boxed};

    StaticFunctionComposer::changeRatioElements(project, 600, 400);
    // 100 * 1.2 = 120 and 50 * 1.2 = 60; the free photo goes from 95 to 114.
    EXPECT_DOUBLE_EQ(design->width, 120.0);
    EXPECT_DOUBLE_EQ(design->left, 60.0);
    EXPECT_DOUBLE_EQ(freeInner->width, 114.0);
    // The photo in a box is not scaled: it takes the 7, 8, 90 and 60 of its box as they are.
    EXPECT_EQ(std::make_tuple(boxed->top, boxed->left, boxed->width, boxed->height),
              std::make_tuple(7.0, 8.0, 90.0, 60.0));
    EXPECT_EQ(project.need_change_ratio, 0);
    EXPECT_DOUBLE_EQ(project.listPagesComposer->at(0)->w_rapp_page_orig_tmb, 1000.0 / 570.0);

    // The flag cleared: a second call changes nothing.
    StaticFunctionComposer::changeRatioElements(project, 600, 400);
    EXPECT_DOUBLE_EQ(design->width, 120.0);
    // The editor's pages now say the size they are shown at, so the fit of
    // every opening finds nothing more to do.
    EXPECT_DOUBLE_EQ(editor[2]->w_rapp_page_orig_tmb, 1000.0 / 570.0);
    // Guards against scaling twice: if the ratios had not been updated, this call would apply 1.2
    // again and give 136.8.
    StaticFunctionComposer::fitFreeElementsToArea(600, 400);
    EXPECT_DOUBLE_EQ(freeInner->width, 114.0);
}

// Free elements follow the size each page had when they were placed, told
// by its ratios, whatever the project's flag.
TEST_F(FormatChangeTest, FreeElementsFollowTheSizeTheirPageWasShownAt)
{
    // Page area 600 x 400: a 1000 x 500 page is shown 570 x 285.
    ComposerPageList &pages = *DragDropComposer::listPagesComposer;
    for (int i = 0; i < 3; ++i)
        pages.push_back(sized(i, i == 0 ? 0 : 1, 1000, 500));
    pages[0]->w_rapp_page_orig_tmb = 1000.0 / 475.0; // shown 475 x 237.5 when placed
    pages[0]->h_rapp_page_orig_tmb = 500.0 / 237.5;
    pages[1]->w_rapp_page_orig_tmb = 1000.0 / 570.0; // as now
    pages[1]->h_rapp_page_orig_tmb = 500.0 / 285.0;
    // pages[2]: never shown, no ratios
    auto place = [](auto e, qint64 page, double left, double top, double width, double height) {
        e->indexPageContained = page;
        e->left = left;
        e->top = top;
        e->width = width;
        e->height = height;
        return e;
    };
    // Page 0 grows from 475 to 570, a factor of 1.2. The values are chosen to give short results:
    // 47.5 becomes 57 and 23.75 becomes 28.5.
    auto photo = place(photoElement(0, "photo"), 0, 47.5, 23.75, 95, 47.5);
    auto boxed = place(photoElement(0, "boxed"), 0, 100, 100, 300, 200);
    boxed->inLayout = 1;
    auto text = place(std::make_shared<KvTextComposer>(QStringLiteral("ciao")), 0, 0, 0, 190, 19);
    auto design = place(std::make_shared<KvClipartComposer>(), 1, 10, 10, 90, 90);
    auto unshown = place(photoElement(2, "unshown"), 2, 10, 10, 90, 60);
    // There is no page 7, so there is no ratio to scale by and the element has to be passed over.
    auto nowhere = place(photoElement(7, "nowhere"), 7, 10, 10, 90, 60);
    // What else is drawn in on-screen pixels: text sizes (in layout boxes
    // too, whose box alone is in page units) and border widths.
    text->textProperties->font_size = QStringLiteral("20");
    auto boxText = place(std::make_shared<KvTextComposer>(QStringLiteral("box")), 0, 10, 10, 300, 50);
    boxText->inLayout = 1;
    boxText->textProperties->font_size.reset(); // cleared by the layout: drawn at 16
    auto sameStyle = place(std::make_shared<KvTextComposer>(QStringLiteral("box 2")), 0, 10, 80, 300, 50);
    sameStyle->inLayout = 1;
    // Both texts point to one properties object, so scaling it once per text would enlarge the
    // font twice.
    sameStyle->textProperties = boxText->textProperties;
    auto unshownText = place(std::make_shared<KvTextComposer>(QStringLiteral("later")), 2, 0, 0, 100, 20);
    unshownText->textProperties->font_size = QStringLiteral("20");
    photo->kvEffectProperties = KvEffectProperties();
    photo->kvEffectProperties->borderWidth = 3.0;
    photo->kvEffectProperties->boxShadowBlur = 3.0;
    boxed->kvEffectProperties = KvEffectProperties();
    // A border is drawn in screen pixels even on a photo in a box, so it has to grow although the
    // photo's geometry does not.
    boxed->kvEffectProperties->borderWidth = 2.0;
    *DragDropComposer::listPhotoComposerInPage = {photo, boxed, unshown, nowhere};
    *DragDropComposer::listTextComposerInPage = {text, boxText, sameStyle, unshownText};
    *DragDropComposer::listKvClipartComposerInPage = {design};

    StaticFunctionComposer::fitFreeElementsToArea(600, 400);
    EXPECT_EQ(text->textProperties->font_size, QStringLiteral("24"));
    // The missing size counts as 16, and 16 * 1.2 = 19.2. A second pass through the shared object
    // would give 23.04.
    EXPECT_EQ(boxText->textProperties->font_size, QStringLiteral("19.2")) << "scaled once, shared or not";
    EXPECT_EQ(unshownText->textProperties->font_size, QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(*photo->kvEffectProperties->borderWidth, 3.6);
    EXPECT_DOUBLE_EQ(*boxed->kvEffectProperties->borderWidth, 2.4);
    EXPECT_DOUBLE_EQ(*photo->kvEffectProperties->boxShadowBlur, 3.0) << "not drawn from the record";
    auto geometry = [](const KvElementComposer &e) { return QRectF(e.left, e.top, e.width, e.height); };
    // QRectF compares with a small tolerance, so products such as 95 * 1.2 need not match to the
    // last bit.
    EXPECT_EQ(geometry(*photo), QRectF(57, 28.5, 114, 57));
    EXPECT_EQ(geometry(*text), QRectF(0, 0, 228, 22.8));
    EXPECT_EQ(geometry(*boxed), QRectF(100, 100, 300, 200)) << "page units";
    EXPECT_EQ(geometry(*design), QRectF(10, 10, 90, 90)) << "its page is shown as before";
    EXPECT_EQ(geometry(*unshown), QRectF(10, 10, 90, 60)) << "nothing tells its earlier size";
    EXPECT_EQ(geometry(*nowhere), QRectF(10, 10, 90, 60));
    // Page 2 gets its ratios here too, although its elements were not scaled: the next change of
    // area then has a size to start from.
    for (const ComposerPagePtr &p : pages) {
        EXPECT_DOUBLE_EQ(p->w_rapp_page_orig_tmb, 1000.0 / 570.0);
        EXPECT_DOUBLE_EQ(p->h_rapp_page_orig_tmb, 500.0 / 285.0);
    }
    // Fitted once: a second fit to the same area changes nothing.
    StaticFunctionComposer::fitFreeElementsToArea(600, 400);
    EXPECT_EQ(geometry(*photo), QRectF(57, 28.5, 114, 57));
    EXPECT_EQ(text->textProperties->font_size, QStringLiteral("24"));
    EXPECT_DOUBLE_EQ(*photo->kvEffectProperties->borderWidth, 3.6);
    // No area (not measured yet): nothing at all.
    StaticFunctionComposer::fitFreeElementsToArea(0, 0);
    EXPECT_EQ(geometry(*photo), QRectF(57, 28.5, 114, 57));
    // The ratios have to survive the empty area as well, since they are the only record of the
    // size the elements were fitted to.
    EXPECT_DOUBLE_EQ(pages[0]->w_rapp_page_orig_tmb, 1000.0 / 570.0);
}

} // namespace
