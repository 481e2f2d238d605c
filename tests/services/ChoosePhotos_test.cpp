/*
 * Runs the photo import from the picked files to the screen that follows it. A fake file dialog
 * supplies the names, ChoosePhotos copies and reads them, and the photos end up in the list the
 * caller passed in, which both sides hold through a shared pointer. IntakeHandOver keeps the last
 * target and arguments, so the tests can tell where the import went next. The picked names have to
 * be set before the import starts, and waits guard the import screen with a QPointer because it
 * may be deleted meanwhile.
 */
#include "support/LabFixture.h"

#include "composer/ChooseComposerType.h"
#include "composer/ComposerScreen.h"
#include "screens/ChooseSource.h"
#include "screens/widgets/common/AppButton.h"
#include "services/ChoosePhotos.h"
#include "support/KvImageFixtures.h"
#include "support/KvOpenDialogs.h"
#include "widgets/Header/Header.h"
#include "widgets/Navigator.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>

#include <cstdio>

namespace {

// Puts a navigator window and a fake file dialog on top of the lab fixture. The files pointer
// doesn't own the dialog, which belongs to KvPlatform once installed.
class ChoosePhotosTest : public LabTest {
protected:
    QTemporaryDir picked;
    FakeFileDialogs *files = nullptr;
    std::unique_ptr<Navigator> nav;

    void SetUp() override
    {
        LabTest::SetUp();
        auto f = std::make_unique<FakeFileDialogs>();
        // Taken before the move below, which leaves f null.
        files = f.get();
        KvPlatform::install(std::move(f));
        nav = std::make_unique<Navigator>();
        nav->resize(1280, 800);
        // A plain page at the bottom of the stack, so the screens under test can be popped until
        // the depth is 1.
        nav->push(new QWidget);
        nav->show();
    }

    void TearDown() override
    {
        // Open dialogs are closed before the navigator and its screens go, and those go before the
        // lab they talk to.
        kvdialogs::closeAll();
        nav.reset();
        LabTest::TearDown();
    }

    // Option and fashion are present but hold defaults, so a test can tell from has_value() alone
    // whether they were passed on.
    static PhotoIntakeArgs argsFor(qint64 photoType, std::optional<qint64> autocompose = std::nullopt)
    {
        PhotoIntakeArgs args;
        args.variant.photoType = photoType;
        args.variant.doShowAutocompose = autocompose;
        args.option = ProductOptionsModel{};
        args.fashion = std::vector<FashionItem>{};
        return args;
    }

    // Opens the import through the photo source screen, as a customer does,
    // and waits for its end.
    ChoosePhotos *importThroughSource(const PhotoIntakeArgs &args)
    {
        // The navigator takes the screen over with the push, so it isn't deleted here.
        auto *source = new ChooseSource(args);
        nav->push(source);
        source->getMyDeviceButton()->click();
        auto *screen = qobject_cast<ChoosePhotos *>(nav->top());
        EXPECT_NE(screen, nullptr);
        // EXPECT doesn't end the function, and ASSERT can't be used where a value is returned, so
        // the null case leaves by hand.
        if (!screen)
            return nullptr;
        // The import screen may close and be deleted while events run. The wait therefore also
        // ends when the guard turns null, and the caller then gets null instead of a dangling
        // pointer.
        QPointer<ChoosePhotos> guard(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !guard || guard->isFinished(); }, kvWaitLimitMs));
        return guard;
    }

    // Keeps the log records that carry the import's error code, since other parts of the app may
    // log to the same endpoint.
    QList<Json> importRecords()
    {
        QList<Json> out;
        for (const auto &r : lab->requestsTo("send_data_log"))
            if (r.json()["code"] == KvDataLog::CodeLogError_ChoosePhotos)
                out << r.json();
        return out;
    }
};

