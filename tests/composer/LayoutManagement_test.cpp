/*
 * Applies new layouts to a page that already has content and checks where its photos, texts and
 * background end up; one more test places a single photo in a box. A box and the element inside it
 * share one GuIdInComposer, which is how the helpers pair them. Pages and elements live in static
 * lists of DragDropComposer, so the setup and the tests fill those before applying a layout. The
 * outcome is read from the same lists and from the callback.
 */
#include "ComposerTestUtil.h"

#include "composer/widgets/LayoutManagement.h"

namespace {

class LayoutManagementTest : public ComposerFixture {
protected:
    // The same object that sits in the page list, so changes made through the list are visible
    // here.
    ComposerPagePtr current;
    bool repaint = false;
    int doneCalls = 0;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        // Page 0 goes in first, so that the page under test sits at position 1, the value given to
        // indexCurrentPage.
        DragDropComposer::listPagesComposer->push_back(page(0, 0));
        current = page(1);
        DragDropComposer::listPagesComposer->push_back(current);
        DragDropComposer::indexCurrentPage = 1;
    }
    // An empty identifier stands for a box with nothing in it.
    static ElmentDimensionPtr box(qint64 top, qint64 left, qint64 w, qint64 h, const QString &id = QString())
    {
        auto b = std::make_shared<ElmentDimension>();
        b->top = top;
        b->left = left;
        b->width = w;
        b->height = h;
        b->GuIdInComposer = id;
        return b;
    }
    // Makes boxes that differ in place and size, so a photo put in the wrong one is noticed: photo
    // box 2 lies at top 20, left 40 and measures 102 x 52. Text boxes start at top 300 and step by
    // 1.
    static LayoutOfPage layout(int photoBoxes, int textBoxes = 0, bool graphic = false)
    {
        LayoutOfPage l;
        l.photos = std::make_shared<ElmentDimensionList>();
        for (int i = 0; i < photoBoxes; ++i)
            l.photos->push_back(box(10 * i, 20 * i, 100 + i, 50 + i));
        l.texts = std::make_shared<ElmentDimensionList>();
        for (int i = 0; i < textBoxes; ++i)
            l.texts->push_back(box(300 + i, 5, 200, 40));
        if (graphic)
            l.element_template_disabled = 1;
        return l;
    }
    // Puts a photo element named `id` (photo `guid`) into box `b` of the page.
    void fill(const ElmentDimensionPtr &b, const QString &id, const QString &guid)
    {
        // The crop and the border are there to be lost: tests check that both are reset once the
        // photo moves to a new box.
        auto e = photoElement(1, id, guid);
        e->inLayout = 1;
        e->kvPhoto.AreaCrop = KvAreaCrop(0.1, 0.1, 0.5, 0.5);
        KvEffectProperties fx;
        fx.applyBorder = 1;
        e->kvEffectProperties = fx;
        // Writing the element's identifier into the box is what marks the box as filled.
        b->GuIdInComposer = id;
        DragDropComposer::listPhotoComposerInPage->push_back(e);
    }
    void apply(const LayoutOfPage &l)
    {
        // The checks read both members straight after this call, so they count on the callback
        // having run before SetLayoutInPage returns.
        LayoutManagement::SetLayoutInPage(l, [this](bool r) {
            repaint = r;
            ++doneCalls;
        });
    }
    // Keeps the order of the shared list and leaves out elements of other pages.
    QStringList photosOnPage() const
    {
        QStringList out;
        for (const auto &e : *DragDropComposer::listPhotoComposerInPage)
            if (e->indexPageContained == 1)
                out << e->kvPhoto.Photo_Guid;
        return out;
    }
    // Gives the first element with the box's identifier, or null when there is none, so a test
    // should check the result before using it.
    KvPhotoComposerPtr elementIn(const ElmentDimensionPtr &b) const
    {
        for (const auto &e : *DragDropComposer::listPhotoComposerInPage)
            if (e->GuIdInComposer == b->GuIdInComposer)
                return e;
        return nullptr;
    }
};

