/*
 * Runs the start-up clean-up on a real storage root and compares what is left on disk. The fixture
 * makes the root, the test fills it with folders and loose files, and the clean-up gets saved
 * projects and order lines that name the folders in use. The listing afterwards and the report
 * returned must agree on what went.
 */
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
        // A child line hangs under its parent in items_child_order; the folder child survives only
        // if the clean-up follows that list too.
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
    const QString report =
        runTask(AppLocalStorage::RemoveFolderProjectNotUsed({saved("ABC")}, {line("cart", "child"), line("LOWER")}));
    // The saved ABC keeps abc whatever the case, while the line LOWER does not keep lower. TEMP
    // stays though the test never makes it.
    EXPECT_EQ(entries(), (QStringList{".DS_Store", "TEMP", "abc", "cart", "child"}));
    for (const char *gone : {"def", "file.txt", "lower", "stray"})
        EXPECT_TRUE(report.contains(QString("[DELETE: ") + gone + "] - ")) << gone;

    // No saved projects: nothing goes, though abc and child are named by no argument here.
    EXPECT_EQ(runTask(AppLocalStorage::RemoveFolderProjectNotUsed({}, {line("cart")})), "");
    EXPECT_EQ(runTask(AppLocalStorage::RemoveFolderProjectNotUsed({saved("abc")}, {}, 2)), "");
    EXPECT_EQ(entries(), (QStringList{".DS_Store", "TEMP", "abc", "cart", "child"}));
}

} // namespace
