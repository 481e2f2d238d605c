/*
 * Builds the window, an empty view and the plugin registry, then loads the application library.
 * All three reach its entry point through one KvHostContext. The event loop runs only after that
 * call returns 0; otherwise the process ends with 2 (library not loaded), 3 (no entry point) or 4
 * (start failed).
 */
#include "MainWindow.h"
#include "NativePlugins.h"

#include "main/KvHostInterface.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Closing the one window ends the process.
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window owns the view from here on, so main never deletes it.
    window.installRuntimeView(view);

    KvPluginRegistry registry;
    registerNativePlugins(registry);

    // Only the library beside the executable is loaded, by absolute path:
    // never one found through the library search path.
    const QString libraryPath =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libApp.so"));
    QLibrary library(libraryPath);
    if (!library.load()) {
        std::fprintf(stderr, "Kelvora Studio cannot start: the application library %s could not be loaded (%s)\n",
                     qPrintable(libraryPath), qPrintable(library.errorString()));
        return 2;
    }
    auto entry = reinterpret_cast<KvAppMainFn>(library.resolve(KV_APP_ENTRY_POINT));
    if (!entry) {
        std::fprintf(stderr, "Kelvora Studio cannot start: %s has no entry point %s\n", qPrintable(libraryPath),
                     KV_APP_ENTRY_POINT);
        return 3;
    }
    // The window and the registry are locals of main, so these pointers hold until exec() returns.
    KvHostContext context{&window, view, &registry};
    if (const int rc = entry(&context); rc != 0) {
        std::fprintf(stderr, "Kelvora Studio cannot start: the application library failed to start (%d)\n", rc);
        return 4;
    }
    return QApplication::exec();
}
