#include "widgets/KvNavigate.h"

#include "composer/DragDropComposer.h"
#include "platform/KvPlatform.h"
#include "utils/KvWritesInFlight.h"
#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

#include <QDialog>
#include <QPointer>

namespace {

// A close already under way: another click on the close box waits for it.
bool s_windowClosing = false;

} // namespace

void KvNavigate::showNotAvailable(QWidget *from)
{
    StaticClass::kvMessageDialog(from, notAvailableTitle, notAvailableText);
}

QWidget *KvNavigate::pushRoute(QWidget *from, const QString &route)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(route)) {
        showNotAvailable(from);
        return nullptr;
    }
    // Every way home closes what nothing can go back to.
    if (route == KvRoutes::home)
        return goHome(from);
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

QWidget *KvNavigate::goHome(QWidget *from, HomeWay way)
{
    Navigator *nav = Navigator::of(from);
    if (!nav || !nav->hasRoute(KvRoutes::home))
        return nullptr;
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

QDialog *KvNavigate::leaveEditor(QWidget *from, std::function<void()> leave)
{
    if (!leave)
        return nullptr;
    if (!DragDropComposer::hasUnsavedWork()) {
        leave();
        return nullptr;
    }
    KvMessageDialogOptions ask;
    ask.callBack = [leave = std::move(leave)] {
        // Given up: the editor that closes next has nothing left to ask about.
        DragDropComposer::isProjectSaved = true;
        leave();
    };
    return StaticClass::kvMessageDialog(from, unsavedTitle, unsavedText, ask);
}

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
    if (s_windowClosing || !context)
        return;
    s_windowClosing = true;
    // A save just pressed is awaited before the question: once it landed
    // there may be nothing left to ask about.
    KvWritesInFlight::whenDrained(context, closeWaitLimitMs, [context] {
        QDialog *question = leaveEditor(context, [context] {
            KvWritesInFlight::whenDrained(context, closeWaitLimitMs, [] {
                s_windowClosing = false;
                KvPlatform::windowManager().closeWindow();
            });
        });
        if (question)
            QObject::connect(question, &QDialog::finished, [](int result) {
                if (result != QDialog::Accepted)
                    s_windowClosing = false;
            });
    });
}
