#pragma once

#include <QStringList>

class KvPluginRegistry;

// The native halves in the fixed order the runtime expects them.
const QStringList &nativePluginKeys();
void registerNativePlugins(KvPluginRegistry &registry);