TEST_F(ChoosePhotosTest, ImportsIntoTheCallersListAndGoesOnPastBadFiles)
{
    const QString good = picked.filePath("estate.jpg");
    const QString other = picked.filePath("mare.png");
    const QString corrupt = picked.filePath("rotta.jpg");
    // A readable 10 x 10 JPEG: it is left out because it can't be copied into the project, not
    // because of its content.
    const QString tiny = picked.filePath("a.j");
    ASSERT_TRUE(kvfixtures::writeJpeg(good, 640, 480, QStringLiteral("2022:08:15 09:00:00")));
    ASSERT_TRUE(kvfixtures::writeImage(other, kvfixtures::twoTone(300, 400), "png"));
    ASSERT_TRUE(kvfixtures::writeBytes(corrupt, "definitely not a picture"));
    ASSERT_TRUE(kvfixtures::writeJpeg(tiny, 10, 10));
    const QString huge = picked.filePath("enorme.png");
    {
        // One bit per pixel keeps 17000 x 17000 at about 36 MB here; at four bytes per pixel it
        // would take over 1.1 GB. The block frees it before the import runs.
        QImage black(17000, 17000, QImage::Format_Mono);
        black.fill(0);
        ASSERT_TRUE(black.save(huge, "png"));
    }
    const QString cut = picked.filePath("tagliata.jpg");
    {
        // Keeps the first third of a real JPEG, so the file starts out valid and breaks off,
        // whereas rotta.jpg holds no image at all. Both must be reported as damaged.
        QFile whole(good);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        ASSERT_TRUE(kvfixtures::writeBytes(cut, whole.readAll().left(int(whole.size() / 3))));
    }
    // Eight names: estate.jpg twice and mare.png can be imported, the other five can't.
    // vanished.jpg was never written.
    files->pickedImages = {good, corrupt, tiny, picked.filePath("vanished.jpg"), good, other, huge, cut};

    PhotoIntakeArgs args = argsFor(1);
    auto existing = std::make_shared<KvPhoto>();
    existing->FullPath_ORIG = QStringLiteral("/x/old.jpg");
    args.photos->push_back(existing);
    // Holds the same list object as args, so photos added by the import show up here.
    const KvPhotoListPtr list = args.photos;

    ChoosePhotos *screen = importThroughSource(args);
    ASSERT_NE(screen, nullptr);
    // Files that fail count as started too, so the number reaches 8 and not 3.
    EXPECT_EQ(screen->startedCount(), 8);
    EXPECT_EQ(screen->pickedCount(), 8);

    // One closing message names every file left out, and why.
    ASSERT_NE(screen->leftOutNotice(), nullptr);
    const QString notice = kvdialogs::text();
    EXPECT_TRUE(notice.contains("5 delle 8 foto scelte non sono state caricate")) << notice.toStdString();
    for (const char *line : {"rotta.jpg: il file è danneggiato o incompleto",
                             "tagliata.jpg: il file è danneggiato o incompleto",
                             "a.j: non è stato possibile copiarla nel progetto",
                             "vanished.jpg: il file non si trova più", "enorme.png: l'immagine è troppo grande"})
        EXPECT_TRUE(notice.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(notice.contains("estate.jpg"));
    EXPECT_EQ(kvdialogs::open().size(), 1) << "one message";

    // The very list the caller handed in: the old photo and three new ones
    // (the same file picked twice is imported twice).
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ(list->at(0), existing);
    // Entries 1 and 2 both come from estate.jpg, picked first and fifth with only failures in
    // between. Each import must get its own copy, so the paths differ.
    EXPECT_NE(list->at(1)->FullPath_ORIG, list->at(2)->FullPath_ORIG);
    // Comes from the EXIF time 2022:08:15 written above, turned into day/month/year.
    EXPECT_EQ(list->at(1)->dateByExif, QString("15/08/2022"));
    // The loop includes the photo that was in the list before, so the tags have to be set for the
    // whole list and not just for the new entries.
    for (const auto &photo : *list)
        EXPECT_TRUE(photo->tagSortOption_Folder.has_value()) << "sort tags for every photo";
    // FullPath_ORIG names the copy inside the app's storage, not the file that was picked.
    const QString folder = QFileInfo(list->at(1)->FullPath_ORIG).path() + "/";
    EXPECT_TRUE(folder.startsWith(ConstantsKv::PathDocumentsStorage));

    // Prints go on to the prints screen with the same list.
    EXPECT_EQ(IntakeHandOver::lastTarget, IntakeHandOver::Target::Prints);
    EXPECT_EQ(IntakeHandOver::lastArgs->photos, list);

    // The records travel to the lab on their own and may arrive after the import has finished,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return importRecords().size() >= 2; }, kvWaitLimitMs));
    const QList<Json> records = importRecords();
    int undecodable = 0;
    // Exactly one record may name rotta_, so a damaged file is logged once and not again for each
    // later failure.
    for (const Json &r : records) {
        const QString text = QString::fromStdString(r.dump());
        if (text.contains("Le seguenti foto non sono state caricate image=null:  [rotta_")) {
            ++undecodable;
            EXPECT_TRUE(text.contains("ChoosePhotos")) << text.toStdString();
        }
    }
    EXPECT_EQ(undecodable, 1);
}

// Picked names that lead to no photo file are left out, each with its own
// reason: a name the system's encoding cannot give, a folder, a device.
TEST_F(ChoosePhotosTest, WhatIsNoPhotoFileIsLeftOutForWhatItIs)
{
    const QString good = picked.filePath("estate.jpg");
    ASSERT_TRUE(kvfixtures::writeJpeg(good, 64, 48));
    const QString folder = picked.filePath("cartella.jpg");
    // A folder with a photo's extension: the name alone must not decide what it is.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString device = picked.filePath("disco.jpg");
    // The link has an ordinary name but leads to a character device, so the check has to look at
    // what lies behind the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    // A name whose bytes are not UTF-8, as the picker hands it over.
    const QByteArray rawName = QFile::encodeName(picked.path()) + QByteArray("/vacanza\xff.jpg");
    // fopen takes the bytes as they are, while QFile would encode the name itself. This needs a
    // file system that accepts such names, as on Linux.
    std::FILE *raw = std::fopen(rawName.constData(), "wb");
    ASSERT_TRUE(raw);
    std::fclose(raw);
    // Decoding loses the invalid byte, so the resulting name no longer leads back to the file. The
    // last check below makes sure this isn't reported as a file that has disappeared.
    const QString undecodable = QFile::decodeName(rawName);
    files->pickedImages = {good, undecodable, folder, device};
    ChoosePhotos *screen = importThroughSource(argsFor(1));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->leftOutNotice(), nullptr);
    const QString notice = kvdialogs::text();
    EXPECT_TRUE(notice.contains(QString::fromUtf8("il nome del file contiene caratteri non validi"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromUtf8("cartella.jpg: è una cartella, non un file"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromUtf8("disco.jpg: non è un file di foto"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QString::fromUtf8("non si trova più"))) << notice.toStdString();
}

TEST_F(ChoosePhotosTest, NextScreenByPhotoType)
{
    const QString good = picked.filePath("estate.jpg");
    ASSERT_TRUE(kvfixtures::writeJpeg(good, 64, 48));
    // A mode of -1 means that no editor was opened.
    struct Case {
        qint64 type;
        std::optional<qint64> autocompose;
        IntakeHandOver::Target target;
        int mode;
    };
    // Type 3 depends on the autocompose flag: 1 leads to the choice of composition, 0 straight to
    // the editor. Type 5 goes to the editor without a flag, and type 0 goes nowhere and shows a
    // message.
    for (const Case &c :
         {Case{3, 1, IntakeHandOver::Target::ComposerType, -1}, Case{3, 0, IntakeHandOver::Target::Composer, 0},
          Case{5, std::nullopt, IntakeHandOver::Target::Composer, 0}, Case{0, 1, IntakeHandOver::Target::None, -1}}) {
        // The recorded target is static, so without the reset a pass that hands nothing over would
        // still show the previous one.
        IntakeHandOver::resetForTests();
        files->pickedImages = {good};
        PhotoIntakeArgs args = argsFor(c.type, c.autocompose);
        args.folderProject = QStringLiteral("progetto") + QString::number(c.type);
        // A product the lab has a design for: an editor whose design fails
        // closes itself, whenever the lab's answer comes.
        args.variant.idProduct = 1011;
        ChoosePhotos *screen = importThroughSource(args);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(IntakeHandOver::lastTarget, c.target) << c.type;
        EXPECT_EQ(IntakeHandOver::lastComposerMode, c.mode) << c.type;
        if (c.target == IntakeHandOver::Target::Composer) {
            auto *editor = qobject_cast<ComposerScreen *>(nav->top());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->args().compositionMode, 0);
            EXPECT_EQ(editor->args().folderProject, args.folderProject);
            EXPECT_EQ(editor->args().photoList, args.photos);
            EXPECT_TRUE(editor->args().selectedFashionOption.has_value());
        } else if (c.target == IntakeHandOver::Target::ComposerType) {
            ASSERT_NE(qobject_cast<ChooseComposerType *>(nav->top()), nullptr);
            EXPECT_EQ(IntakeHandOver::lastFolder, args.folderProject);
            // The composition choice takes no garment choices.
            EXPECT_FALSE(IntakeHandOver::lastArgs->fashion.has_value());
        } else {
            EXPECT_TRUE(kvdialogs::text().contains("Questo prodotto dovrebbe andare direttamente al carrello."));
            EXPECT_EQ(nav->top(), screen) << "the import screen stays";
        }
        // Messages are closed first, so that the search for "SI" below meets the questions raised
        // by popping the screens.
        kvdialogs::closeAll();
        // The predicate never matches, so everything above the bottom page is popped.
        nav->popUntil([](QWidget *, const QString &) { return false; });
        // The editor asks before its new work goes: the customer lets it go.
        for (QDialog *d : kvdialogs::open())
            for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
                if (b->text() == QLatin1String("SI"))
                    b->click();
        // An editor leaves only after its question has been answered, so the stack may shrink
        // later than the call above.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->depth() == 1; }, kvWaitLimitMs));
    }
}

TEST_F(ChoosePhotosTest, CompositionChoiceHasItsHeaderAddsPhotosAndCountsThemOnReturn)
{
    const QString good = picked.filePath("estate.jpg");
    ASSERT_TRUE(kvfixtures::writeJpeg(good, 640, 480));
    files->pickedImages = {good};
    // Set before the screen is built, as the panel is sized from the window: 80 % of 1000 is 800,
    // and 70 % of 700 is 490.
    nav->resize(1000, 700);

    ChooseComposerType::Args args;
    args.folderProject = QStringLiteral("progettoScelta");
    args.variant.idProduct = 1011;
    args.variant.photoType = 3;
    args.variant.doShowAutocompose = 1;
    args.photos->push_back(std::make_shared<KvPhoto>());
    args.photos->back()->Photo_Guid = QStringLiteral("prima");
    args.option = ProductOptionsModel{};
    // The id 7 and the two sub-themes below are markers, recognised again in the import's
    // arguments.
    args.option->id = 7;
    args.theme = ThemeModel{};
    args.subThemes = std::vector<SubThemeDetails>(2);
    auto *choice = new ChooseComposerType(args);
    nav->push(choice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !choice->isLoading(); }, kvWaitLimitMs));

    // The full app header above a panel sized from the window, also
    // when the window changes: 80 % of its width, and 70 % of its height
    // or more where the cards' wrapped texts need more.
    auto *header = choice->findChild<Header *>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->args().mode, HeaderMode::Full);
    EXPECT_EQ(choice->panel()->width(), 800);
    EXPECT_GE(choice->panel()->height(), 490);
    // The new size calls for 1200 x 0.8 = 960 and at least 900 x 0.7 = 630. The layout follows
    // through events, so the result is waited for.
    nav->resize(1200, 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return choice->panel()->width() == 960 && choice->panel()->height() >= 630; },
                                kvWaitLimitMs))
        << choice->panel()->size().width() << "x" << choice->panel()->size().height();
    EXPECT_TRUE(choice->unusedLabel()->text().contains(QStringLiteral("<b>1</b>")));

    // "Aggiungi altre foto" opens the import with the same arguments.
    choice->addPhotosButton()->click();
    auto *import = qobject_cast<ChoosePhotos *>(nav->top());
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->args().photos, args.photos) << "the choice's own list";
    EXPECT_EQ(import->args().folderProject, args.folderProject);
    EXPECT_EQ(import->args().variant.idProduct, 1011);
    ASSERT_TRUE(import->args().option.has_value());
    EXPECT_EQ(import->args().option->id, 7);
    EXPECT_TRUE(import->args().theme.has_value());
    ASSERT_TRUE(import->args().subThemes.has_value());
    EXPECT_EQ(import->args().subThemes->size(), 2u);
    // The choice's own arguments hold no fashion, so there is nothing to pass on.
    EXPECT_FALSE(import->args().fashion.has_value());
    QPointer<ChoosePhotos> guard(import);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || guard->isFinished(); }, kvWaitLimitMs));
    // One photo from the start plus the imported one, seen through the shared list.
    EXPECT_EQ(args.photos->size(), 2u);
    // Type 3 with autocompose 1 leads to a composition choice again, so a second one now lies
    // above the first.
    EXPECT_EQ(IntakeHandOver::lastTarget, IntakeHandOver::Target::ComposerType);

    // Back on the first choice, the new photo is counted.
    nav->popUntil([&](QWidget *screen, const QString &) { return screen == choice; });
    ASSERT_EQ(nav->top(), choice);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return choice->unusedLabel()->text().contains(QStringLiteral("<b>2</b>")); }, kvWaitLimitMs))
        << choice->unusedLabel()->text().toStdString();
}

