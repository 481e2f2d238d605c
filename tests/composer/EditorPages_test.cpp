/*
 * Drives the photo-album editor from the outside: every test opens an EditorWindow on a new
 * folder, acts through the ComposerScreen and its helpers, and checks what came of it. The album
 * lives in static lists of DragDropComposer (pages, placed photos, texts, undo steps), so tests
 * both arrange and inspect state there without going through the screen. Coroutines such as
 * changePage are handed to runTask, while calls that start work and return are followed by settle
 * or a bounded wait. Commands that ask a question first are answered through confirm, and price
 * requests go to the fake lab, whose replies are scripted just before the call that uses them.
 */
#include "EditorLabFixture.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/widgets/IconTextButton.h"
#include "services/EndpointCall.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>

using namespace editortest;

namespace {

// Adds shortcuts over the static album model to the shared fixture. Apart from previewFolder,
// confirm and lastQuoteLine, they read or change DragDropComposer state, so their results depend
// on which album is open at that moment.
class EditorPagesTest : public EditorLabTest {
protected:
    // Filters the one list that holds the placed photos of the whole album, backgrounds included.
    // The result shares ownership of the elements: a photo deleted later is still readable through
    // it, and a change made through it reaches the album. Photos added afterwards do not appear in
    // it.
    static std::vector<KvPhotoComposerPtr> photosOn(qint64 page)
    {
        std::vector<KvPhotoComposerPtr> out;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            if (e->indexPageContained == page)
                out.push_back(e);
        return out;
    }
    // Gives a reference into the live list, so an assignment such as page(3).hidden_in_preview = 1
    // changes the album itself. The index counts from the cover, which is page 0.
    static ComposerPageModel &page(qint64 i) { return *DragDropComposer::listPagesComposer->at(size_t(i)); }
    // Counts the cover and hidden pages too: with 12 pages the last index is 11. The signed type
    // lets pageCount() - 1 be compared with the page index directly.
    static qint64 pageCount() { return qint64(DragDropComposer::listPagesComposer->size()); }

    // Nothing is put between the storage path and the folder name, so the storage path has to end
    // with its own separator.
    QString previewFolder(const QString &folder)
    {
        return ConstantsKv::PathDocumentsStorage + folder + QStringLiteral("/preview/");
    }

    // Tries the press again and again while events run, because the dialog may not be up yet, and
    // stops at the first press that succeeds. It gives false once the wait limit passes, so
    // callers assert on it before checking any effect of the command.
    bool confirm()
    {
        return QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs);
    }

    // Reads the newest recorded request, which with several requests under way need not be the one
    // the test has just caused. Before the first request it gives a null Json instead of calling
    // back() on an empty list.
    Json lastQuoteLine()
    {
        const auto requests = lab->requestsTo("get_quote");
        return requests.empty() ? Json() : requests.back().json()["quote_details"][0];
    }

    // Creates the photo's files and places it through the editor's own selection code, outside any
    // layout box. No page is set here, so callers change to the wanted page first. The 100 by 70
    // is the size of the element on the page, independent of the pixel size of the files.
    KvPhotoComposerPtr freePhoto(ComposerScreen *editor, const QString &folder, const QString &name)
    {
        const KvPhotoPtr photo =
            makePhoto(ConstantsKv::PathDocumentsStorage + folder, name, Qt::red, QSize(300, 200), QSize(150, 100));
        auto e = std::make_shared<KvPhotoComposer>(*photo);
        e->width = 100;
        e->height = 70;
        editor->selection()->addElementInPage(e);
        return e;
    }
};

