#pragma once

#include <QMainWindow>

// The one window of the application. It has no logic of its own: size, title
// and style come from the library's start-up.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
