#include "platform/KvWindowInputHold.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

class WindowInputHold : public QObject {
public:
    explicit WindowInputHold(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show) {
            // The show event comes before the window shows: a modality that
            // open() gave it goes before Qt sees a modal window.
            if (m_dialog->isWindow() && m_dialog->windowModality() != Qt::NonModal)
                m_dialog->setWindowModality(Qt::NonModal);
            // Qt activates a modal dialog as it shows; this one asks for the
            // keyboard itself, or the field it focuses would wait for a
            // click before taking any typing.
            m_dialog->activateWindow();
            return false;
        }
        if (event->type() == QEvent::Show && watched->isWidgetType())
            holdOwnQuestion(static_cast<QWidget *>(watched));
        if (!isInput(event->type()) || !watched->isWidgetType() || !m_dialog->isVisible())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        if (!holds(target->window()))
            return false;
        for (QWidget *w = target; w && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<QDialog *>(w))
                return false;
        if (event->type() == QEvent::MouseButtonPress) {
            m_dialog->raise();
            m_dialog->activateWindow();
        }
        return true;
    }

private:
    // A window the dialog itself opens modal to Qt, out of our hands: Qt's
    // file picker asks its own questions (a file that exists, a name not
    // found, a deletion) with QMessageBox's exec(). Qt would block every
    // window under it, the main window's close box with them; instead it
    // loses the modality as it shows and holds the dialog that asked it,
    // as this hold holds the window beneath the dialog.
    void holdOwnQuestion(QWidget *window)
    {
        if (window == m_dialog || !window->isWindow() || window->windowModality() == Qt::NonModal
            || !isOwn(window))
            return;
        window->setWindowModality(Qt::NonModal);
        if (auto *question = qobject_cast<QDialog *>(window)) {
            // Installed during this show event, the new hold sees it no more:
            // what it would do as the question shows is done here.
            kvHoldWindowWhileShown(question);
            question->activateWindow();
        }
    }

    // Opened by the dialog, across windows (QWidget::isAncestorOf stops at
    // a window's edge).
    bool isOwn(const QWidget *window) const
    {
        for (const QWidget *w = window->parentWidget(); w; w = w->parentWidget())
            if (w == m_dialog)
                return true;
        return false;
    }

    bool holds(const QWidget *window) const
    {
        if (const QWidget *parent = m_dialog->parentWidget())
            return window == parent->window();
        // Without a parent it stands over every window, as an application
        // modal dialog does, but its own.
        for (const QWidget *w = window; w; w = w->parentWidget())
            if (w == m_dialog)
                return false;
        return true;
    }

    QDialog *m_dialog;
};

} // namespace

void kvHoldWindowWhileShown(QDialog *dialog)
{
    if (dialog)
        new WindowInputHold(dialog);
}
