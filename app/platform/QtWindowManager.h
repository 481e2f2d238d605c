#pragma once

#include "platform/KvPlatform.h"

#include <QPointer>
#include <QRect>

class QMainWindow;

// The desktop window manager over the one main window. Sizes are logical
// pixels. Where the platform cannot make a window full screen (offscreen, an
// X server without a window manager), the full-screen size reported is the
// screen's available area.
class QtWindowManager : public IWindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QMainWindow *window, QObject *parent = nullptr);

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow(QSizeF size, bool center) override;
    QCoro::Task<> show() override;
    QCoro::Task<> focus() override;
    QCoro::Task<> setTitle(QString title) override;
    QCoro::Task<> setMinimumSize(QSizeF size) override;
    QCoro::Task<> setResizable(bool on) override;
    QCoro::Task<> setMinimizable(bool on) override;
    QCoro::Task<> setMaximizable(bool on) override;
    QCoro::Task<> maximize() override;
    QCoro::Task<> setFullScreen(bool on) override;
    QCoro::Task<QSizeF> size() override;
    QWidget *window() override;
    void setPreventClose(bool on) override;
    void closeWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect availableArea() const;
    void applySizeLimits();
    void setButtonHint(Qt::WindowType hint, bool on);

    QPointer<QMainWindow> m_window;
    QObject *m_watched = nullptr;
    QSize m_minimum;
    bool m_resizable = true;
    bool m_fullScreen = false;
    // Set while this class changes the window state itself, so its own
    // full-screen switch is not mistaken for the user leaving maximized.
    bool m_changingState = false;
    // Set from leaving the maximized state until listeners were told; more
    // state changes in between make no second report.
    bool m_checkPending = false;
    QRect m_frameBeforeFullScreen;
    bool m_preventClose = false;
    // Set while closeWindow() closes the window: that close is not held back.
    bool m_closing = false;
};
