/*
 * Pins down, without any screen, how a product, its variant and an optional format child lead to
 * the next step. factsOf reduces the models to four plain facts, and decide maps those facts to an
 * Outcome, so the whole decision can be checked as a table. The last test covers the cart line
 * built for products that need no photos; it clears the composer's static state first.
 */
#include "screens/widgets/product/ProductFlow.h"

#include "composer/DragDropComposer.h"

#include <gtest/gtest.h>

namespace {

using ProductFlow::Facts;
using ProductFlow::Outcome;

TEST(ProductFlowDecision, WholeTable)
{
    struct Case {
        qint64 photoType;
        qint64 sheetType;
        bool child;
        bool options;
        Outcome expected;
    };
    // Rows that differ in one fact show what that fact decides: on sheet type 0 without a child,
    // type 3 leads to Themes, and with options to OptionsMandatory. Unknown types such as 42 and
    // -1 must end in Nothing there.
    const Case cases[] = {
        // No format child, ordinary product sheet.
        {0, 0, false, false, Outcome::Cart},
        {1, 0, false, false, Outcome::ChooseSource},
        {2, 0, false, false, Outcome::OptionsProduct},
        {2, 0, false, true, Outcome::OptionsProduct},
        {3, 0, false, false, Outcome::Themes},
        {3, 0, false, true, Outcome::OptionsMandatory},
        {4, 0, false, false, Outcome::ChooseSource},
        {4, 0, false, true, Outcome::ChooseSource},
        {5, 0, false, false, Outcome::OptionsFashion},
        {6, 0, false, false, Outcome::NotAvailableMessage},
        {7, 0, false, false, Outcome::Nothing},
        {7, 0, false, true, Outcome::Nothing},
        {8, 0, false, false, Outcome::Nothing},
        {42, 0, false, true, Outcome::Nothing},
        {-1, 0, false, false, Outcome::Nothing},
        // Sheet type 1 (sold by format): the first four types still win
        // without a child; the rest go to the professional road.
        {0, 1, false, false, Outcome::Cart},
        {1, 1, false, false, Outcome::ChooseSource},
        {2, 1, false, false, Outcome::OptionsProduct},
        {3, 1, false, false, Outcome::OptionsProfessional},
        {4, 1, false, false, Outcome::OptionsProfessional},
        {5, 1, false, true, Outcome::OptionsMandatory},
        {6, 1, false, false, Outcome::OptionsProfessional},
        {7, 1, false, false, Outcome::Nothing},
        {9, 1, false, false, Outcome::OptionsProfessional},
        // A chosen format passes no variant (type 0, no options).
        {0, 1, true, false, Outcome::OptionsProfessional},
        // A child on an ordinary sheet leads nowhere but for type 3.
        {0, 0, true, false, Outcome::Nothing},
        {1, 0, true, false, Outcome::Nothing},
        {3, 0, true, false, Outcome::Themes},
        {4, 0, true, false, Outcome::ChooseSource},
        {5, 0, true, false, Outcome::OptionsFashion},
        {6, 0, true, false, Outcome::NotAvailableMessage},
        {7, 0, true, false, Outcome::Nothing},
        {2, 1, true, true, Outcome::OptionsMandatory},
        // Other sheet types behave as 0.
        {3, 2, false, false, Outcome::Themes},
        {5, 2, false, false, Outcome::OptionsFashion},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.photoType << " sheet " << c.sheetType << " child " << c.child
                                        << " options " << c.options);
        // Facts is filled by position, so its fields must keep the order photo type, sheet type,
        // child, options.
        EXPECT_EQ(ProductFlow::decide(Facts{c.photoType, c.sheetType, c.child, c.options}), c.expected);
    }
}

TEST(ProductFlowDecision, FactsReadAbsentValuesAsZeroAndEitherListAsOptions)
{
    ProductDetailsModel product;
    // Having no variant and having a variant without a photo type both read as type 0, which the
    // table sends to Cart on an ordinary sheet without a child.
    EXPECT_EQ(ProductFlow::factsOf(product, std::nullopt, std::nullopt).photoType, 0);
    EXPECT_FALSE(ProductFlow::factsOf(product, std::nullopt, std::nullopt).hasOptionsOrMandatory);

    ProductVariationsModel variant;
    EXPECT_EQ(ProductFlow::factsOf(product, variant, std::nullopt).photoType, 0);
    variant.photoType = 3;
    // Only the mandatory list is filled and the options list stays empty, which shows that one of
    // them is enough.
    variant.mandatoryProducts.push_back(ProductOptionsModel());
    product.typeProductSheet = 1;
    // A default CategoryModel still counts as a child: what matters is that one is given, not what
    // it contains.
    const Facts f = ProductFlow::factsOf(product, variant, CategoryModel());
    EXPECT_EQ(f.photoType, 3);
    EXPECT_EQ(f.sheetType, 1);
    EXPECT_TRUE(f.hasChild);
    EXPECT_TRUE(f.hasOptionsOrMandatory);
}

TEST(ProductFlowDecision, LineWithoutPhotosHasOneCopyNoPhotosNoProject)
{
    // The composer's state is static, so values left by an earlier test could otherwise end up in
    // the line.
    DragDropComposer::clearForTests();
    ProductDetailsModel product;
    product.guidParentInPreOrder = QStringLiteral("parent-1");
    ProductVariationsModel variant;
    variant.idProduct = 4011;
    const ModelItemPreOrderPtr line = ProductFlow::lineWithoutPhotos(product, variant);
    EXPECT_EQ(line->kvFullVersion, QString());
    EXPECT_EQ(line->num_cpy_composer, 1);
    EXPECT_EQ(line->num_pages, 0);
    EXPECT_TRUE(line->kv_photos->empty());
    EXPECT_FALSE(line->project_composer_model);
    // Child items and the line's own identifier are left unset at this stage; the parent's
    // identifier does come along, inside the product.
    EXPECT_FALSE(line->items_child_order);
    EXPECT_FALSE(line->guidInPreOrder);
    EXPECT_EQ(line->product.guidParentInPreOrder, QStringLiteral("parent-1"));
    EXPECT_EQ(line->product_variation.idProduct, 4011);
}

} // namespace
