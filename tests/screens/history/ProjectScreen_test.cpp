/*
 * Runs the project list screen on real files, covering cards, editing, deletion, cloning, export
 * and import. A test builds projects on disk with makeProject, writes the list with store and then
 * calls openScreen, because the screen reads the list while it opens. Actions go through clicks on
 * the painted cards or straight through the screen's coroutines with runTask. File dialogs are
 * answered from queues filled beforehand, and log records are collected in the fixture. While an
 * action runs the screen is busy and starts no other, so waitIdle stands between actions.
 */
#include "support/ScreenFixture.h"

#include "composer/ComposerScreen.h"
#include "composer/StaticFunctionComposer.h"
#include "config/KvSettings.h"
#include "screens/ProjectScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "screens/widgets/project/ItemProjectScreen.h"
#include "screens/widgets/project/ProjectNameDialog.h"
#include "support/KvRawZip.h"

#include <QCoro/QCoroTimer>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

using kvscreen::dialogTitled;
using kvscreen::press;
using kvscreen::waitForDialog;

class ProjectScreenTest : public ScreenTest {
protected:
    QString root;
    // Borrowed: ownership goes to KvPlatform at install, so the pointer is good as long as no
    // other dialogs are installed.
    FakeFileDialogs *files = nullptr;
    // Lies apart from the application's own storage; exported archives are written here and read
    // back.
    QTemporaryDir outside;
    // Code, message and operation of each log record, in the order they came.
    std::vector<std::tuple<qint64, QString, QString>> records;

    void SetUp() override
    {
        ScreenTest::SetUp();
        KvSettings s = KvSettings::current();
        s.archiveKey = QStringLiteral("0123456789abcdef0123456789ABCDEF"); // tests' own key
        KvSettings::setCurrent(s);
        // The root must end in a slash: makeProject and the expected paths append folder names to
        // it directly.
        root = runTask(AppLocalStorage::createFolderRoot());
        auto fake = std::make_unique<FakeFileDialogs>();
        files = fake.get();
        KvPlatform::install(std::move(fake));
        KvDataLog::setSinkForTests([this](qint64 code, const QString &message, const QString &operation) {
            records.emplace_back(code, message, operation);
        });
    }

