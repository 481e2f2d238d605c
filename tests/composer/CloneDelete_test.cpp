/*
 * Checks what cloning and deleting a saved project do to the project list and to the files on
 * disk. The fixture builds projects whose paths point at real files under a root folder; the tests
 * store them, run one operation, then look at the list and the disk again. A clone has to own
 * copies of its files, so it stays usable once the source folder is gone. A delete takes the
 * project off the list but leaves its folder while a cart line, a child line or a set-aside line
 * names it. Tests that need cart lines store them before the delete.
 */
#include "ComposerTestUtil.h"

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/AppLocalStorage.h"

namespace {

class CloneDeleteTest : public ComposerFixture {
protected:
    QString root;
    void SetUp() override
    {
        ComposerFixture::SetUp();
        root = runTask(AppLocalStorage::createFolderRoot());
        // With an empty root the paths below would be relative to the working directory. A fatal
        // failure in SetUp makes googletest skip the test body, so nothing is written or deleted
        // there.
        ASSERT_FALSE(root.isEmpty());
    }
    // Project in folder `folder` whose tray photo, element, crop, filtered
    // copy, text image and page background all live in that folder.
    ProjectComposerModel makeProject(const QString &folder)
    {
        // The folder name is appended to root without a separator, so root is expected to end in
        // one.
        const QString dir = root + folder + "/";
        ProjectComposerModel p;
        p.kvFolderProject = folder;
        p.projectName = "Estate";
        p.dataProject = "01/02/2024";
        KvPhoto photo("g1", dir + "IMG_1.jpg", 4000, 3000, dir + "IMG_1_tmb.jpg", 300, 225);
        // Crop and filter are set before the photo is copied: the tray entry and the page element
        // are both built from this object and carry the same paths.
        photo.FullPathCrop_TMB = dir + "crop_1.jpg";
        photo.filterModel = FilterModel{"Seppia", "sepia", dir + "IMG_1_sepia.jpg"};
        p.kvPhotoList->push_back(std::make_shared<KvPhoto>(photo));
        auto element = std::make_shared<KvPhotoComposer>(photo);
        element->GuIdInComposer = "e1";
        element->fullPathNoFilter_TMB = dir + "IMG_1_tmb.jpg";
        p.listPhotoComposerInPage->push_back(element);
        auto text = std::make_shared<KvTextComposer>(QString("ciao"));
        text->GuIdInComposer = "t1";
        text->fullPathPng = dir + "preview/text_0001_t1.png";
        p.listTextComposerInPage->push_back(text);
        auto pg = page(1);
        pg->elements = std::make_shared<LayoutOfPage>();
        pg->elements->element_background = dir + "bg.jpg";
        // A web address next to a local background path: cloning has to rewrite the local one and
        // leave this one as it is.
        pg->elements->element_background_sx = QString("https://img.example/bg.jpg");
        p.listPagesComposer->push_back(pg);
        // The files must exist, because the tests check copies and folders on disk. One of them
        // lies in a subfolder, so a copy limited to the top level of the folder would miss it.
        for (const char *f :
             {"IMG_1.jpg", "IMG_1_tmb.jpg", "crop_1.jpg", "IMG_1_sepia.jpg", "preview/text_0001_t1.png", "bg.jpg"})
            writeFile(dir + QString::fromLatin1(f), f);
        return p;
    }
    void storeCart(const std::vector<ModelItemPreOrder> &lines)
    {
        Json list = Json::array();
        for (const auto &l : lines)
            list.push_back(l.toJson());
        runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, list));
    }
};

