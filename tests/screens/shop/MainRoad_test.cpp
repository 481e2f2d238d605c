// From a category of the catalogue to where a chosen variant leads, for a
// product of each photo type, against the lab's demo catalogue.

#include "screens/shop/ShopFixture.h"

#include "screens/PreOrderScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/widgets/product/ProductFlow.h"
#include "services/EndpointCall.h"
#include "widgets/KvNavigate.h"

#include <QAbstractButton>

namespace {

// Walks the shop as a customer does: openCategory fills the static lists and opens the product
// list, then tapThrough taps tile after tile until a product sheet is on top. Both return null
// when a step fails, and the tests assert on that before going on.
class MainRoadTest : public ShopTest {
protected:
    // What the home screen's category bar does for a top-level category:
    // stores its sub-categories (or its products) and opens the list by name.
    ProductsScreen *openCategory(qint64 rootId)
    {
        const auto roots = runTask(EndpointCall::doGetCategoryList(0));
        for (const CategoryModel &root : roots) {
            if (root.id != rootId)
                continue;
            // Both lists are set before the push, because the named route is given nothing but its
            // name. A root with sub-categories also empties the products list, so that products of
            // an earlier case do not stay behind.
            StaticBreadCrumpManager::catalogList = root.categories;
            StaticBreadCrumpManager::productsList = root.categories.empty()
                ? runTask(EndpointCall::doGetProductList(root.id))
                : std::vector<CategoryModel>{};
            return qobject_cast<ProductsScreen *>(nav->pushNamed(KvRoutes::productsScreen));
        }
        return nullptr;
    }

    // Each id must be among the tiles shown at that moment. With {41, 401}, tile 41 changes what
    // the same list shows, and 401 is then looked up among the new tiles. The list must not be
    // null.
    ProductSheet *tapThrough(ProductsScreen *list, const std::vector<qint64> &ids)
    {
        for (qint64 id : ids) {
            // Read anew in each round, since the previous tap may have changed what is shown.
            const auto &shown = list->shownList();
            auto it = std::find_if(shown.begin(), shown.end(), [id](const CategoryModel &c) { return c.id == id; });
            if (it == shown.end()) {
                // ADD_FAILURE records the failure without leaving the function; the ASSERT macros
                // cannot be used here because they return no value.
                ADD_FAILURE() << "no tile " << id;
                return nullptr;
            }
            runTask(list->onTapItemProduct(*it));
        }
        auto *sheet = top<ProductSheet>();
        // Null means that another screen is on top or that the sheet did not finish loading in
        // time.
        if (sheet && !waitFor([&] { return !sheet->isLoading(); }))
            return nullptr;
        return sheet;
    }
};

TEST_F(MainRoadTest, EveryPhotoTypeEndsWhereItShould)
{
    struct Case {
        const char *what;
        qint64 root;
        std::vector<qint64> taps;
        int variant; // -1: the format chooser's second entry
        const char *screen; // class on top at the end, or null
        ShopHandOver::Target handOver;
        const char *message;
    };
    // A case that hands over names both the screen and the target, since the two are checked
    // together. Product 404 appears twice: its first variant gives only a message and its second
    // gives nothing, so the sheet stays on top both times.
    const Case cases[] = {
        {"no photos", 40, {41, 401}, 0, "PreOrderScreen", ShopHandOver::Target::Cart, nullptr},
        {"prints", 20, {201}, 0, "ChooseSource", ShopHandOver::Target::ChooseSource, nullptr},
        {"one option", 40, {41, 402}, 0, "OptionsProductScreen", ShopHandOver::Target::None, nullptr},
        {"composed with options", 10, {11, 101}, 0, "OptionsMandatoryScreen", ShopHandOver::Target::None, nullptr},
        {"composed with mandatory products",
         10,
         {11, 102},
         0,
         "OptionsMandatoryScreen",
         ShopHandOver::Target::None,
         nullptr},
        {"composed", 10, {11, 101}, 1, "ThemesProductScreen", ShopHandOver::Target::None, nullptr},
        {"optional photos", 40, {42, 403}, 0, "ChooseSource", ShopHandOver::Target::ChooseSource, nullptr},
        {"garment", 30, {301}, 0, "OptionsFashionScreen", ShopHandOver::Target::None, nullptr},
        {"not available", 40, {42, 404}, 0, "ProductSheet", ShopHandOver::Target::None, "Non disponibile."},
        {"no action", 40, {42, 404}, 1, "ProductSheet", ShopHandOver::Target::None, nullptr},
        {"professional", 50, {501}, -1, "OptionsProfessionalScreen", ShopHandOver::Target::None, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The target and the breadcrumb are static. Without this reset, a hand-over from the
        // previous case could satisfy the check of the next: "optional photos" expects the same
        // target as "prints".
        ShopHandOver::resetForTests();
        StaticBreadCrumpManager::SetInizialRoute();
        ProductsScreen *list = openCategory(c.root);
        ASSERT_TRUE(list);
        ProductSheet *sheet = tapThrough(list, c.taps);
        ASSERT_TRUE(sheet);
        if (c.variant >= 0) {
            ASSERT_GT(sheet->variantButtons().size(), c.variant);
            sheet->variantButtons()[c.variant]->click();
        } else {
            // The chooser's second entry has index 2, so index 1 is the first real format.
            sheet->chooseFormat(2);
            sheet->pressContinue();
        }
        // Screens and dialogs may come later than the click, so the three conditions are awaited
        // together. The separate checks that follow repeat them to show which one failed.
        EXPECT_TRUE(waitFor([&] {
            // Compares the exact class name of the object on top; a subclass would not match.
            return nav->top() && qstrcmp(nav->top()->metaObject()->className(), c.screen) == 0
                && ShopHandOver::lastTarget == c.handOver
                && (!c.message || dialogText().contains(QString::fromUtf8(c.message)));
        }));
        EXPECT_EQ(ShopHandOver::lastTarget, c.handOver);
        if (c.screen) {
            ASSERT_TRUE(nav->top());
            EXPECT_STREQ(nav->top()->metaObject()->className(), c.screen);
        }
        if (c.message) {
            EXPECT_TRUE(dialogText().contains(QString::fromUtf8(c.message))) << dialogText().toStdString();
        } else {
            EXPECT_TRUE(dialogText().isEmpty()) << dialogText().toStdString();
        }
        // A message left open here would break the next case, which may expect no dialog text.
        closeDialogs();
    }
}

// The product sheet's breadcrumb leads back to the list it was opened from,
// showing what it showed before.
TEST_F(MainRoadTest, TheSheetsBreadcrumbLeadsBackToTheListAsItWas)
{
    ProductsScreen *list = openCategory(20);
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->isLoading(); }));
    // Ids are compared instead of screens, because going back may show a different ProductsScreen
    // object.
    const auto idsOf = [](const ProductsScreen *screen) {
        std::vector<qint64> ids;
        for (const CategoryModel &c : screen->shownList())
            ids.push_back(c.id);
        return ids;
    };
    // A copy, so it stays valid whatever happens to the first list screen. It must not be empty,
    // or two empty lists would count as a match.
    const std::vector<qint64> before = idsOf(list);
    ASSERT_FALSE(before.empty());

    ProductSheet *sheet = tapThrough(list, {201});
    ASSERT_TRUE(sheet);
    auto *back = sheet->findChild<QAbstractButton *>(QStringLiteral("breadcrumbBack"));
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    // The screen on top is looked up again at each try, rather than relying on the old pointer.
    ASSERT_TRUE(waitFor([&] { return top<ProductsScreen>() && !top<ProductsScreen>()->isLoading(); }));
    EXPECT_EQ(idsOf(top<ProductsScreen>()), before);
}