    // A project whose tray photo and photo element live in its own folder,
    // with a real thumbnail unless `thumbnail` is false.
    ProjectComposerModel makeProject(const QString &folder, const QString &name, const QString &date,
                                     bool thumbnail = true)
    {
        const QString dir = root + folder + "/";
        QDir().mkpath(dir);
        ProjectComposerModel p;
        p.kvFolderProject = folder;
        p.projectName = name;
        p.dataProject = date;
        p.product.description = QStringLiteral("Fotolibro");
        // The record names a thumbnail file in either case; with thumbnail false the file is not
        // written, so the card has a path that cannot be decoded.
        KvPhoto photo("g1", dir + "IMG_1.jpg", 400, 300, dir + "IMG_1_tmb.jpg", 200, 150);
        // The tray and the page get separate copies of the photo in separate lists, so a test can
        // empty one without touching the other.
        p.kvPhotoList->push_back(std::make_shared<KvPhoto>(photo));
        p.listPhotoComposerInPage->push_back(std::make_shared<KvPhotoComposer>(photo));
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(dir + "IMG_1.jpg", "JPG"));
        if (thumbnail) {
            EXPECT_TRUE(image.scaled(200, 150).save(dir + "IMG_1_tmb.jpg", "JPG"));
        }
        return p;
    }

    // Replaces the stored list as a whole, in the order given; the screen does its own sorting. An
    // empty vector leaves no project stored.
    void store(const std::vector<ProjectComposerModel> &projects)
    {
        std::vector<Json> list;
        for (const auto &p : projects)
            list.push_back(p.toJson());
        runTask(StaticFunctionComposer::setProjectStorage(list));
    }

    // Shows the screen and waits for its first listLoaded, which comes after a failed load too, so
    // a caller that expects projects should check for them. The spy precedes show so that an early
    // signal is not lost.
    ProjectScreen *openScreen()
    {
        auto *screen = new ProjectScreen();
        QSignalSpy loaded(screen, &ProjectScreen::listLoaded);
        show(screen);
        EXPECT_TRUE(caughtOrWait(loaded));
        QCoreApplication::processEvents();
        return screen;
    }

    // Full names in card order, not the shortened ones that the display role gives.
    static QStringList names(ProjectScreen *screen)
    {
        QStringList out;
        for (const ProjectCard &c : screen->model()->cards())
            out << c.name;
        return out;
    }

    // The labels of a card's action rows, in order.
    static QStringList buttonLabels(ProjectScreen *screen, int row)
    {
        QStringList out;
        const QRect cell = screen->grid()->visualRect(screen->model()->index(row));
        for (const auto &b : screen->cardView()->buttons(cell, screen->model()->cards()[size_t(row)]))
            out << b.label;
        return out;
    }

    // Clicks the card's action row with this label, where it is painted.
    static void click(ProjectScreen *screen, int row, const QString &label)
    {
        const QRect cell = screen->grid()->visualRect(screen->model()->index(row));
        // The rectangles are computed anew from the row's current cell, since a changed list moves
        // the cards.
        for (const auto &b : screen->cardView()->buttons(cell, screen->model()->cards()[size_t(row)]))
            if (b.label == label) {
                QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, b.rect.center());
                return;
            }
        // A label the card does not offer fails the test here and clicks nothing.
        ADD_FAILURE() << "no button " << label.toStdString();
    }

    // Call it between actions: one started while the screen is busy is ignored. It also checks
    // that the waiting panel is gone and the import button is back.
    static void waitIdle(ProjectScreen *screen)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, kvWaitLimitMs));
        EXPECT_FALSE(screen->isWaitingExport());
        EXPECT_TRUE(screen->importButton()->isVisibleTo(screen));
    }
};

TEST_F(ProjectScreenTest, CardsNewestFirstWithTheirTextsPicturesAndActions)
{
    ProjectComposerModel older = makeProject("20231", QStringLiteral("Nome di venti lettere"), "3/4/2023"); // 21
    ProjectComposerModel newest = makeProject("20241", QStringLiteral("Venti caratteri esat"), "5/6/2024");
    newest.isCompleted = 1;
    newest.product.description = QStringLiteral("Fotolibro con copertina rigida");
    ProjectComposerModel imported = makeProject("20242", QStringLiteral("Importato"), "1/1/2024", false);
    imported.need_change_ratio = 1;
    ProjectComposerModel empty = makeProject("20221", QStringLiteral("Vuoto"), "1/1/2022");
    empty.kvPhotoList->clear();
    // Stored out of order. The dates decide the order on screen: 5/6/2024 comes before 1/1/2024
    // although folder 20242 has the higher number.
    store({older, imported, empty, newest});

    ProjectScreen *screen = openScreen();
    EXPECT_EQ(names(screen), (QStringList{"Venti caratteri esat", "Importato", "Nome di venti lettere", "Vuoto"}));
    ProjectCardsModel *model = screen->model();
    EXPECT_EQ(model->index(0).data().toString(), QStringLiteral("Venti caratteri esat"));
    // Twenty characters are shown whole; the name of 21 is cut to its first 18 with three dots
    // added.
    EXPECT_EQ(model->index(2).data().toString(), QStringLiteral("Nome di venti lett..."));
    EXPECT_TRUE(model->cards()[0].completed);
    EXPECT_FALSE(model->cards()[2].completed);

    // Pictures: decoded off the UI thread once the cards are painted.
    using T = ProjectCardsModel::Thumbnail;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Settled needs both conditions: no row still Loading and no decode under way in the
            // model.
            bool settled = true;
            for (int row = 0; row < 4; ++row)
                settled =
                    settled && T(model->index(row).data(ProjectCardsModel::ThumbnailStateRole).toInt()) != T::Loading;
            return settled && model->pendingDecodes() == 0;
        }, kvWaitLimitMs));
    EXPECT_EQ(T(model->index(0).data(ProjectCardsModel::ThumbnailStateRole).toInt()), T::Ready);
    const QPixmap thumb = model->index(0).data(ProjectCardsModel::ThumbnailRole).value<QPixmap>();
    EXPECT_LE(thumb.width(), 2 * ItemProjectScreen::kPictureSide) << "decoded at the box's size";
    // The thumbnail file is 200 by 150, so equal sides mean the picture was brought to a square.
    EXPECT_EQ(thumb.width(), thumb.height());
    // The picture's path is set but the file is missing: Failed. Row 3 has an empty tray, so there
    // is nothing to decode: None.
    EXPECT_EQ(T(model->index(1).data(ProjectCardsModel::ThumbnailStateRole).toInt()), T::Failed);
    EXPECT_EQ(T(model->index(3).data(ProjectCardsModel::ThumbnailStateRole).toInt()), T::None);

    // An imported project that the editor has not rescaled can only be
    // edited, deleted or cloned.
    EXPECT_EQ(buttonLabels(screen, 0), (QStringList{"Ordina", "Modifica", "Elimina", "Clona", "Esporta"}));
    EXPECT_EQ(buttonLabels(screen, 1), (QStringList{"Modifica", "Elimina", "Clona"}));
    EXPECT_TRUE(screen->grid()->isVisibleTo(screen));

    EXPECT_FALSE(window->grab().isNull());
}

