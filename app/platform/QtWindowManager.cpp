#include "platform/QtWindowManager.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

QSize whole(QSizeF size)
{
    return size.toSize().expandedTo(QSize(1, 1));
}

} // namespace

QtWindowManager::QtWindowManager(QMainWindow *window, QObject *parent)
    : IWindowManager(parent), m_window(window), m_watched(window)
{
    if (m_window) {
        m_window->installEventFilter(this);
        // Every button hint is spelled out from here on, so that switching
        // one off does not silently drop the others.
        m_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                 | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                 | Qt::WindowCloseButtonHint);
    }
}

QWidget *QtWindowManager::window()
{
    return m_window;
}

QRect QtWindowManager::availableArea() const
{
    const QScreen *screen = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QCoro::Task<> QtWindowManager::ensureInitialized()
{
    co_return;
}

QCoro::Task<> QtWindowManager::waitUntilReadyToShow(QSizeF size, bool center)
{
    if (!m_window)
        co_return;
    if (size.isValid() && !size.isEmpty())
        m_window->resize(whole(size));
    if (center) {
        QRect frame = m_window->geometry();
        frame.moveCenter(availableArea().center());
        m_window->move(frame.topLeft());
    }
    co_return;
}

QCoro::Task<> QtWindowManager::show()
{
    if (m_window)
        m_window->show();
    co_return;
}

QCoro::Task<> QtWindowManager::focus()
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    co_return;
}

QCoro::Task<> QtWindowManager::setTitle(QString title)
{
    if (m_window)
        m_window->setWindowTitle(title);
    co_return;
}

void QtWindowManager::applySizeLimits()
{
    if (!m_window)
        return;
    if (m_resizable) {
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_window->setMinimumSize(m_minimum);
    } else {
        const QSize fixed = m_window->size().expandedTo(m_minimum);
        m_window->setMinimumSize(fixed);
        m_window->setMaximumSize(fixed);
    }
}

QCoro::Task<> QtWindowManager::setMinimumSize(QSizeF size)
{
    m_minimum = size.toSize().expandedTo(QSize(0, 0));
    applySizeLimits();
    co_return;
}

QCoro::Task<> QtWindowManager::setResizable(bool on)
{
    m_resizable = on;
    applySizeLimits();
    co_return;
}

void QtWindowManager::setButtonHint(Qt::WindowType hint, bool on)
{
    if (!m_window || m_window->windowFlags().testFlag(hint) == on)
        return;
    // New flags re-create the native window, which hides it: keep it where
    // it was and show it again.
    const bool visible = m_window->isVisible();
    const QRect frame = m_window->geometry();
    m_window->setWindowFlag(hint, on);
    m_window->setGeometry(frame);
    if (visible)
        m_window->show();
}

QCoro::Task<> QtWindowManager::setMinimizable(bool on)
{
    setButtonHint(Qt::WindowMinimizeButtonHint, on);
    co_return;
}

QCoro::Task<> QtWindowManager::setMaximizable(bool on)
{
    setButtonHint(Qt::WindowMaximizeButtonHint, on);
    co_return;
}

QCoro::Task<> QtWindowManager::maximize()
{
    if (m_window)
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    co_return;
}

QCoro::Task<> QtWindowManager::setFullScreen(bool on)
{
    if (!m_window || on == m_fullScreen)
        co_return;
    m_changingState = true;
    if (on) {
        m_frameBeforeFullScreen = m_window->geometry();
        m_window->setWindowState(m_window->windowState() | Qt::WindowFullScreen);
    } else {
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
        if (!m_window->isMaximized() && m_frameBeforeFullScreen.isValid())
            m_window->setGeometry(m_frameBeforeFullScreen);
    }
    m_changingState = false;
    m_fullScreen = on;
    co_return;
}

QCoro::Task<QSizeF> QtWindowManager::size()
{
    if (!m_window)
        co_return QSizeF();
    if (m_fullScreen) {
        const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        // Without a window manager the request is only recorded and the
        // window keeps its old size; the screen then stands for it.
        if (screen && m_window->size() != screen->geometry().size())
            co_return QSizeF(availableArea().size());
    }
    co_return QSizeF(m_window->size());
}

void QtWindowManager::setPreventClose(bool on)
{
    m_preventClose = on;
}

void QtWindowManager::closeWindow()
{
    if (!m_window)
        return;
    m_closing = true;
    const bool closed = m_window->close();
    m_closing = false;
    if (!closed)
        qWarning("QtWindowManager: the window refused to close");
}

bool QtWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_watched && m_preventClose && !m_closing) {
        // Held back: the application decides when the window may go.
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    // The type is checked first and the window compared as a plain object:
    // filters also see the events of a window that is being destroyed.
    if (event->type() == QEvent::WindowStateChange && watched == m_watched && !m_changingState && !m_checkPending) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (change->oldState().testFlag(Qt::WindowMaximized) && !m_window->isMaximized()) {
            // The platform may echo state requests after the fact, so the
            // window is judged once things have settled: only when it is
            // still out of the maximized state are listeners told, once.
            m_checkPending = true;
            QTimer::singleShot(0, this, [this] {
                m_checkPending = false;
                if (m_window && !m_window->isMaximized() && !m_window->isFullScreen())
                    Q_EMIT unmaximized();
            });
        }
    }
    return IWindowManager::eventFilter(watched, event);
}
