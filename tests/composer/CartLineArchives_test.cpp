// What goes to the lab is what the customer put in the cart: each line keeps
// the archive it was handed over with, whatever the editor does later, and a
// trip to the cart the customer chose not to save leaves the saved project
// alone.

#include "EditorLabFixture.h"
#include "composer/ChooseComposerType.h"
#include "composer/ComposerHandOver.h"
#include "composer/ComposerPreviews.h"
#include "composer/MultipleView.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/panels/ComposerContentPanels.h"
#include "composer/panels/PhotosPanel.h"
#include "composer/parts/ComposerCartHandOver.h"
#include "composer/parts/ComposerPanelHost.h"
#include "composer/parts/ComposerSaving.h"
#include "config/KvSettings.h"
#include "screens/ChooseSource.h"
#include "screens/IntakeHandOver.h"
#include "screens/KvOpen.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProjectScreen.h"
#include "screens/widgets/preorder/KvCartQuotation.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/upload/KvUploadRun.h"
#include "services/ChoosePhotos.h"
#include "services/EndpointCall.h"
#include "support/KvFileSizeLimit.h"
#include "support/KvOpenStoredProject.h"
#include "support/KvTestFiles.h"
#include "support/KvTestUtil.h"
#include "utils/KvIds.h"
#include "utils/KvWritesInFlight.h"
#include "utils/KvZip.h"
#include "utils/StaticClass.h"
#include "widgets/KvNavigate.h"
#include "widgets/Project/HomePoject.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <map>
#include <set>

using namespace editortest;

namespace {

class CartLineArchivesTest : public EditorLabTest {
protected:
    // The screen on top once it is a Screen.
    template <class Screen> Screen *waitTop(EditorWindow &w)
    {
        Screen *screen = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (screen = qobject_cast<Screen *>(w.navigator->top())) != nullptr; },
                                    kvWaitLimitMs))
            << dialogTexts().toStdString();
        return screen;
    }

    // The add-to-cart road from the editor on top: the reminder and the
    // page list accepted, the cart merged.
    PreOrderScreen *addToCart(EditorWindow &w, ComposerScreen *editor, bool *askedToSave = nullptr)
    {
        editor->cartHandOver()->callBackAddCart();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (askedToSave && dialogTexts().contains(QStringLiteral("senza aver salvato")))
                    *askedToSave = true;
                pressDialogButton(QStringLiteral("SI"));
                return qobject_cast<PreOrderScreen *>(w.navigator->top()) != nullptr;
            },
            kvWaitLimitMs))
            << dialogTexts().toStdString();
        auto *cart = qobject_cast<PreOrderScreen *>(w.navigator->top());
        if (cart) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return cart->isMerged() && !cart->quotation()->isQuoting(); }, kvWaitLimitMs));
        }
        return cart;
    }

    // Saves the project from the save dialog, under a name, with or without
    // its autosave.
    void saveFromDialog(ComposerScreen *editor, bool autoSave)
    {
        editor->saving()->openSaveDialog();
        QLineEdit *name = nullptr;
        QCheckBox *automatic = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("saveProjectDialog")) {
                name = top->findChild<QLineEdit *>(QStringLiteral("saveProjectName"));
                automatic = top->findChild<QCheckBox *>(QStringLiteral("saveProjectAutoSave"));
            }
        ASSERT_TRUE(name && automatic);
        automatic->setChecked(autoSave);
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Nozze"));
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));
    }

    ComposerScreen *reopen(EditorWindow &w, const QString &folder)
    {
        EXPECT_TRUE(runTask(kvOpenStoredProject(w.navigator->top(), folder)));
        auto *editor = qobject_cast<ComposerScreen *>(w.navigator->top());
        EXPECT_TRUE(editor
                    && QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
        return editor;
    }

    // "Anteprima": the run, the overview shown, then "back".
    void overview(EditorWindow &w, ComposerScreen *editor)
    {
        bool done = false;
        kvLaunch([](ComposerScreen *e, bool &finished) -> QCoro::Task<> {
            co_await e->goToMultipleView(false);
            finished = true;
        }(editor, done));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<MultipleView *>(w.navigator->top()) != nullptr; },
                                    kvWaitLimitMs));
        w.navigator->pop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kvWaitLimitMs));
    }

    static QString archiveOf(const ModelItemPreOrder &line)
    {
        for (const KvPhotoPtr &p : *line.kv_photos)
            if (p && p->FullPath_ORIG.endsWith(QStringLiteral(".xps")))
                return p->FullPath_ORIG;
        return {};
    }

    // Each line's archive and its bytes, by line identifier.
    static std::map<QString, std::pair<QString, QByteArray>> archives()
    {
        std::map<QString, std::pair<QString, QByteArray>> out;
        for (const ModelItemPreOrderConstPtr &line : KvCartService::instance().lines()) {
            const QString archive = archiveOf(*line);
            out[KvCartRules::idOf(*line)] = {archive, readFile(archive)};
        }
        return out;
    }

    // A saved book handed to the cart: the cart on top, its one line's
    // identifier in `lineId`.
    PreOrderScreen *oneLineInTheCart(EditorWindow &w, QString &lineId)
    {
        ComposerScreen *editor = openComposed(w, newFolder());
        saveFromDialog(editor, false);
        PreOrderScreen *cart = addToCart(w, editor);
        const auto handedOver = archives();
        EXPECT_EQ(handedOver.size(), 1u);
        if (!cart || handedOver.size() != 1)
            return nullptr;
        lineId = handedOver.begin()->first;
        return cart;
    }

    // The upload of the cart as the upload screen gets it.
    std::vector<KvUploadRun::Failure> upload()
    {
        runTask(KvCartService::instance().reload());
        KvCartRules::Cart copies;
        for (const auto &l : KvCartService::instance().lines())
            copies.push_back(KvCartRules::copyOf(*l));
        KvUploadRun run(runTask(StaticClass::exportChildsOfParent(copies)));
        std::vector<KvUploadRun::Failure> failures;
        QObject::connect(&run, &KvUploadRun::failed,
                         [&failures](const KvUploadRun::Failure &f) { failures.push_back(f); });
        runTask(run.sendPhoto());
        return failures;
    }

    // The digests of the files the lab received.
    std::set<std::string> receivedFiles()
    {
        std::set<std::string> out;
        for (const auto &r : lab->requestsTo("uploads"))
            if (const FakeLab::Part *f = r.part("file"); f && f->isFile)
                out.insert(f->md5);
        return out;
    }
};

// What the customer does in the editor once the book is in the cart.
enum class Later { Overview, Save, EditAndOverview, SecondEditorsOverview, SecondLineFirstEdited };