TEST_F(EditorPagesTest, PagingSkipsHiddenPagesRendersTheTextsLeftAndStartsAFreshHistory)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    const KvTextComposerPtr text = addText(editor, 2, QStringLiteral("ciao"));
    // A written text in a layout box holds the box in page units.
    auto box = std::make_shared<ElmentDimension>();
    box->left = 100;
    box->top = 2000;
    box->width = 3400;
    box->height = 300;
    box->GuIdInComposer = QStringLiteral("boxed-caption");
    page(2).elements->texts = std::make_shared<ElmentDimensionList>(ElmentDimensionList{box});
    auto boxed = std::make_shared<KvTextComposer>(QStringLiteral("didascalia"));
    // The shared GuIdInComposer is what ties the text to its box, and inLayout marks it as boxed.
    // Both are set by hand because this text goes straight into the album's list and not through
    // the editor.
    boxed->GuIdInComposer = box->GuIdInComposer;
    boxed->inLayout = 1;
    boxed->indexPageContained = 2;
    boxed->width = 3400;
    boxed->height = 300;
    DragDropComposer::listTextComposerInPage->push_back(boxed);
    settle();
    page(3).hidden_in_preview = 1;
    // The keys are copied out because the pool entries are rewritten by the page change;
    // afterwards each entry is compared with the old key at the same position.
    std::vector<QString> poolKeys;
    for (const GlobalKeyPreview &entry : DragDropComposer::listGlobalKeyPreview_Text)
        poolKeys.push_back(entry.key);
    ASSERT_EQ(poolKeys.size(), 50u);

    runTask(editor->changePage(3));
    // A hidden target is passed in the direction of travel: asking for 3 from page 2 lands on 4,
    // and further down asking for 3 from page 4 lands on 2.
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 4) << "forward over the hidden page";
    // The text pool was freed for the new page and keeps its keys.
    ASSERT_EQ(DragDropComposer::listGlobalKeyPreview_Text.size(), poolKeys.size());
    for (size_t i = 0; i < poolKeys.size(); ++i) {
        const GlobalKeyPreview &entry = DragDropComposer::listGlobalKeyPreview_Text[i];
        EXPECT_EQ(entry.key, poolKeys[i]);
        EXPECT_NE(entry.guid, text->GuIdInComposer) << "entry " << i << " still held by the page left";
        EXPECT_NE(entry.guid, boxed->GuIdInComposer) << "entry " << i << " still held by the page left";
    }
    // The text of the page left has its picture, named after that page and
    // inside the project's preview folder, at the page's own resolution: as
    // many pixels per on-screen pixel as the page has units there.
    ASSERT_TRUE(text->fullPathPng);
    const QFileInfo rendered(*text->fullPathPng);
    EXPECT_TRUE(rendered.exists());
    // The page number is padded to four digits, so a text on page 2 gives text_0002_ followed by
    // its identifier.
    EXPECT_EQ(rendered.fileName(), QStringLiteral("text_0002_") + text->GuIdInComposer + QStringLiteral(".png"));
    EXPECT_TRUE(KvFiles::isInside(previewFolder(folder), rendered.absoluteFilePath()));
    const PageFit fit = PageFit::compute(page(2), editor->areas().pageAreaWidth, editor->areas().pageAreaHeight,
                                         DragDropComposer::marginCutPage, DragDropComposer::marginCutCover);
    // Page units per on-screen pixel, held between 1 and 8. A page 3600 units wide drawn 600
    // pixels wide would give 6, and a text 200 by 30 on screen would then be rendered at 1200 by
    // 180.
    const double ratio = std::clamp(double(*page(2).width) / fit.wPage, 1.0, 8.0);
    // At the upper limit the expected size would come from the clamp and no longer from the page's
    // width, so the checks below would not measure the ratio.
    ASSERT_LT(ratio, 8.0) << "the fixture's page is drawn larger than an eighth of its units";
    const QSize textSize = QImageReader(rendered.absoluteFilePath()).size();
    EXPECT_NEAR(textSize.width(), 200 * ratio, 1.0);
    EXPECT_NEAR(textSize.height(), 30 * ratio, 1.0);
    // The box text covers the box's units on the page, whatever its size on
    // screen.
    ASSERT_TRUE(boxed->fullPathPng);
    const QSize boxedSize = QImageReader(*boxed->fullPathPng).size();
    // The width may differ by 2 percent, 68 pixels here. The proportions are checked apart, 3400 /
    // 300 being about 11.33, so a picture of the right width but stretched in height still fails.
    EXPECT_NEAR(boxedSize.width(), 3400, 3400 * 0.02);
    EXPECT_NEAR(double(boxedSize.width()) / boxedSize.height(), 3400.0 / 300.0, 0.2);
    settle();
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u) << "only the snapshot taken on arrival";
    // The snapshot keeps the rendering: a step back never loses it.
    for (const KvTextComposerPtr &t : *DragDropComposer::listUndoRedo.front().listTextComposerInPage) {
        if (t->GuIdInComposer == text->GuIdInComposer) {
            EXPECT_EQ(t->fullPathPng, text->fullPathPng);
        }
    }

    runTask(editor->changePage(3));
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 2) << "backward over the hidden page";
    // With the last page hidden there is no page beyond it to move on to, so the search has to
    // turn back: of 12 pages, index 11 is hidden and the change ends on 10.
    page(pageCount() - 1).hidden_in_preview = 1;
    runTask(editor->changePage(pageCount() - 1));
    EXPECT_EQ(DragDropComposer::indexCurrentPage, pageCount() - 2) << "a hidden last page lands in range";
}

TEST_F(EditorPagesTest, AClickWhileTextsRenderSurvivesThePageChange)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // Two texts give the page being left something to render, so that the change of page still has
    // work under way when the photo is tapped.
    addText(editor, 2, QStringLiteral("uno"), 20);
    addText(editor, 2, QStringLiteral("due"), 60);
    settle();
    // Unlike changePage elsewhere, this is not run to its end. The index is already 3 on the next
    // line, and the tap that follows comes before the wait for the editor to settle.
    editor->goToPage(3);
    ASSERT_EQ(DragDropComposer::indexCurrentPage, 3);
    const std::vector<KvPhotoComposerPtr> photos = photosOn(3);
    ASSERT_FALSE(photos.empty());
    editor->selection()->callBackOnTapElementInPage(photos.front());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->isSettled(); }, kvWaitLimitMs));
    settle();
    // The late end of the page change must not clear or replace a selection made on the new page
    // in the meantime.
    EXPECT_EQ(DragDropComposer::selectedElementComposer, photos.front());
}

