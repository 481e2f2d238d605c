/*
 * Exercises the choice of another product format for a set of photos, from the pure ratio grouping
 * up to the widget that offers the formats. The grouping reduces the photos to one dominant ratio,
 * given as text. The widget drops the product in use from the reply; a choice then reaches the
 * caller through a callback in Editor mode, or through a signal and a rewritten pre-order line in
 * Prints mode. Loading begins with construction and ends in the event loop, so a test must wait
 * before it reads cards or records.
 */
#include "support/LabFixture.h"

#include "support/KvOpenDialogs.h"
#include "widgets/CompatibleProducts.h"

#include <QPushButton>
#include <QSignalSpy>

namespace {

KvPhotoPtr shaped(qint64 w, qint64 h)
{
    auto p = std::make_shared<KvPhoto>();
    p->WidthPhoto_ORIG = w;
    p->HeightPhoto_ORIG = h;
    return p;
}

KvPhotoList ofRatios(std::initializer_list<double> ratios)
{
    KvPhotoList out;
    // The height is fixed at 10000, so a ratio keeps four decimals: 1.3333 becomes 13333 x 10000.
    // Rounding stops a product just below a whole number from losing a unit.
    for (double r : ratios)
        out.push_back(shaped(qint64(std::llround(r * 10000)), 10000));
    return out;
}

TEST(CompatibleProductFunctions, DominantShape)
{
    EXPECT_EQ(runTask(CompatibleProductFunctions::Extract_AspectRatio({})), QString("0"));
    EXPECT_EQ(CompatibleProductFunctions::aspectRatioText(ofRatios({1.5, 1.52, 1.3333, 1.5})), QString("1.5"));
    EXPECT_EQ(CompatibleProductFunctions::aspectRatioText(ofRatios({1.5, 1.3333, 1.5, 1.3333})), QString("1.5"))
        << "equal counts: the group whose last photo came earlier wins";
    // 1.3333 appears first here, yet 1.5 wins because its last photo is at index 2 and that of
    // 1.3333 at index 3. A rule based on first appearance would fail.
    EXPECT_EQ(CompatibleProductFunctions::aspectRatioText(ofRatios({1.3333, 1.5, 1.5, 1.3333})), QString("1.5"));
    // The longer side is divided by the shorter, so the 300 x 400 portrait gives 400 / 300. It
    // ties one to one with the square and wins by coming earlier.
    EXPECT_EQ(CompatibleProductFunctions::aspectRatioText({shaped(300, 400), shaped(200, 200)}),
              QString("1.3333333333333333"));
    // A whole ratio keeps its ".0", whereas the empty list above gives a bare "0".
    EXPECT_EQ(CompatibleProductFunctions::aspectRatioText({shaped(200, 200)}), QString("1.0"));
    const auto groups = CompatibleProductFunctions::groups(ofRatios({1.5, 1.55}));
    ASSERT_EQ(groups.size(), 1) << "1.55 joins a group of 1.5";
    EXPECT_EQ(groups[0].count, 2);
    // The group keeps the ratio of its first photo; an average would be 1.525.
    EXPECT_EQ(groups[0].ratio, 1.5);
}

class CompatibleProductsTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
    }
    void TearDown() override
    {
        kvdialogs::closeAll();
        LabTest::TearDown();
    }
};

TEST_F(CompatibleProductsTest, ListWithoutTheFormatInUseAndTheEditorsChoice)
{
    // Declared before the widget because the callback writes to it by reference, so it outlives
    // the widget.
    std::optional<CompatibleProductsModel> chosen;
    CompatibleProducts::Args args;
    args.currentId = 2011;
    args.mode = CompatibleProducts::Mode::Editor;
    args.callback = [&](const CompatibleProductsModel &m) { chosen = m; };
    lab->script(
        "get_compatible_products",
        FakeLab::Script::reply({{"status", "ok"},
                                {"products",
                                 Json::array({{{"id_parent", 201}, {"id_product", 2011}, {"description", "A"}},
                                              {{"id_parent", 201}, {"id_product", 2012}, {"description", " B "}}})}}));
    CompatibleProducts list(args);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isLoading(); }, kvWaitLimitMs));
    // Of the two products sent, 2011 equals currentId and is left out, so one card remains.
    ASSERT_EQ(list.cards().size(), 1);
    EXPECT_EQ(list.cards()[0]->text(), QString("B"));
    const Json body = lab->requestsTo("get_compatible_products").back().json();
    EXPECT_EQ(body["product_type"], 1);
    EXPECT_EQ(body["id_product"], 2011);

    QSignalSpy closes(&list, &CompatibleProducts::closeRequested);
    list.cards()[0]->click();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->idProduct, 2012);
    EXPECT_EQ(closes.size(), 1);
    ASSERT_TRUE(waitForRequests("send_data_log", 1));
    EXPECT_NE(lab->requestsTo("send_data_log").back().body.find("Cambio Formato IN: B [2012]"), std::string::npos);
}