TEST_F(LayoutManagementTest, FilledBoxesMoveInOrderAndSurplusLeaves)
{
    current->elements = std::make_shared<LayoutOfPage>(layout(3));
    fill(current->elements->photos->at(0), "a", "pa");
    fill(current->elements->photos->at(1), "b", "pb");
    fill(current->elements->photos->at(2), "c", "pc");
    // Three filled boxes meet two new ones: pa and pb move across in order, and pc leaves the
    // page.
    const LayoutOfPage two = layout(2);
    apply(two);
    EXPECT_EQ(doneCalls, 1);
    // No free photo was taken in here; the next test, where one fills an empty box, expects true.
    EXPECT_FALSE(repaint);
    EXPECT_EQ(photosOnPage(), (QStringList{"pa", "pb"}));
    const auto &boxes = *current->elements->photos;
    for (size_t i = 0; i < 2; ++i) {
        const auto e = elementIn(boxes[i]);
        ASSERT_TRUE(e);
        // The moved photo gets an element with another identifier, so code that holds on to the
        // old one will not find it.
        EXPECT_NE(e->GuIdInComposer, i == 0 ? "a" : "b") << "a new element";
        EXPECT_EQ(e->inLayout, 1);
        EXPECT_EQ(e->width, double(boxes[i]->width.value()));
        EXPECT_EQ(e->top, double(boxes[i]->top.value()));
        EXPECT_FALSE(e->kvPhoto.AreaCrop.has_value());
        EXPECT_EQ(e->kvEffectProperties->applyBorder, 0);
    }
    // The boxes are held through shared pointers, so identifiers written into them without copying
    // would show up in the caller's layout.
    EXPECT_TRUE(two.photos->at(0)->GuIdInComposer.isEmpty()) << "the layout given is never changed";
}

TEST_F(LayoutManagementTest, GapsAreSkippedAndEmptyBoxesTakeFreePhotos)
{
    current->elements = std::make_shared<LayoutOfPage>(layout(3));
    // Box 1 stays empty. The filled boxes close up, so pa goes to box 0 and pc to box 1, which
    // leaves box 2 for the first free photo, pf1.
    fill(current->elements->photos->at(0), "a", "pa");
    fill(current->elements->photos->at(2), "c", "pc");
    auto background = photoElement(1, "bg", "pbg");
    background->isBackground = 1;
    DragDropComposer::listPhotoComposerInPage->push_back(background);
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(1, "f1", "pf1"));
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(1, "f2", "pf2"));
    // This photo is free but belongs to page 0, so it must not be taken for a box of page 1.
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(0, "cover", "pcover"));
    apply(layout(3));
    EXPECT_TRUE(repaint);
    const auto &boxes = *current->elements->photos;
    EXPECT_EQ(elementIn(boxes[0])->kvPhoto.Photo_Guid, "pa");
    EXPECT_EQ(elementIn(boxes[1])->kvPhoto.Photo_Guid, "pc");
    EXPECT_EQ(elementIn(boxes[2])->kvPhoto.Photo_Guid, "pf1");
    // The background never goes into a box; the surplus stays free.
    QStringList free;
    // The loop covers all pages, which is why the cover photo appears among the free ones.
    for (const auto &e : *DragDropComposer::listPhotoComposerInPage)
        if (e->inLayout == 0)
            free << e->GuIdInComposer;
    EXPECT_EQ(free, (QStringList{"bg", "f2", "cover"}));
}

TEST_F(LayoutManagementTest, TextsFollowTheirBoxesAndFreeTextsGo)
{
    current->elements = std::make_shared<LayoutOfPage>(layout(0, 2));
    auto written = std::make_shared<KvTextComposer>(QString("ciao"));
    written->GuIdInComposer = "t1";
    written->indexPageContained = 1;
    written->inLayout = 1;
    written->textProperties->font_size = QString("30");
    // The text sits in the second box and the first is empty, so the move to box 0 shows that
    // texts close up as photos do.
    current->elements->texts->at(1)->GuIdInComposer = "t1";
    auto freeText = std::make_shared<KvTextComposer>(QString("libero"));
    freeText->indexPageContained = 1;
    freeText->GuIdInComposer = "free";
    DragDropComposer::listTextComposerInPage->push_back(written);
    DragDropComposer::listTextComposerInPage->push_back(freeText);

    LayoutOfPage next = layout(0, 2);
    // The new box brings a style of its own with size 12, while the text has size 30; neither is
    // left after the layout is applied.
    next.texts->at(0)->textProperties = std::make_shared<TextProperties>();
    next.texts->at(0)->textProperties->font_size = QString("12");
    apply(next);
    const auto &texts = *DragDropComposer::listTextComposerInPage;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GuIdInComposer, "t1");
    EXPECT_EQ(texts[0]->top, 300.0);
    // Compares pointers, so the text and its box must hold the same style object and not two equal
    // ones.
    EXPECT_EQ(texts[0]->textProperties, current->elements->texts->at(0)->textProperties) << "shared style";
    EXPECT_FALSE(texts[0]->textProperties->font_size.has_value());
    // The second box has no old text to take, so it receives a new one with the placeholder
    // wording.
    EXPECT_EQ(texts[1]->text, "scrivi il testo");
    EXPECT_EQ(texts[1]->GuIdInComposer, current->elements->texts->at(1)->GuIdInComposer);
    EXPECT_EQ(texts[1]->top, 301.0);

    // A layout with one text box: the second text's turn is beyond it.
    apply(layout(0, 1));
    // The placeholder from the first call counts as the second text, and it goes when its box
    // does.
    ASSERT_EQ(DragDropComposer::listTextComposerInPage->size(), 1u);
    EXPECT_EQ(DragDropComposer::listTextComposerInPage->at(0)->GuIdInComposer, "t1");
}