// The photos of the page landed on are read on workers first: two clicks in
// a row while they are read land on the page of the second, which arrives
// drawn, and the first never shows after it.
TEST_F(EditorPagesTest, PagesAskedForWhilePhotosAreReadLandOnTheLastOne)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    ASSERT_FALSE(photosOn(3).empty());
    ASSERT_FALSE(photosOn(4).empty());
    std::vector<qint64> shown;
    // Notes the current page at every change signal and drops immediate repeats, so the list holds
    // the pages in the order in which they became current. A page shown for a moment is caught
    // too, which a look at the final index would miss.
    const QMetaObject::Connection watch = QObject::connect(&KvChanges::instance(), &KvChanges::changed, [&shown] {
        if (shown.empty() || shown.back() != DragDropComposer::indexCurrentPage)
            shown.push_back(DragDropComposer::indexCurrentPage);
    });
    // Nothing held: both changes wait for their photos.
    ComposerImageStore::instance().resetForTests();
    editor->goToPage(3);
    editor->goToPage(4);
    // Both conditions are needed: the index may already be 4 while the editor still has work to
    // finish.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DragDropComposer::indexCurrentPage == 4 && editor->isSettled(); },
                                kvWaitLimitMs));
    settle();
    // The connection has no context object to end it, and its lambda holds a reference to the
    // local list. It has to be cut before that list goes out of scope, or a later signal would
    // write into a dead object.
    QObject::disconnect(watch);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 4);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 3), 0) << "the page asked for first never shows";
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u) << "one arrival";
    ASSERT_NE(editor->canvas(), nullptr);
    EXPECT_FALSE(editor->canvas()->canvasItems().isEmpty());
}

TEST_F(EditorPagesTest, AutoSaveOnAPageChangeStoresTheProject)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    editor->saving()->openSaveDialog();
    auto *name = w.window->findChild<QLineEdit *>(QStringLiteral("saveProjectName"));
    auto *autoSave = w.window->findChild<QCheckBox *>(QStringLiteral("saveProjectAutoSave"));
    ASSERT_TRUE(name && autoSave);
    name->setText(QStringLiteral("Vacanze"));
    autoSave->setChecked(true);
    // Rejecting closes the dialog without pressing its save button. The name and the check mark
    // are still expected to hold, since the page change below stores both.
    qobject_cast<QDialog *>(name->window())->reject();
    settle();
    // Sets the starting point: editing the dialog has stored nothing by itself, so a project found
    // later must come from the page change.
    ASSERT_FALSE(runTask(StaticFunctionComposer::LoadProject(folder)));

    runTask(editor->changePage(2));
    ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));
    const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->projectName, QStringLiteral("Vacanze"));
    // A stored project with no automatic-save value counts as false, so the check also fails when
    // the setting was left out.
    EXPECT_TRUE(stored->autoSave.value_or(false));
}

TEST_F(EditorPagesTest, PagingStripOffersWhatThePagePositionAllows)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // Looks the widget up by name at each call, so a strip built anew after a page change is read
    // afresh. A missing widget counts as not shown. isHidden asks about the widget itself, whereas
    // isVisible would also depend on its parents being on screen.
    auto shown = [&](const char *name) {
        QWidget *b = editor->findChild<QWidget *>(QString::fromLatin1(name));
        return b && !b->isHidden();
    };
    runTask(editor->changePage(0));
    settle();
    EXPECT_FALSE(shown("firstPage"));
    EXPECT_FALSE(shown("previousPage"));
    EXPECT_TRUE(shown("nextPage"));
    EXPECT_TRUE(shown("addPage")) << "min and max sheets differ";
    // The limit for deleting is 12 sheets plus the cover, 13 in all; the album's 12 pages include
    // the cover, and 12 is not greater than 13.
    EXPECT_FALSE(shown("deletePage")) << "12 pages do not outnumber 12 sheets and the cover";
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("pageLabel"))->text(), QStringLiteral("Copertina"));

    auto *drop = editor->findChild<AppInputDropDown *>(QStringLiteral("goToPage"));
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->combo()->count(), pageCount());
    // The hiding alone is not expected to refresh the strip; the page change that follows does
    // that, after which the list offers 11 of the 12 pages.
    page(5).hidden_in_preview = 1;
    runTask(editor->changePage(pageCount() - 1));
    settle();
    EXPECT_TRUE(shown("firstPage"));
    EXPECT_FALSE(shown("nextPage"));
    EXPECT_FALSE(shown("lastPage"));
    // Fetched again because the page change may have replaced the widget, and the old pointer
    // would then no longer be valid.
    drop = editor->findChild<AppInputDropDown *>(QStringLiteral("goToPage"));
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->combo()->count(), pageCount() - 1) << "hidden pages are not offered";

    // The "next" button on page 1 goes to page 2.
    runTask(editor->changePage(1));
    settle();
    qobject_cast<QAbstractButton *>(editor->findChild<QWidget *>(QStringLiteral("nextPage")))->click();
    // The click only starts the page change, so arrival has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::indexCurrentPage == 2; }, kvWaitLimitMs));
}

