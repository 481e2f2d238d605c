/*
 * Checks the cart screen and the widgets it is made of, from single texts up to whole flows
 * against a fake lab. Text and geometry rules are called as static functions, and ItemPreOrder is
 * tested alone by filling it through setLine. The screen tests store a cart, open the screen, wait
 * for the merge and the first quotation, then act on it and compare labels, the stored cart and
 * the requests the lab received. The cart has to be stored, and a scripted reply queued, before
 * the step that makes the screen ask for a price.
 */
#include "screens/widgets/preorder/CartTestBase.h"

#include "composer/DragDropComposer.h"
#include "config/ConstantsKv.h"
#include "screens/CropFillScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/preorder/ItemPreOrder.h"
#include "screens/widgets/preorder/ItemRelatedProducPreOrder.h"
#include "screens/widgets/preorder/KvCartQuotation.h"
#include "screens/widgets/preorder/MultyPhotos.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "widgets/Navigator.h"

using namespace cartfx;

namespace {

// Quotation entries as the backend writes them.
OrderQuationProductDetailsModel entry(std::optional<QString> price, std::optional<QString> discounted)
{
    OrderQuationProductDetailsModel e;
    e.productPrice = std::move(price);
    e.productPriceDiscount = std::move(discounted);
    return e;
}

// Looks through the application's widgets instead of one screen's children, so a dialog is found
// whatever its parent. Hidden dialogs are skipped, which keeps one that was closed but not yet
// deleted out of the count.
QList<QDialog *> openDialogs()
{
    QList<QDialog *> out;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            out << d;
    return out;
}

void closeDialogs()
{
    // The list is built once before the loop, and deleteLater puts off the deletion, so rejecting
    // one dialog doesn't invalidate the pointers still to come.
    for (QDialog *d : openDialogs()) {
        d->reject();
        d->deleteLater();
    }
    QCoreApplication::processEvents();
}

} // namespace

TEST(ItemPreOrderTexts, WarningsPricesAndTitles)
{
    // The count picks the sentence: zero gives an empty text, one has its own singular form with
    // "una", and larger counts put the number in front.
    EXPECT_EQ(ItemPreOrder::whiteBandsText(0), "");
    EXPECT_EQ(ItemPreOrder::whiteBandsText(1), "una Foto verrà stampata con le bande bianche");
    EXPECT_EQ(ItemPreOrder::lowQualityText(3), "3 Foto hanno una bassa qualità di stampa");
    EXPECT_EQ(ItemPreOrder::errorsText(1), "una Foto è in errore, vai al composer per correggerlo.");
    EXPECT_EQ(ItemPreOrder::errorsText(2), "2 Foto hanno degli errori, vai al composer e correggili.");
    // A prints line has no editor: its photos are mended through "Modifica".
    EXPECT_EQ(ItemPreOrder::errorsText(1, true), "una Foto è in errore, clicca su Modifica per correggerla.");
    EXPECT_EQ(ItemPreOrder::errorsText(2, true), "2 Foto hanno degli errori, clicca su Modifica e correggile.");

    struct PriceCase {
        std::optional<OrderQuationProductDetailsModel> entry;
        const char *struck;
        const char *price;
    };
    // The list price is struck only when it differs from the discounted one: 20,00 against 18,00
    // shows both, 20,00 against 20,00 shows one price and nothing struck. Without a discounted
    // price the list price is still struck and the price stays empty.
    const std::vector<PriceCase> prices = {
        {std::nullopt, "", ""},
        {entry("€ 20,00", "€ 18,00"), "€ 20,00", "€ 18,00"},
        {entry("€ 20,00", "€ 20,00"), "", "€ 20,00"},
        {entry(std::nullopt, std::nullopt), "", ""},
        {entry("€ 20,00", std::nullopt), "€ 20,00", ""},
    };
    for (const PriceCase &c : prices) {
        const auto texts = ItemPreOrder::priceTexts(c.entry);
        EXPECT_EQ(texts.struck, c.struck);
        EXPECT_EQ(texts.price, c.price);
    }

    auto l = withProject(line("A", 1011, 3), "f");
    l->project_composer_model->projectName = QStringLiteral("Vacanze");
    l->product.description = QStringLiteral("Fotolibro");
    EXPECT_EQ(ItemPreOrder::titleText(*l), "Fotolibro (Vacanze)"); // one variation: no variant
    // With two variations on offer the title has to say which one was chosen, so its name goes
    // between the description and the project name.
    l->product.variations = {variant(1011, 3), variant(1012, 3)};
    EXPECT_EQ(ItemPreOrder::titleText(*l), "Fotolibro (Formato 1011) (Vacanze)");
}