TEST_F(ProjectScreenTest, TextWrapAndEmptyList)
{
    // Length alone does not cause a break: the last two texts have 30 characters each, yet the one
    // of two words stays as it is. With four words the break comes after the second, and each word
    // is followed by a space, which leaves one before the line feed and one at the end.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"Fotolibro 20x20", "Fotolibro 20x20"},
        {"Fotolibrocopertinarigida30x30", "Fotolibrocopertinarigida30x30"},
        {"Fotolibro copertinarigida30x30", "Fotolibro copertinarigida30x30"},
        {"Fotolibro con copertina rigida", "Fotolibro con \ncopertina rigida "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProjectCard::textWrap(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // No list was stored in this test, which counts as an empty list and not as a failure.
    ProjectScreen *screen = openScreen();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(screen->emptyView()->isVisibleTo(screen));
    EXPECT_EQ(static_cast<QLabel *>(screen->emptyView())->text(), QStringLiteral("Nessun progetto presente"));
    EXPECT_TRUE(screen->importButton()->isVisibleTo(screen));
}

TEST_F(ProjectScreenTest, MissingPhotoFilesAreReportedOnceAndOnlyTheFirstThree)
{
    ProjectComposerModel p = makeProject("20241", QStringLiteral("Estate"), "5/6/2024");
    // The photos on the pages are replaced by four whose files do not exist; the tray keeps its
    // real picture.
    p.listPhotoComposerInPage->clear();
    for (int i = 1; i <= 4; ++i)
        p.listPhotoComposerInPage->push_back(std::make_shared<KvPhotoComposer>(
            KvPhoto(QString::number(i), root + QStringLiteral("20241/gone_%1.jpg").arg(i), 10, 10, QString(), 1, 1)));
    store({p});
    ProjectScreen *screen = openScreen();
    // The check may still be running when listLoaded comes, so the record is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records.empty(); }, kvWaitLimitMs));
    // No second record may follow: a short look, not a wait for an event.
    QTest::qWait(50);
    ASSERT_EQ(records.size(), 1u);
    const auto &[code, message, operation] = records.front();
    EXPECT_EQ(code, KvDataLog::CodeLogError_CheckFileProject);
    EXPECT_EQ(operation, QStringLiteral("checkFileProjectExists"));
    // The total counts four photos while three paths follow. arg puts the folder in place of all
    // three %1 markers at once, and the trailing space belongs to the text.
    EXPECT_EQ(message,
              QStringLiteral("Non trovo le seguenti foto del progetto (max LOG 3)lista di 4 foto - [%1gone_1.jpg] "
                             "[%1gone_2.jpg] [%1gone_3.jpg] ")
                  .arg(root + "20241/"));
    EXPECT_TRUE(dialogs().isEmpty());
    (void)screen;
}

TEST_F(ProjectScreenTest, ModificaAndOrdinaReopenTheProjectInTheEditor)
{
    // The optional parts get recognizable values, so that one lost or mixed up on the way to the
    // editor is noticed.
    ProjectComposerModel p = makeProject("20241", QStringLiteral("Maglietta"), "5/6/2024");
    p.product.id = 101;
    p.productVariation.idProduct = 1011;
    p.productVariation.photoType = 3;
    p.kvFullVersion = QStringLiteral("Versione 1.1.14");
    ProductOptionsModel option;
    option.id = 7;
    option.name = QStringLiteral("Lucida");
    p.productOptionsModel = option;
    ThemeModel theme;
    theme.name = QStringLiteral("Mare");
    p.selectedTheme = theme;
    p.selectedSubThemes = std::vector<SubThemeDetails>{SubThemeDetails(ThemeBackground(), 2)};
    FashionItem size;
    size.id = 3;
    size.key = QStringLiteral("taglia");
    size.value = QStringLiteral("M");
    p.selectedFashionOption = std::vector<FashionItem>{size};
    store({p});

    for (const QString &label : {QStringLiteral("Modifica"), QStringLiteral("Ordina")}) {
        ProjectScreen *screen = openScreen();
        // Taken after the screen is up, so that depth + 1 means exactly one new screen.
        const int depth = nav->depth();
        click(screen, 0, label);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == depth + 1; }, kvWaitLimitMs)) << label.toStdString();
        // QPointer turns null when the editor is destroyed, which the wait at the end of the round
        // uses.
        QPointer<ComposerScreen> editor = qobject_cast<ComposerScreen *>(nav->top());
        ASSERT_NE(editor, nullptr);
        const ComposerScreen::Args &a = editor->args();
        EXPECT_EQ(a.compositionMode, 0);
        EXPECT_EQ(a.product.id, 101);
        EXPECT_EQ(a.productVariation.idProduct, 1011);
        EXPECT_EQ(a.folderProject, QStringLiteral("20241"));
        EXPECT_EQ(a.kvFullVersion, QStringLiteral("Versione 1.1.14"));
        ASSERT_EQ(a.photoList->size(), 1u);
        EXPECT_EQ(a.photoList->front()->FullPath_ORIG, root + "20241/IMG_1.jpg");
        // Stops the test before the optionals are dereferenced below.
        ASSERT_TRUE(a.productOptionsModel && a.selectedTheme && a.selectedSubThemes && a.selectedFashionOption);
        EXPECT_EQ(a.productOptionsModel->name, QStringLiteral("Lucida"));
        EXPECT_EQ(a.selectedTheme->name, QStringLiteral("Mare"));
        EXPECT_EQ(a.selectedSubThemes->front().index, 2);
        EXPECT_EQ(a.selectedFashionOption->front().value, QStringLiteral("M"));
        EXPECT_FALSE(a.guidInPreOrder.has_value());
        // Two pops: the editor, then the project screen this round opened.
        nav->pop();
        nav->pop();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // An object released with deleteLater goes when its deferred delete event is
                // delivered; sending those here keeps the old editor from living on into the next
                // round.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return editor.isNull();
            },
            kvWaitLimitMs));
    }

    // Gone since the list loaded: told, nothing opens.
    kvscreen::closeDialogs(window.get());
    ProjectScreen *screen = openScreen();
    // Emptied behind the screen's back: the card is still shown, but editProject finds no such
    // project in the storage.
    store({});
    const int depth = nav->depth();
    runTask(screen->editProject(QStringLiteral("20241")));
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Operazione non valida")});
    EXPECT_EQ(nav->depth(), depth);
}

