#pragma once

#include <QMainWindow>

// The one window of the application. Its first frame is the host's; size,
// title and style then come from the library's start-up.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Installs the runtime's view as the window's content. The window keeps
    // the frame it had: installing a view would otherwise size the window to
    // the view.
    void installRuntimeView(QWidget *view);
};
