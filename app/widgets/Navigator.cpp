#include "widgets/Navigator.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <algorithm>

namespace {
QPointer<Navigator> g_root;
}

// One screen on the stack, with the way to hand its result to its awaiter.
class NavigatorResult : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void done(const QVariant &result);
};

struct Navigator::Entry {
    QPointer<QWidget> screen;
    QString routeName;
    QPointer<NavigatorResult> result;
};

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    if (!g_root)
        g_root = this;
}

Navigator::~Navigator()
{
    // Awaiters of screens still on the stack get no result.
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (const Entry &e : entries)
        if (e.result)
            Q_EMIT e.result->done(QVariant());
}

Navigator *Navigator::root()
{
    return g_root.data();
}

void Navigator::setRoot(Navigator *navigator)
{
    g_root = navigator;
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return root();
}

void Navigator::setRoutes(QHash<QString, RouteBuilder> routes)
{
    m_routes = std::move(routes);
}

bool Navigator::hasRoute(const QString &name) const
{
    return m_routes.contains(name);
}

QStringList Navigator::routeNames() const
{
    QStringList names = m_routes.keys();
    names.sort();
    return names;
}

void Navigator::push(QWidget *screen, const QString &routeName)
{
    if (!screen)
        return;
    m_entries.push_back(Entry{screen, routeName, nullptr});
    addWidget(screen);
    setCurrentWidget(screen);
}

QCoro::Task<QVariant> Navigator::pushForResult(QWidget *screen, QString routeName)
{
    if (!screen)
        co_return QVariant();
    // Not owned by the navigator: when the navigator goes first, the result
    // must still outlive the queued resumption of the awaiter.
    auto *result = new NavigatorResult();
    push(screen, routeName);
    m_entries.back().result = result;
    QVariant out = co_await qCoro(result, &NavigatorResult::done);
    if (result)
        result->deleteLater();
    co_return out;
}

QWidget *Navigator::pushNamed(const QString &routeName)
{
    const auto it = m_routes.constFind(routeName);
    if (it == m_routes.constEnd() || !*it) {
        qWarning().noquote() << "No screen is registered for the route" << routeName;
        return nullptr;
    }
    QWidget *screen = (*it)();
    push(screen, routeName);
    return screen;
}

QCoro::Task<QVariant> Navigator::pushNamedForResult(QString routeName)
{
    const auto it = m_routes.constFind(routeName);
    if (it == m_routes.constEnd() || !*it) {
        qWarning().noquote() << "No screen is registered for the route" << routeName;
        co_return QVariant();
    }
    co_return co_await pushForResult((*it)(), routeName);
}

void Navigator::removeTop(const QVariant &result)
{
    const Entry entry = m_entries.back();
    m_entries.pop_back();
    QWidget *screen = entry.screen.data();
    if (screen) {
        removeWidget(screen);
        screen->hide();
        // Later: the pop may come from inside the screen's own handler.
        screen->deleteLater();
    }
    if (!m_entries.empty() && m_entries.back().screen)
        setCurrentWidget(m_entries.back().screen);
    if (entry.result)
        Q_EMIT entry.result->done(result);
    Q_EMIT screenPopped(screen, result);
}

bool Navigator::pop(const QVariant &result)
{
    if (m_entries.size() < 2)
        return false;
    removeTop(result);
    return true;
}

bool Navigator::remove(QWidget *screen)
{
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [screen](const Entry &e) { return screen && e.screen == screen; });
    if (it == m_entries.end() || m_entries.size() < 2)
        return false;
    if (it == m_entries.end() - 1)
        return pop();
    const Entry e = *it;
    m_entries.erase(it);
    removeWidget(screen);
    screen->hide();
    screen->deleteLater();
    if (e.result)
        Q_EMIT e.result->done(QVariant());
    return true;
}

void Navigator::replace(QWidget *screen, const QString &routeName)
{
    if (!screen)
        return;
    if (m_entries.empty()) {
        push(screen, routeName);
        return;
    }
    push(screen, routeName);
    // The replaced screen sits just below the new one now.
    const auto below = m_entries.end() - 2;
    const Entry old = *below;
    m_entries.erase(below);
    if (old.screen) {
        removeWidget(old.screen);
        old.screen->deleteLater();
    }
    if (old.result)
        Q_EMIT old.result->done(QVariant());
}

void Navigator::popUntil(const std::function<bool(QWidget *, const QString &)> &keep)
{
    while (m_entries.size() > 1) {
        const Entry &e = m_entries.back();
        if (keep && keep(e.screen.data(), e.routeName))
            break;
        removeTop(QVariant());
    }
}

void Navigator::popUntilRoute(const QString &routeName)
{
    popUntil([&](QWidget *, const QString &name) { return name == routeName; });
}

QWidget *Navigator::buildRoute(const QString &routeName) const
{
    const auto it = m_routes.constFind(routeName);
    if (it == m_routes.constEnd() || !*it)
        return nullptr;
    return (*it)();
}

void Navigator::closeUnreachableBeneathTop()
{
    // A screen that somebody awaits stays: closing it would resume its
    // awaiter in the middle of this change of the stack.
    for (int i = int(m_entries.size()) - 2; i >= 0; --i) {
        if (m_entries[size_t(i)].result)
            continue;
        const Entry e = m_entries[size_t(i)];
        m_entries.erase(m_entries.begin() + i);
        if (QWidget *screen = e.screen.data()) {
            removeWidget(screen);
            screen->hide();
            screen->deleteLater();
        }
    }
}

QWidget *Navigator::top() const
{
    return m_entries.empty() ? nullptr : m_entries.back().screen.data();
}

QString Navigator::routeNameOf(const QWidget *screen) const
{
    for (const Entry &e : m_entries)
        if (e.screen == screen)
            return e.routeName;
    return {};
}

QStringList Navigator::routeStack() const
{
    QStringList names;
    for (const Entry &e : m_entries)
        names << e.routeName;
    return names;
}

#include "Navigator.moc"
