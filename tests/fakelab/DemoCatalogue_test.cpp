// The demo catalogue must be readable by the application's own records, or a
// new user of the demo would meet "Errore imprevisto" on the first product.

#include "support/LabFixture.h"

#include "composer/models/ComposerPageModel.h"
#include "composer/models/LayoutOfPage.h"
#include "composer/models/ListlayoutOfPage.h"
#include "composer/models/MarginCut.h"
#include "composer/models/modelsDesign/ThemeModel.h"
#include "composer/optionScreens/ShopChoices.h"
#include "screens/widgets/product/ProductFlow.h"
#include "services/EndpointCall.h"

class DemoCatalogueTest : public LabTest { };

TEST_F(DemoCatalogueTest, EveryProductAndItsDesignReadBack)
{
    storeAccessToken();
    const auto roots = runTask(EndpointCall::doGetCategoryList(0));
    ASSERT_GE(roots.size(), 3u);
    std::vector<qint64> productIds;
    for (const CategoryModel &root : roots) {
        if (root.id == 0)
            continue;
        std::vector<CategoryModel> nodes = root.categories.empty() ? std::vector<CategoryModel>{root} : root.categories;
        for (const CategoryModel &node : nodes)
            for (const CategoryModel &product : runTask(EndpointCall::doGetProductList(node.id)))
                productIds.push_back(product.id);
    }
    // photo books, prints, garment, gifts and posters, the professional album
    ASSERT_EQ(productIds.size(), 9u);

    for (size_t i = 0; i < productIds.size(); ++i) {
        const qint64 id = productIds[i];
        SCOPED_TRACE(id);
        const ProductDetailsModel product = runTask(EndpointCall::doGetProductDetails(id, "category"));
        if (product.typeProductSheet == 1) {
            // Sold by format: the products filed under each format carry the covers.
            ASSERT_FALSE(product.childrens.empty());
            for (const CategoryModel &format : product.childrens)
                for (const CategoryModel &filed : runTask(EndpointCall::doGetProductList(format.id)))
                    productIds.push_back(filed.id);
            continue;
        }
        if (product.variations.empty())
            continue; // a format's product without covers
        for (const ProductVariationsModel &variant : product.variations) {
            if (variant.photoType == 0 || variant.photoType == 1 || variant.photoType == 6 || variant.photoType == 7)
                continue; // no design behind these
            const std::optional<Json> design = runTask(EndpointCall::doGetProductDesign(*variant.idProduct));
            ASSERT_TRUE(design.has_value());
            const JsonIn in(*design);
            EXPECT_FALSE(in.list<ComposerPageModel>("pages", [](const JsonIn &p) {
                               return ComposerPageModel::fromJson(p);
                           }).empty());
            for (const char *key : {"layouts_cover", "layouts_pages"})
                in.list<LayoutOfPage>(key, [](const JsonIn &l) { return LayoutOfPage::fromJson(l); });
            for (const char *key : {"list_layouts_cover", "list_layouts_cover_classic", "list_layouts_cover_graphics",
                                    "list_layouts_pages", "list_layouts_pages_classic", "list_layouts_pages_graphics"})
                in.list<ListlayoutOfPage>(key, [](const JsonIn &l) { return ListlayoutOfPage::fromJson(l); });
            if (auto cut = in.optObject("margin_cut"))
                MarginCut::fromJson(*cut);
            if (auto cut = in.optObject("margin_cut_cover"))
                MarginCut::fromJson(*cut);
            in.list<ThemeModel>("themes_backgrounds", [](const JsonIn &t) { return ThemeModel::fromJson(t); });
            in.list<FashionItem>("fashion_data", [](const JsonIn &f) { return FashionItem::fromJson(f); });
            in.list<ProductOptionsModel>("options", [](const JsonIn &o) { return ProductOptionsModel::fromJson(o); });
            // A demo product that leads to the mandatory products screen has
            // something to pick there: that screen shows an empty mandatory
            // list as an empty grid.
            if (ProductFlow::decide(ProductFlow::factsOf(product, variant, std::nullopt))
                == ProductFlow::Outcome::OptionsMandatory) {
                auto offered = DesignReading::optionList(*design, "mandatory_products");
                if (!offered)
                    offered = DesignReading::optionList(*design, "options");
                EXPECT_TRUE(offered && !offered->empty()) << "variant " << *variant.idProduct;
            }
        }
    }
}

