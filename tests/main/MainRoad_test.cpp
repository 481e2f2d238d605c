// The whole application from a fresh documents folder, driven only by what a
// customer does (clicks and typing), against a lab that checks every token
// as the real backend does.

#include "MainRoadFixture.h"

#include "composer/ComposerMime.h"
#include "composer/EditorSupport.h"
#include "composer/StaticFunctionComposer.h"
#include "screens/ProjectScreen.h"
#include "screens/widgets/project/ItemProjectScreen.h"
#include "services/EndpointCall.h"
#include "utils/KvJson.h"

#include <QListView>
#include <QMimeData>

using kvroad::click;
using kvroad::clickRow;
using kvroad::shown;
using kvroad::tileLabelled;
using kvroad::type;
using editortest::settle;

// The first start of a fresh installation, with every fixed wait at zero so
// that the home screen, its update check and the start sequence all ask for
// a token at the same moment: one authentication serves them all, nothing
// leaves without a token, nobody is logged out, and the home shows its bar.
// Run many times over, each time with a new documents folder.
class FirstStart : public MainRoad, public ::testing::WithParamInterface<int> { };

TEST_P(FirstStart, AuthenticatesOnceAndShowsTheHome)
{
    ASSERT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken)) == std::nullopt);
    ASSERT_TRUE(launch());
    auto *home = qobject_cast<Home *>(nav()->top());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitMenuStarted());
    EXPECT_FALSE(home->hasError());
    EXPECT_GT(home->mainMenu()->model()->rowCount(), 1) << "the category bar";
    EXPECT_GT(home->offers().size(), 0u) << "the offers";
    EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(lab->requestsTo("logout").empty()) << "a token just obtained is not logged out";
    expectOneTokenEverywhere();
    EXPECT_FALSE(ConstantsKv::isFirstStart);
}

INSTANTIATE_TEST_SUITE_P(FreshFolders, FirstStart, ::testing::Range(0, 8));

// From the home screen to the web shop: a photo book of twenty-four photos,
// composed automatically, saved, put into the cart, ordered after logging in.
TEST_F(MainRoad, PhotoBookFromHomeToTheWebShop)
{
    ASSERT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken)) == std::nullopt);
    Home *home = homeReady();
    ASSERT_TRUE(home);

    // The bar's "Fotolibri" tab, its one sub-category, the photo book.
    ProductSheet *sheet = openSheet(home, QStringLiteral("Fotolibri"), 0, 101);
    ASSERT_TRUE(sheet);

    // The square variant has themes: a theme, all its backgrounds, on.
    ASSERT_GE(sheet->variantButtons().size(), 2);
    click(sheet->variantButtons()[1]);
    auto *themes = waitTop<ThemesProductScreen>();
    ASSERT_TRUE(themes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !themes->isLoading(); }, kvWaitLimitMs));
    ASSERT_TRUE(themes->themes() && !themes->themes()->empty());
    clickRow(themes->grid(), 0);
    auto *backgrounds = waitTop<SubThemesProductScreen>();
    ASSERT_TRUE(backgrounds);
    if (!backgrounds->selection().allSelected())
        click(backgrounds->selectAllButton());
    ASSERT_TRUE(backgrounds->proseguiButton()->isEnabled());
    click(backgrounds->proseguiButton());

    // Enough photos from the disk for the automatic composition: two a page.
    auto *source = waitTop<ChooseSource>();
    ASSERT_TRUE(source);
    files->pickedImages = photos(24);
    click(source->getMyDeviceButton());

    // The import, then the automatic composition.
    auto *choice = waitTop<ChooseComposerType>(60000);
    ASSERT_TRUE(choice) << (nav()->top() ? nav()->top()->metaObject()->className() : "none");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !choice->isLoading(); }, kvWaitLimitMs));
    click(tileLabelled(choice, QStringLiteral("AUTOCOMPOSIZIONE")));
    auto *editor = waitTop<ComposerScreen>();
    ASSERT_TRUE(editor) << dialogTexts();
    // The editor asks before composing; yes, and every inner page gets
    // photos. The layouts are drawn at random: now and then the last pages
    // get one photo each and a few photos stay in the tray.
    const QString compose = QStringLiteral("Autocomposizione");
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), compose, 60000)) << dialogTexts();
    ASSERT_TRUE(kvscreen::press(kvscreen::dialogTitled(window.get(), compose), QStringLiteral("SI")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && innerPagesComposed(); }, 60000));
    const size_t placed = DragDropComposer::listPhotoComposerInPage->size();
    EXPECT_TRUE(dialogs().isEmpty()) << dialogTexts();

    // Saved under a name of the customer's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(editor, QStringLiteral("saveButton")); }, kvWaitLimitMs));
    click(shown(editor, QStringLiteral("saveButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QLineEdit *>(QStringLiteral("saveProjectName")); },
                                5000));
    type(window->findChild<QLineEdit *>(QStringLiteral("saveProjectName")), QStringLiteral("Vacanze al mare"));
    click(window->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave")));
    ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));

    // Into the cart. The automatic composition leaves the cover to the customer, and the
    // check before the cart says so; the customer goes on all the same.
    click(shown(window.get(), QStringLiteral("headerAddToCart")));
    const QString warning = QStringLiteral("Attenzione!!!");
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), warning, 30000)) << dialogTexts();
    KvModalDialog *check = kvscreen::dialogTitled(window.get(), warning);
    EXPECT_TRUE(kvscreen::bodyOf(check).startsWith(QStringLiteral("Copertina: incompleta\n")))
        << kvscreen::bodyOf(check).toStdString();
    ASSERT_TRUE(kvscreen::press(check, QStringLiteral("SI")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return top<PreOrderScreen>() || !dialogs().isEmpty(); }, 120000));
    PreOrderScreen *cart = waitCart();
    ASSERT_TRUE(cart) << dialogTexts();

    orderAsTheDemoCustomer(cart);
    if (HasFatalFailure())
        return;

    // The web shop's cart opened in the browser; the local cart is empty.
    ASSERT_EQ(urls->opened.size(), 1);
    EXPECT_TRUE(urls->opened.front().path().startsWith(QStringLiteral("/shop/cart/")));
    ASSERT_EQ(lab->requestsTo("insert_into_cart").size(), 1u);
    const Json order = lab->requestsTo("insert_into_cart").front().json()["preorder_list"];
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]["kv_photos"].size(), placed + 2) << "the photos placed, the archive and the converted project";
    EXPECT_TRUE(runTask(AppLocalStorage::getListPreOrders()).empty());
    expectOneTokenEverywhere();
}

