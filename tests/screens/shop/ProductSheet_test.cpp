/*
 * Checks the product sheet against a fake lab: a test opens a sheet by product id, waits for the
 * reply, then reads the sheet's widgets and public state. Where a test needs particular product
 * data it queues a one-time reply, so serveProduct() has to come before open(); otherwise the lab
 * answers the id by itself. Messages are read from the open dialogs, and error logs from the
 * requests the lab received. Opening a sheet also leaves the product id and source in
 * StaticBreadCrumpManager, static state that outlives the sheet and that the fixture resets
 * between tests.
 */
#include "screens/shop/ShopFixture.h"

#include "screens/ProductSheet.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "support/KvTextFit.h"
#include "widgets/KvNavigate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScrollBar>
#include <QTextBrowser>

namespace {

class ProductSheetTest : public ShopTest {
protected:
    // Returns once loading has ended, which also happens when the product fails, so a caller that
    // needs a product must check for it. The wait uses EXPECT because a fatal ASSERT cannot be
    // used in a function that returns a value; after a timeout the test goes on with a sheet that
    // is still loading.
    ProductSheet *open(qint64 id, std::optional<QString> parent = std::nullopt)
    {
        ProductSheet::Args a;
        a.productId = id;
        a.guidParentInPreOrder = parent;
        auto *sheet = new ProductSheet(std::move(a));
        nav->push(sheet);
        EXPECT_TRUE(waitFor([&] { return !sheet->isLoading(); }));
        return sheet;
    }
    // A product of the lab replaced for one reply.
    void serveProduct(const Json &product)
    {
        // The code and message are added to a copy, so callers write just the product's fields and
        // still get a complete successful reply.
        Json reply = product;
        reply["code"] = 200;
        reply["message"] = "OK";
        lab->scriptOnce("get_product", FakeLab::Script::reply(reply));
    }
};

TEST_F(ProductSheetTest, VariantButtonsInOrderAndVideosLeftOutInAnyCase)
{
    // Five images go in and two come out: clip.mp4, promo.Mp4 and c.MP4 are dropped whatever the
    // case of their extension, while a.png and b.PNG keep their order.
    Json product = {{"id", 9},
                    {"description", "Prova"},
                    {"price_text", "€ 1,00"},
                    {"type_product_sheet", 0},
                    {"images", {"a.png", "clip.mp4", "b.PNG", "promo.Mp4", "c.MP4"}},
                    {"variations",
                     {{{"id_product", 91}, {"description", "Uno"}, {"photo_type", 7}},
                      {{"id_product", 92}, {"description", "Due"}, {"photo_type", 7}}}}};
    serveProduct(product);
    ProductSheet *sheet = open(9);
    EXPECT_EQ(sheet->carouselImages(), (QStringList{"a.png", "b.PNG"}));
    QStringList labels;
    for (QAbstractButton *b : sheet->variantButtons()) {
        labels << b->text();
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_EQ(labels, (QStringList{"Uno", "Due"}));
    // A short label keeps the usual width; a long one widens its button so
    // that it is read whole.
    EXPECT_EQ(sheet->variantButtons()[0]->width(), 190);
    // The same 190 is asked for here, but the label needs more: the final width must exceed the
    // measured text by over 30 pixels. The trailing underscore is there because long is a keyword.
    ShopPillButton long_(QStringLiteral("Fotolibro 30x20 orizzontale con copertina rigida"), 190, 30, 14, false);
    EXPECT_GT(long_.width(), long_.fontMetrics().horizontalAdvance(long_.text()) + 30);
    EXPECT_FALSE(sheet->formatChooser());
    // open() sets no source, so "category" is what a sheet records when its caller names none.
    EXPECT_EQ(StaticBreadCrumpManager::lastProductId, 9);
    EXPECT_EQ(StaticBreadCrumpManager::lastSource, QStringLiteral("category"));

    // Photo type 7: nothing opens, no message; the editor was reset anyway.
    DragDropComposer::KvFullVersion = QStringLiteral("stale");
    // The checks below do not wait, so the reset of the stale value has to happen within the click
    // itself.
    sheet->variantButtons()[1]->click();
    EXPECT_EQ(nav->top(), sheet);
    EXPECT_TRUE(dialogText().isEmpty());
    EXPECT_TRUE(DragDropComposer::KvFullVersion.isEmpty());
}

TEST_F(ProductSheetTest, OnlyVideosGiveAnEmptyCarouselNoImagesNone)
{
    // The images key is present but nothing survives the filter: the carousel widget is still
    // built, with an empty list.
    serveProduct({{"id", 9}, {"images", {"x.MP4", "y.mp4"}}, {"variations", Json::array()}});
    ProductSheet *sheet = open(9);
    EXPECT_TRUE(sheet->carouselImages().isEmpty());
    EXPECT_TRUE(sheet->findChild<QWidget *>("sheetCarousel"));
    EXPECT_TRUE(sheet->variantButtons().isEmpty()) << "no variants, no way on";

    // Here the images key is missing altogether, and then no carousel is built. The reply also
    // shows that a product with nothing but an id still loads.
    serveProduct({{"id", 10}});
    ProductSheet *bare = open(10);
    EXPECT_FALSE(bare->findChild<QWidget *>("sheetCarousel"));
}

// The three boxes of the sheet show a scroll bar only around a content
// taller than the box: one line has none, a long table has one.
TEST_F(ProductSheetTest, BoxesScrollOnlyWhatDoesNotFit)
{
    // Whether a text fits depends on the window, so the size is fixed before the sheet is pushed
    // and laid out.
    window->resize(1190, 670);
    nav->resize(1190, 670);
    QString table = QStringLiteral("<table>");
    // arg() fills both %1 places with the same number, so the twelve rows run from "Formato 10" at
    // 10,00 to "Formato 21" at 21,00.
    for (int row = 0; row < 12; ++row)
        table += QStringLiteral("<tr><td>Formato %1</td><td>&euro; %1,00</td></tr>").arg(row + 10);
    table += QStringLiteral("</table>");
    serveProduct({{"id", 7},
                  {"description", "Prova"},
                  {"offers", "<p>Spedizione gratuita sopra i 50 euro.</p>"},
                  {"technical_sheet", table.toStdString()},
                  {"shipment", "<p>Consegna in 3-5 giorni lavorativi.</p>"},
                  {"variations", {{{"id_product", 71}, {"description", "Uno"}, {"photo_type", 7}}}}});
    ProductSheet *sheet = open(7);
    // Lets pending layout events run; before that the scroll bars may not yet reflect the final
    // sizes.
    QCoreApplication::processEvents();
    QList<bool> bars;
    for (QWidget *panel : sheet->findChildren<QWidget *>(QStringLiteral("sheetPanel"))) {
        auto *body = panel->findChild<QTextBrowser *>();
        ASSERT_TRUE(body);
        // isVisibleTo() asks whether the bar is shown within its own box, whatever the state of
        // the windows around it.
        bars << body->verticalScrollBar()->isVisibleTo(body);
    }
    // The panels are expected in the order offers, technical sheet, shipment, so just the middle
    // one, with the table, has a bar.
    EXPECT_EQ(bars, (QList<bool>{false, true, false}));
    EXPECT_EQ(kvfit::misplacedTexts(sheet), QStringList());
}

TEST_F(ProductSheetTest, FormatChooserStartsOnItsPlaceholderAndRefusesIt)
{
    ProductSheet *sheet = open(501);
    ASSERT_TRUE(sheet->formatChooser());
    EXPECT_TRUE(sheet->variantButtons().isEmpty());
    const auto &children = sheet->product()->childrens;
    ASSERT_EQ(children.size(), 3u);
    // Id 0 marks the placeholder, which leaves two real formats among the three entries.
    EXPECT_EQ(children[0].id, 0);
    EXPECT_EQ(children[0].description, QStringLiteral("Seleziona formato"));
    auto *drop = sheet->formatChooser()->findChild<AppInputDropDown *>();
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->combo()->count(), 3);
    EXPECT_EQ(drop->combo()->currentIndex(), 0);

    // Nothing has been picked yet, so the current entry is still the placeholder and a message
    // must appear instead of a next screen.
    sheet->pressContinue();
    EXPECT_TRUE(dialogText().contains(ProductSheet::chooseFormatTitle));
    EXPECT_TRUE(dialogText().contains(ProductSheet::chooseFormatText));
    closeDialogs();

    // The drop-down's choice becomes the chosen format.
    emit drop->combo()->activated(2);
    // Entry 0 is the placeholder, so entry 2 is the second real format, id 520. The signal is
    // emitted by hand because Qt sends activated() for a user's choice, not when code changes the
    // index.
    ASSERT_TRUE(sheet->chosenChild());
    EXPECT_EQ(sheet->chosenChild()->id, 520);
}

TEST_F(ProductSheetTest, EmptyFormatListStillRefuses)
{
    serveProduct({{"id", 8}, {"type_product_sheet", 1}, {"childrens", Json::array()}});
    ProductSheet *sheet = open(8);
    // The lab sent no formats, yet one entry is there: the placeholder is added on loading, so the
    // refusal works the same with an empty list.
    ASSERT_EQ(sheet->product()->childrens.size(), 1u);
    sheet->pressContinue();
    EXPECT_TRUE(dialogText().contains(ProductSheet::chooseFormatTitle));
}

TEST_F(ProductSheetTest, FailedProductEndsTheWaitSaysWhyAndLogs)
{
    // Does not use open(), since the point here is to wait for the failure itself and not merely
    // for the end of loading.
    ProductSheet::Args a;
    a.productId = 123456;
    auto *sheet = new ProductSheet(a);
    nav->push(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->hasFailed(); }));
    EXPECT_FALSE(sheet->isLoading());
    EXPECT_TRUE(sheet->findChild<QLabel *>("sheetFailed")->isVisible());
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Prodotto non disponibile")));
    // The log travels as a request of its own and may arrive after the dialog is up, hence the
    // separate wait.
    ASSERT_TRUE(waitForRequests("send_data_log", 1));
    EXPECT_NE(lab->requestsTo("send_data_log").back().body.find("-5053"), std::string::npos);
}

TEST_F(ProductSheetTest, RouteRebuildsTheLastSheetWithoutParent)
{
    open(201, QStringLiteral("line-7"));
    // The route gets no arguments: the product id comes from what the first sheet stored. The
    // parent line is not restored, so a rebuilt sheet is not tied to "line-7".
    auto *again = qobject_cast<ProductSheet *>(nav->pushNamed(KvRoutes::productSheet));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->args().productId, 201);
    EXPECT_FALSE(again->args().guidParentInPreOrder);
    // Two sheets have been pushed by now, but the trail must name the sheet once; each match adds
    // 1 to the count.
    int sheetCrumbs = 0;
    for (const auto &c : StaticBreadCrumpManager::listRoute)
        sheetCrumbs += c.name == QStringLiteral("Scheda prodotto");
    EXPECT_EQ(sheetCrumbs, 1);
}

} // namespace