TEST_F(CompatibleProductsTest, OnlyTheFormatInUseOrAnUnreadableReply)
{
    lab->scriptOnce("get_compatible_products",
                    FakeLab::Script::reply(
                        {{"status", "ok"}, {"products", Json::array({{{"id_product", 2011}, {"description", "A"}}})}}));
    CompatibleProducts::Args args;
    args.currentId = 2011;
    CompatibleProducts empty(args);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !empty.isLoading(); }, kvWaitLimitMs));
    // The widget is not shown, so isVisible() would be false; isVisibleTo() tells whether the
    // label would appear along with its parent.
    EXPECT_TRUE(empty.emptyText()->isVisibleTo(&empty));

    lab->scriptOnce(
        "get_compatible_products",
        FakeLab::Script::reply(
            {{"status", "ok"}, {"products", Json::array({{{"id_product", 2012}, {"num_min_pages", "1"}}})}}));
    // The page count arrives as text, which the reader rejects. Since isLoading() then stays true,
    // the test waits for the error log; waiting for the end of loading would run into the limit.
    CompatibleProducts failing(args);
    ASSERT_TRUE(waitForRequests("send_data_log", 1));
    EXPECT_TRUE(failing.isLoading()) << "the waiting indicator stays";
    EXPECT_EQ(lab->requestsTo("send_data_log").back().json()["code"], KvDataLog::CodeLogError_CompatibleProducts);
}

TEST_F(CompatibleProductsTest, PrintsModeMovesTheStoredLineToTheChosenFormat)
{
    ProductVariationsModel current;
    current.idProduct = 2011;
    // The stored line and the widget share this list, and the test keeps the pointer to see what
    // happens to the photos.
    auto photos = std::make_shared<KvPhotoList>(KvPhotoList{shaped(3000, 2000)});
    (*photos)[0]->AreaCrop = KvAreaCrop(0, 0, 1, 0.9);
    (*photos)[0]->photo_id = 55;
    (*photos)[0]->type_send = 41;
    ProductVariationsModel other;
    other.idProduct = 7;
    auto first = ModelItemPreOrder::make({.variant = other});
    auto prints = ModelItemPreOrder::make({.variant = current,
                                           .photosWithWhiteBands = 3,
                                           .photosOfLowQuality = 2,
                                           .photos = photos,
                                           .guidInPreOrder = QStringLiteral("guid-1")});
    runTask(AppLocalStorage::setListPreOrders({first, prints}));

    CompatibleProducts::Args args;
    args.currentId = 2011;
    args.mode = CompatibleProducts::Mode::Prints;
    args.photos = photos;
    CompatibleProducts list(args);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isLoading(); }, kvWaitLimitMs));
    ASSERT_FALSE(list.records().isEmpty());
    QSignalSpy chosen(&list, &CompatibleProducts::formatChosen);
    runTask(list.getButtonProduct(list.records().first()));
    ASSERT_EQ(chosen.size(), 1);

    // Two lines with the new id at index 1 mean the line was replaced in its place, not appended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto lines = runTask(AppLocalStorage::getListPreOrders());
            return lines.size() == 2 && lines[1]->product_variation.idProduct == 2012;
        }, kvWaitLimitMs));
    const auto lines = runTask(AppLocalStorage::getListPreOrders());
    EXPECT_EQ(lines[0]->product_variation.idProduct, 7);
    EXPECT_EQ(lines[1]->qta_photos_white_bands, 3);
    EXPECT_EQ(lines[1]->qta_photos_low_quality, 2);
    EXPECT_EQ(lines[1]->guidInPreOrder, QStringLiteral("guid-1")); // still the same cart line
    // The change of format drops the crop and resets photo_id, while type_send is kept.
    EXPECT_FALSE((*photos)[0]->AreaCrop.has_value());
    EXPECT_EQ((*photos)[0]->photo_id, 0);
    EXPECT_EQ((*photos)[0]->type_send, 41);

    // No stored line of the format: the cart and the crops stay.
    (*photos)[0]->AreaCrop = KvAreaCrop(0, 0, 1, 0.9);
    // The store now holds products 7 and 2012, so a search for 2011 finds nothing to replace.
    EXPECT_FALSE(runTask(CompatibleProducts::replaceStoredLine(2011, ProductDetailsModel{}, other, photos)));
    EXPECT_TRUE((*photos)[0]->AreaCrop.has_value());
}

} // namespace