// A garment designed without a photo is a product like any other: from the
// home to the web shop, with a text of the customer's on the shirt. Its
// project has a folder of its own, where the page previews, the text's
// picture and the line's archive are written, and the lab receives the
// archive.
TEST_F(MainRoad, GarmentWithoutPhotosFromHomeToTheWebShop)
{
    Home *home = homeReady();
    ASSERT_TRUE(home);

    // "Abbigliamento", then the shirt. The tab holds products, not
    // categories: its list comes at once.
    ProductSheet *sheet = openSheet(home, QStringLiteral("Abbigliamento"), -1, 301);
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->variantButtons().empty());
    click(sheet->variantButtons()[0]);
    // "Inizia a creare", then "CONTINUA SENZA FOTO".
    auto *garment = waitTop<OptionsFashionScreen>();
    ASSERT_TRUE(garment);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(garment, QStringLiteral("fashionButton")); }, kvWaitLimitMs));
    click(shown(garment, QStringLiteral("fashionButton")));
    auto *source = waitTop<ChooseSource>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->withoutPhotosButton());
    click(source->withoutPhotosButton());

    QString folder;
    auto *editor = settledEditorWithItsFolder(folder);
    ASSERT_TRUE(editor);

    // A text on the shirt, typed into the text panel's new box.
    editor->tapPanelManagement(ComposerPanel::Text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(editor, QStringLiteral("addTextBox")); }, kvWaitLimitMs));
    click(shown(editor, QStringLiteral("addTextBox")));
    ASSERT_TRUE(QTest::qWaitFor([] { return !DragDropComposer::listTextComposerInPage->empty(); }, kvWaitLimitMs))
        << dialogTexts();
    auto *input = qobject_cast<QPlainTextEdit *>(shown(editor, QStringLiteral("textInput")));
    ASSERT_TRUE(input);
    QTest::mouseClick(input->viewport(), Qt::LeftButton);
    QTest::keyClicks(input, QStringLiteral("Ciao mare"));
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            const auto &texts = *DragDropComposer::listTextComposerInPage;
            return std::any_of(texts.begin(), texts.end(),
                               [](const KvTextComposerPtr &t) { return t && t->text == QStringLiteral("Ciao mare"); });
        },
        kvWaitLimitMs));

    // Into the cart, the customer saying yes to each question on the way.
    PreOrderScreen *cart = addToCartSayingYes();
    ASSERT_TRUE(cart) << dialogTexts();
    const QString archive = archiveOfTheOneLine(folder);
    ASSERT_FALSE(archive.isEmpty());
    const qint64 archiveSize = QFileInfo(archive).size();

    orderAsTheDemoCustomer(cart);
    if (HasFatalFailure())
        return;

    ASSERT_EQ(lab->requestsTo("insert_into_cart").size(), 1u);
    const Json order = lab->requestsTo("insert_into_cart").front().json()["preorder_list"];
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]["kv_photos"].size(), 2u) << "the archive and the converted project";
    bool archiveReceived = false;
    for (const auto &r : lab->requestsTo("uploads"))
        for (const FakeLab::Part &part : r.parts)
            if (part.isFile && QString::fromStdString(part.filename).endsWith(QStringLiteral(".xps")))
                archiveReceived = archiveReceived || qint64(part.size) == archiveSize;
    EXPECT_TRUE(archiveReceived) << "the lab has the line's archive, whole";
    EXPECT_TRUE(runTask(AppLocalStorage::getListPreOrders()).empty());
}