TEST_F(EditorPagesTest, PriceIsAskedForThePagesWithoutTheCoverAndShownAsAnswered)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // The quote asked at opening has to be answered first, or its reply could mix with the
    // scripted ones below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->chrome()->quotation().has_value(); }, kvWaitLimitMs));
    EXPECT_EQ(lastQuoteLine()["number_of_pages"], "11") << "12 pages in use, the cover not counted";
    EXPECT_EQ(lastQuoteLine()["number_of_copies"], "1");
    EXPECT_EQ(lastQuoteLine()["id_product"], "1011");
    auto *shownPrice = editor->findChild<QLabel *>(QStringLiteral("priceShown"));
    auto *fullPrice = editor->findChild<QLabel *>(QStringLiteral("priceFull"));
    ASSERT_TRUE(shownPrice && fullPrice);

    // One scripted answer and the labels it should lead to: shown is the text of the main price,
    // struck tells whether the full price appears, and full is compared only when struck is true.
    struct Case {
        const char *what;
        FakeLab::Script script;
        QString shown;
        bool struck;
        QString full;
    };
    // A successful answer without product_price_discount shows the text asking for a check, even
    // though product_price is filled in. With a discount, 30,00 less 10% is 27,00, and both
    // amounts appear exactly as the server wrote them. A refusal in the body and a failed HTTP
    // status both leave the price blank.
    const Case cases[] = {
        {"no discounted price", FakeLab::Script::reply({{"code", 200}, {"message", ""}, {"product_price", "30,00"}}),
         QStringLiteral("da verificare"), false, QString()},
        {"discount",
         FakeLab::Script::reply({{"code", 200},
                                 {"message", ""},
                                 {"product_price", "30,00"},
                                 {"discount", "10%"},
                                 {"product_price_discount", "27,00"}}),
         QStringLiteral("27,00"), true, QStringLiteral("30,00")},
        {"refused", FakeLab::Script::reply({{"code", -1}, {"message", "no"}}), QString(), false, QString()},
        {"server error", FakeLab::Script::status(500), QString(), false, QString()},
    };
    for (const Case &c : cases) {
        lab->scriptOnce("get_quote", c.script);
        runTask(editor->chrome()->doGetQuote());
        // The same two labels serve all four cases, so the blank results also show that the price
        // of the case before is cleared.
        EXPECT_EQ(shownPrice->text(), c.shown) << c.what;
        EXPECT_EQ(!fullPrice->isHidden(), c.struck) << c.what;
        if (c.struck) {
            EXPECT_EQ(fullPrice->text(), c.full);
            EXPECT_TRUE(fullPrice->font().strikeOut());
        }
    }
}

// A refused token renews the token and forgets the customer, and fails the
// request that met it: the price comes back on the renewed token; a price
// lost to a refusal later in the run, when no renewal follows, comes back
// with the customer's new login.
TEST_F(EditorPagesTest, APriceLostToARefusedTokenComesBackWithTheSession)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->chrome()->quotation().has_value(); }, kvWaitLimitMs));
    auto *shownPrice = editor->findChild<QLabel *>(QStringLiteral("priceShown"));
    ASSERT_TRUE(shownPrice);
    const QString price = shownPrice->text();
    ASSERT_FALSE(price.isEmpty());
    const FakeLab::Script refused = FakeLab::Script::reply({{"code", -100}, {"message", "Token scaduto"}});

    // Opening the editor has already caused requests, so the counts are taken here and the checks
    // below look at the difference from them.
    const size_t asked = lab->requestsTo("get_quote").size();
    const size_t authenticated = lab->requestsTo("auth").size();
    lab->scriptOnce("get_quote", refused);
    runTask(editor->chrome()->doGetQuote());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->chrome()->quotation().has_value(); }, kvWaitLimitMs))
        << "the price stays blank after the renewal";
    EXPECT_EQ(lab->requestsTo("auth").size(), authenticated + 1) << "the token was renewed";
    // Two more quotes: the one refused for its token and the one repeated on the renewed token.
    EXPECT_EQ(lab->requestsTo("get_quote").size(), asked + 2);
    EXPECT_EQ(shownPrice->text(), price);
    EXPECT_EQ(lastQuoteLine()["number_of_pages"], "11");

    lab->scriptOnce("get_quote", refused);
    runTask(editor->chrome()->doGetQuote());
    // Lets any follow-up request go out before the count is read; just one more is expected, the
    // refused one itself.
    settle();
    EXPECT_FALSE(editor->chrome()->quotation().has_value()) << "one renewal a run: the second refusal fails";
    EXPECT_EQ(shownPrice->text(), QString());
    EXPECT_EQ(lab->requestsTo("get_quote").size(), asked + 3);

    ASSERT_TRUE(runTask(EndpointCall::doLogin({}, "demo@kelvora.example", "0", "", "demo1234", "")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->chrome()->quotation().has_value(); }, kvWaitLimitMs))
        << "the price stays blank after a new login";
    EXPECT_EQ(shownPrice->text(), price);
    // Waiting once more before counting would expose a quote that keeps asking itself again after
    // the login. The total of four is two from the renewal, one refused, and one from the login.
    settle();
    EXPECT_EQ(lab->requestsTo("get_quote").size(), asked + 4) << "asked once more, not again and again";
}