TEST(ItemPreOrderView, ShowsTheLineAndItsAccessories)
{
    auto l = line("A", 1011, 3);
    l->qta_photos_white_bands = 1;
    l->qta_photos_low_quality = 3;
    // Photos 0 and 2 get in_Error 1 and 2. The label below reads 2, so photos in error are
    // counted; adding up the values would give 3.
    for (int i = 0; i < 3; ++i)
        l->kv_photos->push_back(photo(QString::number(i)));
    (*l->kv_photos)[0]->in_Error = 1;
    (*l->kv_photos)[2]->in_Error = 2;
    l->product_variation.coverType = 10;
    addChild(l, line("C", 3011, 0));
    // The second accessory has a project and pages, the first has neither; that difference decides
    // below which of them offers the edit button.
    addChild(l, withProject(line("D", 3012, 3), "fd"));
    (*l->items_child_order)[1]->num_pages = 2;

    ItemPreOrder view;
    view.setLine(l, nullptr);
    EXPECT_EQ(view.whiteBandsLabel()->text(), "una Foto verrà stampata con le bande bianche");
    EXPECT_EQ(view.lowQualityLabel()->text(), "3 Foto hanno una bassa qualità di stampa");
    EXPECT_EQ(view.errorsLabel()->text(), "2 Foto hanno degli errori, vai al composer e correggili.");
    // The trailing space belongs to the text, so the comparison fails without it.
    EXPECT_EQ(view.coverLabel()->text(), "Copertina da selezionare ");
    EXPECT_TRUE(view.relatedButton()->isHidden()); // no related products
    EXPECT_FALSE(view.editButton()->isHidden());
    // The card grows by a fixed height per accessory, here two.
    EXPECT_EQ(view.height(), ItemPreOrder::kHeight + 2 * ItemPreOrder::kChildHeight);
    const auto children = view.childViews();
    ASSERT_EQ(children.size(), 2);
    EXPECT_TRUE(children[0]->editButton()->isHidden()); // no pages
    EXPECT_FALSE(children[1]->editButton()->isHidden());
    EXPECT_TRUE(children[0]->priceLabel()->isHidden());

    // A prints line shows the sum of its photos' copies and no arrows; a
    // line without photos has no "Modifica".
    auto prints = line("P", 2011, 1);
    // The photos carry 2, 1 and 4 copies, so the quantity shown is 2 + 1 + 4 = 7, not the number
    // of photos.
    for (qint64 copies : {2, 1, 4})
        prints->kv_photos->push_back(photo(QString::number(copies), copies));
    // The same view is filled again instead of a new one being made, so anything setLine left over
    // from the previous line would show up here.
    view.setLine(prints, nullptr);
    EXPECT_EQ(view.quantityLabel()->text(), "Quantità: 7");
    EXPECT_TRUE(view.upButton()->isHidden());
    EXPECT_TRUE(view.coverLabel()->isHidden());
    view.setLine(line("Z", 4001, 0), nullptr);
    EXPECT_TRUE(view.editButton()->isHidden());
    // The view held two accessories for the first line; none may remain.
    EXPECT_TRUE(view.childViews().isEmpty());
}