// Prints from the home to the web shop: two photos from the disk, through
// the crop screen, a line of prints in the cart, and the lab receives both
// prints with the order.
TEST_F(MainRoad, PrintsFromHomeToTheWebShop)
{
    Home *home = homeReady();
    ASSERT_TRUE(home);
    ProductSheet *sheet = openSheet(home, QStringLiteral("Stampe foto"), -1, 201);
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->variantButtons().empty());
    click(sheet->variantButtons()[0]);

    auto *source = waitTop<ChooseSource>();
    ASSERT_TRUE(source);
    files->pickedImages = photos(2);
    click(source->getMyDeviceButton());
    auto *crop = waitTop<CropFillScreen>(60000);
    ASSERT_TRUE(crop) << dialogTexts();
    ASSERT_TRUE(crop->cartButton());
    click(crop->cartButton());
    // The photos are in the print's shape: nothing to crop, and whatever is
    // asked on the way is answered yes.
    answerYesUntilTheCart(60000);
    PreOrderScreen *cart = waitCart();
    ASSERT_TRUE(cart) << dialogTexts();
    ASSERT_EQ(runTask(AppLocalStorage::getListPreOrders()).size(), 1u);

    orderAsTheDemoCustomer(cart);
    if (HasFatalFailure())
        return;

    const Json order = orderedLines();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]["kv_photos"].size(), 2u) << "both prints";
    EXPECT_GE(uploadedFiles().size(), 2u);
    EXPECT_EQ(urls->opened.size(), 1);
    EXPECT_TRUE(runTask(AppLocalStorage::getListPreOrders()).empty());
    expectOneTokenEverywhere();
}

// A gadget with a photo: the mug's option, one photo from the disk, dropped
// into the mug's box in the editor, into the cart and to the lab with the
// photo and the archive.
TEST_F(MainRoad, MugWithAPhotoFromHomeToTheWebShop)
{
    Home *home = homeReady();
    ASSERT_TRUE(home);
    ProductSheet *sheet = openSheet(home, QStringLiteral("Regali"), 0, 402);
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->variantButtons().empty());
    click(sheet->variantButtons()[0]);

    auto *options = waitTop<OptionsProductScreen>();
    ASSERT_TRUE(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !options->isLoading(); }, kvWaitLimitMs));
    clickRow(options->grid(), 0);
    click(options->createButton());

    auto *source = waitTop<ChooseSource>();
    ASSERT_TRUE(source);
    files->pickedImages = photos(1);
    click(source->getMyDeviceButton());
    // A one-page product asks for no composition: the editor opens at once.
    auto *editor = waitTop<ComposerScreen>(60000);
    ASSERT_TRUE(editor) << dialogTexts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs))
        << dialogTexts();
    EXPECT_FALSE(editor->args().productOptionsModel == std::nullopt) << "the mug's option goes with it";
    EXPECT_EQ(DragDropComposer::listPagesComposer->size(), 1u) << "the mug's one printed wrap";
    // The photo from the tray onto the mug's page.
    settle();
    ASSERT_EQ(DragDropComposer::listKvPhoto->size(), 1u);
    const std::unique_ptr<QMimeData> mime(composermime::encode(*DragDropComposer::listKvPhoto->front(), QPoint(10, 10)));
    editortest::dropOnCanvas(editor, *mime, editor->canvas()->sceneRect().center());
    ASSERT_TRUE(QTest::qWaitFor([] { return !DragDropComposer::listPhotoComposerInPage->empty(); }, kvWaitLimitMs));
    settle();

    click(shown(window.get(), QStringLiteral("headerAddToCart")));
    answerYesUntilTheCart();
    PreOrderScreen *cart = waitCart();
    ASSERT_TRUE(cart) << dialogTexts();
    const std::vector<ModelItemPreOrderPtr> lines = runTask(AppLocalStorage::getListPreOrders());
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines.front()->project_composer_model);
    EXPECT_TRUE(lines.front()->project_composer_model->productOptionsModel) << "the line keeps the option";

    orderAsTheDemoCustomer(cart);
    if (HasFatalFailure())
        return;

    const Json order = orderedLines();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]["kv_photos"].size(), 3u) << "the photo, the archive and the converted project";
    const std::vector<std::string> sent = uploadedFiles();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string &n) { return n.ends_with(".xps"); }))
        << "the mug's archive";
    EXPECT_TRUE(runTask(AppLocalStorage::getListPreOrders()).empty());
}

