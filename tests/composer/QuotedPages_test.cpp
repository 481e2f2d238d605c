// The price the editor shows is the price the cart asks for: over every
// composed product of the demo catalogue, a project of one page, two pages
// and the fewest pages the product allows is quoted alike by the editor and
// by the cart, and the cart line counts the pages it is priced for.

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviews.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/KvJson.h"

#include <QString>
#include <gtest/gtest.h>

#include <fstream>

namespace {

Json demoRecords(const char *name)
{
    std::ifstream in(std::string(KV_FAKELAB_DATA_DIR) + "/" + name + ".json");
    EXPECT_TRUE(in.good()) << name;
    return in.good() ? Json::parse(in) : Json::object();
}

// The variant of the demo catalogue with this product identifier.
std::optional<ProductVariationsModel> demoVariant(const Json &products, qint64 id)
{
    for (const auto &[key, product] : products.items())
        if (product.is_object() && product.contains("variations"))
            for (const Json &v : product["variations"])
                if (v.value("id_product", qint64(0)) == id)
                    return ProductVariationsModel::fromJson(v);
    return std::nullopt;
}

// The editor's request for the project's price.
OrderQuoteDetails editorQuote(const ProductVariationsModel &variant, const ComposerPageList &pages)
{
    OrderQuoteDetails entry;
    entry.idProduct = QString::number(variant.idProduct.value_or(0));
    entry.numberOfPages =
        QString::number(composerpages::quotedPageCount(qint64(pages.size()), variant.cover.value_or(0)));
    return entry;
}

// The line the editor's add-to-cart makes of the project.
ModelItemPreOrder cartLine(const ProductVariationsModel &variant, const ComposerPageList &pages)
{
    auto project = std::make_shared<ProjectComposerModel>();
    *project->listPagesComposer = pages;
    project->productVariation = variant;
    return *ModelItemPreOrder::make({.kvFullVersion = QStringLiteral("1"),
                                     .variant = variant,
                                     .pages = composerpreviews::cartPageCount(pages),
                                     .composerCopies = 1,
                                     .project = project});
}

TEST(QuotedPages, EditorAndCartAskTheSamePriceForEveryDemoProduct)
{
    const Json products = demoRecords("products");
    const Json designs = demoRecords("product_designs");
    int checked = 0;
    for (const auto &[key, design] : designs.items()) {
        if (!design.is_object() || !design.contains("pages"))
            continue;
        const std::optional<ProductVariationsModel> variant = demoVariant(products, QString::fromStdString(key).toLongLong());
        ASSERT_TRUE(variant) << "design " << key << " has no product";
        ComposerPageList all;
        for (const Json &page : design["pages"])
            all.push_back(std::make_shared<ComposerPageModel>(ComposerPageModel::fromJson(page)));
        ASSERT_FALSE(all.empty()) << key;
        // A design that opens with a cover is sold by a variant that counts it.
        if (all.front()->page_type == 0) {
            EXPECT_EQ(variant->cover.value_or(0), 1) << "product " << key << " opens with a cover page";
        }

        const qint64 fewest = std::max<qint64>(1, variant->minSheets.value_or(0) + variant->cover.value_or(0));
        for (const qint64 count : {qint64(1), qint64(2), fewest}) {
            if (count > qint64(all.size()))
                continue;
            const ComposerPageList pages(all.begin(), all.begin() + count);
            const std::string what = "product " + key + ", " + std::to_string(count) + " pages";
            const OrderQuoteDetails editor = editorQuote(*variant, pages);
            const ModelItemPreOrder line = cartLine(*variant, pages);
            const OrderQuoteDetails cart = KvCartRules::quoteEntry(line);
            EXPECT_EQ(cart.idProduct.toStdString(), editor.idProduct.toStdString()) << what;
            EXPECT_EQ(cart.numberOfPages.toStdString(), editor.numberOfPages.toStdString()) << what;
            // Beyond a lone cover, the line counts the pages it is priced for.
            if (count > 1) {
                EXPECT_EQ(std::to_string(line.num_pages), cart.numberOfPages.toStdString()) << what;
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 10);
}

} // namespace
