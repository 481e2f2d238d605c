// The saved projects the demo starts with are the first cards a newcomer
// clicks: each must open in the editor against the demo lab, with its photos.

#include "EditorLabFixture.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "config/KvSettings.h"
#include "utils/StaticClass.h"
#include "screens/KvOpen.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>

using namespace editortest;

namespace {

class DemoProjectsTest : public EditorLabTest { };

} // namespace

TEST_F(DemoProjectsTest, EverySeededProjectOpensWithItsPhotos)
{
    const QString seed = QStringLiteral(KV_TEST_FIXTURES "/../../tools/fakelab/demo-documents/seed");
    ASSERT_EQ(QProcess::execute(QStringLiteral("bash"), {seed, KvSettings::current().documentsPath(), QString::fromStdString(lab->baseUrl())}), 0);
    const std::vector<ProjectComposerModel> projects = runTask(StaticFunctionComposer::LoadAllProject());
    ASSERT_GE(projects.size(), 4u);

    for (const ProjectComposerModel &listed : projects) {
        SCOPED_TRACE(listed.projectName.toStdString());
        // Saved before the demo's day: a project saved that day is the newest.
        EXPECT_LT(StaticFunctionComposer::parseProjectDate(listed.dataProject), QDate::currentDate());
        // What a tap on the project's card does.
        DragDropComposer::clearForTests();
        std::optional<ProjectComposerModel> project =
            runTask(StaticFunctionComposer::LoadProject(listed.kvFolderProject));
        ASSERT_TRUE(project);
        ASSERT_TRUE(project->kvPhotoList && !project->kvPhotoList->empty());
        StaticClass::setTAG_SortOptions(*project->kvPhotoList);
        for (const KvPhotoPtr &photo : *project->kvPhotoList) {
            EXPECT_TRUE(QFileInfo::exists(photo->FullPath_ORIG)) << photo->FullPath_ORIG.toStdString();
            EXPECT_TRUE(QFileInfo::exists(photo->FullPath_TMB)) << photo->FullPath_TMB.toStdString();
        }

        EditorWindow w;
        KvOpen::editor(w.navigator->top(), ComposerScreen::Args::fromProject(*project));
        // The editor closes itself when the lab has no design for the
        // project's product.
        QPointer<ComposerScreen> editor = qobject_cast<ComposerScreen *>(w.navigator->top());
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor || (!editor->isLoading() && editor->isSettled()); }, kvWaitLimitMs))
            << dialogTexts().toStdString();
        settle();
        EXPECT_TRUE(dialogTexts().isEmpty()) << dialogTexts().toStdString();
        ASSERT_TRUE(editor && w.navigator->top() == editor) << "the editor closed";

        // The photos are on the pages, none of them in error.
        size_t placed = 0;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage) {
            EXPECT_TRUE(QFileInfo::exists(e->kvPhoto.FullPath_ORIG)) << e->kvPhoto.FullPath_ORIG.toStdString();
            EXPECT_EQ(e->kvPhoto.in_Error, 0);
            ++placed;
        }
        EXPECT_GT(placed, 0u) << "the photos are on the pages";
        EXPECT_FALSE(editor->canvas()->canvasItems().isEmpty()) << "the first page shows something";
        closeDialogs();
        DragDropComposer::clearForTests();
    }
}