class EachLineKeepsItsArchive : public CartLineArchivesTest, public ::testing::WithParamInterface<Later> {
protected:
    void later(Later what, EditorWindow &w, const QString &folder)
    {
        switch (what) {
        case Later::Overview:
            overview(w, reopen(w, folder));
            return;
        case Later::Save: {
            ComposerScreen *editor = reopen(w, folder);
            addText(editor, 1, QStringLiteral("una riga in piu"));
            saveFromDialog(editor, false);
            return;
        }
        case Later::EditAndOverview: {
            ComposerScreen *editor = reopen(w, folder);
            addText(editor, 2, QStringLiteral("solo in anteprima"));
            overview(w, editor);
            return;
        }
        case Later::SecondEditorsOverview: {
            EditorWindow other;
            overview(other, reopen(other, folder));
            return;
        }
        case Later::SecondLineFirstEdited: {
            addToCart(w, reopen(w, folder));
            auto *cart = qobject_cast<PreOrderScreen *>(w.navigator->top());
            ASSERT_TRUE(cart);
            ASSERT_EQ(KvCartService::instance().lines().size(), 2u);
            cart->editLine(KvCartRules::idOf(*KvCartService::instance().lines().front()));
            auto *editor = qobject_cast<ComposerScreen *>(w.navigator->top());
            ASSERT_TRUE(editor
                        && QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
            addText(editor, 1, QStringLiteral("solo per la prima copia"));
            addToCart(w, editor);
            return;
        }
        }
    }
};

// Add to cart, then something the customer does in the editor, then the
// order: every line reaches the lab with the archive it was handed over
// with, or, for a line handed over again, with its new one.
TEST_P(EachLineKeepsItsArchive, UntilTheOrderReachesTheLab)
{
    const bool firstLineReplaced = GetParam() == Later::SecondLineFirstEdited;
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    saveFromDialog(editor, true);
    ASSERT_TRUE(addToCart(w, editor));
    const auto handedOver = archives();
    ASSERT_EQ(handedOver.size(), 1u);
    const QString firstId = handedOver.begin()->first;

    later(GetParam(), w, folder);
    ASSERT_FALSE(HasFatalFailure());

    const auto now = archives();
    std::set<QString> paths;
    for (const auto &[id, archive] : now) {
        EXPECT_FALSE(archive.second.isEmpty()) << id.toStdString();
        EXPECT_TRUE(KvZip::isReadable(archive.first));
        paths.insert(archive.first);
        const auto before = handedOver.find(id);
        if (before == handedOver.end())
            continue;
        if (firstLineReplaced && id == firstId) {
            EXPECT_NE(archive.first, before->second.first) << "a new hand-over, a new copy";
            EXPECT_NE(archive.second, before->second.second);
        } else {
            EXPECT_EQ(archive, before->second) << "the line keeps what it was handed over with";
        }
    }
    EXPECT_EQ(paths.size(), now.size()) << "no two lines share an archive";
    if (firstLineReplaced) {
        ASSERT_EQ(now.size(), 2u);
        EXPECT_NE(now.begin()->second.second, std::next(now.begin())->second.second);
    }

    lab->clearRequests();
    const std::vector<KvUploadRun::Failure> failures = upload();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? std::string() : failures[0].text.toStdString());
    const std::set<std::string> received = receivedFiles();
    for (const auto &[id, archive] : now)
        EXPECT_TRUE(received.count(KvIds::md5Hex(archive.second).toStdString())) << id.toStdString();
    // The order names each line's own archive, as held by the lab.
    const auto orders = lab->requestsTo("insert_into_cart");
    ASSERT_EQ(orders.size(), 1u);
    const Json order = orders.back().json()["preorder_list"];
    ASSERT_EQ(order.size(), now.size());
    for (const Json &line : order) {
        const QString id = QString::fromStdString(line["guidInPreOrder"].get<std::string>());
        ASSERT_TRUE(now.count(id));
        int named = 0;
        for (const Json &photo : line["kv_photos"])
            if (QString::fromStdString(photo["FullPath_ORIG"].get<std::string>()) == now.at(id).first) {
                ++named;
                EXPECT_GT(photo["photo_id"].get<qint64>(), 0);
            }
        EXPECT_EQ(named, 1) << id.toStdString();
    }
    // Ordered, the lines' copies go: no line names them any more.
    EXPECT_TRUE(KvCartService::instance().lines().empty());
    for (const auto &[id, archive] : now)
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(archive.first).path())) << id.toStdString();
}

std::string laterName(const ::testing::TestParamInfo<Later> &info)
{
    static const char *const names[] = {"Overview", "Save", "EditAndOverview", "SecondEditorsOverview",
                                        "SecondLineFirstEdited"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Roads, EachLineKeepsItsArchive,
                         ::testing::Values(Later::Overview, Later::Save, Later::EditAndOverview,
                                           Later::SecondEditorsOverview, Later::SecondLineFirstEdited),
                         laterName);

// How an editor is opened while the one opened from a cart line still
// stands beneath.
enum class OpenedBy { HomeStrip, ProjectsScreen, Product, PhotoIntake, Clone, FormatChange };

class AnotherEditorAddsALine : public CartLineArchivesTest, public ::testing::WithParamInterface<OpenedBy> {
protected:
    // Opens the other editor over `from`, on `other` (a saved project) or on
    // a new one; the editor on top once it has settled.
    ComposerScreen *open(EditorWindow &w, QPointer<ComposerScreen> from, const QString &other)
    {
        PhotoIntakeArgs intake;
        const ComposerArgs composed = composedArgs(newFolder());
        intake.product = composed.product;
        intake.variant = composed.productVariation;
        intake.photos = composed.photoList;
        switch (GetParam()) {
        case OpenedBy::HomeStrip: {
            auto *home = new HomePoject();
            w.navigator->push(home);
            runTask(home->editProject(other));
            break;
        }
        case OpenedBy::ProjectsScreen: {
            auto *projects = new ProjectScreen();
            w.navigator->push(projects);
            runTask(projects->editProject(other));
            break;
        }
        case OpenedBy::Product: {
            auto *choice = new ChooseComposerType(intake);
            w.navigator->push(choice);
            choice->goToScreen(composed.folderProject, 1);
            break;
        }
        case OpenedBy::PhotoIntake:
            IntakeHandOver::openComposer(w.navigator->top(), 1, intake, composed.folderProject);
            break;
        case OpenedBy::Clone: {
            auto *projects = new ProjectScreen();
            w.navigator->push(projects);
            const std::optional<ProjectComposerModel> stored =
                runTask(StaticFunctionComposer::LoadProject(other));
            EXPECT_TRUE(stored);
            if (!stored || !runTask(projects->runClone(*stored, QStringLiteral("Copia"))))
                return nullptr;
            QString clone;
            for (const ProjectComposerModel &p : runTask(StaticFunctionComposer::LoadAllProject()))
                if (p.projectName == QStringLiteral("Copia"))
                    clone = p.kvFolderProject;
            EXPECT_FALSE(clone.isEmpty());
            runTask(projects->editProject(clone));
            break;
        }
        case OpenedBy::FormatChange: {
            // A line's own editor keeps its line in another format; an
            // editor opened from the home strip has none to keep.
            auto *home = new HomePoject();
            w.navigator->push(home);
            runTask(home->editProject(other));
            const QPointer<ComposerScreen> strip = settledEditorOver(w, from, nullptr);
            if (!strip)
                return nullptr;
            CompatibleProductsModel format;
            format.idProduct = 1012;
            format.idParent = 101;
            runTask(strip->callBackChangeProduct(format));
            return settledEditorOver(w, from, strip);
        }
        }
        return settledEditorOver(w, from, nullptr);
    }

    // The editor on top once it has settled, neither `from` nor `notThis`.
    // Held by QPointer: a closed editor's address can be the next one's.
    static ComposerScreen *settledEditorOver(EditorWindow &w, QPointer<ComposerScreen> from,
                                             QPointer<ComposerScreen> notThis)
    {
        ComposerScreen *editor = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                pressDialogButton(QStringLiteral("SI"));
                editor = qobject_cast<ComposerScreen *>(w.navigator->top());
                return editor && editor != from.data() && editor != notThis.data() && !editor->isLoading() &&
                       editor->isSettled();
            },
            kvWaitLimitMs));
        return editor;
    }
};

