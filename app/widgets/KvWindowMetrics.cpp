/*
 * Finds a window size through a chain of fallbacks, ending in a fixed size when there is not even
 * a screen.
 */
#include "widgets/KvWindowMetrics.h"

#include "platform/KvPlatform.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Becomes null by itself when the window is destroyed, and windowSize() then falls through to the
// next source.
QPointer<QWidget> g_mainWindow;
}

void KvWindowMetrics::setMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

QWidget *KvWindowMetrics::mainWindow()
{
    return g_mainWindow.data();
}

QSize KvWindowMetrics::windowSize(const QWidget *context)
{
    if (context) {
        const QWidget *top = context->window();
        // A widget without a parent is its own window(), so its size is not taken.
        if (top && top != context)
            return top->size();
    }
    if (g_mainWindow)
        return g_mainWindow->window()->size();
    if (QWidget *w = KvPlatform::windowManager().window())
        return w->size();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return {1280, 800};
}

void KvWindowMetrics::resetForTests()
{
    g_mainWindow = nullptr;
}
