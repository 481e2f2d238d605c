#include "ComposerTestUtil.h"

#include "screens/widgets/preorder/ModelItemPreOrder.h"

namespace {

class StartUpFoldersTest : public ComposerFixture {
protected:
    QString root;
    void SetUp() override
    {
        ComposerFixture::SetUp();
        root = runTask(AppLocalStorage::createFolderRoot());
    }
    void makeEntries(const QStringList &folders)
    {
        for (const QString &f : folders)
            QDir().mkpath(root + f);
    }
    QStringList entries() const
    {
        QStringList out = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        out.sort();
        return out;
    }
    static ModelItemPreOrderPtr line(const QString &folder, const QString &childFolder = QString())
    {
        auto l = std::make_shared<ModelItemPreOrder>();
        l->project_composer_model = std::make_shared<ProjectComposerModel>();
        l->project_composer_model->kvFolderProject = folder;
        if (!childFolder.isEmpty()) {
            auto c = std::make_shared<ModelItemPreOrder>();
            c->project_composer_model = std::make_shared<ProjectComposerModel>();
            c->project_composer_model->kvFolderProject = childFolder;
            l->items_child_order = std::vector<ModelItemPreOrderPtr>{c};
        }
        return l;
    }
    static ProjectComposerModel saved(const QString &folder)
    {
        ProjectComposerModel p;
        p.kvFolderProject = folder;
        p.dataProject = "1/1/2024";
        return p;
    }
};

TEST_F(StartUpFoldersTest, CleanUpKeepsWhatIsUsed)
{
    makeEntries({"abc", "cart", "child", "def", "lower", "stray"});
    QFile(root + ".DS_Store").open(QIODevice::WriteOnly);
    QFile(root + "file.txt").open(QIODevice::WriteOnly);
    const QString report = runTask(AppLocalStorage::RemoveFolderProjectNotUsed(
        {saved("ABC")}, {line("cart", "child"), line("LOWER")}));
    EXPECT_EQ(entries(), (QStringList{".DS_Store", "TEMP", "abc", "cart", "child"}));
    for (const char *gone : {"def", "file.txt", "lower", "stray"})
        EXPECT_TRUE(report.contains(QString("[DELETE: ") + gone + "] - ")) << gone;

    EXPECT_EQ(runTask(AppLocalStorage::RemoveFolderProjectNotUsed({}, {line("cart")})), "");
    EXPECT_EQ(runTask(AppLocalStorage::RemoveFolderProjectNotUsed({saved("abc")}, {}, 2)), "");
    EXPECT_EQ(entries(), (QStringList{".DS_Store", "TEMP", "abc", "cart", "child"}));
}

TEST_F(StartUpFoldersTest, AnUnreadableProjectStopsEveryDeletion)
{
    makeEntries({"A1", "B1", "orphan"});
    storeRaw(Json::array({project("A1", "1/1/2024"), project("B1", "not a date")}));
    const QString report = runTask(AppLocalStorage::startUpFolders(true));
    EXPECT_EQ(entries(), (QStringList{"A1", "B1", "TEMP", "orphan"}));
    EXPECT_TRUE(QFileInfo(docs.filePath("kelvora_project_list_BKP")).isFile()) << "the backup is still made";
    EXPECT_FALSE(report.contains("Elimino"));
}

TEST_F(StartUpFoldersTest, ReadableListCleansUpAndNothingStoredEmptiesTheRoot)
{
    makeEntries({"A1", "orphan"});
    storeRaw(Json::array({project("A1", "1/1/2024")}));
    runTask(AppLocalStorage::startUpFolders(true));
    EXPECT_EQ(entries(), (QStringList{"A1", "TEMP"}));

    storeRaw(Json::array({project("B1", "bad")}));
    runTask(AppLocalStorage::startUpFolders(false));
    EXPECT_TRUE(QFileInfo(root + "A1").isDir()) << "one stored item, even unreadable, keeps the root";

    storeRaw(Json::array());
    const QString report = runTask(AppLocalStorage::startUpFolders(true));
    EXPECT_TRUE(report.contains(" (Elimino 2 CARTELLE)")) << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(StartUpFoldersTest, DamagedStoresNeverLeadToDeletedFolders)
{
    auto writeDoc = [&](const QString &name, const QByteArray &bytes) {
        QFile f(docs.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const QByteArray listA1 = kvjson::dumpBytes(Json::object({{"project_list", Json::array({project("A1", "1/1/2024")})}}));
    const Json cartLine = line("CART1")->toJson();
    const QByteArray cartStore = kvjson::dumpBytes(Json::object({{"listModelItemPreOrder", Json::array({cartLine})}}));
    const struct {
        const char *what;
        QByteArray projectList;
        QByteArray mainStore;
        QStringList readable; // projects the list still shows
    } cases[] = {
        // Without the guard the empty stand-in would empty the whole root.
        {"list store cut short", listA1.left(listA1.size() - 9), QByteArray(), {}},
        {"list store nested far too deep",
         "{\"project_list\":[" + QByteArray(50000, '[') + QByteArray(50000, ']') + "]}", QByteArray(), {}},
        {"invalid byte in one project",
         "{\"project_list\":[" + kvjson::dumpBytes(project("A1", "1/1/2024"))
             + ",{\"kvFolderProject\":\"B1\",\"projectName\":\"Estate\xff\"}]}",
         QByteArray(), {"A1"}},
        // The cart named CART1; a damaged main store must not make it an orphan.
        {"damaged main store whose cart used a folder", listA1, cartStore.left(cartStore.size() - 3), {"A1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &f : QDir(docs.path()).entryList(QDir::Files))
            QFile::remove(docs.filePath(f));
        AppLocalStorage::resetForTests();
        makeEntries({"A1", "B1", "CART1", "orphan"});
        const QStringList tree = entries();
        writeDoc("kelvora_project_list", c.projectList);
        if (!c.mainStore.isEmpty())
            writeDoc(AppLocalStorage::storage, c.mainStore);

        const QString report = runTask(AppLocalStorage::startUpFolders(true));
        EXPECT_EQ(entries(), tree) << report.toStdString();
        EXPECT_EQ(folders(runTask(StaticFunctionComposer::LoadAllProject())), c.readable);

        // The next run still finds the kept-aside copy and deletes nothing.
        AppLocalStorage::resetForTests();
        runTask(AppLocalStorage::startUpFolders(true));
        EXPECT_EQ(entries(), tree);
    }

    // Deleting a project while a damaged store is kept aside leaves its folder.
    ASSERT_FALSE(AppLocalStorage::folderDeletionAllowed());
    const auto projects = runTask(StaticFunctionComposer::LoadAllProject());
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_TRUE(runTask(StaticFunctionComposer::DeleteProject(projects[0])));
    EXPECT_TRUE(runTask(StaticFunctionComposer::LoadAllProject()).empty());
    EXPECT_TRUE(QFileInfo(root + "A1").isDir());
}

} // namespace
