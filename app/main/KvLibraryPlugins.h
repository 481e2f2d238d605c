#pragma once

#include "main/KvHostInterface.h"

#include <QList>
#include <QString>

#include <functional>

// The library-side halves of the platform plugins. Each one installs the
// real service behind its KvPlatform interface; those with a native half
// need the host to have registered it first.
struct KvLibraryPlugin {
    QString key;
    bool needsNativeHalf = true;
    std::function<void(KvHostContext &)> install;
};

class KvLibraryPlugins {
public:
    // The eight halves, in the order they are registered.
    static QList<KvLibraryPlugin> all();

    // Registers each plugin in turn. A plugin that fails prints one warning
    // line and is left out; the others still register. Returns the keys
    // that registered.
    static QStringList registerAll(KvHostContext &context, const QList<KvLibraryPlugin> &plugins = all());

    // The services whose native halves need no library half of their own
    // (crash reports, analytics, clipboard, video), installed when the host
    // registered those halves, and the credential store, always.
    static void installNativeServices(KvHostContext &context);
};
