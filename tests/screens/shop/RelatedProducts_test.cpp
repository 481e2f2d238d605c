/*
 * Checks the screen that offers accessories for a pre-order line. A test builds a line from a book
 * the lab knows, pushes the screen with it and presses a create button or calls editProduct(). The
 * product sheet that opens must carry the identifier of the line, which ties the accessory to its
 * parent.
 */
#include "screens/shop/ShopFixture.h"

#include "screens/ProductSheet.h"
#include "screens/RelatedProductsScreen.h"
#include "services/EndpointCall.h"

#include <QPushButton>

namespace {

class RelatedProductsTest : public ShopTest {
protected:
    // Uses the first variant of product 101. The variant is the line's own copy, so a test can
    // change its accessories without touching the product.
    ModelItemPreOrderPtr bookLine(std::optional<QString> guid)
    {
        const ProductDetailsModel book = runTask(EndpointCall::doGetProductDetails(101, "category"));
        auto line = std::make_shared<ModelItemPreOrder>();
        line->product = book;
        line->product_variation = book.variations[0];
        line->guidInPreOrder = guid;
        return line;
    }
};

TEST_F(RelatedProductsTest, AccessoryOpensItsSheetForTheParentLine)
{
    auto *screen = new RelatedProductsScreen({bookLine(QStringLiteral("line-1"))});
    nav->push(screen);
    EXPECT_FALSE(screen->isLoading());
    ASSERT_EQ(screen->relateds().size(), 1u);
    EXPECT_EQ(screen->findChild<QLabel *>("relatedTitle")->text(), RelatedProductsScreen::title);
    auto buttons = screen->findChildren<QPushButton *>("relatedCreate");
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    auto *sheet = top<ProductSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->args().productId, 201);
    EXPECT_EQ(sheet->args().guidParentInPreOrder, QStringLiteral("line-1"));
    EXPECT_FALSE(screen->isLoading()) << "cleared at once, without waiting for the sheet";

    // A line without identifier gives the empty text, not none.
    auto *other = new RelatedProductsScreen({bookLine(std::nullopt)});
    nav->push(other);
    // Called directly in place of the button, for the same accessory 201.
    other->editProduct(201);
    ASSERT_TRUE(top<ProductSheet>());
    // An optional without a value would not equal QString(), so this tells an empty text from
    // none.
    EXPECT_EQ(top<ProductSheet>()->args().guidParentInPreOrder, QString());
}

TEST_F(RelatedProductsTest, VariantWithoutAccessoriesShowsAnEmptyList)
{
    auto line = bookLine(QStringLiteral("line-2"));
    // The accessories become absent, not just an empty list; the screen must still show its list
    // widget and give no message.
    line->product_variation.relateds.reset();
    auto *screen = new RelatedProductsScreen({line});
    nav->push(screen);
    EXPECT_TRUE(screen->relateds().empty());
    EXPECT_TRUE(screen->findChildren<QPushButton *>("relatedCreate").isEmpty());
    EXPECT_TRUE(screen->findChild<QWidget *>("relatedList")->isVisible());
    EXPECT_TRUE(dialogText().isEmpty());
}

} // namespace
