/*
 * Checks the folder and file names that the storage code builds below the documents folder, and
 * its backup of the project list, against a real temporary directory. The fixture hands that
 * directory to the reset before each test and resets again afterwards, so root() is where the
 * storage root appears. Tasks are run to their end with runTask, and their results are compared
 * with what is then on disk.
 */
#include "utils/AppLocalStorage.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "support/KvTestReset.h"
#include "support/KvTestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AppLocalStorageFoldersTest : public ::testing::Test {
protected:
    QTemporaryDir docs;
    void SetUp() override { kvResetForTests(docs.path()); }
    void TearDown() override { kvResetForTests(); }
    QString root() const { return docs.path() + "/KelvoraSoftwareStorage/"; }
};

TEST_F(AppLocalStorageFoldersTest, FolderNamesDropLeadingZeros)
{
    // The date and time parts are joined without padding, so 2024, 3, 5, 9, 7, 3 gives 202435973.
    // Different moments can therefore share a name: 1 December 10:00:05 and 11 December 00:00:05
    // both give 20241211005.
    EXPECT_EQ(AppLocalStorage::folderNameFor(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))), "202435973");
    EXPECT_EQ(AppLocalStorage::folderNameFor(QDateTime(QDate(2024, 12, 1), QTime(10, 0, 5))),
              AppLocalStorage::folderNameFor(QDateTime(QDate(2024, 12, 11), QTime(0, 0, 5))));
    EXPECT_EQ(AppLocalStorage::getFolderProjectName("/a/b/20241211005/"), "20241211005");
    EXPECT_EQ(AppLocalStorage::getFolderProjectName("///"), "");
}

TEST_F(AppLocalStorageFoldersTest, RootAndProjectFoldersNeverShared)
{
    EXPECT_EQ(runTask(AppLocalStorage::createFolderRoot()), root());
    EXPECT_TRUE(QFileInfo(root() + "TEMP").isDir());
    // Same second, or an old folder that happens to carry the same name: a
    // second project still gets a folder of its own.
    const QString a = runTask(AppLocalStorage::createFolderProject());
    const QString b = runTask(AppLocalStorage::createFolderProject());
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(root()) && a.endsWith('/'));
    EXPECT_TRUE(QFileInfo(b).isDir());
}

TEST_F(AppLocalStorageFoldersTest, TemporaryNames)
{
    const QString png = runTask(AppLocalStorage::getFullPathTemp(false, true));
    EXPECT_TRUE(png.startsWith(root() + "TEMP/"));
    EXPECT_TRUE(png.endsWith(".png"));
    EXPECT_FALSE(QFileInfo::exists(png));
    // The call above only proposes a name and creates nothing, so the file has to be made here
    // before a second call can be seen to avoid it.
    QFile(png).open(QIODevice::WriteOnly);
    const QString again = runTask(AppLocalStorage::getFullPathTemp(false, true));
    EXPECT_NE(again, png) << "a name in use must not come back";
    EXPECT_TRUE(runTask(AppLocalStorage::getFullPathTemp()).endsWith(".jpg"));
    // With the first flag set, a number from 100 to 999 stands before the extension.
    EXPECT_TRUE(QRegularExpression("\\.[1-9][0-9]{2}\\.jpg$")
                    .match(runTask(AppLocalStorage::getFullPathTemp(true)))
                    .hasMatch());
}

TEST_F(AppLocalStorageFoldersTest, PreviewNames)
{
    // Before the root exists the answer is an empty name, not a failure, and asking must not
    // create the root.
    EXPECT_EQ(runTask(AppLocalStorage::getFullPathPreview(7, "P")), "");
    EXPECT_FALSE(QFileInfo::exists(root()));

    const QString project = AppLocalStorage::getFolderProjectName(runTask(AppLocalStorage::createFolderProject()));
    const QString base = root() + project + "/preview/";
    // Without a text id the name ends in 36 hexadecimal digits and dashes, the length of a UUID
    // without braces.
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(base) + "pag_0007_[0-9a-f-]{36}\\.png$")
                    .match(runTask(AppLocalStorage::getFullPathPreview(7, project)))
                    .hasMatch());
    EXPECT_EQ(runTask(AppLocalStorage::getFullPathPreview(7, project, QString("t1"))), base + "text_0007_t1.png");
    // Four digits are a minimum width: 7 becomes 0007, while 12345 is written whole.
    EXPECT_EQ(runTask(AppLocalStorage::getFullPathPreview(12345, project, QString("t1"))), base + "text_12345_t1.png");
    // Once the root exists, a project folder that is not there throws instead of giving an empty
    // name, and so does a name that climbs out with "..".
    EXPECT_ANY_THROW(runTask(AppLocalStorage::getFullPathPreview(1, "missing")));
    EXPECT_ANY_THROW(runTask(AppLocalStorage::getFullPathPreview(1, "../escape")));
}

TEST_F(AppLocalStorageFoldersTest, ReportDeletesRootOnlyWithNothingStored)
{
    runTask(AppLocalStorage::createFolderRoot());
    // A first count of 1 keeps the root; with both counts at zero the same call deletes it.
    const QString kept = runTask(AppLocalStorage::InfoFolderKelvoraSoftwareStorage(1, 0));
    EXPECT_TRUE(kept.contains("[num.Folder: 1]"));
    EXPECT_TRUE(QFileInfo(root()).isDir());

    const QString report = runTask(AppLocalStorage::InfoFolderKelvoraSoftwareStorage(0, 0));
    EXPECT_TRUE(report.endsWith(" (Elimino 1 CARTELLE)")) << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root()));
    // The remembered path must go with the folder, or later calls would use a root that is no
    // longer there.
    EXPECT_TRUE(ConstantsKv::PathDocumentsStorage.isEmpty());
    EXPECT_TRUE(runTask(AppLocalStorage::InfoFolderKelvoraSoftwareStorage(0, 0))
                    .endsWith("[Cartella KelvoraSoftwareStorage Non Esiste]"));
}

TEST_F(AppLocalStorageFoldersTest, BackupCopiesTheProjectList)
{
    runTask(AppLocalStorage::backupAllProject(0)); // no store file: nothing to copy, no failure
    EXPECT_FALSE(QFileInfo::exists(docs.filePath("kelvora_project_list_BKP")));
    QFile store(docs.filePath("kelvora_project_list"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write("{\"project_list\":[]}");
    // Closed before the backup runs, so that the buffered bytes are on disk and the copy gets the
    // whole list.
    store.close();
    runTask(AppLocalStorage::backupAllProject(1));
    QFile bkp(docs.filePath("kelvora_project_list_BKP"));
    ASSERT_TRUE(bkp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bkp.readAll(), "{\"project_list\":[]}");
}

} // namespace
