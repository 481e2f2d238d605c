/*
 * Runs whole exports and imports of a project against real temporary folders, with a fake file
 * dialog standing in for the user. A test builds a project on disk or packs an archive entry by
 * entry, queues the path the dialog will answer, runs the task and then checks its result text,
 * the folder tree and the reloaded projects. The answer must be queued before the task starts,
 * because a dialog with nothing queued counts as cancelled. The documents root, the current
 * settings and the folder name of the last import are shared by the steps of a test, so their
 * order matters.
 */
#include "ComposerTestUtil.h"

#include "composer/KvLineCopies.h"
#include "platform/KvPlatformFakes.h"
#include "support/KvRawZip.h"
#include "support/KvTestFiles.h"
#include "utils/KvCrypto.h"
#include "utils/KvIds.h"
#include "utils/KvZip.h"

#include <QDirIterator>

namespace {

// Adds to the composer fixture what a transfer needs: an archive key, a dialog that answers from
// queues and a place outside the documents root for the archives.
class ExportImportTest : public ComposerFixture {
protected:
    // Ends with a slash; the paths below are built by appending a folder name directly.
    QString root;
    // Borrowed: the object belongs to KvPlatform once SetUp has installed it, so it must not be
    // deleted here.
    FakeFileDialogs *dialogs = nullptr;
    // Holds the archives apart from the root, so that a listing of the root shows just what the
    // tasks themselves left there.
    QTemporaryDir outside;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        // The current settings are read, changed and put back whole, which keeps the values the
        // base fixture may have set.
        KvSettings s = KvSettings::current();
        s.archiveKey = QStringLiteral("0123456789abcdef0123456789ABCDEF"); // tests' own key
        KvSettings::setCurrent(s);
        root = runTask(AppLocalStorage::createFolderRoot());
        auto fake = std::make_unique<FakeFileDialogs>();
        // The pointer has to be taken before the move below, which leaves the unique_ptr empty.
        dialogs = fake.get();
        KvPlatform::install(std::move(fake));
    }
    // Builds a project whose record and files agree: each path stored in the model gets a real
    // file in the project's folder. It does not save the project; a test that needs it in the list
    // calls storeProjects as well.
    ProjectComposerModel makeProject(const QString &folder)
    {
        const QString dir = root + folder + "/";
        ProjectComposerModel p;
        p.kvFolderProject = folder;
        p.projectName = "Estate";
        p.dataProject = "01/02/2024";
        KvPhoto photo("g1", dir + "IMG_1.jpg", 4000, 3000, dir + "IMG_1_tmb.jpg", 300, 225);
        // Set before the photo is copied into the tray and into the page element, so that both
        // copies carry the crop path.
        photo.FullPathCrop_TMB = dir + "crop_1.jpg";
        p.kvPhotoList->push_back(std::make_shared<KvPhoto>(photo));
        auto element = std::make_shared<KvPhotoComposer>(photo);
        element->GuIdInComposer = "e1";
        element->fullPathNoFilter_TMB = dir + "IMG_1_tmb.jpg";
        p.listPhotoComposerInPage->push_back(element);
        auto text = std::make_shared<KvTextComposer>(QString("ciao"));
        text->fullPathPng = dir + "preview/text_0001_t1.png";
        p.listTextComposerInPage->push_back(text);
        auto pg = page(1);
        pg->elements = std::make_shared<LayoutOfPage>();
        pg->elements->element_background = dir + "bg.jpg";
        p.listPagesComposer->push_back(pg);
        // Each file holds its own relative name as its content. The five names match the paths set
        // above; a new path in the model needs its file here too, or the round trip finds it
        // missing.
        for (const char *f : {"IMG_1.jpg", "IMG_1_tmb.jpg", "crop_1.jpg", "preview/text_0001_t1.png", "bg.jpg"})
            writeFile(dir + QString::fromLatin1(f), f);
        return p;
    }
    // Exports to a path in the outside folder and returns that path. A successful export answers
    // "#" followed by the folder that holds the archive, not the archive's own path.
    QString exportTo(const ProjectComposerModel &p, const QString &name)
    {
        const QString target = outside.filePath(name + ".kvs");
        dialogs->saveAnswers << target;
        const QString result = runTask(StaticFunctionComposer::ExportProject(name, p));
        EXPECT_EQ(result, "#" + outside.path());
        return target;
    }
    // Queues the archive as the user's choice and returns the task's message; an empty one means
    // success.
    QString import(const QString &archive)
    {
        dialogs->openAnswers << archive;
        return runTask(StaticFunctionComposer::ImportProject());
    }
    // Imports the archive and yields the one project the list then holds.
    std::optional<ProjectComposerModel> importOnly(const KvRawZip &zip)
    {
        // The same file name serves every call, so a second call in one test would replace the
        // first archive.
        const QString path = outside.filePath("p.kvs");
        EXPECT_TRUE(zip.write(path));
        EXPECT_EQ(import(path), "");
        auto all = runTask(StaticFunctionComposer::LoadAllProject());
        EXPECT_EQ(all.size(), 1u);
        // The guard is needed besides the EXPECT above: that one lets the function go on, and
        // gtest's ASSERT macros cannot be used in a function that returns a value. Without it an
        // empty list would be indexed.
        if (all.size() != 1)
            return std::nullopt;
        return std::move(all[0]);
    }
    // Includes plain files as well as folders, so a stray archive in the root would show up.
    QStringList rootEntries() const { return QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    QString sealed(const Json &project) { return sealedText(kvjson::dumpBytes(project)); }
    // Seals any bytes the way an archive's project file is read: the Base64 of a new 16-byte IV, a
    // colon, then the Base64 of the padded cipher text. Taking raw bytes lets a test seal text
    // that is no project at all.
    QString sealedText(const QByteArray &plain)
    {
        // Read at the time of the call, so the sealed text matches the key the import will use as
        // long as the settings keep it.
        const QByteArray key = KvSettings::current().archiveKey.toUtf8();
        const QByteArray iv = KvCrypto::randomBytes(16);
        return KvIds::toBase64(iv) + ":" + KvIds::toBase64(KvCrypto::encryptPadded(key, iv, plain));
    }
};

TEST_F(ExportImportTest, RoundTripGivesANewProjectInsideItsOwnFolder)
{
    const ProjectComposerModel p = makeProject("A1");
    storeProjects({p});
    const QString archive = exportTo(p, "Estate al mare");
    EXPECT_EQ(dialogs->proposedNames, QStringList{"Estate al mare"});
    // The export writes its sealed project file into the project's own folder and leaves it there.
    EXPECT_TRUE(QFileInfo(root + "A1/project_studio.json").isFile());
    // The working folder TEMP itself stays after an export; it is its content that has to be gone.
    EXPECT_EQ(rootEntries(), (QStringList{"A1", "TEMP"}));
    EXPECT_TRUE(QDir(root + "TEMP").isEmpty());

    ASSERT_EQ(import(archive), "");
    const auto all = runTask(StaticFunctionComposer::LoadAllProject());
    ASSERT_EQ(all.size(), 2u);
    // The order of the loaded list is not relied on: whichever entry is not "A1" is taken as the
    // copy.
    const ProjectComposerModel &copy = all[0].kvFolderProject == "A1" ? all[1] : all[0];
    EXPECT_NE(copy.kvFolderProject, "A1");
    EXPECT_EQ(DragDropComposer::importedFolderProject, copy.kvFolderProject);
    EXPECT_EQ(copy.projectName, "Estate");
    // An import marks the copy for a ratio change and, below, replaces the stored date 01/02/2024
    // with today's.
    EXPECT_EQ(copy.need_change_ratio, 1);
    EXPECT_EQ(copy.dataProject, QDate::currentDate().toString("d/M/yyyy"));
    const QString dir = root + copy.kvFolderProject + "/";
    const KvPhoto &tray = *copy.kvPhotoList->at(0);
    const KvPhotoComposer &element = *copy.listPhotoComposerInPage->at(0);
    for (const QString &path : {tray.FullPath_ORIG, tray.FullPath_TMB, *tray.FullPathCrop_TMB,
                                *element.fullPathNoFilter_TMB, *copy.listTextComposerInPage->at(0)->fullPathPng,
                                *copy.listPagesComposer->at(0)->elements->element_background}) {
        // Both checks are needed: a path could point into the new folder and name nothing, or name
        // a file that still lies in A1.
        EXPECT_TRUE(path.startsWith(dir)) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    }
    // The element's photo came from a prefix without its final "/".
    EXPECT_TRUE(QFileInfo(element.kvPhoto.FullPath_ORIG).isFile());
}

// A project leaves without the cart's copies of its previews (a line's
// folder with its archive, a half-written one, an archive an earlier
// version kept beside the previews) and comes back without them; the
// lines keep their archives.
TEST_F(ExportImportTest, AnExportCarriesTheProjectAndNothingOfTheCart)
{
    const ProjectComposerModel p = makeProject("A1");
    storeProjects({p});
    writeFile(root + "A1/preview/pag_0001_u.png", QByteArray(4000, 'p'));
    const QString line = KvLineCopies::make(root, "A1", "L1");
    ASSERT_FALSE(line.isEmpty());
    // Kept to show after the export that leaving the cart's copy out of the archive did not alter
    // it on disk.
    const QByteArray lineBytes = readFile(line);
    writeFile(root + "A1/preview/cart_L2/A1.xps.4242_0", "half written");
    writeFile(root + "A1/preview/A1.xps", "an earlier version's archive");
    // The full tree expected both in the archive and in the imported folder, with the folder
    // "preview" as an entry of its own. Comparing whole lists also catches a file too many.
    const QStringList project = {"IMG_1.jpg",
                                 "IMG_1_tmb.jpg",
                                 "bg.jpg",
                                 "crop_1.jpg",
                                 "preview",
                                 "preview/pag_0001_u.png",
                                 "preview/text_0001_t1.png",
                                 "project_studio.json"};

    const QString archive = exportTo(p, "Estate");
    QTemporaryDir unpacked;
    KvZip::extractSafely(archive, unpacked.filePath("x"));
    EXPECT_EQ(listTree(unpacked.filePath("x")), project);
    EXPECT_EQ(readFile(line), lineBytes);

    ASSERT_EQ(import(archive), "");
    ASSERT_FALSE(DragDropComposer::importedFolderProject.isEmpty());
    EXPECT_EQ(listTree(root + DragDropComposer::importedFolderProject), project);
}

// An export of an earlier version, which carried the cart's copies, still
// imports; the copies are never read from it (one that lies about its size
// would fail the whole import), nor written, whichever separator its names
// use.
TEST_F(ExportImportTest, AnEarlierExportImportsWithoutItsCartCopies)
{
    // Passing through the model fills in the complete record, so the sealed text has the shape an
    // export would write.
    const Json good = ProjectComposerModel::fromJson(project("X", "1/1/2024")).toJson();
    KvRawZip zip;
    zip.add("project_studio.json", sealed(good).toLatin1());
    // The octal mode carries the file type as well as the permissions: 04 marks a folder, 010 a
    // regular file.
    zip.add("preview/", {}, 040755);
    zip.add("preview/pag_0001_u.png", "png");
    zip.add("preview/cart_L1/", {}, 040755);
    // Holds 65536 bytes but declares 16. Unpacking it would fail the import, so a successful
    // import shows that it was skipped before being read.
    zip.add("preview/cart_L1/X.xps", QByteArray(64 * 1024, 'z'), 0100644, 16);
    zip.add("preview/cart_L2/X.xps.4242_0", "half");
    zip.add("preview\\cart_L3\\X.xps", "flat");
    zip.add("./preview/cart_L4/X.xps", "dotted");
    zip.add("preview/X.xps", "an earlier version's archive");
    zip.add("cart_L5/X.xps", "not in the preview folder: the project's");
    const auto imported = importOnly(zip);
    ASSERT_TRUE(imported);
    // Of the cart copies nothing remains, not even empty folders. The entry cart_L5 stays because
    // it lies at the top of the archive, outside the preview folder.
    EXPECT_EQ(listTree(root + imported->kvFolderProject),
              (QStringList{"cart_L5", "cart_L5/X.xps", "preview", "preview/pag_0001_u.png", "project_studio.json"}));
}

TEST_F(ExportImportTest, EveryExportDrawsANewIv)
{
    const ProjectComposerModel p = makeProject("A1");
    storeProjects({p});
    exportTo(p, "uno");
    // The sealed file left in the project folder is compared rather than the archives, since it
    // shows the IV directly.
    QFile first(root + "A1/project_studio.json");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray a = first.readAll();
    // Closed before the second export, which writes the same file again.
    first.close();
    const QString second = exportTo(p, "due");
    QFile again(root + "A1/project_studio.json");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const QByteArray b = again.readAll();
    // The part before the colon is the IV. With the same project and key, a new IV is what makes
    // the cipher text differ too.
    EXPECT_NE(a.split(':')[0], b.split(':')[0]);
    EXPECT_NE(a, b);
    EXPECT_TRUE(logCodes().contains(5064));
    EXPECT_EQ(import(second), "");
}

TEST_F(ExportImportTest, ExportRefusals)
{
    ProjectComposerModel p = makeProject("A1");
    ProjectComposerModel gone = p;
    // A well-formed name with no folder behind it; the next one, "../A1", leads out of the root
    // and gets the same message.
    gone.kvFolderProject = "Z9";
    EXPECT_EQ(runTask(StaticFunctionComposer::ExportProject("x", gone)), "Non to trovato la cartella del progetto.");
    gone.kvFolderProject = "../A1";
    EXPECT_EQ(runTask(StaticFunctionComposer::ExportProject("x", gone)), "Non to trovato la cartella del progetto.");

    // Cancelled: nothing left in the root or in TEMP.
    EXPECT_EQ(runTask(StaticFunctionComposer::ExportProject("x", p)), "Hai annullato il processo di Export.");
    EXPECT_EQ(rootEntries(), (QStringList{"A1", "TEMP"}));
    EXPECT_TRUE(QDir(root + "TEMP").isEmpty());

    // A name that looks like a path is only ever a proposal.
    dialogs->saveAnswers << outside.filePath("safe.kvs");
    // The result names the folder chosen in the dialog, so the steps in the proposed name had no
    // effect on where the archive went.
    EXPECT_EQ(runTask(StaticFunctionComposer::ExportProject("../../evil", p)), "#" + outside.path());
    EXPECT_EQ(rootEntries(), (QStringList{"A1", "TEMP"}));
    EXPECT_FALSE(QFileInfo::exists(docs.filePath("evil.zip")));
}

TEST_F(ExportImportTest, ImportRefusals)
{
    // A null answer and, on the next line, no queued answer both count as the user cancelling.
    EXPECT_EQ(import(QString()), "Operazione annullata");
    EXPECT_EQ(runTask(StaticFunctionComposer::ImportProject()), "Operazione annullata");
    EXPECT_EQ(import(outside.filePath("missing.kvs")), "Il file selezionato non esiste");

    // One refused archive: a label for the failure trace, a function that adds its entries and the
    // message expected.
    struct Case {
        const char *what;
        std::function<void(KvRawZip &)> build;
        QString expected;
    };
    const Json good = ProjectComposerModel::fromJson(project("X", "1/1/2024")).toJson();
    const QString failure = "Spiacenti, ma si è verificato un errore durante Import ";
    // The bad entries come beside a valid project file where possible, so that the refusal can be
    // put down to them. The lambdas capture by reference and must run while this test's locals are
    // alive, as the loop below does.
    const Case cases[] = {
        {"no project file", [](KvRawZip &z) { z.add("IMG.jpg", "x"); },
         "Questo archivio non è valido per Kelvora Studio."},
        {"project folder as the only entry",
         [&](KvRawZip &z) { z.add("A1/project_studio.json", sealed(good).toLatin1()); },
         "Questo archivio non è valido per Kelvora Studio."},
        {"parent step",
         [&](KvRawZip &z) {
             z.add("project_studio.json", sealed(good).toLatin1());
             z.add("../evil.txt", "x");
         },
         failure},
        {"absolute",
         [&](KvRawZip &z) {
             z.add("project_studio.json", sealed(good).toLatin1());
             z.add("/tmp/evil.txt", "x");
         },
         failure},
        {"symbolic link",
         [&](KvRawZip &z) {
             z.add("project_studio.json", sealed(good).toLatin1());
             // Octal 0120777 marks a symbolic link; the entry's content, "/etc", is the link's
             // target.
             z.add("evil", "/etc", 0120777);
         },
         failure},
        {"damaged cipher", [](KvRawZip &z) { z.add("project_studio.json", "AAAA:BBBB"); }, failure},
        {"not a project",
         [&](KvRawZip &z) {
             // Deciphers and parses without trouble, so it gets past the checks of the cipher and
             // fails on the content of the record.
             z.add("project_studio.json", sealed(Json::object({{"a", 1}})).toLatin1());
         },
         failure},
        {"project nested far beyond any record",
         [&](KvRawZip &z) {
             // The brackets are balanced, 100000 opened and 100000 closed, so the text is
             // well-formed JSON and its depth is what has to be refused. It is built as text to
             // avoid creating such a tree in the test itself.
             const QByteArray deep = R"({"kvFolderProject":"X","product":{},"x":)" + QByteArray(100000, '[')
                 + QByteArray(100000, ']') + "}";
             z.add("project_studio.json", sealedText(deep).toLatin1());
         },
         failure},
        {"entry larger than it declares",
         [&](KvRawZip &z) {
             z.add("project_studio.json", sealed(good).toLatin1());
             // Declares 16 bytes and holds 262144. Unlike a cart copy, this is a project file that
             // has to be unpacked, so the false size ends the import.
             z.add("IMG.jpg", QByteArray(256 * 1024, 'j'), 0100644, 16);
         },
         failure},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KvRawZip zip;
        c.build(zip);
        const QString path = outside.filePath("case.kvs");
        ASSERT_TRUE(zip.write(path));
        const QString result = import(path);
        // The message may be followed by the archive's path, so either form is accepted.
        EXPECT_TRUE(result == c.expected || result == c.expected + path) << result.toStdString();
        // Checked after each case, so a leftover is reported under the case that caused it and not
        // under a later one.
        EXPECT_EQ(rootEntries(), QStringList{"TEMP"}) << "nothing left behind";
        EXPECT_FALSE(QFileInfo::exists(docs.filePath("evil.txt")));
        EXPECT_TRUE(runTask(StaticFunctionComposer::LoadAllProject()).empty());
        EXPECT_TRUE(DragDropComposer::importedFolderProject.isEmpty());
    }
    // The codes of all cases are collected in one log; this shows that at least one failure was
    // recorded there, not one for each case.
    EXPECT_TRUE(logCodes().contains(-5065));
}

TEST_F(ExportImportTest, ImportedPathsStayInsideTheNewFolder)
{
    Json p = project("X", "1/1/2024");
    // The stored prefix belongs to another machine's root. What follows the project's folder "X"
    // is what gets placed under the new folder: /elsewhere/X/IMG.jpg becomes IMG.jpg there.
    KvPhoto inside("g1", "/elsewhere/X/IMG.jpg", 10, 10, "/elsewhere/X/IMG_tmb.jpg", 5, 5);
    // Two ways out: a path without the project's folder in it, and one that has it but then climbs
    // above it. Both come back empty instead of being rebased.
    KvPhoto hostile("g2", "/etc/passwd", 10, 10, "/elsewhere/X/../../../etc/shadow", 5, 5);
    p["kvPhotoList"] = Json::array({inside.toJson(), hostile.toJson()});
    KvTextComposer text(QString("ciao"));
    // A path with a drive and backslashes must be cut at the right place on a platform that does
    // not treat them as separators.
    text.fullPathPng = "C:\\old\\preview\\t1.png";
    p["listTextComposerInPage"] = Json::array({text.toJson()});
    KvRawZip zip;
    zip.add("project_studio.json", sealed(ProjectComposerModel::fromJson(p).toJson()).toLatin1());
    zip.add("IMG.jpg", "x");
    zip.add("preview\\t1.png", "png");
    const auto imported = importOnly(zip);
    ASSERT_TRUE(imported);
    const QString dir = root + imported->kvFolderProject + "/";
    EXPECT_EQ(imported->kvPhotoList->at(0)->FullPath_ORIG, dir + "IMG.jpg");
    EXPECT_EQ(imported->kvPhotoList->at(1)->FullPath_ORIG, "");
    EXPECT_EQ(imported->kvPhotoList->at(1)->FullPath_TMB, "");
    // The flat "preview\t1.png" entry moved into the preview folder.
    EXPECT_EQ(imported->listTextComposerInPage->at(0)->fullPathPng, dir + "preview/t1.png");
    EXPECT_TRUE(QFileInfo(dir + "preview/t1.png").isFile());
}

TEST_F(ExportImportTest, EveryLocalPathOfAnArchiveIsConfined)
{
    // Texts that merely start with "http" are paths like any other; only a
    // picture of the configured image host is left alone. Any other web
    // address would tell a stranger whenever the project is opened.
    KvSettings s = KvSettings::current();
    // Has to be set before the import, which compares web addresses with it. Starting from the
    // current settings keeps the archive key that sealed() uses.
    s.imageHost = QStringLiteral("https://img.lab.example");
    KvSettings::setCurrent(s);
    const QString web = "https://img.lab.example/image/bg.png";
    // Spread below over the fields that can hold a path. The last entry only begins like the image
    // host: the part before "@" is user information, and the real host follows it.
    const QStringList escaping = {"http/../../../../etc/passwd",
                                  "https:/../../secret.png",
                                  "httpfoo/../../x.png",
                                  "/etc/hosts",
                                  "../../outside.png",
                                  "https://attacker.example/track.jpg",
                                  "http://127.0.0.2:8080/track.jpg",
                                  "https://img.lab.example@attacker.example/track.jpg"};
    Json p = project("X", "1/1/2024");
    Json elements = Json::array();
    // Each text goes into four fields of one element: the original, the thumbnail, the shape and
    // the frame.
    for (int i = 0; i < escaping.size(); ++i) {
        KvPhotoComposer e(KvPhoto(QString("g%1").arg(i), escaping[i], 10, 10, escaping[i], 5, 5));
        e.GuIdInComposer = QString("e%1").arg(i);
        e.shapePath = escaping[i];
        e.framePath = escaping[i];
        elements.push_back(e.toJson());
    }
    // The counterpart to the loop: a path that can be rebased onto the IMG.jpg in the archive, and
    // a web picture that must survive.
    KvPhotoComposer kept(KvPhoto("gw", "/old/X/IMG.jpg", 10, 10, "/old/X/IMG.jpg", 5, 5));
    kept.GuIdInComposer = "ew";
    kept.shapePath = web;
    elements.push_back(kept.toJson());
    p["listPhotoComposerInPage"] = elements;

    auto pg = page(1);
    pg->elements = std::make_shared<LayoutOfPage>();
    pg->elements->element_background = escaping[0];
    pg->elements->element_background_sx = web;
    pg->elements->designs = std::make_shared<ElmentDimensionList>();
    auto design = std::make_shared<ElmentDimension>();
    design->image_url = escaping[1];
    pg->elements->designs->push_back(design);
    p["listPagesComposer"] = Json::array({pg->toJson()});
    // The same page is stored in both lists, so its web background will be found twice in the
    // result.
    p["listFullPagesComposer"] = Json::array({pg->toJson()});
    KvClipartComposer clipart;
    clipart.itemsDetailDesign.image_url = escaping[2];
    p["listKvClipartComposerInPage"] = Json::array({clipart.toJson()});
    ThemeModel theme;
    theme.icon = escaping[3];
    theme.backgrounds.push_back(ThemeBackground(1, escaping[4]));
    theme.backgrounds.push_back(ThemeBackground(2, web));
    p["selectedTheme"] = theme.toJson();
    p["selectedSubThemes"] = Json::array({SubThemeDetails(ThemeBackground(3, escaping[0]), 0).toJson()});
    p["product"]["images"] = Json::array({escaping[1].toStdString(), web.toStdString()});
    KvPhoto tracked("gt", "/old/X/IMG.jpg", 10, 10, escaping[5], 5, 5);
    tracked.FullPathCrop_TMB = escaping[6];
    p["kvPhotoList"] = Json::array({tracked.toJson()});
    // toJson has already copied the page into the record, so this change reaches it only through
    // the new serialization on the next line. The full pages keep the earlier state, without this
    // background.
    pg->elements->element_background_dx = escaping[7];
    p["listPagesComposer"] = Json::array({pg->toJson()});

    KvRawZip zip;
    zip.add("project_studio.json", sealed(ProjectComposerModel::fromJson(p).toJson()).toLatin1());
    zip.add("IMG.jpg", "x");
    const auto imported = importOnly(zip);
    ASSERT_TRUE(imported);
    const ProjectComposerModel &got = *imported;
    const QString dir = root + got.kvFolderProject + "/";

    // The model is turned back into JSON so that one walk covers all its fields, including those
    // not named in this test.
    const Json stored = got.toJson();
    // Every text of the stored project that names a file names one inside the
    // new folder; the web addresses are untouched.
    std::vector<const Json *> pending{&stored};
    int webSeen = 0;
    while (!pending.empty()) {
        const Json *v = pending.back();
        pending.pop_back();
        // True for arrays and objects alike; iterating over an object yields its values, so the
        // keys are not checked.
        if (v->is_structured()) {
            for (const Json &child : *v)
                pending.push_back(&child);
        } else if (v->is_string()) {
            const QString text = kvjson::toQString(*v);
            EXPECT_FALSE(escaping.contains(text)) << text.toStdString();
            // Adds 1 for a match and 0 otherwise. The total is compared exactly: 1 shape, 2 side
            // backgrounds, 1 theme background and 1 product image make 5.
            webSeen += text == web;
        }
    }
    EXPECT_EQ(webSeen, 5) << "shape, side background (twice), theme background, product image";
    // The first element carries escaping[0]; a refused path is emptied, not replaced by some other
    // file.
    EXPECT_EQ(got.listPhotoComposerInPage->front()->shapePath, "");
    EXPECT_EQ(got.kvPhotoList->at(0)->FullPath_TMB, "");
    // Covers the rebased element as well as the refused ones, so a path may be empty or lie inside
    // the new folder.
    for (const KvPhotoComposerPtr &e : *got.listPhotoComposerInPage)
        for (const QString &file : {e->kvPhoto.FullPath_ORIG, e->kvPhoto.FullPath_TMB})
            EXPECT_TRUE(file.isEmpty() || KvFiles::isInside(dir, file)) << file.toStdString();
}

TEST_F(ExportImportTest, Base64OfAFile)
{
    writeFile(outside.filePath("a.bin"), "hello");
    // Five bytes give eight characters, the last one padding, so the expected text also shows that
    // the padding is kept.
    EXPECT_EQ(runTask(StaticFunctionComposer::convertImagePathToBase64(outside.filePath("a.bin"))), "aGVsbG8=");
    EXPECT_EQ(runTask(StaticFunctionComposer::convertImagePathToBase64(outside.filePath("none.bin"))), "");
    // A missing file is answered with an empty text and is not logged as an error.
    EXPECT_TRUE(logs.empty());
}

} // namespace