// A gift card needs no photo: its variant puts it straight into the cart,
// and it is ordered with no file to send.
TEST_F(MainRoad, GiftCardFromHomeToTheWebShop)
{
    Home *home = homeReady();
    ASSERT_TRUE(home);
    ProductSheet *sheet = openSheet(home, QStringLiteral("Regali"), 0, 401);
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->variantButtons().empty());
    click(sheet->variantButtons()[0]);
    PreOrderScreen *cart = waitCart();
    ASSERT_TRUE(cart) << dialogTexts();

    orderAsTheDemoCustomer(cart);
    if (HasFatalFailure())
        return;

    const Json order = orderedLines();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(urls->opened.size(), 1);
    EXPECT_TRUE(runTask(AppLocalStorage::getListPreOrders()).empty());
}

// A calendar designed without photos and saved by an earlier version, which
// stored such designs without a folder, goes from "I miei progetti" to the
// web shop: opened, it gets a folder of its own that the store names from
// then on, and its archive is made there.
TEST_F(MainRoad, ABookStoredWithoutAFolderFromTheProjectsToTheWebShop)
{
    {
        const ProductDetailsModel product = runTask(EndpointCall::doGetProductDetails(403, QStringLiteral("category")));
        ASSERT_FALSE(product.variations.empty());
        const ProductVariationsModel variant = product.variations.front();
        const std::optional<Json> design =
            runTask(EndpointCall::doGetProductDesign(variant.idProduct.value_or(0), std::nullopt));
        ASSERT_TRUE(design && design->contains("pages"));
        ProjectComposerModel legacy;
        legacy.projectName = QStringLiteral("Calendario senza cartella");
        legacy.dataProject = StaticFunctionComposer::todayUnpadded();
        legacy.product = product;
        legacy.productVariation = variant;
        const JsonIn in(*design);
        for (ComposerPageModel &page : in.list<ComposerPageModel>(
                 "pages", [](const JsonIn &item) { return ComposerPageModel::fromJson(item); })) {
            auto full = std::make_shared<ComposerPageModel>(std::move(page));
            legacy.listFullPagesComposer->push_back(full);
            if (full->optional && *full->optional == 0)
                legacy.listPagesComposer->push_back(std::make_shared<ComposerPageModel>(full->clone()));
        }
        ASSERT_TRUE(legacy.kvFolderProject.isEmpty());
        runTask(StaticFunctionComposer::setProjectStorage({legacy.toJson()}));
    }

    ASSERT_TRUE(homeReady());
    click(shown(window.get(), QStringLiteral("headerProjects")));
    auto *projects = waitTop<ProjectScreen>();
    ASSERT_TRUE(projects);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !projects->isBusy() && projects->model()->cards().size() == 1; }, kvWaitLimitMs));
    const QRect cell = projects->grid()->visualRect(projects->model()->index(0));
    bool clicked = false;
    for (const auto &b : projects->cardView()->buttons(cell, projects->model()->cards().front()))
        if (b.label == QStringLiteral("Modifica")) {
            QTest::mouseClick(projects->grid()->viewport(), Qt::LeftButton, {}, b.rect.center());
            clicked = true;
        }
    ASSERT_TRUE(clicked);

    QString folder;
    auto *editor = settledEditorWithItsFolder(folder);
    ASSERT_TRUE(editor);
    EXPECT_EQ(DragDropComposer::currentFolderProject, folder);
    const std::vector<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadAllProject());
    ASSERT_EQ(stored.size(), 1u) << "the same project, not a second one";
    EXPECT_EQ(stored.front().kvFolderProject, folder);

    PreOrderScreen *cart = addToCartSayingYes();
    ASSERT_TRUE(cart) << dialogTexts();
    ASSERT_FALSE(archiveOfTheOneLine(folder).isEmpty());

    orderAsTheDemoCustomer(cart);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(orderedLines().size(), 1u);
    const std::vector<std::string> sent = uploadedFiles();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string &n) { return n.ends_with(".xps"); }))
        << "the lab has the line's archive";
}