// A line's "Modifica", then an editor opened any other way and its
// "Aggiungi al carrello": a new line joins the cart, and the first line is
// still the book it was, with its archive and its bytes.
TEST_P(AnotherEditorAddsALine, AndTheEditedLineStays)
{
    const QString other = newFolder();
    {
        EditorWindow first;
        saveFromDialog(openComposed(first, other), false);
    }
    DragDropComposer::clearForTests();
    QCoreApplication::processEvents();

    EditorWindow w;
    QString lineId;
    PreOrderScreen *cart = oneLineInTheCart(w, lineId);
    ASSERT_TRUE(cart);
    const auto handedOver = archives();
    const QByteArray lineBytes = runTask(KvCartService::readStored()).lines.front()->toJson().dump().c_str();

    cart->editLine(lineId);
    auto *lineEditor = qobject_cast<ComposerScreen *>(w.navigator->top());
    ASSERT_TRUE(lineEditor && QTest::qWaitFor(
                                  [&] { return !lineEditor->isLoading() && lineEditor->isSettled(); }, kvWaitLimitMs));
    ASSERT_EQ(lineEditor->args().guidInPreOrder, lineId);

    ComposerScreen *next = open(w, lineEditor, other);
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->args().guidInPreOrder);
    ASSERT_TRUE(addToCart(w, next));

    const auto now = archives();
    ASSERT_EQ(now.size(), 2u);
    ASSERT_TRUE(now.count(lineId));
    EXPECT_EQ(now.at(lineId), handedOver.at(lineId)) << "the first line names its archive, with its bytes";
    const KvCartRules::Cart stored = runTask(KvCartService::readStored()).lines;
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(QByteArray(stored.front()->toJson().dump().c_str()), lineBytes) << "the first line is as it was";
    EXPECT_NE(now.begin()->second.first, std::next(now.begin())->second.first);
}

std::string openedByName(const ::testing::TestParamInfo<OpenedBy> &info)
{
    static const char *const names[] = {"HomeStrip", "ProjectsScreen", "Product",
                                        "PhotoIntake", "Clone", "FormatChange"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Roads, AnotherEditorAddsALine,
                         ::testing::Values(OpenedBy::HomeStrip, OpenedBy::ProjectsScreen, OpenedBy::Product,
                                           OpenedBy::PhotoIntake, OpenedBy::Clone, OpenedBy::FormatChange),
                         openedByName);

// How the editor of a cart line goes on with the same book.
enum class SameBook { AddPhotos, AddMorePhotosOnTheChoice, FormatChange };

class TheLinesOwnEditor : public CartLineArchivesTest, public ::testing::WithParamInterface<SameBook> {
protected:
    // The photo import's end: one photo more, then the composition choice.
    ChooseComposerType *importOnePhoto(EditorWindow &w, QWidget *from, PhotoIntakeArgs intake)
    {
        intake.photos->push_back(makePhoto(ConstantsKv::PathDocumentsStorage + intake.folderProject,
                                           QStringLiteral("aggiunta"), QColor(0x8E, 0x44, 0xAD), QSize(600, 400),
                                           QSize(300, 200)));
        IntakeHandOver::openComposerType(from, intake, intake.folderProject);
        return waitTop<ChooseComposerType>(w);
    }

    // Goes on with the book as the customer does; the editor that continues
    // it, settled, without a dialog answered on the way.
    ComposerScreen *goOn(EditorWindow &w, QPointer<ComposerScreen> lineEditor)
    {
        switch (GetParam()) {
        case SameBook::AddPhotos:
        case SameBook::AddMorePhotosOnTheChoice: {
            // "Aggiungi foto" in the editor's photos panel.
            lineEditor->tapPanelManagement(ComposerPanel::Photos);
            lineEditor->panelHost()->contentPanels()->photosPanel()->addButton()->click();
            ChooseSource *source = waitTop<ChooseSource>(w);
            if (!source)
                return nullptr;
            ChooseComposerType *choice = importOnePhoto(w, source, source->args());
            if (!choice)
                return nullptr;
            if (GetParam() == SameBook::AddMorePhotosOnTheChoice) {
                choice->addPhotos();
                ChoosePhotos *more = waitTop<ChoosePhotos>(w);
                if (!more || !(choice = importOnePhoto(w, more, more->args())))
                    return nullptr;
            }
            // "CREA TU".
            choice->chooseManual();
            break;
        }
        case SameBook::FormatChange: {
            CompatibleProductsModel format;
            format.idProduct = 1012;
            format.idParent = 101;
            runTask(lineEditor->callBackChangeProduct(format));
            break;
        }
        }
        ComposerScreen *next = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                next = qobject_cast<ComposerScreen *>(w.navigator->top());
                return next && next != lineEditor.data() && !next->isLoading() && next->isSettled();
            },
            kvWaitLimitMs))
            << dialogTexts().toStdString();
        return next;
    }
};

// A line's "Modifica", then the same book goes on in another editor (photos
// added from the editor, a new format): nothing is asked, as nothing is
// left, the unsaved work goes on, and "Aggiungi al carrello" replaces the
// line: one line, the same identifier, a new archive, the old copy gone.
TEST_P(TheLinesOwnEditor, ReplacesItsLine)
{
    EditorWindow w;
    QString lineId;
    PreOrderScreen *cart = oneLineInTheCart(w, lineId);
    ASSERT_TRUE(cart);
    const QString oldArchive = archives().at(lineId).first;

    cart->editLine(lineId);
    QPointer<ComposerScreen> lineEditor = qobject_cast<ComposerScreen *>(w.navigator->top());
    ASSERT_TRUE(lineEditor && QTest::qWaitFor(
                                  [&] { return !lineEditor->isLoading() && lineEditor->isSettled(); }, kvWaitLimitMs));
    addText(lineEditor, 1, QStringLiteral("non ancora salvato"));
    settle();
    ASSERT_TRUE(DragDropComposer::hasUnsavedWork());

    ComposerScreen *next = goOn(w, lineEditor);
    ASSERT_TRUE(next);
    EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "nothing is left, nothing is asked";
    EXPECT_EQ(next->args().guidInPreOrder, lineId);
    EXPECT_TRUE(DragDropComposer::holdsDocument(next));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lineEditor; }, kvWaitLimitMs)) << "the line's first editor left";
    bool textKept = false;
    for (const KvTextComposerPtr &t : *DragDropComposer::listTextComposerInPage)
        textKept = textKept || (t && t->text == QStringLiteral("non ancora salvato"));
    EXPECT_TRUE(textKept) << "the unsaved work goes on in the new editor";

    // On the text's page, which the hand-over renders before it checks it.
    runTask(next->changePage(1));
    ASSERT_TRUE(addToCart(w, next));
    const auto now = archives();
    ASSERT_EQ(now.size(), 1u) << "the line is replaced, not doubled";
    ASSERT_TRUE(now.count(lineId));
    EXPECT_NE(now.at(lineId).first, oldArchive) << "a new hand-over, a new copy";
    EXPECT_TRUE(KvZip::isReadable(now.at(lineId).first));
    EXPECT_FALSE(QFileInfo::exists(oldArchive)) << "the old copy goes";
    EXPECT_EQ(runTask(KvCartService::readStored()).lines.size(), 1u);
}