TEST_F(ProjectScreenTest, DeleteAsksFirstAndKeepsAFolderACartLineUses)
{
    const ProjectComposerModel inCart = makeProject("20241", QStringLiteral("Nel carrello"), "5/6/2024");
    const ProjectComposerModel alone = makeProject("20231", QStringLiteral("Da solo"), "5/6/2023");
    store({inCart, alone});
    // The cart line carries a copy of the project, and with it the folder name, which is what
    // keeps the folder on disk when the project is deleted.
    ModelItemPreOrder line;
    line.project_composer_model = std::make_shared<ProjectComposerModel>(inCart.clone());
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, Json::array({line.toJson()})));

    ProjectScreen *screen = openScreen();
    click(screen, 0, QStringLiteral("Elimina"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("eliminazione progetto")));
    KvModalDialog *ask = dialogTitled(window.get(), QStringLiteral("eliminazione progetto"));
    EXPECT_EQ(kvscreen::bodyOf(ask), QStringLiteral("Vuoi eliminare il progetto Nel carrello?"));
    press(ask, QStringLiteral("NO"));
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(20);
    EXPECT_EQ(names(screen).size(), 2);

    click(screen, 0, QStringLiteral("Elimina"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("eliminazione progetto")));
    press(dialogTitled(window.get(), QStringLiteral("eliminazione progetto")), QStringLiteral("SI"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(screen) == QStringList{"Da solo"}; }, kvWaitLimitMs));
    waitIdle(screen);
    EXPECT_TRUE(QFileInfo(root + "20241").isDir()) << "a cart line still uses it";

    // Called directly, runDelete skips the question. No cart line uses this project, so its folder
    // goes too.
    ASSERT_TRUE(runTask(screen->runDelete(alone)));
    EXPECT_TRUE(names(screen).isEmpty());
    EXPECT_FALSE(QFileInfo(root + "20231").exists());
    EXPECT_TRUE(screen->emptyView()->isVisibleTo(screen));
}