TEST(ItemPreOrderView, CopiesControl)
{
    ItemPreOrder view;
    auto l = line("A", 1011, 3);
    view.setLine(l, nullptr);
    // Records each count the view asks for, in order, so that the requests can be checked apart
    // from what the field shows.
    std::vector<qint64> asked;
    QObject::connect(&view, &ItemPreOrder::copiesRequested, [&](const QString &, qint64 n) { asked.push_back(n); });

    view.downButton()->click(); // 1 stays 1
    view.upButton()->click();
    EXPECT_EQ(view.copiesField()->text(), "2");

    QLineEdit *field = view.copiesField();
    field->setFocus();
    struct TypeCase {
        const char *typed;
        const char *shownAfterLeaving;
        qint64 copies;
    };
    // The cases build on one another, since each starts from the count the previous one left.
    // Invalid input falls back to that count: 2 for the first three, then 12 for the emptied
    // field.
    for (const TypeCase &c : {TypeCase{"abc", "2", 2}, TypeCase{"0", "2", 2}, TypeCase{"-3", "2", 2},
                              TypeCase{"12", "12", 12}, TypeCase{"", "12", 12}}) {
        SCOPED_TRACE(c.typed);
        field->selectAll();
        if (*c.typed)
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        // The view is never shown, so the field doesn't go through a real loss of focus. The
        // signal is emitted by hand in its place.
        Q_EMIT field->editingFinished();
        EXPECT_EQ(field->text(), c.shownAfterLeaving);
        EXPECT_EQ(view.shownCopies(), c.copies);
    }
    // The first 1 comes from the down button, which still asks at the lower bound, and the 2 from
    // the up button. Typing "12" asks twice, for 1 after the first key and for 12 after the
    // second. The invalid and empty entries ask for nothing.
    EXPECT_EQ(asked, (std::vector<qint64>{1, 2, 1, 12}));
}

// Each further photo lies 10 pixels right of and below the one before. One photo takes 100 pixels;
// with two the side shrinks to 90, so the second ends at 10 + 90 = 100. Seven photos yield four
// squares, so the pile doesn't grow with every photo.
TEST(MultyPhotos, PileGeometry)
{
    EXPECT_TRUE(MultyPhotos::geometry(0).empty());
    EXPECT_EQ(MultyPhotos::geometry(1), (std::vector<QRect>{QRect(0, 0, 100, 100)}));
    EXPECT_EQ(MultyPhotos::geometry(2), (std::vector<QRect>{QRect(0, 0, 90, 90), QRect(10, 10, 90, 90)}));
    EXPECT_EQ(
        MultyPhotos::geometry(7),
        (std::vector<QRect>{QRect(0, 0, 80, 80), QRect(10, 10, 80, 80), QRect(20, 20, 80, 80), QRect(30, 30, 80, 80)}));
}

// Owns the screen under test. A test that hands the screen to a navigator releases it first, which
// leaves the pointer null and makes the reset in TearDown a no-op.
class PreOrderScreenTest : public CartTest {
protected:
    std::unique_ptr<PreOrderScreen> screen;

    // Shows a new screen on the stored cart and returns once it has settled. The returned pointer
    // stays owned by the fixture. A second call replaces the earlier screen, which is destroyed
    // only after the new one has been constructed.
    PreOrderScreen *openScreen(ModelItemPreOrderPtr incoming = nullptr)
    {
        screen = std::make_unique<PreOrderScreen>(PreOrderScreen::Args{std::move(incoming)});
        screen->resize(1280, 900);
        screen->show();
        // Both conditions are needed: isQuoting() could also be false before the first quotation
        // has begun, so the merge has to be over too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isMerged() && !screen->quotation()->isQuoting(); }, kvWaitLimitMs));
        // Runs what the end of the quotation may have left in the event queue, before a test reads
        // labels.
        QCoreApplication::processEvents();
        return screen.get();
    }
    void TearDown() override
    {
        // Dialogs go first, while the screen they may refer to still exists, and the screen goes
        // before the base fixture takes down what it works with.
        closeDialogs();
        screen.reset();
        CartTest::TearDown();
    }
};

TEST_F(PreOrderScreenTest, StoredCartIsListedAndQuoted)
{
    storeCart(fixtureCart());
    openScreen();
    EXPECT_EQ(screen->countLabel()->text(), "stai ordinando 2 prodotti.");
    ASSERT_EQ(screen->cards().size(), 2);
    ASSERT_EQ(lab->requestsTo("get_quote").size(), 1u);
    const Json sent = lab->requestsTo("get_quote").back().json()["quote_details"];
    // Accessories are quoted as entries of their own: two lines plus the book's two accessories
    // make four.
    ASSERT_EQ(sent.size(), 4u);
    // The prints line comes last. Its copies are the sum over its photos, and the count is sent as
    // a string.
    EXPECT_EQ(sent[3]["number_of_copies"], "7");
    EXPECT_EQ(ids(storedCart()), QStringList({"A", "P"})); // nothing added

    // Fake lab: 3 x (19.90 + 0.60 x 24) for the book, 10 each accessory, 7 x 0.19.
    EXPECT_FALSE(screen->totalCaption()->isHidden());
    EXPECT_FALSE(screen->totalLabel()->text().isEmpty());
    ItemPreOrder *book = screen->cards()[0];
    EXPECT_FALSE(book->priceLabel()->text().isEmpty());
    ASSERT_EQ(book->childViews().size(), 2);
    EXPECT_FALSE(book->childViews()[1]->priceLabel()->text().isEmpty());
    EXPECT_TRUE(screen->proceedButton()->isVisibleTo(screen.get()));
}