TEST_F(EditorPagesTest, AnOlderPriceReplyNeverOverwritesANewerOne)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->chrome()->quotation().has_value(); }, kvWaitLimitMs));
    const size_t before = lab->requestsTo("get_quote").size();
    // The delay holds the first answer back for 400 ms, long enough for the second request to be
    // asked and answered in between.
    FakeLab::Script slow =
        FakeLab::Script::reply({{"code", 200}, {"message", ""}, {"product_price_discount", "VECCHIO"}});
    slow.delayMs = 400;
    lab->scriptOnce("get_quote", slow);
    // Held, not launched: the test waits below for its late answer.
    QCoro::Task<> old = editor->chrome()->doGetQuote();
    // The second reply may be scripted only once the first request has reached the lab and taken
    // the slow one; otherwise the two replies could go to the wrong requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lab->requestsTo("get_quote").size() > before; }, kvWaitLimitMs));
    lab->scriptOnce("get_quote",
                    FakeLab::Script::reply({{"code", 200}, {"message", ""}, {"product_price_discount", "NUOVO"}}));
    runTask(editor->chrome()->doGetQuote());
    EXPECT_EQ(editor->chrome()->quotation()->productPriceDiscount, QStringLiteral("NUOVO"));
    // Runs the first request through to its late answer, which has to be dropped because a newer
    // quote is already in place.
    runTask(std::move(old));
    EXPECT_EQ(editor->chrome()->quotation()->productPriceDiscount, QStringLiteral("NUOVO"));
}

TEST_F(EditorPagesTest, AddingAndDeletingPagesAsksForANewPrice)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->chrome()->quotation().has_value(); }, kvWaitLimitMs));
    // The page numbers used below rest on this: 12 pages with the cover, quoted as 11, then 13
    // after the addition, quoted as 12.
    ASSERT_EQ(pageCount(), 12);
    const size_t asked = lab->requestsTo("get_quote").size();

    editor->pageCommands()->callBackAddPage();
    EXPECT_EQ(pageCount(), 13);
    // A quote asked at opening may still be on its way: wait for the one
    // that counts the added page.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lab->requestsTo("get_quote").size() > asked && lastQuoteLine()["number_of_pages"] == "12"; }, kvWaitLimitMs));
    // Taken after the quote for the added page has arrived, so that the refused addition has to
    // cause a request of its own.
    const size_t afterAdd = lab->requestsTo("get_quote").size();

    // The full list has 13 pages: no more.
    editor->pageCommands()->callBackAddPage();
    EXPECT_EQ(pageCount(), 13);
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Hai raggiunto il numero massimo di pagine per il fotolibro.")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lab->requestsTo("get_quote").size() > afterAdd; }, kvWaitLimitMs));
    EXPECT_EQ(lastQuoteLine()["number_of_pages"], "12") << "a refused add quotes the unchanged count";
    closeDialogs();

    runTask(editor->changePage(0));
    editor->pageCommands()->callBackDelPage();
    // The cover is refused only after the question has been answered, so the confirmation has to
    // be given here as well.
    ASSERT_TRUE(confirm());
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Non puoi eliminare la copertina")));
    closeDialogs();

    // Counts the requests that quote 11 pages instead of looking at the newest one. The opening
    // quote already said 11, so the deletion is recognised by this count growing.
    auto quotedEleven = [&] {
        const auto requests = lab->requestsTo("get_quote");
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto &r) { return r.json()["quote_details"][0]["number_of_pages"] == "11"; });
    };
    const auto elevenBefore = quotedEleven();
    // Index 12 is the last of 13 pages. Deleting it leaves no page there, so the editor moves to
    // the new last index, 11.
    runTask(editor->changePage(12));
    editor->pageCommands()->callBackDelPage();
    ASSERT_TRUE(confirm());
    EXPECT_EQ(pageCount(), 12);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 11);
    // Requests run side by side: any of them may arrive last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return quotedEleven() > elevenBefore; }, kvWaitLimitMs));
}

// --- page commands --------------------------------------------------------------