TEST_F(ProjectScreenTest, FailedDeleteAndCloneShowTheirMessageAndKeepTheList)
{
    const ProjectComposerModel p = makeProject("20241", QStringLiteral("Estate"), "5/6/2024");
    store({p});
    ProjectScreen *screen = openScreen();

    // The cart cannot be read: the delete raises.
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, Json::object()));
    // An object where an array is expected makes the cart unreadable. Without the cart it cannot
    // be known whether the folder is in use, so the delete fails and the card stays.
    EXPECT_FALSE(runTask(screen->runDelete(p)));
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Errore eliminazione progetto")});
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Errore eliminazione progetto"))),
              QStringLiteral("Impossibile caricare il carrello."));
    EXPECT_EQ(names(screen), QStringList{"Estate"});
    waitIdle(screen);
    kvscreen::closeDialogs(window.get());

    // The list cannot be written: the clone answers false, its dialog stays.
    const QString storeFile = docs.filePath("kelvora_project_list");
    ASSERT_TRUE(QFile::remove(storeFile));
    // A directory that holds something, in the file's place, can be neither opened for writing nor
    // replaced by a renamed file.
    ASSERT_TRUE(QDir().mkpath(storeFile + "/blocked"));
    click(screen, 0, QStringLiteral("Clona"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("Clona progetto")));
    press(dialogTitled(window.get(), QStringLiteral("Clona progetto")), QStringLiteral("salva"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("Errore Clona Progetto")));
    EXPECT_EQ(dialogs(), (QStringList{QStringLiteral("Clona progetto"), QStringLiteral("Errore Clona Progetto")}));
    EXPECT_EQ(names(screen), QStringList{"Estate"});
    waitIdle(screen);
    EXPECT_TRUE(screen->grid()->isEnabled());
}