std::string sameBookName(const ::testing::TestParamInfo<SameBook> &info)
{
    static const char *const names[] = {"AddPhotos", "AddMorePhotosOnTheChoice", "FormatChange"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Roads, TheLinesOwnEditor,
                         ::testing::Values(SameBook::AddPhotos, SameBook::AddMorePhotosOnTheChoice,
                                           SameBook::FormatChange),
                         sameBookName);

// "Stai per andare al carrello, senza aver salvato il progetto": SI takes the
// edit to the cart and nowhere else. The saved project stays byte for byte,
// though its autosave is on and the preview run changes every page.
TEST_F(CartLineArchivesTest, ACartTripWithoutSavingLeavesTheSavedProjectAlone)
{
    const QString folder = newFolder();
    {
        EditorWindow w;
        ComposerScreen *editor = openComposed(w, folder);
        saveFromDialog(editor, true);
    }
    DragDropComposer::clearForTests();
    QCoreApplication::processEvents();
    const QString store = KvSettings::current().documentsPath() + QStringLiteral("/kelvora_project_list");

    EditorWindow w;
    ComposerScreen *editor = reopen(w, folder);
    ASSERT_TRUE(editor->saving()->autoSave());
    // The text is added after the page change's autosave copied the project:
    // the project is not saved with it.
    addText(editor, 1, QStringLiteral("solo per il carrello"));
    // Until that autosave is in the store: a busy machine writes it late.
    ASSERT_TRUE(QTest::qWaitFor([] { return KvWritesInFlight::count() == 0; }, kvWaitLimitMs));
    settle();
    ASSERT_FALSE(DragDropComposer::isProjectSaved);
    const QByteArray saved = readFile(store);
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_FALSE(saved.contains("solo per il carrello"));
    bool asked = false;
    PreOrderScreen *cart = addToCart(w, editor, &asked);
    ASSERT_TRUE(cart);
    EXPECT_TRUE(asked);
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const auto &texts = *KvCartService::instance().lines().front()->project_composer_model->listTextComposerInPage;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const KvTextComposerPtr &t) {
        return t->text == QStringLiteral("solo per il carrello");
    })) << "the edit went to the cart";
    QTest::qWait(500);
    EXPECT_EQ(readFile(store), saved) << "and not into the saved project";
    const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
    ASSERT_TRUE(stored);
    for (const KvTextComposerPtr &t : *stored->listTextComposerInPage)
        EXPECT_NE(t->text, QStringLiteral("solo per il carrello"));
}

// The archive removed by hand: the order does not leave, the customer is
// told which product to make again and how, the cart stays whole, and a
// second try refuses again.
TEST_F(CartLineArchivesTest, AnOrderWithoutItsArchiveIsRefusedAndTheCartKept)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    ASSERT_TRUE(addToCart(w, editor));
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const QString archive = archiveOf(*KvCartService::instance().lines().front());
    ASSERT_TRUE(QFile::remove(archive));
    const QByteArray cartBefore = runTask(KvCartService::readStored()).lines.front()->toJson().dump().c_str();
    lab->clearRequests();

    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::vector<KvUploadRun::Failure> failures = upload();
        ASSERT_EQ(failures.size(), 1u) << attempt;
        EXPECT_EQ(failures[0].kind, KvUploadRun::Failure::Kind::MissingFile);
        EXPECT_TRUE(failures[0].text.contains(photoBook().description.value_or(QString())))
            << failures[0].text.toStdString();
        EXPECT_TRUE(failures[0].text.contains(QStringLiteral("\"Aggiungi al carrello\"")));
        EXPECT_TRUE(lab->requestsTo("uploads").empty()) << "no photo left";
        EXPECT_TRUE(lab->requestsTo("insert_into_cart").empty());
        const KvCartRules::Cart stored = runTask(KvCartService::readStored()).lines;
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(QByteArray(stored.front()->toJson().dump().c_str()), cartBefore);
    }
}

// Every file below a folder, by its path there, with its digest.
std::map<std::string, std::string> treeDigests(const QString &folder)
{
    std::map<std::string, std::string> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(folder).relativeFilePath(path).toStdString()] =
            KvIds::md5OfFile(path).value_or(QStringLiteral("folder")).toStdString();
    }
    return out;
}

// The working pages as they stand.
std::string pagesAsJson()
{
    std::string out;
    for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer)
        out += page->toJson().dump();
    return out;
}

// A project whose preview folder is a link to a folder outside it, holding
// the pictures of earlier runs: the run writes into a real folder of the
// project's own that takes the link's place, the overview shows each page
// once, the cart line gets its archive, and nothing outside is written.
TEST_F(CartLineArchivesTest, APreviewFolderThatIsALinkGivesWayToTheProjectsOwn)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    const QString previews = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, folder);
    QDir(previews).removeRecursively();
    QTemporaryDir outside;
    QImage old(40, 30, QImage::Format_RGB32);
    old.fill(Qt::magenta);
    for (const QString &name : visiblePageNames()) {
        ASSERT_TRUE(old.save(outside.filePath(name + QStringLiteral("old1.png"))));
        ASSERT_TRUE(old.save(outside.filePath(name + QStringLiteral("old2.png"))));
    }
    ASSERT_TRUE(QFile::link(outside.path(), previews.chopped(1)));
    const std::map<std::string, std::string> before = treeDigests(outside.path());

    MultipleView *view = openOverview(w, editor);
    ASSERT_TRUE(view);
    EXPECT_TRUE(QFileInfo(previews).isDir());
    EXPECT_FALSE(QFileInfo(previews.chopped(1)).isSymLink());
    QStringList shown;
    for (const MultipleViewTile &tile : view->model()->previews()) {
        shown << QFileInfo(tile.preview.file).fileName().left(9);
        EXPECT_EQ((QFileInfo(tile.preview.file).canonicalPath() + QLatin1Char('/')).toStdString(),
                  QFileInfo(previews).canonicalFilePath().toStdString() + '/');
    }
    EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(), visiblePageNames().join(QLatin1Char(' ')).toStdString())
        << "each page once, in page order";
    view->findChild<QToolButton *>(QStringLiteral("overviewBack"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == editor && editor->isSettled(); }, kvWaitLimitMs));

    ASSERT_TRUE(addToCart(w, editor));
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const QString archive = archiveOf(*KvCartService::instance().lines().front());
    EXPECT_TRUE(archive.startsWith(previews)) << archive.toStdString();
    EXPECT_TRUE(KvZip::isReadable(archive));
    EXPECT_EQ(treeDigests(outside.path()), before) << "nothing outside the project is written";
}

