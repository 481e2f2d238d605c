#include "MainWindow.h"
#include "NativePlugins.h"

#include "main/KvHostInterface.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    KvPluginRegistry registry;
    registerNativePlugins(registry);

    const QString libraryPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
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
    KvHostContext context{&window, &registry};
    if (const int rc = entry(&context); rc != 0) {
        std::fprintf(stderr, "Kelvora Studio cannot start: the application library failed (%d)\n", rc);
        return 4;
    }
    return QApplication::exec();
}
