#include "main/KvLibraryPlugins.h"
#include "support/KvTestReset.h"

#include "platform/DesktopUrlLauncher.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "platform/LocalCrashReporter.h"
#include "platform/QtWindowManager.h"
#include "support/KvMessageCapture.h"
#include "utils/KvError.h"

#include <QMainWindow>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// PathProviderPlugin is absent here yet registers in the tests below, so its registration does not
// depend on a native half.
const QStringList kNativeKeys = {
    "ConnectivityPlugin",  "DeviceInfoPlugin",         "FilePickerPlugin",    "FileSelectorPlugin",
    "AnalyticsPlugin",     "CrashAnalyticsCorePlugin", "CrashReporterPlugin", "ImageCompressPlugin",
    "EngineContextPlugin", "ScreenRetrieverPlugin",    "SqlitePlugin",        "NativeExtensionsPlugin",
    "UrlLauncherPlugin",   "VideoPlayerPlugin",        "WindowManagerPlugin",
};

class LibraryPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        kvResetForTests();
    }
    void TearDown() override { kvResetForTests(); }

    // The context holds bare pointers to the fixture's window and the caller's registry, so the
    // registry has to be declared before the context and outlive it.
    KvHostContext context(KvPluginRegistry &registry) { return KvHostContext{&window, nullptr, &registry}; }

    QMainWindow window;
};

} // namespace

TEST_F(LibraryPlugins, AllEightRegisterInOrderAndInstallRealServices)
{
    KvPluginRegistry registry;
    for (const QString &key : kNativeKeys)
        registry.registerNativeHalf(key);
    KvHostContext ctx = context(registry);

    // The capture has to exist before registerAll runs, or the warnings would be missed.
    KvMessageCapture capture;
    const QStringList registered = KvLibraryPlugins::registerAll(ctx);
    KvLibraryPlugins::installNativeServices(ctx);

    const QStringList expected = {"PathProviderPlugin",    "UrlLauncherPlugin",  "DeviceInfoPlugin",
                                  "ConnectivityPlugin",    "FileSelectorPlugin", "WindowManagerPlugin",
                                  "ScreenRetrieverPlugin", "ImageCompressPlugin"};
    EXPECT_EQ(registered, expected);
    // The registry's own record must agree with the returned list, order included.
    EXPECT_EQ(registry.libraryHalves(), expected);
    EXPECT_TRUE(capture.linesContaining("could not be registered").isEmpty());

    EXPECT_NE(dynamic_cast<QtWindowManager *>(&KvPlatform::windowManager()), nullptr);
    EXPECT_EQ(KvPlatform::windowManager().window(), &window);
    EXPECT_NE(dynamic_cast<DesktopUrlLauncher *>(&KvPlatform::urlLauncher()), nullptr);
    EXPECT_NE(dynamic_cast<LocalCrashReporter *>(&KvPlatform::crashReporter()), nullptr);
    EXPECT_NE(dynamic_cast<KeychainCredentialStore *>(&KvPlatform::credentials()), nullptr);
}

TEST_F(LibraryPlugins, AFailingPluginPrintsOneWarningAndTheOthersStillRegister)
{
    KvPluginRegistry registry;
    // Leaving out this one key makes the library half of UrlLauncherPlugin find no partner.
    for (const QString &key : kNativeKeys)
        if (key != QLatin1String("UrlLauncherPlugin"))
            registry.registerNativeHalf(key);
    KvHostContext ctx = context(registry);

    QList<KvLibraryPlugin> plugins = KvLibraryPlugins::all();
    // Index 2 puts the throwing plugin right after PathProviderPlugin and UrlLauncherPlugin, so
    // its warning comes second and five plugins still have to register after the exception.
    plugins.insert(2, KvLibraryPlugin{"BrokenPlugin", false, [](KvHostContext &) { throw KvError("disk on fire"); }});

    KvMessageCapture capture;
    const QStringList registered = KvLibraryPlugins::registerAll(ctx, plugins);

    EXPECT_EQ(registered,
              (QStringList{"PathProviderPlugin", "DeviceInfoPlugin", "ConnectivityPlugin", "FileSelectorPlugin",
                           "WindowManagerPlugin", "ScreenRetrieverPlugin", "ImageCompressPlugin"}));
    const QStringList warnings = capture.linesContaining("could not be registered");
    // Fatal on purpose: the lines below index both entries.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains("UrlLauncherPlugin")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("native half")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains("BrokenPlugin")) << warnings[1].toStdString();
    EXPECT_TRUE(warnings[1].contains("disk on fire")) << warnings[1].toStdString();
    // The service of the missing half keeps its quiet stand-in.
    EXPECT_NE(dynamic_cast<FakeUrlLauncher *>(&KvPlatform::urlLauncher()), nullptr);
}

TEST_F(LibraryPlugins, ServicesWithoutTheirNativeHalvesKeepTheStandIns)
{
    KvPluginRegistry registry;
    registry.registerNativeHalf("CrashReporterPlugin"); // but not the common core
    KvHostContext ctx = context(registry);
    // registerAll is not called here, so the outcome rests on the native keys alone.
    KvLibraryPlugins::installNativeServices(ctx);
    EXPECT_NE(dynamic_cast<FakeCrashReporter *>(&KvPlatform::crashReporter()), nullptr);
    EXPECT_NE(dynamic_cast<FakeAnalytics *>(&KvPlatform::analytics()), nullptr);
}
