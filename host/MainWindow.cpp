/*
 * Opens the window at 1280 x 800 and puts the frame back after each change of content.
 */
#include "MainWindow.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1280, 800);
}

void MainWindow::installRuntimeView(QWidget *view)
{
    const QRect frame = geometry();
    setCentralWidget(view);
    setGeometry(frame);
    if (isVisible())
        update();
}
