#include "widgets/KvNavigate.h"

#include "platform/KvPlatform.h"
#include "utils/KvWritesInFlight.h"
#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

void KvNavigate::showNotAvailable(QWidget *from)
{
    StaticClass::kvMessageDialog(from, notAvailableTitle, notAvailableText);
}

QWidget *KvNavigate::pushRoute(QWidget *from, const QString &route, std::function<void()> onTheWay)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(route)) {
        showNotAvailable(from);
        return nullptr;
    }
    // Every way home closes what nothing can go back to.
    if (route == KvRoutes::home)
        return goHome(from, HomeWay::OnTop, std::move(onTheWay));
    // A push closes nothing, so nothing is asked.
    if (onTheWay)
        onTheWay();
    return nav->pushNamed(route);
}

QCoro::Task<QVariant> KvNavigate::pushRouteForResult(QWidget *from, QString route)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(route)) {
        showNotAvailable(from);
        co_return QVariant();
    }
    QVariant result = co_await nav->pushNamedForResult(route);
    co_return result;
}

QWidget *KvNavigate::goHome(QWidget *from, HomeWay way, std::function<void()> onTheWay)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(KvRoutes::home))
        return nullptr;
    // Asked before the home is built: a screen that holds the way back keeps
    // the customer where it is.
    const auto again = [nav = QPointer<Navigator>(nav), way, onTheWay] {
        if (nav)
            goHome(nav, way, onTheWay);
    };
    if (!Navigator::mayClose(nav->closedUnderNewTop(way == HomeWay::InPlace), ScreenCloseGuard::Toward::Home, again))
        return nullptr;
    // Before the build, not after: the home registers its crumb while it is
    // being built, and a trail emptied after that would lose it.
    if (onTheWay)
        onTheWay();
    QWidget *home = nullptr;
    if (way == HomeWay::InPlace) {
        home = nav->buildRoute(KvRoutes::home);
        nav->replace(home, KvRoutes::home);
    } else {
        home = nav->pushNamed(KvRoutes::home);
    }
    nav->closeUnreachableBeneathTop();
    return home;
}

namespace {

// The dialog open over the window, if any: drawn in it, or a window of its
// own, which holds the window's input without being modal to Qt and need not
// be the window's child (a card with no window to draw in).
QWidget *openDialog(QWidget *context)
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QDialog *dialog : context->window()->findChildren<QDialog *>())
        if (dialog->isVisible())
            return dialog;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// One close of the window, from the press of the close box: it lives as long
// as something of it is still to run, and a press meanwhile is part of it.
struct WindowClose {
    QPointer<QWidget> context;
};
std::weak_ptr<WindowClose> s_windowClose;

void closeOnceWritten(const std::shared_ptr<WindowClose> &close, const QDeadlineTimer &deadline)
{
    if (!close->context)
        return;
    const int left = int(std::clamp<qint64>(deadline.remainingTime(), 0, KvNavigate::closeWaitLimitMs));
    KvWritesInFlight::whenDrained(close->context, left, [close] { KvPlatform::windowManager().closeWindow(); });
}

void closeAfterDialogs(const std::shared_ptr<WindowClose> &close)
{
    QWidget *context = close->context;
    if (!context)
        return;
    if (QWidget *dialog = openDialog(context)) {
        // Answered once the dialog has closed, after what its answer does.
        auto next = [close, once = std::make_shared<bool>(false)] {
            if (std::exchange(*once, true) || !close->context)
                return;
            QTimer::singleShot(0, close->context, [close] { closeAfterDialogs(close); });
        };
        QObject::connect(dialog, &QObject::destroyed, context, next);
        if (auto *d = qobject_cast<QDialog *>(dialog))
            QObject::connect(d, &QDialog::finished, context, next);
        return;
    }
    // One limit for the whole close: the writes before the question and
    // those still running once it was answered.
    const QDeadlineTimer deadline(KvNavigate::closeWaitLimitMs);
    // A save just pressed is awaited before the question: once it landed
    // there may be nothing left to ask about.
    KvWritesInFlight::whenDrained(context, KvNavigate::closeWaitLimitMs, [close, deadline] {
        if (!close->context)
            return;
        Navigator *nav = Navigator::of(close->context);
        const auto leave = [close, deadline] { closeOnceWritten(close, deadline); };
        if (Navigator::mayClose(nav ? nav->screens() : QList<QWidget *>(), ScreenCloseGuard::Toward::Elsewhere, leave))
            leave();
    });
}

} // namespace

void KvNavigate::watchWindowClose(QWidget *context)
{
    IWindowManager &windows = KvPlatform::windowManager();
    windows.setPreventClose(true);
    // Queued: the platform's close event has been answered before any
    // question opens.
    QObject::connect(
        &windows, &IWindowManager::closeRequested, context,
        [context = QPointer<QWidget>(context)] {
            if (context)
                closeWindow(context);
        },
        Qt::QueuedConnection);
}

void KvNavigate::closeWindow(QWidget *context)
{
    if (!context || !s_windowClose.expired())
        return;
    auto close = std::make_shared<WindowClose>(WindowClose{context});
    s_windowClose = close;
    closeAfterDialogs(close);
}
