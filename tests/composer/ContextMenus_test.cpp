/*
 * Checks what the context menus of elements and pages offer, what their actions change, and which
 * shape the crop dialog takes. Menus are built from the composer's static state: a test sets the
 * selection, the page or its elements, asks for the entries and compares their titles as one line
 * of text. Actions are found by title in a newly built menu and called directly, without showing a
 * widget. Because the entries follow the state, a menu has to be built again after each change.
 */
#include "ComposerTestUtil.h"
#include "composer/widgets/KvContextMenu.h"
#include "composer/widgets/KvCropInPage.h"

#include <cmath>

namespace {

// The titles of a menu, a separator as "-", a submenu as "title[children]".
QString titles(const KvMenu &menu)
{
    // Works through submenus by calling itself, so the whole tree ends up in one string. Bordo
    // with Nero and Bianco under it becomes "Bordo[Nero|Bianco]".
    QStringList out;
    for (const KvMenuEntry &e : menu) {
        if (e.kind == KvMenuEntry::Separator)
            out << QStringLiteral("-");
        else if (e.kind == KvMenuEntry::Submenu)
            out << e.title + QLatin1Char('[') + titles(e.children) + QLatin1Char(']');
        else
            out << e.title;
    }
    return out.join(QLatin1Char('|'));
}

// Searches depth first and returns the first action with this title, or null. Submenus are entered
// but never returned. A title used twice gives the earlier one: "Blu" stands under both Bordo and
// Ombra, and the border's is found. The pointer leads into the menu and is valid only as long as
// that menu.
const KvMenuEntry *find(const KvMenu &menu, const QString &title)
{
    for (const KvMenuEntry &e : menu) {
        if (e.title == title && e.kind == KvMenuEntry::Action)
            return &e;
        if (const KvMenuEntry *inner = find(e.children, title))
            return inner;
    }
    return nullptr;
}

class ContextMenusTest : public ComposerFixture {
protected:
    void SetUp() override
    {
        ComposerFixture::SetUp();
        // The tests need a page with index 0 to work on; the elements they build for it carry the
        // same index.
        DragDropComposer::listPagesComposer->push_back(page(0));
    }
    // Sets only the static selection. The element's own isSelected flag stays as it was, so a test
    // that needs it sets it too.
    void select(const KvElementComposerPtr &e) { DragDropComposer::selectedElementComposer = e; }
    // A menu passed as a temporary lives until this call has returned, which covers the action as
    // well. A missing title fails here and ends only this helper, not the test.
    static void run(const KvMenu &menu, const QString &title)
    {
        const KvMenuEntry *e = find(menu, title);
        ASSERT_TRUE(e) << title.toStdString();
        e->action();
    }
};

TEST_F(ContextMenusTest, EntriesFollowTheKindAndStateOfTheSelection)
{
    const QString effects = QStringLiteral("Effetti[Bordo[Nero|Bianco|Rosso|Verde|Blu|Giallo|Personalizza]|"
                                           "Ombra[Nera|Blu|Rossa|Gialla|Verde|Personalizza]]");
    const KvPhotoComposerPtr freePhoto = photoElement(0, QStringLiteral("f"));
    const KvPhotoComposerPtr boxed = photoElement(0, QStringLiteral("b"));
    boxed->inLayout = 1;
    const auto freeText = std::make_shared<KvTextComposer>(QStringLiteral("ciao"));
    const auto boxedText = std::make_shared<KvTextComposer>(QStringLiteral("ciao"));
    boxedText->inLayout = 1;
    const auto design = std::make_shared<KvClipartComposer>();
    const auto turnedDesign = std::make_shared<KvClipartComposer>();
    turnedDesign->angle = 0.3;
    turnedDesign->kvEffectProperties = KvEffectProperties();
    turnedDesign->kvEffectProperties->applyShadow = 1;
    const KvPhotoComposerPtr framed = photoElement(0, QStringLiteral("fr"));
    framed->frameID = 4;

    struct Case {
        const char *what;
        KvElementComposerPtr selected;
        QString expected;
    };
    // The rows show the rules one by one. Only a free photo or text can be copied, and only a free
    // photo has the order and effects entries. A photo in a box gets "Sblocca dal layout", and its
    // empty order group leaves two separators side by side. "Annulla rotazione" needs an angle
    // other than 0, and "Elimina effetti" lists just what is applied.
    const Case cases[] = {
        {"free photo", freePhoto,
         QStringLiteral("Elimina|Copia|-|Ritaglia|-|Porta avanti|Porta dietro|-|+90°|-|") + effects
             + QStringLiteral("|Usa come sfondo")},
        {"photo in a box", boxed, QStringLiteral("Elimina|-|Ritaglia|Sblocca dal layout|-|-|+90°|-")},
        {"free text", freeText, QStringLiteral("Elimina|Copia|-|+90°|-")},
        {"text in a box", boxedText, QStringLiteral("Elimina|-|+90°|-")},
        {"design", design, QStringLiteral("Elimina|-|+90°|-")},
        {"turned design with a shadow", turnedDesign,
         QStringLiteral("Elimina|-|Annulla rotazione|+90°|-|Elimina effetti[Elimina Ombra]")},
        {"framed photo", framed,
         QStringLiteral("Elimina|Copia|-|Ritaglia|-|Porta avanti|Porta dietro|-|+90°|-|") + effects
             + QStringLiteral("|Elimina effetti[Elimina cornice]|Usa come sfondo")},
        {"nothing", nullptr, QStringLiteral("Elimina|-|+90°|-")},
    };
    for (const Case &c : cases) {
        // The entries are read from the static selection, so it has to be set before each build.
        select(c.selected);
        const KvMenu menu = KvContextMenu::entries();
        EXPECT_EQ(titles(menu), c.expected) << c.what;
        EXPECT_TRUE(menu.front().destructive) << c.what;
    }
}

TEST_F(ContextMenusTest, OpeningOverAnotherElementSelectsItUnlessCommandIsHeld)
{
    const KvPhotoComposerPtr a = photoElement(0, QStringLiteral("a"));
    const KvPhotoComposerPtr b = photoElement(0, QStringLiteral("b"));
    const KvPhotoComposerPtr c = photoElement(0, QStringLiteral("c"));
    *DragDropComposer::listPhotoComposerInPage = {a, b, c};
    a->isSelected = 1;
    b->isMultiSelected = 1;
    select(a);
    // The second argument stands for the Command key. Besides the refusal, the selection must stay
    // on a.
    EXPECT_FALSE(KvContextMenu::open(c, true)) << "Command held over another element: no menu";
    EXPECT_EQ(DragDropComposer::selectedElementComposer, a);
    EXPECT_TRUE(KvContextMenu::open(a, true)) << "over the selected element the menu opens as usual";
    // Over c: c is selected, the others that were selected or in the group are in it now.
    c->isMultiSelected = 1;
    ASSERT_TRUE(KvContextMenu::open(c, false));
    EXPECT_EQ(DragDropComposer::selectedElementComposer, c);
    EXPECT_EQ(c->isSelected, 1);
    // a was selected but not in the group, so opening over c moved it there.
    EXPECT_EQ(a->isMultiSelected, 1);
    EXPECT_EQ(b->isMultiSelected, 1);
}

TEST_F(ContextMenusTest, RotationZOrderAndEffectsActions)
{
    const KvPhotoComposerPtr e = photoElement(0, QStringLiteral("e"));
    DragDropComposer::listPhotoComposerInPage->push_back(e);
    select(e);
    // Four quarter turns add up to a full 2π. The angle is summed and not brought back to 0.
    for (int i = 0; i < 4; ++i)
        run(KvContextMenu::entries(), QStringLiteral("+90°"));
    EXPECT_DOUBLE_EQ(e->angle, 2 * M_PI) << "never wrapped";
    run(KvContextMenu::entries(), QStringLiteral("Annulla rotazione"));
    EXPECT_EQ(e->angle, 0.0);

    // Every z-index negative: to the front gives 1; every one positive: to the back gives -1.
    e->zindex = -3;
    run(KvContextMenu::entries(), QStringLiteral("Porta avanti"));
    // Just one above the highest would be -2 here; the result is raised to 1 so that the element
    // lies above zero.
    EXPECT_EQ(e->zindex, 1.0);
    e->zindex = 5;
    run(KvContextMenu::entries(), QStringLiteral("Porta dietro"));
    // The same the other way: one below 5 would be 4, but the back has to lie below zero.
    EXPECT_EQ(e->zindex, -1.0);

    // A border on an element without effects holds only the border values.
    run(KvContextMenu::entries(), QStringLiteral("Nero"));
    // The effects object is created by the first effect. The missing shadow colour below shows
    // that no other values are filled in with it.
    ASSERT_TRUE(e->kvEffectProperties);
    EXPECT_EQ(e->kvEffectProperties->applyBorder, 1);
    EXPECT_EQ(e->kvEffectProperties->borderColor, 0xFF000000);
    EXPECT_FALSE(e->kvEffectProperties->boxShadowColor);
    // This entry exists only while a border is applied, so the menu has to be built after the
    // border was set.
    run(KvContextMenu::entries(), QStringLiteral("Elimina Bordo"));
    EXPECT_EQ(e->kvEffectProperties->applyBorder, 0);
    EXPECT_EQ(e->kvEffectProperties->borderColor, 0xFF000000) << "the colour stays";
    run(KvContextMenu::entries(), QStringLiteral("Rosso"));
    EXPECT_EQ(e->kvEffectProperties->applyBorder, 1);
    // Colours are written as ARGB with the opaque alpha first.
    EXPECT_EQ(e->kvEffectProperties->borderColor, 0xFFF44336);
    EXPECT_EQ(e->kvEffectProperties->borderWidth, 3.0);
    EXPECT_EQ(e->kvEffectProperties->borderColorOpacity, 1.0);
    // The feminine form belongs to the shadow; "Giallo" would set a border instead.
    run(KvContextMenu::entries(), QStringLiteral("Gialla"));
    EXPECT_EQ(e->kvEffectProperties->boxShadowColor, 0xFFFFEB3B);
    EXPECT_EQ(e->kvEffectProperties->boxShadowOpacity, 0.7);
    EXPECT_EQ(KvContextMenu::hexOf(0xFF2196F3), QStringLiteral("FF2196F3"));
}

TEST_F(ContextMenusTest, PageMenuEntries)
{
    const ComposerPagePtr current = DragDropComposer::currentPage();
    // The page is shared, so changes made through this pointer are seen by the menu at once.
    current->elements = std::make_shared<LayoutOfPage>();
    EXPECT_EQ(titles(KvPageMenu::entries({})), QStringLiteral("Svuota Pagina"));

    // A theme background: it can be deleted, but has no properties.
    current->elements->element_background = QStringLiteral("https://lab.example/bg.jpg");
    EXPECT_EQ(titles(KvPageMenu::entries({})), QStringLiteral("Svuota Pagina|Elimina Sfondo"));
    // A background photo on another page only: still none here.
    const KvPhotoComposerPtr elsewhere = photoElement(1, QStringLiteral("bg1"));
    elsewhere->isBackground = 1;
    DragDropComposer::listPhotoComposerInPage->push_back(elsewhere);
    // The added photo lies on page 1 while page 0 is current, so the titles are the same as
    // before.
    EXPECT_EQ(titles(KvPageMenu::entries({})), QStringLiteral("Svuota Pagina|Elimina Sfondo"));
    const KvPhotoComposerPtr here = photoElement(0, QStringLiteral("bg0"));
    here->isBackground = 1;
    DragDropComposer::listPhotoComposerInPage->push_back(here);
    EXPECT_EQ(titles(KvPageMenu::entries({})), QStringLiteral("Svuota Pagina|Elimina Sfondo|Proprietà"));

    // Copies waiting: "Incolla".
    DragDropComposer::kvTextComposerForCopy = std::make_shared<KvTextComposer>(QStringLiteral("t"));
    EXPECT_EQ(titles(KvPageMenu::entries({})), QStringLiteral("Svuota Pagina|Elimina Sfondo|Proprietà|Incolla"));

    // Photos in a group: the selected photo's menu instead.
    const KvPhotoComposerPtr a = photoElement(0, QStringLiteral("a"));
    const KvPhotoComposerPtr b = photoElement(0, QStringLiteral("b"));
    // One photo in the group besides the selected one is enough to change the menu.
    b->isMultiSelected = 1;
    DragDropComposer::listPhotoComposerInPage->push_back(a);
    DragDropComposer::listPhotoComposerInPage->push_back(b);
    select(a);
    const QString menu = titles(KvPageMenu::entries({}));
    // Only the beginning is compared; it is that of a free photo, as in the table of the first
    // test.
    EXPECT_TRUE(menu.startsWith(QStringLiteral("Elimina|Copia|-|Ritaglia"))) << menu.toStdString();
}

} // namespace