TEST_F(MainRoadTest, HandOversCarryTheProductTheVariantAndTheParentLine)
{
    ProductSheet *sheet = tapThrough(openCategory(20), {201});
    ASSERT_TRUE(sheet);
    // Takes the second variant, 2012, so a hand-over that always passed the first one would be
    // noticed.
    sheet->variantButtons()[1]->click();
    ASSERT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::ChooseSource);
    const ChooseSourceRequest &r = *ShopHandOver::lastChooseSource;
    EXPECT_TRUE(r.folderProject.isEmpty());
    EXPECT_EQ(r.product.id, 201);
    EXPECT_EQ(r.variant.idProduct, 2012);
    EXPECT_TRUE(r.photos->empty());
    // Prints are a plain choice of photos, so none of the extras used by the other roads is set.
    EXPECT_FALSE(r.option || r.theme || r.subThemes || r.fashion);
    EXPECT_TRUE(r.product.guidParentInPreOrder.isEmpty());
    closeDialogs();

    // An accessory opened for a cart line: its line is filed under the parent.
    auto *accessory = new ProductSheet({401, QStringLiteral("category"), QStringLiteral("parent-line")});
    nav->push(accessory);
    ASSERT_TRUE(waitFor([&] { return !accessory->isLoading(); }));
    // A value planted on purpose: if the editor were not reset before the line is built, it would
    // turn up in the line's kvFullVersion.
    DragDropComposer::KvFullVersion = QStringLiteral("stale");
    accessory->variantButtons()[0]->click();
    // Variant 4011 needs no photos, so the line goes straight to the cart, as in the table's "no
    // photos" case.
    ASSERT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::Cart);
    const ModelItemPreOrderPtr line = ShopHandOver::lastCartLine;
    EXPECT_EQ(line->product.guidParentInPreOrder, QStringLiteral("parent-line"));
    EXPECT_EQ(line->product_variation.idProduct, 4011);
    EXPECT_EQ(line->num_cpy_composer, 1);
    EXPECT_TRUE(line->kvFullVersion.isEmpty()) << "the editor was reset first";
    auto *cart = top<PreOrderScreen>();
    ASSERT_TRUE(cart);
    // The cart takes the line in asynchronously, so its lines are counted only after the merge.
    ASSERT_TRUE(waitFor([&] { return cart->isMerged(); }));
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u) << "a line without its parent in the cart stands alone";
}

} // namespace
