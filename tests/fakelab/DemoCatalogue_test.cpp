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
#include "services/models/KvBackendCodes.h"

#include <QRegularExpression>

class DemoCatalogueTest : public LabTest { };

namespace {

struct DemoShop {
    size_t listed = 0; // the products the category bar leads to
    // Those, then the products filed under the formats of a product sold by
    // format.
    std::vector<ProductDetailsModel> products;
};

DemoShop demoShop()
{
    DemoShop shop;
    std::vector<qint64> productIds;
    for (const CategoryModel &root : runTask(EndpointCall::doGetCategoryList(0))) {
        if (root.id == 0)
            continue;
        std::vector<CategoryModel> nodes = root.categories.empty() ? std::vector<CategoryModel>{root} : root.categories;
        for (const CategoryModel &node : nodes)
            for (const CategoryModel &product : runTask(EndpointCall::doGetProductList(node.id)))
                productIds.push_back(product.id);
    }
    shop.listed = productIds.size();
    for (size_t i = 0; i < productIds.size(); ++i) {
        ProductDetailsModel product = runTask(EndpointCall::doGetProductDetails(productIds[i], "category"));
        if (product.typeProductSheet == 1) {
            // Sold by format: the products filed under each format carry the covers.
            EXPECT_FALSE(product.childrens.empty()) << productIds[i];
            for (const CategoryModel &format : product.childrens)
                for (const CategoryModel &filed : runTask(EndpointCall::doGetProductList(format.id)))
                    productIds.push_back(filed.id);
        }
        shop.products.push_back(std::move(product));
    }
    return shop;
}

bool hasDesign(const ProductVariationsModel &variant)
{
    const qint64 type = variant.photoType.value_or(0);
    return type != 0 && type != 1 && type != 6 && type != 7;
}

} // namespace

TEST_F(DemoCatalogueTest, EveryProductAndItsDesignReadBack)
{
    storeAccessToken();
    const DemoShop shop = demoShop();
    // photo books, prints, garment, gifts and posters, the professional album
    ASSERT_EQ(shop.listed, 9u);

    for (const ProductDetailsModel &product : shop.products) {
        SCOPED_TRACE(product.id.value_or(0));
        // A product sold by format, or a format's product without covers,
        // has no variant of its own.
        for (const ProductVariationsModel &variant : product.variations) {
            if (!hasDesign(variant))
                continue;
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

// Each variant is sold as what it is. The lab names a quoted line by the
// variant's own price row (a variant without one would take the fallback
// row's name and price), and a gift card costs what its name says. The design
// the lab serves has the variant's pages: a cover first exactly where the
// variant has one, and, where the sheets are fixed and there is no cover (a
// mug's wrap, a garment's front and back), exactly those sheets.
TEST_F(DemoCatalogueTest, EveryVariantIsPricedAndDesignedAsWhatItIs)
{
    storeAccessToken();
    const QRegularExpression namedValue(QStringLiteral("da (\\d+) euro"));
    size_t onePage = 0;
    for (const ProductDetailsModel &product : demoShop().products)
        for (const ProductVariationsModel &variant : product.variations) {
            const qint64 id = variant.idProduct.value_or(0);
            SCOPED_TRACE(id);
            OrderQuatationDTO dto;
            dto.quoteDetails.push_back({QString::number(id), QStringLiteral("1"), QStringLiteral("0")});
            const auto quote = runTask(EndpointCall::doGetOrderQuatation(dto, false));
            ASSERT_TRUE(quote && quote->productsDetails.size() == 1u);
            const OrderQuationProductDetailsModel &line = quote->productsDetails.front();
            const QString name = variant.description.value_or(QString());
            EXPECT_EQ(line.description.value_or(QString()).toStdString(), name.toStdString())
                << "a price row of its own";
            if (const auto value = namedValue.match(name); value.hasMatch())
                EXPECT_EQ(line.productPriceDiscount.value_or(QString()).toStdString(),
                          QStringLiteral("€ %1,00").arg(value.captured(1)).toStdString());

            if (!hasDesign(variant))
                continue;
            const std::optional<Json> design = runTask(EndpointCall::doGetProductDesign(id));
            ASSERT_TRUE(design.has_value());
            std::vector<ComposerPageModel> inUse;
            for (const ComposerPageModel &page : JsonIn(*design).list<ComposerPageModel>(
                     "pages", [](const JsonIn &p) { return ComposerPageModel::fromJson(p); }))
                if (page.optional.value_or(0) == 0)
                    inUse.push_back(page);
            ASSERT_FALSE(inUse.empty());
            const bool cover = variant.cover.value_or(0) == 1;
            for (size_t i = 0; i < inUse.size(); ++i)
                EXPECT_EQ(inUse[i].page_type, cover && i == 0 ? KvPageType::Cover : KvPageType::Inner)
                    << "page " << i;
            const qint64 sheets = variant.minSheets.value_or(0);
            if (!cover && sheets > 0 && variant.maxSheets == sheets) {
                EXPECT_EQ(qint64(inUse.size()), sheets);
                onePage += sheets == 1 ? 1 : 0;
            }
        }
    EXPECT_GE(onePage, 1u) << "the mug is a one-page product";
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
