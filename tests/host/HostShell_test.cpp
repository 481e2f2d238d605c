// The host shell is an executable; its two small pieces are compiled in here
// so their behaviour can be checked without a process.
#include "../../host/MainWindow.cpp"
#include "../../host/NativePlugins.cpp"
#include "support/KvTestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// KV_BIN_DIR comes from the build and must be a string literal, since QStringLiteral accepts
// nothing else.
QString hostPath()
{
    return QDir(QStringLiteral(KV_BIN_DIR)).filePath(QStringLiteral("kelvora_studio"));
}

// Environment of a host run: offscreen, with every folder it may write to
// inside `dir`.
QProcessEnvironment hostEnvironment(const QTemporaryDir &dir)
{
    // Starts from the caller's environment, so whatever the host needs to run, such as library
    // search paths, is kept.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    // No such file is created in the folder, so a run starts without a settings file unless the
    // test replaces this entry.
    env.insert("KELVORA_SETTINGS_FILE", dir.filePath("no-settings.json"));
    env.insert("KELVORA_DOCUMENTS", dir.filePath("documents"));
    // The three service roots point at loopback, which keeps them on this machine.
    env.insert("KELVORA_BACKEND_ROOT", "http://127.0.0.1:9");
    env.insert("KELVORA_IMAGE_HOST", "http://127.0.0.1:9");
    env.insert("KELVORA_WEB_SITE_HOST", "http://127.0.0.1:9");
    env.insert("KELVORA_PROBE_HOST", "localhost");
    // Keeps the address of the desktop's session bus from being inherited by the run.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

// The defaults describe a failed run. Check finished first: after a time-out the other fields say
// nothing useful about the program.
struct HostRun {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

// Waits up to 120 seconds for the program to end. A false result covers both a time-out and a
// program that could not be started.
HostRun runHost(const QString &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {});
    HostRun run;
    run.finished = process.waitForFinished(120000);
    // The kill is not waited for, so status and code are meaningful only when finished is true.
    if (!run.finished)
        process.kill();
    run.status = process.exitStatus();
    run.code = process.exitCode();
    // Read after the end of the process, so for a finished run this is the complete output.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

TEST(HostShell, RegistersTheFifteenNativeHalvesInTheirFixedOrder)
{
    KvPluginRegistry registry;
    registerNativePlugins(registry);
    const QStringList expected = {
        "ConnectivityPlugin",  "DeviceInfoPlugin",         "FilePickerPlugin",    "FileSelectorPlugin",
        "AnalyticsPlugin",     "CrashAnalyticsCorePlugin", "CrashReporterPlugin", "ImageCompressPlugin",
        "EngineContextPlugin", "ScreenRetrieverPlugin",    "SqlitePlugin",        "NativeExtensionsPlugin",
        "UrlLauncherPlugin",   "VideoPlayerPlugin",        "WindowManagerPlugin",
    };
    // Whole lists are compared, so a missing, added or moved entry fails the test; a new native
    // half must be added above in its place.
    EXPECT_EQ(registry.nativeHalves(), expected);
    EXPECT_TRUE(registry.libraryHalves().isEmpty());
}

TEST(HostShell, TheWindowKeepsItsFrameWhenTheRuntimeViewIsInstalled)
{
    MainWindow window;
    window.setGeometry(120, 90, 640, 480);
    // Taken before the view goes in, as the reference for both comparisons below.
    const QRect frame = window.geometry();

    // A view that would like a much larger window.
    struct WideView : QWidget {
        // The hint exceeds the 640 by 480 window while the minimum stays far below it, so only a
        // resize to the preferred size could change the frame.
        QSize sizeHint() const override { return {2400, 1600}; }
        QSize minimumSizeHint() const override { return {100, 100}; }
    };
    // Created without a parent and not deleted here: as the central widget it belongs to the
    // window.
    auto *view = new WideView;
    window.installRuntimeView(view);
    EXPECT_EQ(window.geometry(), frame);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvWaitLimitMs));
    // Only the size is compared after showing, because the window system may choose another
    // position.
    EXPECT_EQ(window.size(), frame.size());
    EXPECT_EQ(window.centralWidget(), view);
}

