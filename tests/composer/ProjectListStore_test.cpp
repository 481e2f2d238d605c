#include "ComposerTestUtil.h"

#include "composer/KvProjectSummaries.h"

#include "utils/KvError.h"

#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>

#include <functional>

namespace {

using ProjectListStoreTest = ComposerFixture;

TEST_F(ProjectListStoreTest, NothingStored)
{
    EXPECT_TRUE(runTask(StaticFunctionComposer::LoadAllProject()).empty());
    auto pages = DragDropComposer::listPagesComposer;
    EXPECT_FALSE(runTask(StaticFunctionComposer::LoadProject("A")).has_value());
    EXPECT_EQ(DragDropComposer::listPagesComposer, pages);
    EXPECT_EQ(runTask(StaticFunctionComposer::countStoredProjects()), 0);
}

TEST_F(ProjectListStoreTest, NewestFirstAndStableWithinADay)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QString>> stored;
        QStringList expected;
    };
    const Case cases[] = {
        {"by date", {{"A", "01/02/2024"}, {"B", "03/02/2024"}, {"C", "02/02/2024"}}, {"B", "C", "A"}},
        {"padding does not matter", {{"A", "05/03/2024"}, {"B", "5/3/2024"}}, {"A", "B"}},
        {"same day keeps stored order", {{"B", "5/3/2024"}, {"A", "05/03/2024"}, {"C", "4/3/2024"}}, {"B", "A", "C"}},
        {"years count", {{"A", "31/12/2023"}, {"B", "1/1/2024"}}, {"B", "A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Json list = Json::array();
        for (const auto &[folder, date] : c.stored)
            list.push_back(project(folder, date));
        storeRaw(list);
        EXPECT_EQ(folders(runTask(StaticFunctionComposer::LoadAllProject())), c.expected);
    }
}

TEST_F(ProjectListStoreTest, UnreadableItemsAreSkippedLoggedAndKept)
{
    Json noFolder = project("X", "01/01/2024");
    noFolder.erase("kvFolderProject");
    Json intSize = project("Y", "01/01/2024");
    intSize["wCopComposer"] = 500;
    const Json list = Json::array({project("A", "01/02/2024"), project("E", ""), project("D", "2024-02-01"), noFolder,
                                   intSize, project("B", "02/02/2024")});
    storeRaw(list);
    EXPECT_EQ(folders(runTask(StaticFunctionComposer::LoadAllProject())), (QStringList{"B", "A"}));
    EXPECT_EQ(logCodes(), (QList<qint64>{-665, -665, -665, -665}));
    EXPECT_TRUE(logs[0].second.startsWith("Eccezione ciclo listProjectJson from Json [_ciclo: 2/6]. Ecc "));
    EXPECT_EQ(runTask(StaticFunctionComposer::countStoredProjects()), 6);

    // A save rewrites the list: the items it could not read stay as they were.
    DragDropComposer::listPagesComposer->push_back(page(0, 0));
    ASSERT_TRUE(runTask(StaticFunctionComposer::SaveProject(saveArgs(false, "N", "N"))));
    const Json stored = storedList();
    ASSERT_EQ(stored.size(), 7u);
    for (size_t i : {1u, 2u, 3u, 4u})
        EXPECT_EQ(stored[i], list[i]) << i;
    EXPECT_EQ(stored[6]["kvFolderProject"], "N");
}

TEST_F(ProjectListStoreTest, AnAbsurdlyDeepItemHidesNoOtherProject)
{
    // One item is an array nested a million levels deep: its bytes are
    // skipped without being built, the other item stays readable.
    const QByteArray deep = QByteArray(1000000, '[') + QByteArray(1000000, ']');
    const QByteArray file = QByteArray("{\"project_list\":[") + kvjson::dumpBytes(project("A", "01/02/2024")) + ","
        + deep + "]}";
    {
        QFile f(docs.filePath("kelvora_project_list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    KvKeyValueStore::resetForTests();
    EXPECT_EQ(folders(runTask(StaticFunctionComposer::LoadAllProject())), QStringList{"A"});
    EXPECT_TRUE(KvKeyValueStore::movedAsideThisRun().isEmpty());
    EXPECT_EQ(runTask(StaticFunctionComposer::countStoredProjects()), 2);

    // A save keeps the deep item exactly as it was, and the file stays whole.
    DragDropComposer::listPagesComposer->push_back(page(0, 0));
    ASSERT_TRUE(runTask(StaticFunctionComposer::SaveProject(saveArgs(false, "N", "N"))));
    QFile f(docs.filePath("kelvora_project_list"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("," + deep + ","));
    KvKeyValueStore::resetForTests();
    EXPECT_EQ(folders(runTask(StaticFunctionComposer::LoadAllProject())), (QStringList{"N", "A"}));
}

TEST_F(ProjectListStoreTest, ListThatIsNotAListIsRefused)
{
    storeRaw(Json::object({{"kvFolderProject", "A"}}));
    try {
        runTask(StaticFunctionComposer::LoadAllProject());
        FAIL() << "expected a failure";
    } catch (const KvError &e) {
        EXPECT_EQ(e.message(), "Impossibile caricare i progetti");
    }
    EXPECT_EQ(logCodes(), QList<qint64>{-666});
    EXPECT_FALSE(runTask(StaticFunctionComposer::LoadProject("A")).has_value());
    EXPECT_EQ(runTask(StaticFunctionComposer::countStoredProjects()), -1);
}

TEST_F(ProjectListStoreTest, DamagedStoreFileIsMovedAsideNotOverwritten)
{
    QFile f(docs.filePath("kelvora_project_list"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    KvKeyValueStore::resetForTests();
    DragDropComposer::listPagesComposer->push_back(page(0, 0));
    EXPECT_TRUE(runTask(StaticFunctionComposer::SaveProject(saveArgs(false, "N", "N"))));
    EXPECT_EQ(storedList().size(), 1u);
    bool kept = false;
    for (const QString &name : QDir(docs.path()).entryList(QDir::Files)) {
        QFile other(docs.filePath(name));
        if (other.open(QIODevice::ReadOnly) && other.readAll() == "{not json")
            kept = true;
    }
    EXPECT_TRUE(kept);
}

TEST_F(ProjectListStoreTest, LoadProjectPairsPathsAndInstallsTheSameLists)
{
    Json p = project("A", "01/02/2024");
    KvPhotoComposer noThumb = *photoElement(1, "e1", "p1");
    noThumb.fullPathNoFilter_TMB = "";
    noThumb.fullPathNoFilter_TMB_CROPPED = "/x/crop_e.jpg";
    noThumb.kvPhoto.FullPathCrop_TMB = "";
    p["listPhotoComposerInPage"] = Json::array({noThumb.toJson()});
    p["listPagesComposer"] = Json::array({page(0, 0)->toJson()});
    storeRaw(Json::array({project("B", "01/02/2024"), p}));

    const ComposerPageListPtr working = DragDropComposer::listPagesComposer;
    auto loaded = runTask(StaticFunctionComposer::LoadProject("A"));
    ASSERT_TRUE(loaded.has_value());
    const auto &e = loaded->listPhotoComposerInPage->at(0);
    EXPECT_EQ(e->fullPathNoFilter_TMB, QString("/x/p1_tmb.jpg"));
    EXPECT_EQ(e->kvPhoto.FullPathCrop_TMB, QString("/x/crop_e.jpg"));
    // Reading installs nothing: only the editor's door does.
    EXPECT_EQ(DragDropComposer::listPagesComposer, working);
    EXPECT_NE(DragDropComposer::listPhotoComposerInPage, loaded->listPhotoComposerInPage);

    EXPECT_FALSE(runTask(StaticFunctionComposer::LoadProject("Z")).has_value());
}

// Opening one project reads its text in parts side by side; what it finds is
// what reading the whole list finds: a key given twice (once escaped) taken
// as the parser takes it, a damaged value late in the text leaving the
// project unread alike. The copy kept for the editor shares nothing with the
// installed project.
TEST_F(ProjectListStoreTest, OpeningReadsAProjectAsTheWholeListDoes)
{
    const QByteArray pages = kvjson::dumpBytes(Json::array({page(0, 0)->toJson(), page(1)->toJson()}));
    const QByteArray head = R"({"kvFolderProject":"A","projectName":"first","dataProject":"01/02/2024",)"
                            R"("product":{"description":"Fotolibro"},)";
    struct Case {
        const char *what;
        QByteArray item;
        bool readable;
    };
    const Case cases[] = {
        {"plain", head + R"("listPagesComposer":)" + pages + "}", true},
        {"a key twice", head + R"("listPagesComposer":)" + pages + R"(,"projectName":"last"})", true},
        {"a damaged value", head + R"("listPagesComposer":[{"index":01}]})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(docs.filePath("kelvora_project_list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"project_list":[)" + c.item + "]}");
        f.close();
        KvKeyValueStore::resetForTests();
        DragDropComposer::resetForTests();
        const std::vector<ProjectComposerModel> all = runTask(StaticFunctionComposer::LoadAllProject());
        const std::optional<StaticFunctionComposer::OpenedProject> opened =
            runTask(StaticFunctionComposer::OpenProject("A"));
        ASSERT_EQ(all.size(), c.readable ? 1u : 0u);
        ASSERT_EQ(opened.has_value(), c.readable);
        if (!opened)
            continue;
        EXPECT_EQ(opened->project.toJson(), all.front().toJson());
        EXPECT_EQ(opened->asStored.toJson(), all.front().toJson());
        EXPECT_NE(DragDropComposer::listPagesComposer, opened->project.listPagesComposer) << "reading installs nothing";
        EXPECT_NE(opened->asStored.listPagesComposer, opened->project.listPagesComposer);
        EXPECT_NE(opened->asStored.listPagesComposer->front(), opened->project.listPagesComposer->front());
    }
}

// Qt's painter splits the UI thread's larger fills over its shared pool and
// waits for them: a whole read of the list must leave that pool free, or the
// screen showing the cards could not paint before the read ended.
TEST_F(ProjectListStoreTest, AWholeReadLeavesQtsSharedPoolFree)
{
    Json list = Json::array();
    for (int i = 0; i < 40; ++i)
        list.push_back(project(QString("P%1").arg(i), "01/02/2024"));
    storeRaw(list);
    QThreadPool::globalInstance()->waitForDone();
    // Runs until it waits for the read.
    QCoro::Task<std::vector<ProjectComposerModel>> reading = StaticFunctionComposer::LoadAllProject(true);
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    EXPECT_EQ(runTask(std::move(reading)).size(), 40u);
}

// Opening reads only the project asked for, and picks the one the whole
// list gives first: the newest, the first stored on the same day.
TEST_F(ProjectListStoreTest, LoadProjectTakesTheProjectTheListGivesFirst)
{
    const Json list =
        Json::array({project("A", "01/02/2024", "vecchio"), project("E", ""), project("A", "03/02/2024", "nuovo"),
                     project("A", "3/2/2024", "stesso giorno"), project("B", "04/02/2024")});
    for (bool earlierRead : {false, true}) {
        SCOPED_TRACE(earlierRead ? "after a whole read" : "first read");
        storeRaw(list);
        logs.clear();
        if (earlierRead)
            runTask(StaticFunctionComposer::LoadAllProject());
        logs.clear();
        const auto loaded = runTask(StaticFunctionComposer::LoadProject("A"));
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->projectName, "nuovo");
        EXPECT_EQ(logCodes(), QList<qint64>{-665});
        EXPECT_FALSE(runTask(StaticFunctionComposer::LoadProject("E")).has_value());
    }
}

} // namespace

namespace {

class ProjectListBytesTest : public ComposerFixture {
protected:
    QByteArray fileBytes()
    {
        QFile f(docs.filePath("kelvora_project_list"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ProjectListBytesTest, SavesKeepOtherItemsByteForByteAndAFailedWriteKeepsTheList)
{
    const QByteArray badName = "{\"kvFolderProject\":\"B\xff\"}";
    const QByteArray badNumber = R"({"kvFolderProject":"C","n":1e999})";
    // A readable project written with spaces: kept as it was written, not re-serialised.
    const QByteArray spaced = R"({ "kvFolderProject" : "A", "dataProject" : "01/02/2024", "product" : {} })";
    QFile f(docs.filePath("kelvora_project_list"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"project_list\":[" + spaced + "," + badName + "," + badNumber + "]}");
    f.close();
    KvKeyValueStore::resetForTests();

    DragDropComposer::listPagesComposer->push_back(page(0, 0));
    ASSERT_TRUE(runTask(StaticFunctionComposer::SaveProject(saveArgs(false, "N", "N"))));
    ASSERT_TRUE(runTask(StaticFunctionComposer::SaveProject(saveArgs(false, "N2", "N")))); // replaces N in place
    const QByteArray written = fileBytes();
    EXPECT_TRUE(written.startsWith("{\"project_list\":[" + spaced + "," + badName + "," + badNumber + ",{"));
    EXPECT_EQ(folders(runTask(StaticFunctionComposer::LoadAllProject())), (QStringList{"N", "A"}));
    EXPECT_EQ(runTask(StaticFunctionComposer::LoadProject("N"))->projectName, "N2");

    // The documents folder turns into a plain file: the write fails, the list stays.
    const QString folder = docs.path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(runTask(StaticFunctionComposer::SaveProject(saveArgs(false, "X", "X"))));
    EXPECT_EQ(folders(runTask(StaticFunctionComposer::LoadAllProject())), (QStringList{"N", "A"}));
    QFile::remove(folder);
    QDir().mkpath(folder);
}

} // namespace

namespace {

using ProjectSummariesTest = ComposerFixture;

QStringList summaryNames(const std::vector<KvProjectSummaries::Summary> &summaries)
{
    QStringList out;
    for (const auto &s : summaries)
        out << s.name;
    return out;
}

QByteArray projectIndexBytes(const QTemporaryDir &docs)
{
    QFile f(docs.filePath(KvProjectSummaries::indexFile));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeProjectIndexBytes(const QTemporaryDir &docs, const QByteArray &bytes)
{
    QFile f(docs.filePath(KvProjectSummaries::indexFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The summaries in the order LoadAllProject gives, without reading the
// projects when the index beside the list knows them; an index entry whose
// item changed, and an index that is missing or damaged, only cost a read.
TEST_F(ProjectSummariesTest, FromTheIndexInListOrderAndNeverFromAStaleEntry)
{
    const auto load = [] { return runTask(KvProjectSummaries::load()); };
    const auto storeList = [](const Json &list) {
        runTask(StaticFunctionComposer::setProjectStorage(std::vector<Json>(list.begin(), list.end())));
    };
    Json list = Json::array({project("A", "01/02/2024", "Alfa"), project("E", ""), project("B", "03/02/2024", "Beta")});
    storeList(list);
    const QByteArray firstIndex = projectIndexBytes(docs);
    ASSERT_FALSE(firstIndex.isEmpty());
    std::vector<KvProjectSummaries::Summary> whole;
    for (const auto &p : runTask(StaticFunctionComposer::LoadAllProject()))
        whole.push_back(KvProjectSummaries::Summary::of(p));
    EXPECT_EQ(load(), whole);
    EXPECT_EQ(summaryNames(whole), (QStringList{"Beta", "Alfa"}));

    // In a new run the index is what is read: a name changed in it shows.
    writeProjectIndexBytes(docs, QByteArray(firstIndex).replace("\"Alfa\"", "\"Dall'indice\""));
    KvKeyValueStore::resetForTests();
    EXPECT_EQ(summaryNames(load()), (QStringList{"Beta", "Dall'indice"}));

    // The list written by someone who left the index alone: the changed item
    // is read again and the index follows the list.
    list[2]["projectName"] = "Beta nuovo";
    storeList(list);
    writeProjectIndexBytes(docs, firstIndex);
    KvKeyValueStore::resetForTests();
    EXPECT_EQ(summaryNames(load()), (QStringList{"Beta nuovo", "Alfa"}));
    EXPECT_NE(projectIndexBytes(docs), firstIndex);

    for (const QByteArray &damaged : {QByteArray("{\"version\":1,\"items\":[{\"digest\":"), QByteArray("[]"),
                                      QByteArray()}) {
        writeProjectIndexBytes(docs, damaged);
        KvKeyValueStore::resetForTests();
        EXPECT_EQ(summaryNames(load()), (QStringList{"Beta nuovo", "Alfa"})) << damaged.toStdString();
        EXPECT_TRUE(kvjson::parse(projectIndexBytes(docs)).is_object());
    }

    // No list, no index; a list that is not one is refused.
    storeRaw(Json());
    KvKeyValueStore::resetForTests();
    EXPECT_TRUE(load().empty());
    EXPECT_FALSE(QFileInfo::exists(docs.filePath(KvProjectSummaries::indexFile)));
    storeRaw(Json::object());
    KvKeyValueStore::resetForTests();
    EXPECT_THROW(load(), KvError);
}

// Every change of the list leaves the index as a rebuild from the list would
// write it, so the next opening in a new run reads no project; what the
// change knew of a project it wrote is what reading its text finds.
TEST_F(ProjectSummariesTest, ChangesOfTheListKeepTheIndexInStep)
{
    runTask(StaticFunctionComposer::setProjectStorage(
        {project("A", "01/02/2024", "Alfa"), project("E", ""), project("B", "03/02/2024", "Beta")}));
    // The editor's lists, with photos for the card's picture and its checks.
    DragDropComposer::listPagesComposer->push_back(page(0, 0));
    for (const char *id : {"e1", "e2", "e3", "e4"})
        DragDropComposer::listPhotoComposerInPage->push_back(photoElement(0, id, QString("p_") + id));
    auto tray = std::make_shared<KvPhotoList>();
    tray->push_back(std::make_shared<KvPhoto>(DragDropComposer::listPhotoComposerInPage->front()->kvPhoto));

    struct Step {
        const char *what;
        std::function<void()> change;
        QStringList names;
    };
    const Step steps[] = {
        {"a new project saved",
         [&] {
             auto args = saveArgs(false, "Nuovo", "N");
             args.photos = tray;
             ASSERT_TRUE(runTask(StaticFunctionComposer::SaveProject(args)));
         },
         {"Nuovo", "Beta", "Alfa"}},
        {"a stored project saved again",
         [&] { ASSERT_TRUE(runTask(StaticFunctionComposer::SaveProject(saveArgs(false, "Beta due", "B")))); },
         {"Nuovo", "Beta due", "Alfa"}},
        {"a project deleted",
         [&] {
             const auto all = runTask(StaticFunctionComposer::LoadAllProject());
             ASSERT_TRUE(runTask(StaticFunctionComposer::DeleteProject(all.back())));
         },
         {"Nuovo", "Beta due"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QByteArray kept = projectIndexBytes(docs);
        // In a new run the index is what is read.
        writeProjectIndexBytes(docs, QByteArray(kept).replace("\"Beta", "\"Indice"));
        KvKeyValueStore::resetForTests();
        EXPECT_EQ(summaryNames(runTask(KvProjectSummaries::load())),
                  QStringList(step.names).replaceInStrings(QRegularExpression("^Beta"), "Indice"));
        // A rebuild from the list writes the same index.
        QFile::remove(docs.filePath(KvProjectSummaries::indexFile));
        KvKeyValueStore::resetForTests();
        EXPECT_EQ(summaryNames(runTask(KvProjectSummaries::load())), step.names);
        EXPECT_EQ(projectIndexBytes(docs), kept);
    }
    const auto saved = runTask(KvProjectSummaries::load()).front();
    EXPECT_EQ(saved.thumbnail, QString("/x/p_e1_tmb.jpg"));
    EXPECT_EQ(saved.firstElementPhotos, (QStringList{"/x/p_e1.jpg", "/x/p_e2.jpg", "/x/p_e3.jpg"}));
    EXPECT_EQ(saved.elementPhotoCount, 4);
}

} // namespace