// A line copy that cannot be made (the disk full for the archive, as a
// limit on the size of files makes it for any user, root included) puts no
// line in the cart: the customer is told, stays in the editor with the work
// as it was, and the next try, with room again, hands the book over whole.
TEST_F(CartLineArchivesTest, ALineWhoseCopyCannotBeMadeStaysInTheEditorAndSaysSo)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    addText(editor, 1, QStringLiteral("il nostro viaggio"));
    const QString previews = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, folder);
    // A first run shows how large the pages' previews are: the limit lets
    // each of them through, and not the archive that packs them all.
    MultipleView *view = openOverview(w, editor);
    ASSERT_TRUE(view);
    qint64 largest = 0;
    qint64 total = 0;
    for (const QString &page : composerpreviews::pagePreviews(previews)) {
        largest = std::max(largest, QFileInfo(page).size());
        total += QFileInfo(page).size();
    }
    ASSERT_LT(2 * largest, total) << "no room between a page and the archive";
    view->findChild<QToolButton *>(QStringLiteral("overviewBack"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == editor && editor->isSettled(); }, kvWaitLimitMs));
    const std::string pagesBefore = pagesAsJson();
    const size_t photos = DragDropComposer::listPhotoComposerInPage->size();

    const QString told = QStringLiteral("Non è stato possibile preparare le pagine del progetto per il carrello");
    {
        const KvFileSizeLimit full(rlim_t((largest + total) / 2));
        ASSERT_TRUE(full.active());
        editor->cartHandOver()->callBackAddCart();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (dialogTexts().contains(told))
                    return true;
                pressDialogButton(QStringLiteral("SI"));
                return false;
            },
            kvWaitLimitMs))
            << dialogTexts().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->previewMode() == PreviewRun::None; }, kvWaitLimitMs));
    }
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Attenzione!!!")));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Verifica che sul disco ci sia spazio libero e riprova.")));
    EXPECT_TRUE(pressDialogButton(QStringLiteral("OK")));
    QTest::qWait(200);
    EXPECT_TRUE(KvCartService::instance().lines().empty());
    EXPECT_TRUE(runTask(KvCartService::readStored()).lines.empty());
    EXPECT_EQ(w.navigator->top(), editor);
    EXPECT_EQ(pagesAsJson(), pagesBefore);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), photos);
    for (const QString &name : QDir(previews).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ADD_FAILURE() << "a copy left half made: " << name.toStdString();

    ASSERT_TRUE(addToCart(w, editor));
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const ModelItemPreOrder &line = *KvCartService::instance().lines().front();
    EXPECT_TRUE(KvZip::isReadable(archiveOf(line)));
    const auto &texts = *line.project_composer_model->listTextComposerInPage;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const KvTextComposerPtr &t) { return t->text == QStringLiteral("il nostro viaggio"); }));
}

// The roads of a book that goes on in another editor: a product designed
// without photos, the editor's own intake, a format change.
class ABookGoesOn : public CartLineArchivesTest {
protected:
    // The next editor on top, settled.
    ComposerScreen *nextEditor(EditorWindow &w, const QPointer<ComposerScreen> &before)
    {
        ComposerScreen *next = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                next = qobject_cast<ComposerScreen *>(w.navigator->top());
                return next && next != before.data() && !next->isLoading() && next->isSettled();
            },
            kvWaitLimitMs))
            << dialogTexts().toStdString() << busyEditors();
        return next;
    }

    // The product's sheet as the lab sends it, and its one variant.
    ChooseSource::Args fromTheShop(qint64 productId)
    {
        ChooseSource::Args args;
        args.product = runTask(EndpointCall::doGetProductDetails(productId, QStringLiteral("category")));
        EXPECT_FALSE(args.product.variations.empty());
        if (!args.product.variations.empty())
            args.variant = args.product.variations.front();
        return args;
    }

    // "CONTINUA SENZA FOTO" on a photo source over the top screen.
    ComposerScreen *withoutPhotos(EditorWindow &w, ChooseSource *source)
    {
        const QPointer<ComposerScreen> before = qobject_cast<ComposerScreen *>(w.navigator->top());
        EXPECT_TRUE(source->withoutPhotosButton());
        if (!source->withoutPhotosButton())
            return nullptr;
        source->withoutPhotosButton()->click();
        return nextEditor(w, before);
    }

    // "Aggiungi foto" in the editor's photos panel: its photo source.
    ChooseSource *addPhotos(EditorWindow &w, ComposerScreen *editor)
    {
        editor->tapPanelManagement(ComposerPanel::Photos);
        editor->panelHost()->contentPanels()->photosPanel()->addButton()->click();
        return waitTop<ChooseSource>(w);
    }

    // "Aggiungi foto", a photo into the book's folder, "CREA TU": the lab's
    // next design answer goes as `design` says.
    void addAPhotoAndCreate(EditorWindow &w, ComposerScreen *editor, const FakeLab::Script &design)
    {
        ChooseSource *source = addPhotos(w, editor);
        ASSERT_TRUE(source);
        PhotoIntakeArgs intake = source->args();
        intake.photos->push_back(makePhoto(ConstantsKv::PathDocumentsStorage + editor->args().folderProject,
                                           QStringLiteral("aggiunta"), QColor(0x8E, 0x44, 0xAD), QSize(600, 400),
                                           QSize(300, 200)));
        IntakeHandOver::openComposerType(source, intake, intake.folderProject);
        auto *choice = waitTop<ChooseComposerType>(w);
        ASSERT_TRUE(choice);
        lab->scriptOnce("get_product_design", design);
        choice->chooseManual();
    }

    // The format change to the 1012 variant: the old editor's own request for
    // the new design goes through, the new editor's answer is `design`.
    void changeFormat(ComposerScreen *editor, const FakeLab::Script &design)
    {
        const std::optional<Json> reply = runTask(EndpointCall::doGetProductDesign(1012, std::nullopt));
        ASSERT_TRUE(reply);
        lab->scriptOnce("get_product_design", FakeLab::Script::reply(*reply));
        lab->scriptOnce("get_product_design", design);
        CompatibleProductsModel format;
        format.idProduct = 1012;
        format.idParent = 101;
        kvLaunch(editor->callBackChangeProduct(format));
    }

    static bool documentHasText(const QString &text)
    {
        const auto &texts = *DragDropComposer::listTextComposerInPage;
        return std::any_of(texts.begin(), texts.end(), [&](const KvTextComposerPtr &t) { return t && t->text == text; });
    }

    static bool hasText(const ProjectComposerModel &project, const QString &text)
    {
        const auto &texts = *project.listTextComposerInPage;
        return std::any_of(texts.begin(), texts.end(), [&](const KvTextComposerPtr &t) { return t && t->text == text; });
    }
};

struct WithoutPhotos {
    const char *name;
    qint64 product;
};

class ABookWithoutPhotos : public ABookGoesOn, public ::testing::WithParamInterface<WithoutPhotos> { };