TEST_F(DemoCatalogueTest, CataloguesOrdersPromotionsAndLookUpsReadBack)
{
    storeAccessToken();
    // The orders are the logged-in customer's.
    storeCustomer();
    for (qint64 type : {1, 2, 3, 4}) {
        const ItemMasterList list = runTask(EndpointCall::doGetItemsDesign(type));
        ASSERT_FALSE(list.empty()) << type;
        EXPECT_FALSE(list.front().items.empty());
    }
    EXPECT_FALSE(runTask(EndpointCall::doGetCompatibleProducts(0, 2011, "1.5")).empty());
    EXPECT_FALSE(runTask(EndpointCall::doGetClientMessage())->empty());
    const auto orders = runTask(EndpointCall::doGetMyOrderList());
    ASSERT_FALSE(orders.empty());
    const auto detail = runTask(EndpointCall::doGetOrderDetails(QString::number(*orders.front().idOrder)));
    ASSERT_TRUE(detail.has_value());
    EXPECT_FALSE(detail->productDetails.empty());
    EXPECT_FALSE(runTask(EndpointCall::doGetCustomPromotions()).empty());
    EXPECT_FALSE(runTask(EndpointCall::doGetNationList()).empty());
    EXPECT_EQ(runTask(EndpointCall::doGetMuncipalties("Mil", "")).size(), 2u);
    EXPECT_EQ(runTask(EndpointCall::doGetAppSetup()).userIsLogged, 1);
    runTask(AppLocalStorage::remove(AppLocalStorage::keys.customer));
    EXPECT_EQ(runTask(EndpointCall::doGetAppSetup()).userIsLogged, 0);
}

namespace {

// "€ 45,62" in cents.
qint64 cents(const std::optional<QString> &money)
{
    QString digits = money.value_or(QString());
    digits.remove(QStringLiteral("€")).remove(QLatin1Char(' ')).remove(QLatin1Char('.'));
    bool ok = false;
    const double value = digits.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    EXPECT_TRUE(ok) << money.value_or(QString()).toStdString();
    return qRound64(value * 100);
}

} // namespace

// The order detail shows eight labelled rows by position; the demo orders
// fill all of them, and their sums agree with the order list.
TEST_F(DemoCatalogueTest, DemoOrdersAreCompleteAndAddUp)
{
    storeAccessToken();
    storeCustomer();
    const auto orders = runTask(EndpointCall::doGetMyOrderList());
    ASSERT_FALSE(orders.empty());
    for (const OrderListModel &order : orders) {
        SCOPED_TRACE(*order.idOrder);
        const auto detail = runTask(EndpointCall::doGetOrderDetails(QString::number(*order.idOrder)));
        ASSERT_TRUE(detail.has_value());
        ASSERT_EQ(detail->orderDetail.size(), 8u);
        for (const OrderLabelDetails &row : detail->orderDetail) {
            EXPECT_FALSE(row.label.value_or(QString()).isEmpty());
            EXPECT_FALSE(row.value.value_or(QString()).isEmpty());
        }
        qint64 products = 0;
        for (const OrderProductDetails &p : detail->productDetails)
            products += cents(p.price);
        EXPECT_EQ(cents(detail->orderDetail[5].value), products);
        EXPECT_EQ(cents(detail->orderDetail[7].value), products + cents(detail->orderDetail[6].value));
        EXPECT_EQ(cents(detail->orderDetail[7].value), cents(order.amount));
    }
}