TEST_F(EditorPagesTest, DeletingTheSelectionTakesBoxPhotosOutAndMultiSelectionsAlong)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);

    // Nothing selected: refused after the confirmation, by panel.
    runTask(editor->changePage(5));
    settle();
    // The open panel decides the wording of the refusal, here the one for texts.
    editor->tapPanelManagement(ComposerPanel::Text);
    editor->pageCommands()->callBackDeleteElementInPage();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Vuoi eliminare l'oggetto selezionato?")));
    ASSERT_TRUE(confirm());
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Devi selezionare una testo per poterlo eliminare.")));
    closeDialogs();

    // A photo in a layout box: the box stays, empty.
    const std::vector<KvPhotoComposerPtr> boxed = photosOn(5);
    ASSERT_FALSE(boxed.empty());
    ASSERT_EQ(boxed.front()->inLayout, 1);
    // Kept by value, since the identifier is what the deleted photo is looked up by afterwards.
    const QString guid = boxed.front()->GuIdInComposer;
    editor->selection()->callBackOnTapElementInPage(boxed.front());
    editor->pageCommands()->callBackDeleteElementInPage();
    ASSERT_TRUE(confirm());
    EXPECT_FALSE(DragDropComposer::getKvPhotoLayout(guid));
    const auto &boxes = *page(5).elements->photos;
    // A box is emptied by clearing its GuIdInComposer while its entry stays in the list, so an
    // entry with no identifier is the sign of a freed box.
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const ElmentDimensionPtr &b) { return b->GuIdInComposer.isEmpty(); }));
    EXPECT_FALSE(DragDropComposer::selectedElementComposer);

    // The selected photo takes its multi-selected companions with it.
    const KvPhotoComposerPtr a = freePhoto(editor, folder, QStringLiteral("a"));
    const KvPhotoComposerPtr b = freePhoto(editor, folder, QStringLiteral("b"));
    const KvPhotoComposerPtr c = freePhoto(editor, folder, QStringLiteral("c"));
    const KvPhotoComposerPtr d = freePhoto(editor, folder, QStringLiteral("d"));
    settle();
    editor->selection()->callBackOnTapElementInPage(a);
    // Only the first photo is tapped; the next two are flagged directly in the model. The fourth
    // carries no flag and shows that the command does not take every free photo on the page.
    b->isMultiSelected = 1;
    c->isMultiSelected = 1;
    editor->pageCommands()->callBackDeleteElementInPage();
    ASSERT_TRUE(confirm());
    for (const auto &gone : {a, b, c})
        EXPECT_FALSE(DragDropComposer::getKvPhotoLayout(gone->GuIdInComposer));
    EXPECT_TRUE(DragDropComposer::getKvPhotoLayout(d->GuIdInComposer));
}

TEST_F(EditorPagesTest, EmptyingThePageAndDeletingBackgroundAndLayout)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    runTask(editor->changePage(2));
    settle();
    ASSERT_FALSE(photosOn(2).empty());
    editor->pageCommands()->callBackClearPage();
    ASSERT_TRUE(confirm());
    settle();
    EXPECT_TRUE(photosOn(2).empty());
    // A page without boxes may have no list at all or an empty one; either passes.
    EXPECT_FALSE(page(2).elements->photos && !page(2).elements->photos->empty()) << "the boxes do not come back";
    EXPECT_EQ(page(2).elements->element_background, QStringLiteral("#no_background"));

    // A background photo goes with the background.
    runTask(editor->changePage(3));
    const KvPhotoComposerPtr bg = freePhoto(editor, folder, QStringLiteral("bg"));
    // Two marks make this photo the background: its own flag and the page naming its thumbnail
    // path. The command has to undo both, removing the element and resetting the page.
    bg->isBackground = 1;
    page(3).elements->element_background = bg->kvPhoto.FullPath_TMB;
    page(3).elements->element_background_sx = QStringLiteral("sx.png");
    editor->pageCommands()->callBackDelBackGround();
    ASSERT_TRUE(confirm());
    EXPECT_FALSE(DragDropComposer::getKvPhotoLayout(bg->GuIdInComposer));
    EXPECT_EQ(page(3).elements->element_background, QStringLiteral("#no_background"));
    EXPECT_EQ(page(3).elements->element_background_sx, QString());

    // A graphic layout with an empty photo box, a box naming nothing and a
    // text box: the texts go, the layout becomes an empty classic one.
    runTask(editor->changePage(4));
    const std::vector<KvPhotoComposerPtr> onFour = photosOn(4);
    ASSERT_FALSE(onFour.empty());
    const KvPhotoComposerPtr kept = onFour.front();
    // The checks after the command read through this same handle, so they see what the command did
    // to the layout the page had before.
    auto layout = page(4).elements;
    auto ghost = std::make_shared<ElmentDimension>();
    // A box may carry an identifier that no placed photo has. Turning boxes into free photos has
    // to pass over such an entry without failing.
    ghost->GuIdInComposer = QStringLiteral("names-no-photo");
    layout->photos->push_back(ghost);
    layout->element_template_disabled = 1;
    auto textBox = std::make_shared<ElmentDimension>();
    textBox->GuIdInComposer = QStringLiteral("boxed-text");
    layout->texts = std::make_shared<ElmentDimensionList>(ElmentDimensionList{textBox});
    auto boxedText = std::make_shared<KvTextComposer>(QStringLiteral("nel box"));
    boxedText->GuIdInComposer = QStringLiteral("boxed-text");
    boxedText->indexPageContained = 4;
    boxedText->inLayout = 1;
    DragDropComposer::listTextComposerInPage->push_back(boxedText);
    const KvTextComposerPtr freeText = addText(editor, 4, QStringLiteral("libero"));
    editor->pageCommands()->callBackDelLayout();
    ASSERT_TRUE(confirm());
    EXPECT_FALSE(layout->photos);
    EXPECT_FALSE(layout->texts);
    EXPECT_EQ(layout->element_template_disabled, 0);
    EXPECT_EQ(layout->element_background, QStringLiteral("#no_background"));
    EXPECT_FALSE(DragDropComposer::getKvTextLayout(QStringLiteral("boxed-text")));
    EXPECT_TRUE(DragDropComposer::getKvTextLayout(freeText->GuIdInComposer)) << "free texts stay";
    // The box photo is now a free photo, uncropped.
    EXPECT_EQ(kept->inLayout, 0);
    EXPECT_FALSE(kept->kvPhoto.AreaCrop);
    // Once out of its box the photo can no longer take its measurements from there, so it needs a
    // size of its own.
    EXPECT_GT(kept->width, 0);
    EXPECT_TRUE(DragDropComposer::getKvPhotoLayout(kept->GuIdInComposer));
}

