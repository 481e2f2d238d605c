/*
 * Reads the primary screen anew on each call, so a changed resolution or panel shows in the next
 * answer.
 */
#include "platform/QtScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

QSizeF QtScreenInfo::primaryScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->geometry().size()) : QSizeF();
}

QSizeF QtScreenInfo::primaryAvailableSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->availableGeometry().size()) : QSizeF();
}