// A garment or a calendar begun with "CONTINUA SENZA FOTO" is a book with a
// folder of its own: the editor's own "Aggiungi foto" and its "CONTINUA
// SENZA FOTO" continue it without a question, the overview shows its pages,
// "Salva" stores it under its folder, the cart gets a readable archive in
// that folder, and the project reopens from the store with its text.
TEST_P(ABookWithoutPhotos, IsABookLikeAnyOther)
{
    EditorWindow w;
    auto *source = new ChooseSource(fromTheShop(GetParam().product));
    w.navigator->push(source);
    QPointer<ComposerScreen> editor = withoutPhotos(w, source);
    ASSERT_TRUE(editor);
    const QString folder = editor->args().folderProject;
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(ConstantsKv::PathDocumentsStorage + folder).isDir());
    EXPECT_EQ(DragDropComposer::currentFolderProject, folder);
    const qint64 page = DragDropComposer::indexCurrentPage;
    addText(editor, page, QStringLiteral("scritta sulla maglia"));
    settle();
    ASSERT_TRUE(DragDropComposer::hasUnsavedWork());

    // Its own intake, then on without photos: the same book, nothing asked.
    ChooseSource *again = addPhotos(w, editor);
    ASSERT_TRUE(again);
    ComposerScreen *next = withoutPhotos(w, again);
    ASSERT_TRUE(next);
    EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << dialogTexts().toStdString();
    EXPECT_EQ(next->args().folderProject, folder);
    EXPECT_TRUE(DragDropComposer::holdsDocument(next));
    EXPECT_TRUE(documentHasText(QStringLiteral("scritta sulla maglia"))) << "the work goes on";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor; }, kvWaitLimitMs)) << "the first editor left";

    MultipleView *view = openOverview(w, next);
    ASSERT_TRUE(view);
    EXPECT_FALSE(
        composerpreviews::pagePreviews(composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, folder))
            .isEmpty());
    view->findChild<QToolButton *>(QStringLiteral("overviewBack"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == next && next->isSettled(); }, kvWaitLimitMs));

    runTask(next->changePage(page));
    saveFromDialog(next, false);
    std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->kvFolderProject, folder);
    EXPECT_TRUE(hasText(*stored, QStringLiteral("scritta sulla maglia")));

    ASSERT_TRUE(addToCart(w, next)) << dialogTexts().toStdString();
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const ModelItemPreOrder &line = *KvCartService::instance().lines().front();
    const QString archive = archiveOf(line);
    EXPECT_TRUE(archive.startsWith(ConstantsKv::PathDocumentsStorage + folder + QLatin1Char('/')))
        << archive.toStdString();
    EXPECT_TRUE(KvZip::isReadable(archive));
    EXPECT_EQ(line.project_composer_model->kvFolderProject, folder);

    ComposerScreen *reopened = reopen(w, folder);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(documentHasText(QStringLiteral("scritta sulla maglia")));
}

INSTANTIATE_TEST_SUITE_P(Products, ABookWithoutPhotos,
                         ::testing::Values(WithoutPhotos{"Garment", 301}, WithoutPhotos{"Calendar", 403}),
                         [](const ::testing::TestParamInfo<WithoutPhotos> &info) { return info.param.name; });

// A cart line's book edited through "Aggiungi foto" and "CONTINUA SENZA
// FOTO": the editor that continues it keeps every choice it was made with
// (the intake's rules for new books drop the option of a calendar, and the
// option, theme and sub-themes of a garment), so the line it replaces and
// the project "Salva" stores keep them too.
TEST_P(ABookWithoutPhotos, ContinuedFromItsLineKeepsEveryChoice)
{
    ChooseSource::Args shop = fromTheShop(GetParam().product);
    ProductOptionsModel option;
    option.id = 77;
    option.name = QStringLiteral("Carta opaca");
    ThemeModel theme;
    theme.name = QStringLiteral("Mare");
    SubThemeDetails subTheme;
    subTheme.index = 51;
    FashionItem fashion;
    fashion.id = 9;

    EditorWindow w;
    ComposerScreen::Args made;
    made.compositionMode = 2;
    made.product = shop.product;
    made.productVariation = shop.variant;
    made.folderProject = newFolder();
    made.productOptionsModel = option;
    made.selectedTheme = theme;
    made.selectedSubThemes = std::vector<SubThemeDetails>{subTheme};
    made.selectedFashionOption = std::vector<FashionItem>{fashion};
    ComposerScreen *first = w.open(made);
    ASSERT_TRUE(first && QTest::qWaitFor([&] { return !first->isLoading() && first->isSettled(); }, kvWaitLimitMs));
    ASSERT_TRUE(addToCart(w, first)) << dialogTexts().toStdString();
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const QString lineId = KvCartRules::idOf(*KvCartService::instance().lines().front());

    auto *cart = qobject_cast<PreOrderScreen *>(w.navigator->top());
    ASSERT_TRUE(cart);
    cart->editLine(lineId);
    QPointer<ComposerScreen> lineEditor = qobject_cast<ComposerScreen *>(w.navigator->top());
    ASSERT_TRUE(lineEditor
                && QTest::qWaitFor([&] { return !lineEditor->isLoading() && lineEditor->isSettled(); }, kvWaitLimitMs));
    ChooseSource *source = addPhotos(w, lineEditor);
    ASSERT_TRUE(source);
    ComposerScreen *next = withoutPhotos(w, source);
    ASSERT_TRUE(next);
    const auto keepsEveryChoice = [&](const ProjectChoices &c, const char *where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(c.productOptionsModel);
        EXPECT_EQ(c.productOptionsModel->name, option.name);
        ASSERT_TRUE(c.selectedTheme);
        EXPECT_EQ(c.selectedTheme->name, theme.name);
        ASSERT_TRUE(c.selectedSubThemes && c.selectedSubThemes->size() == 1);
        EXPECT_EQ(c.selectedSubThemes->front().index, subTheme.index);
        ASSERT_TRUE(c.selectedFashionOption && c.selectedFashionOption->size() == 1);
        EXPECT_EQ(c.selectedFashionOption->front().id, fashion.id);
    };
    keepsEveryChoice(next->args(), "the editor that continues the book");
    EXPECT_EQ(next->args().guidInPreOrder, lineId);

    ASSERT_TRUE(addToCart(w, next)) << dialogTexts().toStdString();
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u) << "the line is replaced";
    const ModelItemPreOrder &line = *KvCartService::instance().lines().front();
    EXPECT_EQ(KvCartRules::idOf(line), lineId);
    keepsEveryChoice(*line.project_composer_model, "the line");

    cart = qobject_cast<PreOrderScreen *>(w.navigator->top());
    ASSERT_TRUE(cart);
    cart->editLine(lineId);
    QPointer<ComposerScreen> again = qobject_cast<ComposerScreen *>(w.navigator->top());
    ASSERT_TRUE(again && QTest::qWaitFor([&] { return !again->isLoading() && again->isSettled(); }, kvWaitLimitMs));
    source = addPhotos(w, again);
    ASSERT_TRUE(source);
    next = withoutPhotos(w, source);
    ASSERT_TRUE(next);
    saveFromDialog(next, false);
    const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(made.folderProject));
    ASSERT_TRUE(stored);
    keepsEveryChoice(*stored, "the saved project");
}

// How a continued editor comes to fail its start.
enum class FailedStart { AddPhotos, FormatChange };

class AContinuedEditorThatCannotStart : public ABookGoesOn, public ::testing::WithParamInterface<FailedStart> { };

