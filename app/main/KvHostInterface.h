#pragma once

// What crosses between the host executable and the application library.
// Header-only on purpose: the host includes it without linking the library.

#include <QString>
#include <QStringList>

class QMainWindow;

// The runtime's plugin registry: the host registers the native halves of the
// platform plugins here, by their registration keys, in its fixed order.
class KvPluginRegistry {
public:
    void registerNativeHalf(const QString &key) { m_native << key; }
    const QStringList &nativeHalves() const { return m_native; }
    bool hasNative(const QString &key) const { return m_native.contains(key); }

private:
    QStringList m_native;
};

struct KvHostContext {
    QMainWindow *window = nullptr;
    KvPluginRegistry *registry = nullptr;
};

// The library's entry point, resolved by name with QLibrary.
extern "C" {
using KvAppMainFn = int (*)(KvHostContext *);
}
#define KV_APP_ENTRY_POINT "kv_app_main"
