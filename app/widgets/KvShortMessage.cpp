/*
 * Puts a plain text label at the bottom of a window and deletes it after kShownMs. The object name
 * is what marks the showing message: current() searches the window's direct children for it, and
 * showMessage() uses that to retire the old one. The label also filters its window's events to
 * keep its place.
 */
#include "widgets/KvShortMessage.h"

#include "theme/AppColors.h"
#include "theme/KvFonts.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {
const QString kName = QStringLiteral("kvShortMessage");
}

KvShortMessage::KvShortMessage(const QString &text, QWidget *window) : QLabel(window)
{
    setObjectName(kName);
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(KvFonts::font(KvFonts::fallbackFamily(), 15, QFont::Normal));
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(
        QStringLiteral("#kvShortMessage { background: %1; color: white; border-radius: 6px; padding: 10px 24px; }")
            .arg(AppColors::css(AppColors::toastFill)));
    window->installEventFilter(this);
    place();
}

KvShortMessage *KvShortMessage::current(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    return window ? window->findChild<KvShortMessage *>(kName, Qt::FindDirectChildrenOnly) : nullptr;
}

KvShortMessage *KvShortMessage::showMessage(QWidget *context, const QString &text)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    if (KvShortMessage *old = current(context)) {
        // deleteLater() leaves the old label among the children until the event loop runs; without
        // its name, current() can no longer return it instead of the new one.
        old->setObjectName(QString());
        old->deleteLater();
    }
    auto *message = new KvShortMessage(text, window);
    message->show();
    message->raise();
    QPointer<KvShortMessage> guard(message);
    QTimer::singleShot(kShownMs, message, [guard] {
        if (guard)
            guard->deleteLater();
    });
    return message;
}

void KvShortMessage::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    // The size must be settled first. In an 800 x 600 window a 200 x 40 label goes to (300, 530).
    adjustSize();
    move((window->width() - width()) / 2, window->height() - height() - 30);
}

bool KvShortMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}