// The lab's design request fails for the editor that was to continue the
// book: the customer is back in the editor they came from, told so, with the
// unsaved work and the pages as they were; nothing counts as dropped, the
// editor holds its document, and its "Salva" stores the work.
TEST_P(AContinuedEditorThatCannotStart, GivesTheWorkBack)
{
    const QString folder = newFolder();
    EditorWindow w;
    QPointer<ComposerScreen> editor = openComposed(w, folder);
    addText(editor, 1, QStringLiteral("non ancora salvato"));
    settle();
    const std::string work = pagesAsJson();
    const size_t pages = DragDropComposer::listPagesComposer->size();
    const int dropped = ComposerScreen::workDroppedUnasked();

    if (GetParam() == FailedStart::AddPhotos)
        addAPhotoAndCreate(w, editor, FakeLab::Script::malformedBody());
    else
        changeFormat(editor, FakeLab::Script::malformedBody());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(QStringLiteral("Errore imprevisto")); },
                                kvWaitLimitMs))
        << dialogTexts().toStdString();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("rimasto com'era"))) << dialogTexts().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor && w.navigator->top() == editor.data(); }, kvWaitLimitMs));
    QTest::qWait(50);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isClosed());
    EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
    EXPECT_EQ(DragDropComposer::listPagesComposer->size(), pages);
    EXPECT_EQ(pagesAsJson(), work) << "the pages as they were";
    EXPECT_TRUE(documentHasText(QStringLiteral("non ancora salvato")));
    EXPECT_TRUE(DragDropComposer::hasUnsavedWork());
    EXPECT_EQ(ComposerScreen::workDroppedUnasked(), dropped);
    for (QWidget *screen : w.navigator->screens())
        EXPECT_FALSE(qobject_cast<ChooseSource *>(screen) || qobject_cast<ChooseComposerType *>(screen))
            << "nothing of the road stays over it";
    EXPECT_TRUE(pressDialogButton(QStringLiteral("OK")));

    saveFromDialog(editor, false);
    const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(hasText(*stored, QStringLiteral("non ancora salvato")));
}

INSTANTIATE_TEST_SUITE_P(Roads, AContinuedEditorThatCannotStart,
                         ::testing::Values(FailedStart::AddPhotos, FailedStart::FormatChange),
                         [](const ::testing::TestParamInfo<FailedStart> &info) {
                             return info.param == FailedStart::AddPhotos ? "AddPhotos" : "FormatChange";
                         });

// An editor that continues a book while the lab's design answer is late:
// the book stays with the editor it came from until the new one stands, and
// whatever the customer does meanwhile, no book ends up in an editor that is
// not its own.
class AStartingEditor : public ABookGoesOn {
protected:
    std::shared_ptr<std::atomic<bool>> designGate = std::make_shared<std::atomic<bool>>(false);

    void TearDown() override
    {
        designGate->store(true);
        ABookGoesOn::TearDown();
    }

    // A saved book with a text nobody saved yet.
    ComposerScreen *bookWithUnsavedText(EditorWindow &w, const QString &folder, const QString &text)
    {
        ComposerScreen *editor = openComposed(w, folder);
        saveFromDialog(editor, false);
        addText(editor, 1, text);
        settle();
        EXPECT_TRUE(DragDropComposer::hasUnsavedWork());
        return editor;
    }

    // "Aggiungi foto", a photo, "CREA TU": the editor that continues the
    // book, on top and waiting for its design, its catalogues landed.
    ComposerScreen *continueWithAPhoto(EditorWindow &w, ComposerScreen *editor)
    {
        addAPhotoAndCreate(w, editor, FakeLab::Script::heldUntil(designGate));
        if (HasFatalFailure())
            return nullptr;
        ComposerScreen *starting = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                starting = qobject_cast<ComposerScreen *>(w.navigator->top());
                return starting && starting != editor && starting->isInitialised()
                    && !starting->design().quotes.empty();
            },
            kvWaitLimitMs))
            << busyEditors();
        return starting;
    }

    // The design's answer let go, and time for it to reach whoever still
    // waits for it.
    void designLands()
    {
        designGate->store(true);
        QTest::qWait(300);
        settle();
    }

    static std::string storedPages(const QString &folder)
    {
        const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
        std::string out;
        if (stored)
            for (const ComposerPagePtr &page : *stored->listPagesComposer)
                out += page->toJson().dump();
        return out;
    }
};

// While it waits it shows that it is loading and takes nothing the customer
// does; once the design lands it takes the book with the unsaved work.
TEST_F(AStartingEditor, TakesNoInputAndStandsWithTheBook)
{
    EditorWindow w;
    QPointer<ComposerScreen> first = bookWithUnsavedText(w, newFolder(), QStringLiteral("da tenere"));
    QPointer<ComposerScreen> starting = continueWithAPhoto(w, first);
    ASSERT_TRUE(starting);
    EXPECT_TRUE(starting->isLoading());
    EXPECT_TRUE(DragDropComposer::holdsDocument(first));
    const size_t texts = DragDropComposer::listTextComposerInPage->size();

    // The text copied, the paste key, a click where the page would be:
    // nothing of it reaches the book.
    for (const KvTextComposerPtr &t : *DragDropComposer::listTextComposerInPage)
        if (t && t->text == QStringLiteral("da tenere"))
            DragDropComposer::kvTextComposerForCopy = t;
    ASSERT_TRUE(DragDropComposer::kvTextComposerForCopy);
    QTest::keyClick(starting->window(), Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(starting, Qt::LeftButton, {}, starting->rect().center());
    QTest::qWait(100);
    EXPECT_TRUE(starting->isLoading());
    EXPECT_EQ(DragDropComposer::listTextComposerInPage->size(), texts);
    EXPECT_TRUE(documentHasText(QStringLiteral("da tenere")));

    designLands();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return starting && !starting->isLoading() && starting->isSettled(); }, kvWaitLimitMs));
    EXPECT_EQ(ComposerHandOver::lastEnd(), ComposerHandOver::End::Stood);
    EXPECT_TRUE(DragDropComposer::holdsDocument(starting));
    EXPECT_TRUE(documentHasText(QStringLiteral("da tenere")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first; }, kvWaitLimitMs)) << "the first editor left";
}

// How another book is opened over the editor that waits.
enum class OtherBook { ProjectsScreen, CartLine, Product };

class AnotherBookWhileItStarts : public AStartingEditor, public ::testing::WithParamInterface<OtherBook> { };