TEST_F(ProjectScreenTest, CloneExportAndImportRoundTripThroughTheScreen)
{
    const ProjectComposerModel p = makeProject("20241", QStringLiteral("Estate"), "5/6/2024");
    store({p});
    ProjectScreen *screen = openScreen();

    // Clone with the field untouched: the copy keeps the name.
    click(screen, 0, QStringLiteral("Clona"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("Clona progetto")));
    press(dialogTitled(window.get(), QStringLiteral("Clona progetto")), QStringLiteral("salva"));
    // The new list and the closing of the dialog may come at different moments, so both are waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(screen) == QStringList({"Estate", "Estate"}); }, kvWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().isEmpty(); }, kvWaitLimitMs));
    waitIdle(screen);

    // Clone under a typed name.
    click(screen, 0, QStringLiteral("Clona"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("Clona progetto")));
    auto *cloneDialog = qobject_cast<ProjectNameDialog *>(dialogTitled(window.get(), QStringLiteral("Clona progetto")));
    ASSERT_NE(cloneDialog, nullptr);
    EXPECT_EQ(cloneDialog->input()->lineEdit()->maxLength(), 50);
    QTest::keyClicks(cloneDialog->input()->lineEdit(), QStringLiteral("Copia"));
    press(cloneDialog, QStringLiteral("salva"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(screen).size() == 3; }, kvWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().isEmpty(); }, kvWaitLimitMs)) << "a successful clone closes its dialog";
    EXPECT_TRUE(names(screen).contains(QStringLiteral("Copia")));
    waitIdle(screen);

    // Export with an untouched name: the project's name is proposed.
    const QString archive = outside.filePath("Estate.kvs");
    files->saveAnswers << archive;
    // Clones may have changed the order, so the row is looked up by name; two rows carry it and
    // either will do.
    const int row = int(names(screen).indexOf(QStringLiteral("Estate")));
    click(screen, row, QStringLiteral("Esporta"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("Esporta progetto")));
    press(dialogTitled(window.get(), QStringLiteral("Esporta progetto")), QStringLiteral("procedi"));
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("Export Completato"), kvWaitLimitMs));
    // The name goes to the file dialog without an extension; the .kvs comes from the chosen path.
    EXPECT_EQ(files->proposedNames, QStringList{"Estate"});
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Export Completato"))),
              QStringLiteral("Troverai il progetto, nella cartella\r\n") + outside.path());
    EXPECT_TRUE(QFileInfo(archive).isFile());
    waitIdle(screen);
    kvscreen::closeDialogs(window.get());

    // Import it back: listed, highlighted, neither orderable nor exportable.
    files->openAnswers << archive;
    runTask(screen->importProject());
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Import Completato")});
    ASSERT_EQ(names(screen).size(), 4);
    // -1 means no row is highlighted, and the check below stops the test before it is used as an
    // index.
    int importedRow = -1;
    for (int r = 0; r < 4; ++r)
        if (screen->model()->index(r).data(ProjectCardsModel::HighlightRole).toBool())
            importedRow = r;
    ASSERT_GE(importedRow, 0);
    // The imported project stands under the folder the import recorded, beside the original that
    // is still listed.
    EXPECT_EQ(screen->model()->cards()[size_t(importedRow)].folder, DragDropComposer::importedFolderProject);
    EXPECT_EQ(buttonLabels(screen, importedRow), (QStringList{"Modifica", "Elimina", "Clona"}));
    waitIdle(screen);
    kvscreen::closeDialogs(window.get());
}

