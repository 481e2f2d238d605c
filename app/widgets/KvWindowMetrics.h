#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

// The size of "the window" that screen-relative sizes refer to. Views are
// usually built before they are placed, so the main window registered at
// start-up stands in for a widget that has no window of its own yet.
class KvWindowMetrics {
public:
    static void setMainWindow(QWidget *window);
    static QWidget *mainWindow();
    // The window of `context` when it already sits in one, else the main
    // window, else the window manager's window, else the primary screen.
    static QSize windowSize(const QWidget *context = nullptr);
    static void resetForTests();
};
