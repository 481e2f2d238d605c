/*
 * Drives the window manager on a real main window and checks the resulting geometry, flags and
 * state. Every operation is a task that is run to its end before the next begins, but full screen
 * and maximized changes may arrive later from the window system, so the tests wait for those with
 * a limit. The last test covers the unmaximized signal, including a listener that changes the
 * window state again while it is being notified.
 */
#include "platform/QtWindowManager.h"

#include "support/KvTestUtil.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(QtWindowManager, SizesCentresAndFixesTheWindow)
{
    QMainWindow window;
    QtWindowManager wm(&window);

    runTask(wm.ensureInitialized());
    runTask(wm.waitUntilReadyToShow(QSizeF(801.6, 600.2), true));
    // Fractional sizes are rounded to the nearest pixel: 801.6 by 600.2 becomes 802 by 600.
    EXPECT_EQ(window.size(), QSize(802, 600));
    // The distance is the sum of both axes, so 2 allows one pixel of integer rounding on each.
    EXPECT_LE((window.geometry().center() - available().center()).manhattanLength(), 2);

    runTask(wm.setResizable(false));
    runTask(wm.setMaximizable(false));
    runTask(wm.setMinimizable(true));
    runTask(wm.setTitle("Kelvora Studio - Versione 1.1.15"));
    runTask(wm.setMinimumSize(QSizeF(801.6, 600.2)));
    runTask(wm.show());
    runTask(wm.focus());

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Kelvora Studio - Versione 1.1.15");
    EXPECT_EQ(window.minimumSize(), QSize(802, 600));
    // A window that cannot be resized has equal minimum and maximum sizes, and the later
    // setMinimumSize call must not loosen that.
    EXPECT_EQ(window.maximumSize(), QSize(802, 600));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(runTask(wm.size()), QSizeF(802, 600));

    // Switching a button back on keeps the window where it was, visible.
    const QRect frame = window.geometry();
    // Qt hides a top-level window when its flags change, so the manager has to show it again and
    // keep its geometry.
    runTask(wm.setMaximizable(true));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), frame);

    runTask(wm.setResizable(true));
    // Resizing lifts only the maximum, back to Qt's upper limit; the minimum requested earlier
    // stays.
    EXPECT_EQ(window.minimumSize(), QSize(802, 600));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST(QtWindowManager, FullScreenReportsTheScreenAndComesBack)
{
    QMainWindow window;
    QtWindowManager wm(&window);
    runTask(wm.waitUntilReadyToShow(QSizeF(640, 480), true));
    runTask(wm.show());

    runTask(wm.setFullScreen(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isFullScreen(); }, kvWaitLimitMs));
    const QSizeF full = runTask(wm.size());
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Either the whole screen or the area without panels is accepted, since platforms differ in
    // what they report.
    EXPECT_TRUE(full == QSizeF(screen->geometry().size()) || full == QSizeF(screen->availableGeometry().size()))
        << full.width() << "x" << full.height();

    runTask(wm.setFullScreen(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(640, 480); }, kvWaitLimitMs));
    EXPECT_EQ(runTask(wm.size()), QSizeF(640, 480));
}

TEST(QtWindowManager, LeavingMaximizedIsReportedOnceEvenWhenTheListenerMaximizesAgain)
{
    QMainWindow window;
    QtWindowManager wm(&window);
    runTask(wm.show());
    runTask(wm.maximize());
    ASSERT_TRUE(window.isMaximized());

    int calls = 0;
    // Maximizing from inside the signal changes the state again while the first change is still
    // being handled, which must not lead to a second report.
    QObject::connect(&wm, &IWindowManager::unmaximized, &wm, [&] {
        ++calls;
        runTask(wm.maximize());
    });
    QSignalSpy spy(&wm, &IWindowManager::unmaximized);

    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1 && window.isMaximized(); }, kvWaitLimitMs));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(window.isMaximized());

    // Full screen switched by the manager itself is not "leaving maximized".
    spy.clear();
    // The window is maximized at this point, so going full screen and back passes through state
    // changes that could be mistaken for the user restoring it.
    runTask(wm.setFullScreen(true));
    runTask(wm.setFullScreen(false));
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 0);
}
