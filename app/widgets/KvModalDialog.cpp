#include "widgets/KvModalDialog.h"
#include "platform/KvWindowInputHold.h"
#include "theme/AppColors.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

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
        // A window of its own: it holds the other windows' input rather
        // than being modal to Qt, which would drop the window's close box.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        kvHoldWindowWhileShown(this);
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