// Book A goes on in an editor whose design is late; meanwhile the customer
// opens book B, gives A's unsaved work up and writes in B. The editor that
// waited closes without taking anything, B keeps its own document when A's
// design lands, B's "Salva" stores B, and A's saved project is untouched.
TEST_P(AnotherBookWhileItStarts, KeepsItsOwnDocument)
{
    const QString bookB = newFolder();
    QString lineB;
    {
        EditorWindow first;
        ComposerScreen *editor = openComposed(first, bookB);
        saveFromDialog(editor, false);
        if (GetParam() == OtherBook::CartLine) {
            ASSERT_TRUE(addToCart(first, editor));
            lineB = KvCartRules::idOf(*KvCartService::instance().lines().front());
        }
    }
    DragDropComposer::clearForTests();
    QCoreApplication::processEvents();

    const QString bookA = newFolder();
    EditorWindow w;
    QPointer<ComposerScreen> editorA = bookWithUnsavedText(w, bookA, QStringLiteral("solo in A"));
    const std::string savedA = storedPages(bookA);
    ASSERT_FALSE(savedA.empty());
    const int dropped = ComposerScreen::workDroppedUnasked();
    QPointer<ComposerScreen> starting = continueWithAPhoto(w, editorA);
    ASSERT_TRUE(starting);

    switch (GetParam()) {
    case OtherBook::ProjectsScreen: {
        auto *projects = new ProjectScreen();
        w.navigator->push(projects);
        kvLaunch(projects->editProject(bookB));
        break;
    }
    case OtherBook::CartLine: {
        auto *cart = new PreOrderScreen({});
        w.navigator->push(cart);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cart->isMerged(); }, kvWaitLimitMs));
        cart->editLine(lineB);
        break;
    }
    case OtherBook::Product: {
        PhotoIntakeArgs intake;
        const ComposerArgs composed = composedArgs(bookB);
        intake.product = composed.product;
        intake.variant = composed.productVariation;
        intake.photos = composed.photoList;
        auto *choice = new ChooseComposerType(intake);
        w.navigator->push(choice);
        choice->goToScreen(bookB, 1);
        break;
    }
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs))
        << "A's unsaved work is asked for";
    ASSERT_TRUE(pressDialogButton(QStringLiteral("SI")));
    ComposerScreen *editorB = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editorB = qobject_cast<ComposerScreen *>(w.navigator->top());
            return editorB && editorB != starting.data() && !editorB->isLoading() && editorB->isSettled();
        },
        kvWaitLimitMs))
        << dialogTexts().toStdString();
    EXPECT_EQ(ComposerHandOver::lastEnd(), ComposerHandOver::End::GivenUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starting && !editorA; }, kvWaitLimitMs))
        << "the editors of book A are gone";
    addText(editorB, 1, QStringLiteral("solo in B"));
    settle();

    designLands();
    ASSERT_EQ(w.navigator->top(), editorB);
    EXPECT_TRUE(DragDropComposer::holdsDocument(editorB));
    EXPECT_TRUE(documentHasText(QStringLiteral("solo in B")));
    EXPECT_FALSE(documentHasText(QStringLiteral("solo in A")));
    EXPECT_EQ(DragDropComposer::currentFolderProject, bookB);

    saveFromDialog(editorB, false);
    const std::optional<ProjectComposerModel> storedB = runTask(StaticFunctionComposer::LoadProject(bookB));
    ASSERT_TRUE(storedB);
    EXPECT_TRUE(hasText(*storedB, QStringLiteral("solo in B")));
    EXPECT_EQ(storedPages(bookA), savedA) << "A's saved project is as it was saved";
    EXPECT_EQ(ComposerScreen::workDroppedUnasked(), dropped);
}

std::string otherBookName(const ::testing::TestParamInfo<OtherBook> &info)
{
    static const char *const names[] = {"ProjectsScreen", "CartLine", "Product"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Roads, AnotherBookWhileItStarts,
                         ::testing::Values(OtherBook::ProjectsScreen, OtherBook::CartLine, OtherBook::Product),
                         otherBookName);

// How the customer leaves the editor that waits.
enum class LeftBy { Back, HomeThenNo, HomeThenYes, HomeAnsweredOnceTheDesignLanded };

class AStartingEditorLeft : public AStartingEditor, public ::testing::WithParamInterface<LeftBy> { };

// The editor that waits is closed by another road before its design lands:
// it never takes anything. Back at the book's editor ("indietro", or "NO"
// to leaving for the home) the work is there as it was and stays there when
// the design lands; gone home ("SI"), nobody holds the document.
TEST_P(AStartingEditorLeft, NeverTakesTheBook)
{
    const QString folder = newFolder();
    EditorWindow w;
    w.navigator->setRoutes({{KvRoutes::home, [] { return new QLabel(QStringLiteral("home")); }}});
    QPointer<ComposerScreen> editor = bookWithUnsavedText(w, folder, QStringLiteral("non salvato"));
    const std::string work = pagesAsJson();
    const std::string saved = storedPages(folder);
    QPointer<ComposerScreen> starting = continueWithAPhoto(w, editor);
    ASSERT_TRUE(starting);

    switch (GetParam()) {
    case LeftBy::Back:
        w.navigator->popUntil([&](QWidget *screen, const QString &) { return screen == editor.data(); });
        break;
    case LeftBy::HomeThenNo:
    case LeftBy::HomeThenYes:
        KvNavigate::goHome(w.navigator->top());
        ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
        ASSERT_TRUE(pressDialogButton(GetParam() == LeftBy::HomeThenNo ? QStringLiteral("NO") : QStringLiteral("SI")));
        break;
    case LeftBy::HomeAnsweredOnceTheDesignLanded:
        // The design lands while the question stands: the answer still
        // decides, and it is asked once.
        KvNavigate::goHome(w.navigator->top());
        ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); },
                                    kvWaitLimitMs));
        designLands();
        EXPECT_TRUE(editor && DragDropComposer::holdsDocument(editor)) << "the book waits for the answer";
        ASSERT_TRUE(pressDialogButton(QStringLiteral("SI")));
        QTest::qWait(100);
        EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "asked once";
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starting; }, kvWaitLimitMs));
    EXPECT_EQ(ComposerHandOver::lastEnd(), ComposerHandOver::End::GivenUp);
    designLands();

    if (GetParam() == LeftBy::HomeThenYes || GetParam() == LeftBy::HomeAnsweredOnceTheDesignLanded) {
        EXPECT_FALSE(editor);
        EXPECT_FALSE(DragDropComposer::hasUnsavedWork()) << "nobody holds the document";
    } else {
        ASSERT_TRUE(editor);
        EXPECT_EQ(w.navigator->top(), editor.data());
        EXPECT_FALSE(editor->isClosed());
        EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
        EXPECT_EQ(pagesAsJson(), work) << "the work as it was";
        EXPECT_TRUE(documentHasText(QStringLiteral("non salvato")));
        EXPECT_TRUE(DragDropComposer::hasUnsavedWork());
    }
    EXPECT_EQ(storedPages(folder), saved);
}

std::string leftByName(const ::testing::TestParamInfo<LeftBy> &info)
{
    static const char *const names[] = {"Back", "HomeThenNo", "HomeThenYes", "HomeAnsweredOnceTheDesignLanded"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Roads, AStartingEditorLeft,
                         ::testing::Values(LeftBy::Back, LeftBy::HomeThenNo, LeftBy::HomeThenYes,
                                           LeftBy::HomeAnsweredOnceTheDesignLanded),
                         leftByName);

// A saved book whose continued editor cannot start comes back as saved when
// nothing of it changed (a format change), and unsaved when its tray holds
// photos the store lacks (its own intake's).
TEST_P(AContinuedEditorThatCannotStart, LeavesASavedBookSavedUnlessPhotosCame)
{
    const QString folder = newFolder();
    EditorWindow w;
    QPointer<ComposerScreen> editor = openComposed(w, folder);
    saveFromDialog(editor, false);
    settle();
    ASSERT_FALSE(DragDropComposer::hasUnsavedWork());
    const std::string work = pagesAsJson();

    if (GetParam() == FailedStart::AddPhotos)
        addAPhotoAndCreate(w, editor, FakeLab::Script::malformedBody());
    else
        changeFormat(editor, FakeLab::Script::malformedBody());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(
        QTest::qWaitFor([] { return dialogTexts().contains(QStringLiteral("rimasto com'era")); }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor && w.navigator->top() == editor.data(); }, kvWaitLimitMs));
    EXPECT_EQ(ComposerHandOver::lastEnd(), ComposerHandOver::End::Failed);
    EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
    EXPECT_EQ(pagesAsJson(), work);
    EXPECT_EQ(DragDropComposer::hasUnsavedWork(), GetParam() == FailedStart::AddPhotos);
}

} // namespace
