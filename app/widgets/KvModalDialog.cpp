#include "widgets/KvModalDialog.h"
#include "theme/AppColors.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

class WindowInputHold : public QObject {
public:
    explicit WindowInputHold(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt activates a modal dialog as it shows; this one is not modal to
        // Qt, so it asks for the keyboard itself, or the field it focuses
        // would wait for a click before taking any typing.
        if (watched == m_dialog && event->type() == QEvent::Show) {
            m_dialog->activateWindow();
            return false;
        }
        switch (event->type()) {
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
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType() || !m_dialog->isVisible() || !m_dialog->parentWidget())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        if (target->window() != m_dialog->parentWidget()->window())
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
    QDialog *m_dialog;
};

} // namespace

void kvHoldWindowWhileShown(QDialog *dialog)
{
    if (dialog)
        new WindowInputHold(dialog);
}

KvModalDialog::KvModalDialog(QWidget *context, double cornerRadius)
    : QDialog(context ? context->window() : nullptr), m_context(context)
{
    // Not WA_DeleteOnClose: that deletes the dialog before an awaiting
    // coroutine's queued resumption runs, and the awaiter would never wake.
    // Deleting one turn later lets every awaiter see `finished` first.
    connect(
        this, &QDialog::finished, this, [this] { deleteLater(); }, Qt::QueuedConnection);

    if (QWidget *top = parentWidget()) {
        // Drawn inside the window, over everything in it: the dimmed barrier
        // needs no compositing window manager, and it swallows every click
        // meant for the screen below.
        setWindowFlags(Qt::Widget);
        setAttribute(Qt::WA_NoSystemBackground);
        top->installEventFilter(this);
    } else {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setModal(true);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("kvDialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(
        QStringLiteral("#kvDialogCard { background: white; border-radius: %1px; }").arg(cornerRadius));
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(24, 24, 24, 24);
    m_cardLayout->setSpacing(12);
    outer->addWidget(m_card, 0, Qt::AlignCenter);
}

void KvModalDialog::coverWindow()
{
    if (QWidget *top = parentWidget()) {
        setGeometry(top->rect());
        raise();
        return;
    }
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

bool KvModalDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

void KvModalDialog::showEvent(QShowEvent *event)
{
    coverWindow();
    QDialog::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void KvModalDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void KvModalDialog::paintEvent(QPaintEvent *)
{
    if (!parentWidget())
        return;
    QPainter p(this);
    p.fillRect(rect(), AppColors::color(AppColors::scrim));
}