TEST_F(PreOrderScreenTest, EmptyCartShowsThePanelAndSendsNothing)
{
    // No quotation is sent for an empty cart, yet the wait in openScreen still ends, because the
    // merge completes and nothing is being quoted.
    openScreen();
    EXPECT_TRUE(screen->emptyPanel()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->proceedButton()->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->totalCaption()->isHidden());
    EXPECT_TRUE(screen->totalLabel()->isHidden());
    EXPECT_TRUE(lab->requestsTo("get_quote").empty());
}

TEST_F(PreOrderScreenTest, TotalsFollowTheReply)
{
    storeCart({line("A", 4001, 0)});
    struct TotalCase {
        Json reply;
        bool caption;
        const char *struck;
        const char *total;
    };
    // The struck total depends on the "discount" key: the second reply has both prices but no
    // discount, so only the lower one shows. Without a discounted price the total reads "da
    // verificare", and a reply with code 400 hides the caption and leaves both texts empty.
    const std::vector<TotalCase> cases = {
        {{{"code", 200}, {"product_price", "€ 20,00"}, {"product_price_discount", "€ 18,00"}, {"discount", "10%"}},
         true,
         "€ 20,00",
         "€ 18,00"},
        {{{"code", 200}, {"product_price", "€ 20,00"}, {"product_price_discount", "€ 18,00"}}, true, "", "€ 18,00"},
        {{{"code", 200}, {"product_price", "€ 20,00"}}, true, "", "da verificare"},
        {{{"code", 400}, {"message", "no"}}, false, "", ""},
    };
    for (const TotalCase &c : cases) {
        // Has to be queued before openScreen, because the screen asks for its quotation as it
        // opens. One script serves one request, so each pass needs its own.
        lab->scriptOnce("get_quote", FakeLab::Script::reply(c.reply));
        openScreen();
        SCOPED_TRACE(c.reply.dump());
        EXPECT_EQ(screen->totalCaption()->isVisibleTo(screen.get()), c.caption);
        EXPECT_EQ(screen->struckTotalLabel()->text(), c.struck);
        EXPECT_EQ(screen->totalLabel()->text(), c.total);
        EXPECT_TRUE(screen->cards()[0]->priceLabel()->text().isEmpty()); // no entries in these replies
    }
}

// Two quotations overlap: the older one answers last and is dropped, and
// the screen stays busy until both are back.
TEST_F(PreOrderScreenTest, StaleQuotationIsIgnored)
{
    storeCart({line("A", 4001, 0)});
    // The quotation made on opening is over before the scripts are queued, so it can't use up
    // either of them.
    openScreen();
    KvCartQuotation *quotation = screen->quotation();
    Json slow = {{"code", 200}, {"product_price_discount", "VECCHIO"}};
    Json fast = {{"code", 200}, {"product_price_discount", "NUOVO"}};
    FakeLab::Script late = FakeLab::Script::reply(slow);
    // Long enough for the second request to be sent and answered while the first is still waiting.
    late.delayMs = 600;
    // Scripts are handed out in the order they were queued, so the first request gets the late
    // reply and the second the fast one.
    lab->scriptOnce("get_quote", late);
    lab->scriptOnce("get_quote", FakeLab::Script::reply(fast));
    bool firstDone = false;
    bool secondDone = false;
    // The lambdas outlive their tasks: the tasks read the captures on resuming.
    auto runFirst = [&]() -> QCoro::Task<> {
        co_await quotation->run();
        firstDone = true;
    };
    auto runSecond = [&]() -> QCoro::Task<> {
        co_await quotation->run();
        secondDone = true;
    };
    auto first = runFirst();
    // Two requests are the one from opening and the one from runFirst. Starting the second run
    // earlier could let it reach the lab first and take the slow reply, which would turn the test
    // around.
    ASSERT_TRUE(waitForRequests("get_quote", 2));
    auto second = runSecond();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondDone; }, kvWaitLimitMs));
    EXPECT_EQ(quotation->quotation()->productPriceDiscount, "NUOVO");
    EXPECT_TRUE(quotation->isQuoting()); // the older request is still out
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstDone; }, kvWaitLimitMs));
    // The older reply has arrived by now, and its "VECCHIO" must not have replaced the newer
    // price.
    EXPECT_EQ(quotation->quotation()->productPriceDiscount, "NUOVO");
    EXPECT_FALSE(quotation->isQuoting());
}