TEST_F(EditorPagesTest, BorderAndShadowOnAllPhotosToggle)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    runTask(editor->changePage(2));
    std::vector<KvPhotoComposerPtr> photos = photosOn(2);
    photos.push_back(freePhoto(editor, folder, QStringLiteral("free")));
    settle();
    KvEffectProperties some;
    some.applyBorder = 1;
    some.borderWidth = 9;
    // Starts from a mixed page: this photo has a border 9 wide and the free one was given none.
    // The command then still offers to apply, and brings every photo to the same width of 3.
    photos.front()->kvEffectProperties = some;

    editor->pageCommands()->callBackBorderAll();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Applica bordo")));
    ASSERT_TRUE(confirm());
    for (const KvPhotoComposerPtr &e : photos) {
        ASSERT_TRUE(e->kvEffectProperties);
        EXPECT_EQ(e->kvEffectProperties->applyBorder, 1);
        EXPECT_EQ(e->kvEffectProperties->borderWidth, 3.0);
        // As a 64-bit value this is 4294967295, not -1; a colour squeezed through a signed 32-bit
        // type would fail here.
        EXPECT_EQ(e->kvEffectProperties->borderColor, qint64(0xFFFFFFFF));
        EXPECT_EQ(e->kvEffectProperties->applyShadow, 0);
    }
    // Now that every photo has a border the same command offers to remove it. The effect
    // properties stay in place with applyBorder at 0, which the loop relies on when it reads them.
    editor->pageCommands()->callBackBorderAll();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Elimina bordo")));
    ASSERT_TRUE(confirm());
    for (const KvPhotoComposerPtr &e : photos)
        EXPECT_EQ(e->kvEffectProperties->applyBorder, 0);

    editor->pageCommands()->callBackShadowAll();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Applica ombra")));
    ASSERT_TRUE(confirm());
    for (const KvPhotoComposerPtr &e : photos) {
        EXPECT_EQ(e->kvEffectProperties->applyShadow, 1);
        EXPECT_EQ(e->kvEffectProperties->boxShadowOpacity, 1.0);
        EXPECT_EQ(e->kvEffectProperties->boxShadowBlur, 3.0);
    }
    settle();
    // One snapshot comes from arriving on the page, so more than one means the commands added
    // theirs.
    EXPECT_GT(DragDropComposer::listUndoRedo.size(), 1u) << "the commands take undo snapshots";
}

TEST_F(EditorPagesTest, LayoutCycleAndTextInsertion)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    runTask(editor->changePage(2));
    const qint64 n = qint64(photosOn(2).size());
    // The layout expected below is named after the number of photos, page-2 for two of them, and
    // the test counts on that number lying between 1 and 3.
    ASSERT_TRUE(n >= 1 && n <= 3);
    editor->pageCommands()->callBackChangeLayOut();
    settle();
    EXPECT_EQ(DragDropComposer::lastChangedLayoutGuid, QStringLiteral("page-%1").arg(n));
    EXPECT_EQ(page(2).elements->md5_guid, QStringLiteral("page-%1").arg(n));

    // Five photos match no group.
    for (int i = 0; i < 5; ++i)
        freePhoto(editor, folder, QStringLiteral("extra%1").arg(i));
    settle();
    // A page without a layout identifier is read as an empty string here and after the command, so
    // the two readings can be compared.
    const QString before = page(2).elements->md5_guid.value_or(QString());
    editor->pageCommands()->callBackChangeLayOut();
    EXPECT_TRUE(dialogTexts().contains(
        QStringLiteral("Nessun layout disponibile per il numero di foto presenti nella pagina")));
    EXPECT_EQ(page(2).elements->md5_guid.value_or(QString()), before);
    closeDialogs();

    auto text = std::make_shared<KvTextComposer>(QStringLiteral("nuovo"));
    editor->pageCommands()->callBackInsertTextInPage(text);
    // The caller supplies just the words; insertion assigns the current page and a size of 150 by
    // 50, and selects the new text.
    EXPECT_EQ(text->indexPageContained, 2);
    EXPECT_EQ(text->width, 150);
    EXPECT_EQ(text->height, 50);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, text);
}