TEST_F(ProjectScreenTest, CancelledAndRefusedExportAndImportShowTheStoresMessage)
{
    const ProjectComposerModel p = makeProject("20241", QStringLiteral("Estate"), "5/6/2024");
    store({p});
    ProjectScreen *screen = openScreen();

    // A folder whose name holds "#" is shown whole.
    ASSERT_TRUE(QDir().mkpath(outside.filePath("a#b")));
    // In a URL the # starts the fragment, so a folder taken through one unescaped would be cut to
    // "a".
    files->saveAnswers << outside.filePath("a#b/Estate.kvs");
    runTask(screen->runExport(QStringLiteral("Estate"), p));
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Export Completato"))),
              QStringLiteral("Troverai il progetto, nella cartella\r\n") + outside.filePath("a#b"));
    kvscreen::closeDialogs(window.get());

    // nullopt is the answer of a user who closes the dialog without choosing.
    files->saveAnswers << std::nullopt;
    runTask(screen->runExport(QStringLiteral("Estate"), p));
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Errore Export Progetto")});
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Errore Export Progetto"))),
              QStringLiteral("Hai annullato il processo di Export."));
    waitIdle(screen);
    kvscreen::closeDialogs(window.get());

    files->openAnswers << std::nullopt;
    runTask(screen->importProject());
    // Cancelling and a bad archive share this title, so the body is what tells them apart.
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Importazione Progetto"))),
              QStringLiteral("Operazione annullata"));
    waitIdle(screen);
    kvscreen::closeDialogs(window.get());

    // An archive without the project file.
    KvRawZip zip;
    // The archive is a zip with an entry in it, so the refusal comes from what it holds and not
    // from an empty file.
    zip.add("photo.jpg", "not a project");
    const QString path = outside.filePath("other.kvs");
    ASSERT_TRUE(zip.write(path));
    files->openAnswers << path;
    runTask(screen->importProject());
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Importazione Progetto"))),
              QString::fromUtf8("Questo archivio non è valido per Kelvora Studio."));
    EXPECT_EQ(names(screen), QStringList{"Estate"});
    waitIdle(screen);
}

// A file picker the user takes a moment with.
class SlowFileDialogs : public FakeFileDialogs {
public:
    // Raised before the pause, so a test can tell that the picker is open while its answer is
    // still to come.
    int opened = 0;
    // The arguments are taken by value: they live in the coroutine frame and so outlast the pause,
    // which references to the caller's strings might not.
    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions, QString folder) override
    {
        ++opened;
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        std::optional<QString> answer = co_await FakeFileDialogs::openFile(title, extensions, folder);
        co_return answer;
    }
};

TEST_F(ProjectScreenTest, WhileAnImportRunsTheWaitingPanelShowsAndNothingElseStarts)
{
    store({makeProject("20241", QStringLiteral("Estate"), "5/6/2024")});
    ProjectScreen *screen = openScreen();
    auto slow = std::make_unique<SlowFileDialogs>();
    // Taken before the ownership moves to KvPlatform.
    SlowFileDialogs *picker = slow.get();
    KvPlatform::install(std::move(slow));

    // Launched and not awaited, so that the test can act during the 200 ms the picker takes; the
    // checks below must fit in that time.
    kvLaunch(screen->importProject(), "test import");
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->opened == 1; }, kvWaitLimitMs));
    EXPECT_TRUE(screen->isWaitingExport());
    EXPECT_EQ(screen->body()->currentWidget(), screen->waitingView());
    EXPECT_FALSE(screen->importButton()->isVisibleTo(screen));
    // Neither a second import nor a card action starts meanwhile.
    runTask(screen->importProject());
    // Called past the grid, so it is the screen's own busy check that turns the action down. A
    // delete that started would show its question.
    screen->onCardAction(ItemProjectScreen::Delete, 0);
    EXPECT_EQ(picker->opened, 1);
    EXPECT_TRUE(dialogs().isEmpty());

    // No archive was queued for the picker, so the import ends with this message and adds no
    // project.
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("Importazione Progetto")));
    waitIdle(screen);
    EXPECT_NE(screen->body()->currentWidget(), screen->waitingView());
    EXPECT_EQ(names(screen), QStringList{"Estate"});
}