TEST_F(ContextMenusTest, CropDialogShapeFollowsTheLayoutBoxOfTheElement)
{
    const ComposerPagePtr p = DragDropComposer::listPagesComposer->front();
    auto box = std::make_shared<ElmentDimension>();
    // 300 x 200 gives the box a ratio of 1.5, which differs from that of each thumbnail in the
    // table.
    box->width = 300;
    box->height = 200;
    box->GuIdInComposer = QStringLiteral("boxed");
    p->elements = std::make_shared<LayoutOfPage>();
    p->elements->photos = std::make_shared<ElmentDimensionList>(ElmentDimensionList{box});
    DragDropComposer::indexCurrentPage = 0;

    struct Case {
        const char *name;
        QString id;
        double w, h;
        bool free;
        double ratio, previewW, previewH;
    };
    // The ratio comes from the box if the id has one: 300 / 200 = 1.5, whatever the thumbnail. A
    // loose photo is free and has ratio 0, and without an id the thumbnail decides: 400 / 200 = 2.
    // The preview keeps the thumbnail's shape with its longer side at 250, so 100 x 400 is scaled
    // by 0.625 to 62.5 x 250.
    const Case cases[] = {
        {"in a 300 x 200 box", QStringLiteral("boxed"), 100, 400, false, 1.5, 62.5, 250},
        {"free photo on a page with a layout", QStringLiteral("loose"), 400, 100, true, 0, 250, 62.5},
        {"no element", QString(), 400, 200, false, 2.0, 250, 125},
    };
    for (const Case &c : cases) {
        const auto shape = KvCropInPage::shapeFor(c.id, c.w, c.h);
        // Ends the test before the fields are read, as shapeFor can return nothing.
        ASSERT_TRUE(shape) << c.name;
        EXPECT_EQ(shape->freeRatio, c.free) << c.name;
        EXPECT_DOUBLE_EQ(shape->ratio, c.ratio) << c.name;
        EXPECT_DOUBLE_EQ(shape->previewWidth, c.previewW) << c.name;
        EXPECT_DOUBLE_EQ(shape->previewHeight, c.previewH) << c.name;
    }
    EXPECT_FALSE(KvCropInPage::shapeFor(QStringLiteral("boxed"), 0, 200)) << "no thumbnail size, no dialog";

    // A box without a size keeps the thumbnail's shape.
    box->width.reset();
    // One missing side is enough for the box to be ignored: 300 / 100 = 3, not 1.5.
    EXPECT_DOUBLE_EQ(KvCropInPage::shapeFor(QStringLiteral("boxed"), 300, 100)->ratio, 3.0);
}
