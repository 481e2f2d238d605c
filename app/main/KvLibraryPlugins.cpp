/*
 * Fills KvPlatform with the library's services in two passes. registerAll() walks a table of
 * plugins, checks that the host has registered the native half where one is needed, runs the
 * install step and records the key; a failure costs only that plugin and leaves a warning.
 * installNativeServices() then picks further services by the host's keys alone and skips absent
 * ones silently. The host must therefore have filled its registry before either pass.
 */
#include "main/KvLibraryPlugins.h"

#include "platform/DesktopUrlLauncher.h"
#include "platform/HeifConverter.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/KvPlatform.h"
#include "platform/LocalAnalytics.h"
#include "platform/LocalCrashReporter.h"
#include "platform/QtClipboard.h"
#include "platform/QtDeviceInfo.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtReachability.h"
#include "platform/QtScreenInfo.h"
#include "platform/QtVideoPlayer.h"
#include "platform/QtWindowManager.h"
#include "utils/KvError.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace {

// The service is created when the returned function runs, not when the table is built, so a plugin
// refused for its missing native half never constructs one.
template <class Service> std::function<void(KvHostContext &)> installer()
{
    return [](KvHostContext &) { KvPlatform::install(std::make_unique<Service>()); };
}

void checkWritable(QStandardPaths::StandardLocation location, const char *what)
{
    // mkpath() also succeeds when the folder already exists, so only a missing location or a
    // failed creation throws; registerAll() turns that into a warning.
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty() || !QDir().mkpath(path))
        throw KvException(QStringLiteral("no writable %1 folder").arg(QString::fromLatin1(what)));
}

void warnNotRegistered(const QString &key, const QString &reason)
{
    qWarning().noquote() << QStringLiteral("Warning: plugin %1 could not be registered: %2").arg(key, reason);
}

} // namespace

QList<KvLibraryPlugin> KvLibraryPlugins::all()
{
    // The order here is the order of installation and of the keys registerAll() returns. The flag
    // says whether the host's half is required; the path check is the one entry that works without
    // it.
    return {
        {QStringLiteral("PathProviderPlugin"), false,
         [](KvHostContext &) {
             checkWritable(QStandardPaths::AppDataLocation, "application data");
             checkWritable(QStandardPaths::TempLocation, "temporary");
         }},
        {QStringLiteral("UrlLauncherPlugin"), true, installer<DesktopUrlLauncher>()},
        {QStringLiteral("DeviceInfoPlugin"), true, installer<QtDeviceInfo>()},
        {QStringLiteral("ConnectivityPlugin"), true, installer<QtReachability>()},
        {QStringLiteral("FileSelectorPlugin"), true, installer<QtFileDialogs>()},
        {QStringLiteral("WindowManagerPlugin"), true,
         [](KvHostContext &context) {
             // QtWindowManager is built on this window, so without one the plugin is refused here
             // rather than given a null pointer.
             if (!context.window)
                 throw KvException(QStringLiteral("no main window"));
             KvPlatform::install(std::make_unique<QtWindowManager>(context.window));
         }},
        {QStringLiteral("ScreenRetrieverPlugin"), true, installer<QtScreenInfo>()},
        {QStringLiteral("ImageCompressPlugin"), true, installer<HeifConverter>()},
    };
}

QStringList KvLibraryPlugins::registerAll(KvHostContext &context, const QList<KvLibraryPlugin> &plugins)
{
    QStringList registered;
    for (const KvLibraryPlugin &plugin : plugins) {
        // The try sits inside the loop so that the plugins after a failing one still get their
        // turn.
        try {
            // A null registry counts as a missing native half: from the table above, only
            // PathProviderPlugin could then go on.
            if (plugin.needsNativeHalf && (!context.registry || !context.registry->hasNative(plugin.key)))
                throw KvException(QStringLiteral("its native half is not registered"));
            if (plugin.install)
                plugin.install(context);
            // Reached only if the install step didn't throw, so a key listed as a library half
            // belongs to a plugin that was set up.
            if (context.registry)
                context.registry->registerLibraryHalf(plugin.key);
            registered << plugin.key;
        } catch (const std::exception &e) {
            warnNotRegistered(plugin.key, QString::fromUtf8(e.what()));
        } catch (...) {
            warnNotRegistered(plugin.key, QStringLiteral("unknown error"));
        }
    }
    return registered;
}

void KvLibraryPlugins::installNativeServices(KvHostContext &context)
{
    // False for every key when there is no registry, which leaves the credential store as the only
    // service installed below.
    const auto has = [&context](const char *key) {
        return context.registry && context.registry->hasNative(QString::fromLatin1(key));
    };
    // Crash reporter and analytics each need this shared key besides their own; either one alone
    // installs nothing.
    const bool core = has("CrashAnalyticsCorePlugin");
    if (core && has("CrashReporterPlugin"))
        KvPlatform::install(std::make_unique<LocalCrashReporter>());
    if (core && has("AnalyticsPlugin"))
        KvPlatform::install(std::make_unique<LocalAnalytics>());
    if (has("NativeExtensionsPlugin"))
        KvPlatform::install(std::make_unique<QtClipboard>());
    if (has("VideoPlayerPlugin"))
        KvPlatform::install(std::make_unique<QtVideoPlayer>());
    // Depends on no key of the host, so it is installed on every call.
    KvPlatform::install(std::make_unique<KeychainCredentialStore>());
}
