#pragma once

// What crosses between the host executable and the application library.
// Header-only on purpose: the host includes it without linking the library.

#include <QString>
#include <QStringList>

class QMainWindow;
class QWidget;

// The runtime's plugin registry. The host registers the native halves of the
// platform plugins here, by their registration keys, in its fixed order; the
// library then registers its own halves.
class KvPluginRegistry {
public:
    void registerNativeHalf(const QString &key) { m_native << key; }
    void registerLibraryHalf(const QString &key) { m_library << key; }
    const QStringList &nativeHalves() const { return m_native; }
    const QStringList &libraryHalves() const { return m_library; }
    bool hasNative(const QString &key) const { return m_native.contains(key); }

private:
    QStringList m_native;
    QStringList m_library;
};

struct KvHostContext {
    // The one main window; the library sizes, titles and shows it.
    QMainWindow *window = nullptr;
    // The runtime's view, already installed in the window (with a layout);
    // the library puts its top-level view inside it.
    QWidget *view = nullptr;
    KvPluginRegistry *registry = nullptr;
};

// The library's entry point, resolved by name with QLibrary. Zero when the
// application started; anything else ends the process.
extern "C" {
using KvAppMainFn = int (*)(KvHostContext *);
}
#define KV_APP_ENTRY_POINT "kv_app_main"
