#include "NativePlugins.h"

#include "main/KvHostInterface.h"

const QStringList &nativePluginKeys()
{
    static const QStringList keys = {
        QStringLiteral("ConnectivityPlugin"), // network reachability
        QStringLiteral("DeviceInfoPlugin"), // device information
        QStringLiteral("FilePickerPlugin"), // native open and save dialogs
        QStringLiteral("FileSelectorPlugin"), // native open and save dialogs
        QStringLiteral("AnalyticsPlugin"), // analytics service
        QStringLiteral("CrashAnalyticsCorePlugin"), // common core of crash reports and analytics
        QStringLiteral("CrashReporterPlugin"), // crash-report service
        QStringLiteral("ImageCompressPlugin"), // HEIC to JPEG
        QStringLiteral("EngineContextPlugin"), // the runtime's engine context, for drag and drop
        QStringLiteral("ScreenRetrieverPlugin"), // displays and their sizes
        QStringLiteral("SqlitePlugin"), // on-disk cache of network images
        QStringLiteral("NativeExtensionsPlugin"), // drag and drop, clipboard, context menus
        QStringLiteral("UrlLauncherPlugin"), // system browser
        QStringLiteral("VideoPlayerPlugin"), // video player
        QStringLiteral("WindowManagerPlugin"), // desktop window manager
    };
    return keys;
}

void registerNativePlugins(KvPluginRegistry &registry)
{
    for (const QString &key : nativePluginKeys())
        registry.registerNativeHalf(key);
}