// Removing the source folder before the checks matters: a path still pointing into it would
// otherwise pass the existence test.
TEST_F(CloneDeleteTest, CloneCopiesEveryReferencedFileAndSurvivesTheSource)
{
    const ProjectComposerModel source = makeProject("2024121");
    storeProjects({source});
    ASSERT_TRUE(runTask(StaticFunctionComposer::CloneProject(source, "Copia")));

    const auto all = runTask(StaticFunctionComposer::LoadAllProject());
    ASSERT_EQ(all.size(), 2u);
    const auto &clone = *std::find_if(all.begin(), all.end(), [](const auto &p) { return p.projectName == "Copia"; });
    EXPECT_NE(clone.kvFolderProject, source.kvFolderProject);
    // The clone is dated today instead of taking over the source's date. The pattern writes no
    // leading zeros: 1 February 2024 is 1/2/2024.
    EXPECT_EQ(clone.dataProject, QDate::currentDate().toString("d/M/yyyy"));
    const QString dir = root + clone.kvFolderProject + "/";

    // The source goes: every path of the clone must still open.
    ASSERT_TRUE(KvFiles::removeFolderUnderRoot(root, source.kvFolderProject));
    const KvPhoto &tray = *clone.kvPhotoList->at(0);
    const KvPhotoComposer &element = *clone.listPhotoComposerInPage->at(0);
    const QStringList paths{tray.FullPath_ORIG,
                            tray.FullPath_TMB,
                            *tray.FullPathCrop_TMB,
                            *tray.filterModel->fullpathFiltered,
                            element.kvPhoto.FullPath_ORIG,
                            *element.fullPathNoFilter_TMB,
                            *clone.listTextComposerInPage->at(0)->fullPathPng,
                            *clone.listPagesComposer->at(0)->elements->element_background};
    for (const QString &path : paths) {
        // The two checks catch different errors: a path left outside the clone's folder, and a
        // path rewritten without its file being copied.
        EXPECT_TRUE(path.startsWith(dir)) << path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(*clone.listPagesComposer->at(0)->elements->element_background_sx, "https://img.example/bg.jpg");
}

TEST_F(CloneDeleteTest, CloneRepathsByPrefixOnly)
{
    // The folder name also appears in the file name: only the prefix moves.
    ProjectComposerModel source = makeProject("2024");
    // Replacing the text "2024" everywhere would also rename the file. For a clone folder X the
    // result has to be X/2024_IMG.jpg, not X/X_IMG.jpg.
    const QString odd = root + "2024/2024_IMG.jpg";
    writeFile(odd);
    source.kvPhotoList->at(0)->FullPath_ORIG = odd;
    // A missing tray file keeps its path; the element's photo is re-pathed.
    source.kvPhotoList->at(0)->FullPath_TMB = root + "2024/missing.jpg";
    source.listPhotoComposerInPage->at(0)->kvPhoto.FullPath_TMB = root + "2024/missing.jpg";
    storeProjects({source});
    ASSERT_TRUE(runTask(StaticFunctionComposer::CloneProject(source, "Copia")));
    const auto all = runTask(StaticFunctionComposer::LoadAllProject());
    const auto &clone = *std::find_if(all.begin(), all.end(), [](const auto &p) { return p.projectName == "Copia"; });
    EXPECT_EQ(clone.kvPhotoList->at(0)->FullPath_ORIG, root + clone.kvFolderProject + "/2024_IMG.jpg");
    EXPECT_EQ(clone.kvPhotoList->at(0)->FullPath_TMB, root + "2024/missing.jpg");
    EXPECT_EQ(clone.listPhotoComposerInPage->at(0)->kvPhoto.FullPath_TMB,
              root + clone.kvFolderProject + "/missing.jpg");
    // The source project is unchanged.
    const auto &stored = *std::find_if(all.begin(), all.end(), [](const auto &p) { return p.projectName == "Estate"; });
    // The photo list holds shared pointers, so a clone that copied only the pointers could change
    // the source's paths along with its own.
    EXPECT_EQ(stored.kvPhotoList->at(0)->FullPath_ORIG, odd);
}

// A1 is named by a cart line, B1 only by a child of that line and C1 by neither, so C1 is the one
// folder that may go.
TEST_F(CloneDeleteTest, DeleteKeepsFoldersInUse)
{
    const ProjectComposerModel a = makeProject("A1");
    const ProjectComposerModel b = makeProject("B1");
    const ProjectComposerModel c = makeProject("C1");
    storeProjects({a, b, c});
    ModelItemPreOrder line;
    line.project_composer_model = std::make_shared<ProjectComposerModel>(a.clone());
    auto child = std::make_shared<ModelItemPreOrder>();
    child->project_composer_model = std::make_shared<ProjectComposerModel>(b.clone());
    line.items_child_order = std::vector<ModelItemPreOrderPtr>{child};
    storeCart({line});

    for (const auto *p : {&a, &b, &c})
        ASSERT_TRUE(runTask(StaticFunctionComposer::DeleteProject(*p)));
    EXPECT_TRUE(runTask(StaticFunctionComposer::LoadAllProject()).empty());
    EXPECT_TRUE(QFileInfo(root + "A1").isDir()) << "used by a cart line";
    EXPECT_TRUE(QFileInfo(root + "B1").isDir()) << "used by a child line";
    EXPECT_FALSE(QFileInfo::exists(root + "C1"));
    // Each delete that takes a project off the list logs 5069, whether its folder stays or not.
    EXPECT_EQ(logCodes(), (QList<qint64>{5069, 5069, 5069}));
    // The first two projects have left the list by now, so C1, stored at position 2, is found at
    // position 0.
    EXPECT_TRUE(logs[2].second.endsWith(" - IndexProject 0"));
}

TEST_F(CloneDeleteTest, DeleteEdgeCases)
{
    // Not listed: nothing removed, no record, folder still deleted.
    const ProjectComposerModel lone = makeProject("L1");
    storeProjects({makeProject("K1")});
    ASSERT_TRUE(runTask(StaticFunctionComposer::DeleteProject(lone)));
    EXPECT_TRUE(logs.empty());
    EXPECT_FALSE(QFileInfo::exists(root + "L1"));
    EXPECT_EQ(runTask(StaticFunctionComposer::LoadAllProject()).size(), 1u);

    // Empty folder name: removed from the list, no folder touched.
    ProjectComposerModel blank = makeProject("K2");
    // The name is cleared after the files were written to K2. Root plus an empty name is the root
    // itself, so deleting that path would take K1 and K2 with it.
    blank.kvFolderProject = "";
    storeProjects({blank, makeProject("K1")});
    ASSERT_TRUE(runTask(StaticFunctionComposer::DeleteProject(blank)));
    EXPECT_EQ(runTask(StaticFunctionComposer::LoadAllProject()).size(), 1u);
    EXPECT_TRUE(QFileInfo(root + "K1").isDir());
    EXPECT_TRUE(QFileInfo(root + "K2").isDir());

    // A folder name that walks out of the root is never deleted.
    ProjectComposerModel hostile = makeProject("K3");
    hostile.kvFolderProject = "../outside";
    QDir().mkpath(docs.filePath("outside"));
    // This project is not on the list either, and the call still reports success although the
    // folder is left alone.
    ASSERT_TRUE(runTask(StaticFunctionComposer::DeleteProject(hostile)));
    EXPECT_TRUE(QFileInfo(docs.filePath("outside")).isDir());
}

TEST_F(CloneDeleteTest, FailedListWriteKeepsTheFolder)
{
    const ProjectComposerModel a = makeProject("A1");
    storeProjects({a});
    // Reads the list while its file is intact. The last check still gets one project after the
    // file is gone, so that answer cannot come from the disk.
    ASSERT_EQ(runTask(StaticFunctionComposer::LoadAllProject()).size(), 1u);
    // The store file turns into a folder: the next write cannot land.
    const QString storeFile = docs.filePath("kelvora_project_list");
    ASSERT_TRUE(QFile::remove(storeFile));
    // The subfolder keeps the blocking folder from being empty, so a rename cannot put a file in
    // its place.
    ASSERT_TRUE(QDir().mkpath(storeFile + "/blocked"));
    // The list has to be written before the folder is removed. In the reverse order a failed write
    // would leave a listed project without its photos.
    EXPECT_FALSE(runTask(StaticFunctionComposer::DeleteProject(a)));
    EXPECT_TRUE(QFileInfo(root + "A1").isDir()) << "the project is still listed, so its photos stay";
    EXPECT_EQ(runTask(StaticFunctionComposer::LoadAllProject()).size(), 1u);
}

TEST_F(CloneDeleteTest, DeleteWithUnreadableCartChangesNothing)
{
    const ProjectComposerModel a = makeProject("A1");
    storeProjects({a});
    // An object stands where the cart's array belongs. Without a readable cart nothing tells
    // whether A1 is in use, so the call has to throw before it touches the list or the folder.
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, Json::object()));
    EXPECT_THROW(runTask(StaticFunctionComposer::DeleteProject(a)), KvError);
    EXPECT_EQ(runTask(StaticFunctionComposer::LoadAllProject()).size(), 1u);
    EXPECT_TRUE(QFileInfo(root + "A1").isDir());
}

// A cart line that could not be read was set aside; the project it names
// keeps its folder when deleted from the saved projects.
TEST_F(CloneDeleteTest, DeleteKeepsAFolderNamedByASetAsideCartLine)
{
    const ProjectComposerModel a = makeProject("A1");
    const ProjectComposerModel b = makeProject("B1");
    storeProjects({a, b});
    ModelItemPreOrder line;
    line.project_composer_model = std::make_shared<ProjectComposerModel>(a.clone());
    Json unread = line.toJson();
    // Only this field is spoilt; the project inside the line is intact, so its folder has to be
    // found although the line cannot be read as a whole.
    unread["num_cpy_composer"] = "tre";
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrderAside, Json::array({unread})));

    for (const auto *p : {&a, &b})
        ASSERT_TRUE(runTask(StaticFunctionComposer::DeleteProject(*p)));
    EXPECT_TRUE(runTask(StaticFunctionComposer::LoadAllProject()).empty());
    EXPECT_TRUE(QFileInfo(root + "A1/IMG_1.jpg").exists()) << "named by the set-aside line";
    // B1 is the counterpart: a set-aside line protects the project it names, not the others.
    EXPECT_FALSE(QFileInfo::exists(root + "B1"));
}

} // namespace
