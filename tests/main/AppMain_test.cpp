/*
 * Runs the application's main task inside the test process and checks its set-up steps, its
 * collection switches and its handling of fatal messages. The fixture installs fakes for the
 * window manager, crash reporter and analytics, then passes a plain window and view to the main
 * task, which puts a MainInit object under that view. The start sequence and the folder sweep
 * continue after the task has returned, so the tests wait for them before looking at results. The
 * last test uses a real crash reporter in a child process, because the message it raises ends the
 * process.
 */
#include "main/KvAppMain.h"
#include "main/MainInit.h"
#include "support/KvTestReset.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "platform/LocalCrashReporter.h"
#include "support/KvTestFiles.h"
#include "support/KvTestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The raw pointers only observe the fakes: install() takes ownership, so they must not be used
// after the reset in TearDown().
class AppMain : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvResetForTests();
        // Cleared so that finding it true later proves the main task set it.
        ConstantsKv::crashReportingEnabled = false;
        auto wm = std::make_unique<FakeWindowManager>();
        // The pointer has to be taken before the move, which leaves wm empty.
        windowManager = wm.get();
        KvPlatform::install(std::move(wm));
        auto cr = std::make_unique<FakeCrashReporter>();
        crash = cr.get();
        KvPlatform::install(std::move(cr));
        auto an = std::make_unique<FakeAnalytics>();
        analytics = an.get();
        KvPlatform::install(std::move(an));

        // The window takes ownership of the view as its central widget, so nothing deletes it
        // here.
        view = new QWidget;
        new QVBoxLayout(view);
        window.setCentralWidget(view);
    }
    void TearDown() override { kvResetForTests(); }

    KvPluginRegistry registry;
    QMainWindow window;
    QWidget *view = nullptr;
    FakeWindowManager *windowManager = nullptr;
    FakeCrashReporter *crash = nullptr;
    FakeAnalytics *analytics = nullptr;
};

} // namespace

TEST_F(AppMain, RunsTheSetUpStepsThenShowsTheTopLevelView)
{
    KvSettings s = KvSettings::current();
    s.crashAppId = "1:test:app";
    s.crashApiKey = "not-a-real-key";
    QTemporaryDir docs;
    // Sends the document folders to a temporary place, so the sweep works on the files prepared
    // below and not on the user's.
    s.documentsFolder = docs.path();
    KvSettings::setCurrent(s);
    // What a hand-over killed in an earlier run left in its line's folder,
    // beside the line's archive.
    const QString copy = docs.filePath("KelvoraSoftwareStorage/P/preview/cart_L/");
    writeFile(copy + "P.xps", "the line's archive");
    // Same name as the archive plus a suffix: the sweep has to tell the two apart.
    writeFile(copy + "P.xps.4242_0", "half written");
    {
        QFile stale(copy + "P.xps.4242_0");
        ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
        // Dated one day back so the sweep meets an old leftover, not a file that looks freshly
        // written. Qt can set the time only on an open file.
        ASSERT_TRUE(stale.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }

    runTask(KvAppMain::main(KvHostContext{&window, view, &registry}));
    // MainInit is searched for among the view's children, since the main task does not hand it
    // back.
    auto *topLevel = view->findChild<MainInit *>();
    ASSERT_NE(topLevel, nullptr);
    // The start sequence runs on without being awaited; let it end here (it
    // may have ended while the main task was awaited).
    EXPECT_TRUE(QTest::qWaitFor([&] { return topLevel->startSequenceEnded(); }, kvWaitLimitMs));
    // The lines' folders are swept on a worker of their own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(copy + "P.xps.4242_0"); }, kvWaitLimitMs));
    // Checked after the leftover has gone, so the sweep has already dealt with this folder when
    // the archive is read.
    EXPECT_EQ(readFile(copy + "P.xps"), "the line's archive");

    // Fatal, because first() must not be called on an empty list.
    ASSERT_FALSE(windowManager->calls.isEmpty());
    EXPECT_EQ(windowManager->calls.first(), "ensureInitialized");
    EXPECT_TRUE(ConstantsKv::crashReportingEnabled);
    EXPECT_EQ(crash->options.value("appId"), "1:test:app");
    EXPECT_EQ(crash->options.value("bundleId"), "com.kelvora.studio");
    // Both services must receive the same options, so checking the crash reporter's values covers
    // analytics too.
    EXPECT_EQ(analytics->options, crash->options);
    EXPECT_TRUE(crash->enabled);
    EXPECT_TRUE(analytics->enabled);
    // value(0) gives an empty string when nothing was logged, so the comparison fails without
    // reading past the end.
    EXPECT_EQ(crash->lines.value(0), "main - main() - description: START");
}

TEST_F(AppMain, CollectionStaysOffWhenTheSettingsSaySo)
{
    KvSettings s = KvSettings::current();
    // The only relevant difference from the test above; the start sequence must still run to its
    // end.
    s.crashReportingEnabled = false;
    QTemporaryDir docs;
    s.documentsFolder = docs.path();
    KvSettings::setCurrent(s);

    runTask(KvAppMain::main(KvHostContext{&window, view, &registry}));
    auto *topLevel = view->findChild<MainInit *>();
    ASSERT_NE(topLevel, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return topLevel->startSequenceEnded(); }, kvWaitLimitMs));

    EXPECT_TRUE(ConstantsKv::crashReportingEnabled); // the process-wide flag is always set
    // The setting reaches the two services, not the process-wide flag checked above.
    EXPECT_FALSE(crash->enabled);
    EXPECT_FALSE(analytics->enabled);
}

TEST(AppMainDeathTest, AQtFatalMessageIsRecordedAsAFatalErrorBeforeTheProcessEnds)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("crash-reports.jsonl");
    // The block runs in a child process, so the flag, reporter and hooks it sets do not touch this
    // one. The file is the only thing carried back, which requires the child to use the same
    // folder as the parent, as a forked child does.
    EXPECT_DEATH(
        {
            ConstantsKv::crashReportingEnabled = true;
            auto reporter = std::make_unique<LocalCrashReporter>(dir.path());
            reporter->setCollectionEnabled(true);
            KvPlatform::install(std::move(reporter));
            KvAppMain::installFatalErrorHooks();
            qFatal("renderer lost its surface");
        },
        "renderer lost its surface");

    // Opened by the parent after the child has died: the record must have reached the disk before
    // the process ended.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The record must be marked as fatal and carry the original message, not merely exist.
    EXPECT_TRUE(text.contains("\"kind\":\"fatal\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("renderer lost its surface")) << text.toStdString();
}
