#include "widgets/KvNavigate.h"

#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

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