TEST_F(EditorPagesTest, TrayPhotoDeletionStaysInsideTheProjectFolder)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    runTask(editor->changePage(3));
    settle();
    // Stands for a place on disk outside the project and is removed with its contents when the
    // test ends.
    QTemporaryDir elsewhere;
    const KvPhotoPtr inside =
        makePhoto(ConstantsKv::PathDocumentsStorage + folder, QStringLiteral("tray-in"), Qt::blue);
    const KvPhotoPtr outside = makePhoto(elsewhere.path(), QStringLiteral("tray-out"), Qt::green);
    // A path that climbs out of the project folder is judged by where it ends.
    KvPhoto climbing = *outside;
    // The copy shares its thumbnail with the outside photo but gets an identifier and an original
    // path of its own. That path begins with the project folder, so comparing the start of the
    // text would accept it, yet it resolves to the TEMP folder beside the project.
    climbing.Photo_Guid = QStringLiteral("climbing");
    const QString sibling = ConstantsKv::PathDocumentsStorage + QStringLiteral("TEMP/climb.jpg");
    // QFile::copy does not create missing folders, so the target folder has to exist first.
    QDir().mkpath(QFileInfo(sibling).absolutePath());
    QFile::copy(outside->FullPath_ORIG, sibling);
    climbing.FullPath_ORIG = ConstantsKv::PathDocumentsStorage + folder + QStringLiteral("/../TEMP/climb.jpg");
    DragDropComposer::listKvPhoto->push_back(inside);
    DragDropComposer::listKvPhoto->push_back(outside);
    // There must be undo steps now, or finding the history empty at the end would prove nothing.
    ASSERT_FALSE(DragDropComposer::listUndoRedo.empty());

    editor->pageCommands()->callBackDelPhotoInPanel(*outside);
    ASSERT_TRUE(confirm());
    editor->pageCommands()->callBackDelPhotoInPanel(climbing);
    ASSERT_TRUE(confirm());
    EXPECT_TRUE(QFileInfo::exists(outside->FullPath_ORIG));
    EXPECT_TRUE(QFileInfo::exists(outside->FullPath_TMB));
    EXPECT_TRUE(QFileInfo::exists(sibling));
    EXPECT_FALSE(DragDropComposer::listUndoRedo.empty()) << "nothing was deleted";

    editor->pageCommands()->callBackDelPhotoInPanel(*inside);
    ASSERT_TRUE(confirm());
    EXPECT_FALSE(QFileInfo::exists(inside->FullPath_ORIG));
    EXPECT_FALSE(QFileInfo::exists(inside->FullPath_TMB));
    EXPECT_TRUE(DragDropComposer::listUndoRedo.empty()) << "no undo step brings back a photo without its files";
    // Neither tray photo is listed any more, although only the inside one lost its files: deleting
    // the outside photo takes it off the tray and leaves the disk alone.
    for (const KvPhotoPtr &p : *DragDropComposer::listKvPhoto)
        EXPECT_TRUE(p->Photo_Guid != inside->Photo_Guid && p->Photo_Guid != outside->Photo_Guid);
}

TEST_F(EditorPagesTest, PhotoInformationListsEachPageOnce)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    const std::vector<KvPhotoComposerPtr> onTwo = photosOn(2);
    ASSERT_FALSE(onTwo.empty());
    // A copy is taken because the album's photo list is extended below with further elements made
    // from the same photo.
    const KvPhoto photo = onTwo.front()->kvPhoto;
    // Used again on page 2 and as the cover's background.
    for (qint64 p : {qint64(2), qint64(0)}) {
        auto e = std::make_shared<KvPhotoComposer>(photo);
        e->indexPageContained = p;
        e->isBackground = p == 0 ? 1 : 0;
        e->GuIdInComposer = QStringLiteral("again-%1").arg(p);
        DragDropComposer::listPhotoComposerInPage->push_back(e);
    }
    editor->pageCommands()->callBackZommPhotoInPanel(photo);
    QLabel *pages = w.window->findChild<QLabel *>(QStringLiteral("photoInfoPages"));
    ASSERT_TRUE(pages);
    // The cover comes first although its element was added last, so the order follows the page
    // numbers. Page 2 appears once for two uses, a background use is marked, and the separator
    // also follows the last entry.
    EXPECT_EQ(pages->text(), QStringLiteral("Copertina(Sfondo)   -   Pag. 2   -   "));
    // completeBaseName drops just the last suffix, so a file called a.b.jpg would be titled a.b.
    EXPECT_EQ(w.window->findChild<QLabel *>(QStringLiteral("photoInfoTitle"))->text(),
              QFileInfo(photo.FullPath_ORIG).completeBaseName());
    // Closes the information window so that it is not left open over the editor when the test
    // tears down.
    qobject_cast<QAbstractButton *>(w.window->findChild<QWidget *>(QStringLiteral("photoInfoClose")))->click();
}

} // namespace