TEST_F(ChoosePhotosTest, NothingPickedLeavesAndCancelStopsAfterThePhotoInProgress)
{
    files->pickedImages = {};
    auto *source = new ChooseSource(argsFor(1));
    nav->push(source);
    source->getMyDeviceButton()->click();
    // With nothing picked the import screen closes by itself and uncovers the source screen. This
    // isn't an error, so nothing may be logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() == source; }, kvWaitLimitMs));
    EXPECT_TRUE(importRecords().isEmpty());

    const QString good = picked.filePath("estate.jpg");
    ASSERT_TRUE(kvfixtures::writeJpeg(good, 64, 48));
    files->pickedImages = {good, good, good};
    PhotoIntakeArgs args = argsFor(1);
    const KvPhotoListPtr list = args.photos;
    // Built directly instead of through the source screen, because the signal has to be connected
    // before the push starts the import.
    auto *screen = new ChoosePhotos(args);
    QObject::connect(screen, &ChoosePhotos::photoStarted, screen, [screen, this](int started) {
        // The count starts at 1, so this cancels during the first of the three photos and ignores
        // any later signal.
        if (started != 1)
            return;
        screen->cancel();
        EXPECT_FALSE(screen->isRunning());
        EXPECT_EQ(nav->top(), screen) << "the first tap only stops the import";
    });
    nav->push(screen);
    QPointer<ChoosePhotos> guard(screen);
    // The guard is checked first: once the screen is deleted, the wait is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || nav->top() != screen; }, kvWaitLimitMs));
    EXPECT_EQ(list->size(), 1u) << "the photo in progress still reaches the list";
    EXPECT_EQ(IntakeHandOver::lastTarget, IntakeHandOver::Target::None);
}

} // namespace