// The cards come from the index beside the list before the projects are
// read; the projects then stand behind them, and a card clicked meanwhile
// acts once they are there.
TEST_F(ProjectScreenTest, CardsComeFirstAndAClickWaitsForTheProjects)
{
    store({makeProject("20241", QStringLiteral("Estate"), "5/6/2024")});
    const QString indexPath = docs.filePath(KvProjectSummaries::indexFile);
    QFile index(indexPath);
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // Kept to be written back later, as the first half of the test alters the file.
    const QByteArray indexBytes = index.readAll();
    index.close();

    // Opens a screen as a fresh run would and calls atFirstCards when the first cards appear,
    // which is before the projects are read. Returns the screen and the names shown at that
    // moment.
    const auto open = [&](const std::function<void(ProjectScreen *)> &atFirstCards) {
        KvKeyValueStore::resetForTests(); // as in a new run
        auto *screen = new ProjectScreen();
        QStringList firstCards;
        QObject::connect(screen->model(), &QAbstractItemModel::modelReset, screen, [&, screen] {
            // Later resets are passed over: the projects replace the cards, and a second call
            // would repeat the click.
            if (!firstCards.isEmpty())
                return;
            firstCards = names(screen);
            EXPECT_FALSE(screen->isLoading());
            atFirstCards(screen);
        });
        QSignalSpy loaded(screen, &ProjectScreen::listLoaded);
        show(screen);
        EXPECT_TRUE(caughtOrWait(loaded));
        QCoreApplication::processEvents();
        return std::make_pair(screen, firstCards);
    };

    // A name only the index holds shows first, then the stored one.
    QFile tampered(indexPath);
    ASSERT_TRUE(tampered.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The name in the list file stays "Estate", so what is shown tells which of the two sources it
    // came from.
    tampered.write(QByteArray(indexBytes).replace("\"Estate\"", "\"Dall'indice\""));
    tampered.close();
    auto [first, shownFirst] = open([](ProjectScreen *screen) {
        // The card moves once the projects are read: the click is dropped.
        screen->onCardAction(ItemProjectScreen::Delete, 0);
    });
    EXPECT_EQ(shownFirst, QStringList{"Dall'indice"});
    EXPECT_EQ(names(first), QStringList{"Estate"});
    ASSERT_EQ(first->projectList().size(), 1u);
    QTest::qWait(20); // nothing may open: a short look
    EXPECT_TRUE(dialogs().isEmpty());

    // The index as the store wrote it: the card stays where it was clicked.
    QFile restored(indexPath);
    ASSERT_TRUE(restored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    restored.write(indexBytes);
    restored.close();
    // Index and list agree now, so row 0 is the same card before and after the projects are read,
    // and the click held back meanwhile is carried out.
    auto [second, shownSecond] = open([this](ProjectScreen *screen) {
        screen->onCardAction(ItemProjectScreen::Delete, 0);
        EXPECT_TRUE(dialogs().isEmpty()) << "not before the project is read";
    });
    EXPECT_EQ(shownSecond, QStringList{"Estate"});
    ASSERT_TRUE(waitForDialog(window.get(), QStringLiteral("eliminazione progetto")));
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("eliminazione progetto"))),
              QStringLiteral("Vuoi eliminare il progetto Estate?"));
}

TEST_F(ProjectScreenTest, AFailedFirstLoadKeepsTheSpinner)
{
    QFile f(docs.filePath("kelvora_project_list"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON with a number where the project array belongs, so the load fails on the contents
    // and not on parsing.
    f.write("{\"project_list\": 12}");
    f.close();
    ProjectScreen *screen = openScreen();
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(screen->body()->currentWidget(), screen->loadingView());
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Errore Lista Progetti")});
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Errore Lista Progetti"))),
              QStringLiteral("Exception: Impossibile caricare i progetti"));
    ASSERT_FALSE(records.empty());
    // The last record is the one checked, since others may come before it.
    EXPECT_EQ(std::get<0>(records.back()), KvDataLog::CodeLogError_Database);
}

} // namespace