// A change of copies is stored and quoted again; the price of the old
// count is not shown meanwhile.
TEST_F(PreOrderScreenTest, CopiesChangeIsStoredAndQuoted)
{
    storeCart({line("A", 4001, 0)});
    openScreen();
    // The pointer is used again after the second quotation, so the test relies on the screen
    // updating this card and not replacing it.
    ItemPreOrder *card = screen->cards()[0];
    const QString before = card->priceLabel()->text();
    ASSERT_FALSE(before.isEmpty());
    card->upButton()->click();
    QCoreApplication::processEvents();
    // Empty while quoting, or already the new count's price.
    EXPECT_NE(card->priceLabel()->text(), before);
    // The request count is part of the condition because isQuoting() alone might still be false
    // before the new request goes out. Two means the one on opening and the one for the new count.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lab->requestsTo("get_quote").size() == 2 && !screen->quotation()->isQuoting(); }, kvWaitLimitMs));
    // The click has to reach the stored cart as well as the request, or reopening the cart would
    // bring back the old count.
    EXPECT_EQ(storedCart()[0]->num_cpy_composer, 2);
    EXPECT_EQ(lab->requestsTo("get_quote").back().json()["quote_details"][0]["number_of_copies"], "2");
    EXPECT_NE(card->priceLabel()->text(), before);
}

TEST_F(PreOrderScreenTest, IncomingLineIsMergedAndDeleteAsksFirst)
{
    storeCart(fixtureCart());
    // The incoming line has no guid of its own yet.
    openScreen(line({}, 4001, 0));
    EXPECT_EQ(screen->cards().size(), 3);
    EXPECT_EQ(screen->countLabel()->text(), "stai ordinando 3 prodotti.");

    // askDelete only puts the question; rejecting it has to leave the three lines stored.
    screen->askDelete(QStringLiteral("P"));
    ASSERT_EQ(openDialogs().size(), 1);
    closeDialogs(); // "NO"
    EXPECT_EQ(storedCart().size(), 3u);

    // Calls the deletion itself, as the question was covered above. It is a coroutine, so runTask
    // drives it to its end before the cart is read.
    runTask(screen->deleteLine(QStringLiteral("P")));
    QCoreApplication::processEvents();
    // The merged line's guid isn't known in advance, so it is taken from the cart. What this
    // checks is that two lines are left and "A" is still the first.
    EXPECT_EQ(ids(storedCart()), QStringList({"A", ids(storedCart())[1]}));
    EXPECT_EQ(screen->cards().size(), 2);

    runTask(screen->deleteLine(QStringLiteral("A")));
    QCoreApplication::processEvents();
    // One line left switches the label to the singular "prodotto".
    EXPECT_EQ(screen->countLabel()->text(), "stai ordinando 1 prodotto.");
}

TEST_F(PreOrderScreenTest, ProceedWithoutLoginAsksNothing)
{
    storeCart(fixtureCart());
    openScreen();
    // The flag is static and would outlast this test. It is set back to true below, and only
    // EXPECT checks stand in between, so a failed check doesn't skip that.
    ConstantsKv::userIsLogged = false;
    screen->proceed();
    // Without a customer the cart leaves for the login (tested with a
    // navigator beside the login screen); no upload question shows.
    bool asksUpload = false;
    for (QDialog *d : openDialogs())
        for (QLabel *l : d->findChildren<QLabel *>())
            asksUpload |= l->text() == PreOrderScreen::uploadText;
    EXPECT_FALSE(asksUpload);
    // Clears whatever the first call opened, so that the second search sees only dialogs from the
    // second call.
    closeDialogs();
    ConstantsKv::userIsLogged = true;
    screen->proceed();
    bool asked = false;
    for (QDialog *d : openDialogs())
        for (QLabel *l : d->findChildren<QLabel *>())
            asked |= l->text() == PreOrderScreen::uploadText;
    EXPECT_TRUE(asked);
}