TEST(HostShell, LoadsTheLibraryShowsTheWindowAndEndsWhenTheWindowCloses)
{
    QTemporaryDir dir;
    QProcessEnvironment env = hostEnvironment(dir);
    // The entry point closes the window shortly after showing it, as a user
    // would; the process must then end by itself.
    env.insert("KELVORA_QUIT_AFTER_SHOWN_MS", "100");

    const HostRun run = runHost(hostPath(), env);
    // Fatal, with the error output attached, because the exit status and code below mean nothing
    // for an unfinished run.
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("kelvora_studio: window shown")) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains("could not be registered")) << run.err.toStdString();

    // The start-up wrote its first crash-report line into the data folder.
    QFile log(dir.filePath("data/Kelvora/KelvoraStudio/crash-reports.jsonl"));
    // The path lies under the folder given as XDG_DATA_HOME, which proves that the run wrote into
    // its temporary folder.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    EXPECT_TRUE(log.readAll().contains("main - main() - description: START"));
}

TEST(HostShell, AMissingOrBrokenLibraryEndsWithAClearMessage)
{
    struct Case {
        const char *name;
        QByteArray library; // empty: no library at all
    };
    // The empty byte array leaves the folder without a library; the other case writes a file that
    // cannot be loaded as one.
    for (const Case &c : {Case{"missing", {}}, Case{"broken", "this is not a shared library"}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The executable is copied into an empty folder of its own because the library is expected
        // beside it, as the path in the message shows.
        const QString copy = dir.filePath("kelvora_studio");
        ASSERT_TRUE(QFile::copy(hostPath(), copy));
        if (!c.library.isEmpty()) {
            QFile lib(dir.filePath("libApp.so"));
            ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
            // The file object goes out of scope right after this, which closes and flushes it
            // before the host starts.
            lib.write(c.library);
        }
        const HostRun run = runHost(copy, hostEnvironment(dir));
        ASSERT_TRUE(run.finished);
        // A normal exit together with a non-zero code: the host has to report the problem and
        // stop, not crash.
        EXPECT_EQ(run.status, QProcess::NormalExit);
        EXPECT_NE(run.code, 0);
        EXPECT_TRUE(run.err.contains("Kelvora Studio cannot start: the application library")) << run.err.toStdString();
        // The message must name the full path that was tried, here inside the temporary folder.
        EXPECT_TRUE(run.err.contains(QDir(dir.path()).absoluteFilePath("libApp.so"))) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("window shown"));
    }
}

TEST(HostShell, RefusedSettingsEndTheStartWithTheirFileKeyAndReason)
{
    // A value of the wrong kind, a time-out of 0, a backend root that holds
    // a line break, a text that is not JSON (told where it breaks).
    const std::pair<const char *, const char *> cases[] = {
        {"{\"backend_root\": 42}", "backend_root"},
        {"{\"request_timeout_ms\": 0}", "request_timeout_ms"},
        {"{\"backend_root\": \"http://127.0.0.1:9\\r\\n\"}", "backend_root"},
        {"{\n  \"client_id\": \"x\",\n}\n", "non contiene un oggetto JSON valido (riga 3, colonna 1)"},
    };
    for (const auto &[text, names] : cases) {
        SCOPED_TRACE(text);
        QTemporaryDir dir;
        QProcessEnvironment env = hostEnvironment(dir);
        // hostEnvironment() sets this variable; without it the backend root can come only from the
        // file under test.
        env.remove("KELVORA_BACKEND_ROOT");
        QFile settings(dir.filePath("settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(text);
        // Closed here so the text is on disk before the host reads it.
        settings.close();
        env.insert("KELVORA_SETTINGS_FILE", settings.fileName());

        const HostRun run = runHost(hostPath(), env);
        ASSERT_TRUE(run.finished);
        // Refused settings have an exit code of their own, whereas the library test above asks
        // only for a non-zero one.
        EXPECT_EQ(run.code, 4);
        EXPECT_TRUE(run.err.contains("Kelvora Studio cannot start")) << run.err.toStdString();
        // The message has to lead the user to the file as well as to the key or position.
        EXPECT_TRUE(run.err.contains(settings.fileName())) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(names))) << run.err.toStdString();
        // The start must end before a window appears.
        EXPECT_FALSE(run.out.contains("window shown"));
    }
}