// A classic layout gives its background just to a page that has no layout yet; an empty string
// already on the page counts as a background and is kept. A graphic layout replaces what was
// there, but accepts an https address and turns the other values tried here into "#no_background".
TEST_F(LayoutManagementTest, Backgrounds)
{
    struct Case {
        const char *what;
        std::optional<QString> oldBg; // none: the page has no layout
        std::optional<QString> newBg;
        bool graphic;
        QString expected;
    };
    const Case cases[] = {
        {"classic on a page without layout", std::nullopt, QString("https://x/new.jpg"), false, "https://x/new.jpg"},
        {"classic keeps the page's empty background", QString(""), QString("https://x/new.jpg"), false, ""},
        {"classic keeps the page's background", QString("/p/bg.jpg"), QString("https://x/new.jpg"), false, "/p/bg.jpg"},
        {"graphic with an empty background", QString("/p/bg.jpg"), QString(""), true, "#no_background"},
        {"graphic without https", QString("/p/bg.jpg"), QString("http://x/g.jpg"), true, "#no_background"},
        {"graphic with https", QString("/p/bg.jpg"), QString("https://x/g.jpg"), true, "https://x/g.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Applying a layout leaves one on the page, so it is dropped here to keep one case from
        // deciding the next.
        current->elements.reset();
        if (c.oldBg) {
            current->elements = std::make_shared<LayoutOfPage>(layout(0));
            current->elements->element_background = c.oldBg;
        }
        LayoutOfPage l = layout(1, 0, c.graphic);
        l.element_background = c.newBg;
        // Set in all cases, so the check below shows that a graphic layout clears it even when a
        // value was given.
        l.element_background_sx = QString("https://x/sx.jpg");
        apply(l);
        // The fallback text matches no expected value, so a missing background fails the check,
        // also where an empty string is expected.
        EXPECT_EQ(current->elements->element_background.value_or("<none>"), c.expected);
        if (c.graphic) {
            EXPECT_EQ(current->elements->element_background_sx, QString(""));
        }
    }
}

// A graphic layout first fills its boxes from the free photos, then drops what is left: f1 takes
// the one box, while f2, the background, the clipart and the text go.
TEST_F(LayoutManagementTest, GraphicLayoutClearsFreeElements)
{
    auto background = photoElement(1, "bg", "pbg");
    background->isBackground = 1;
    DragDropComposer::listPhotoComposerInPage->push_back(background);
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(1, "f1", "pf1"));
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(1, "f2", "pf2"));
    auto design = std::make_shared<KvClipartComposer>();
    design->indexPageContained = 1;
    DragDropComposer::listKvClipartComposerInPage->push_back(design);
    auto freeText = std::make_shared<KvTextComposer>(QString("libero"));
    freeText->indexPageContained = 1;
    DragDropComposer::listTextComposerInPage->push_back(freeText);
    apply(layout(1, 0, true));
    EXPECT_TRUE(repaint);
    EXPECT_EQ(photosOnPage(), QStringList{"pf1"}); // the one placed in the box
    EXPECT_TRUE(DragDropComposer::listKvClipartComposerInPage->empty());
    EXPECT_TRUE(DragDropComposer::listTextComposerInPage->empty());
}

TEST_F(LayoutManagementTest, PlacingReplacesByIdentifierAndSelects)
{
    auto b = box(1, 2, 30, 40);
    KvPhoto photo("p9", "/x/p9.jpg", 10, 10, "/x/p9_tmb.jpg", 5, 5);
    photo.AreaCrop = KvAreaCrop(0, 0, 1, 1);
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(1, "keep", "old"));
    KvPhotoComposerPtr selected;
    // The identifier "keep" is already in the list, so its element is replaced and the count stays
    // at 1. The box takes the identifier too, and the callback receives the very element stored in
    // the list.
    LayoutManagement::addKvPhotoInLayout(true, 1, photo, "keep", b, [&](const KvPhotoComposerPtr &e) { selected = e; });
    ASSERT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 1u);
    const auto e = DragDropComposer::listPhotoComposerInPage->at(0);
    EXPECT_EQ(selected, e);
    EXPECT_EQ(e->GuIdInComposer, "keep");
    EXPECT_EQ(b->GuIdInComposer, "keep");
    EXPECT_EQ(e->kvPhoto.Photo_Guid, "p9");
    EXPECT_FALSE(e->kvPhoto.AreaCrop.has_value());
    EXPECT_FALSE(photo.AreaCrop == std::nullopt) << "the caller's photo is a separate copy";

    // No element is called "nobody", so this one is added next to the first; the callback can be
    // left out.
    LayoutManagement::addKvPhotoInLayout(false, 1, photo, "nobody", b);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 2u);
}

} // namespace