// "Modifica" of a composed line: the editor gets a copy of the project, for
// its door to install, and every choice it was made with; making the
// arguments leaves the working document alone.
TEST(PreOrderEdit, EditorGetsTheProjectAndItsChoices)
{
    // The composer's lists are static and shared by the whole process, so they are reset before
    // the test and again at its end.
    DragDropComposer::resetForTests();
    // Serves as a marker in the working document: if editorArgs installed the project, this single
    // text would no longer be the list's only entry.
    DragDropComposer::listTextComposerInPage->push_back(std::make_shared<KvTextComposer>());

    auto l = withProject(line("A", 1011, 3), "folderA", 3);
    // A reference into the line, so the choices set below reach the line that editorArgs reads.
    ProjectComposerModel &project = *l->project_composer_model;
    ProductOptionsModel option;
    option.idproduct = 77;
    project.productOptionsModel = option;
    ThemeModel theme;
    theme.name = QStringLiteral("Mare");
    project.selectedTheme = theme;
    project.selectedSubThemes = std::vector<SubThemeDetails>{SubThemeDetails{}};
    FashionItem size;
    size.key = QStringLiteral("TAGLIA");
    size.value = QStringLiteral("M");
    project.selectedFashionOption = std::vector<FashionItem>{size};

    const ComposerArgs args = PreOrderScreen::editorArgs(*l);
    EXPECT_EQ(args.compositionMode, 0);
    EXPECT_EQ(args.guidInPreOrder, "A");
    EXPECT_EQ(args.folderProject, "folderA");
    EXPECT_EQ(args.productOptionsModel->idproduct, 77);
    EXPECT_EQ(args.selectedTheme->name, "Mare");
    EXPECT_EQ(args.selectedSubThemes->size(), 1u);
    ASSERT_TRUE(args.selectedFashionOption);
    EXPECT_EQ(args.selectedFashionOption->front().value, "M");
    EXPECT_EQ(DragDropComposer::listTextComposerInPage->size(), 1u) << "nothing installed yet";
    EXPECT_TRUE(DragDropComposer::listPagesComposer->empty());
    // Says that the arguments carry a finished project, found in madeProject with its three pages.
    ASSERT_EQ(args.document, ComposerArgs::Document::Made);
    ASSERT_TRUE(args.madeProject);
    ASSERT_EQ(args.madeProject->listPagesComposer->size(), 3u);
    // The editor's changes stay out of the cart's line until it hands one back.
    args.madeProject->listPagesComposer->clear();
    EXPECT_EQ(project.listPagesComposer->size(), 3u);
    DragDropComposer::resetForTests();
}

// "Modifica" of a prints line opens the prints screen on copies of its photos.
TEST_F(PreOrderScreenTest, PrintsLineOpensThePrintsScreen)
{
    storeCart(fixtureCart());
    Navigator navigator;
    navigator.resize(1280, 900);
    openScreen();
    // The navigator takes over the screen. After release() the fixture's pointer is null, so
    // TearDown doesn't delete the screen a second time.
    navigator.push(screen.release());
    auto *cart = qobject_cast<PreOrderScreen *>(navigator.top());
    cart->editLine(QStringLiteral("P"));
    auto *prints = qobject_cast<CropFillScreen *>(navigator.top());
    ASSERT_TRUE(prints);
    ASSERT_EQ(prints->args().photos->size(), 3u);
    EXPECT_EQ(prints->args().photos->at(1)->Photo_Guid, "p2");
    // The guid above shows that it is the same photo, this that it is another object: a change
    // made in the prints screen must not reach the cart's line directly.
    EXPECT_NE(prints->args().photos->at(1).get(), KvCartService::instance().lines()[1]->kv_photos->at(1).get());
    EXPECT_EQ(prints->args().variant.idProduct, 2011);
}
