/*
 * Keeps a stack of screens in which the entry list and the QStackedWidget's pages change together.
 * A change that closes screens first puts the question to the guarded ones, and only when none
 * objects does it take entries off, dismiss their widgets and answer their awaiters. A guard that
 * objects receives a closure that repeats the whole change, so the closures hold weak pointers and
 * check the stack again when they run. Named routes are builders that make a new screen on each
 * call.
 */
#include "widgets/Navigator.h"

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <algorithm>
#include <memory>
#include <utility>

namespace {
// Clears itself when that navigator is destroyed, so the next one constructed can become the root.
QPointer<Navigator> g_root;

// A screen built for a change that a guarded screen held back: placed when
// the change is made again, deleted when it is given up.
struct HeldScreen {
    QPointer<QWidget> screen;
    explicit HeldScreen(QWidget *s) : screen(s) { }
    // Not copyable, since two copies would each delete the same screen; the closures share one
    // through a shared_ptr.
    HeldScreen(const HeldScreen &) = delete;
    HeldScreen &operator=(const HeldScreen &) = delete;
    ~HeldScreen()
    {
        if (screen)
            screen->deleteLater();
    }
    // Hands the screen over and forgets it, so the destructor finds nothing to delete.
    QWidget *take() { return std::exchange(screen, nullptr).data(); }
};
} // namespace

// One screen on the stack, with the way to hand its result to its awaiter.
class NavigatorResult : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void done(const QVariant &result);
};

// A null `result` means that nobody awaits the screen. `screen` turns null if the widget is
// destroyed from outside while its entry remains.
struct Navigator::Entry {
    QPointer<QWidget> screen;
    QString routeName;
    QPointer<NavigatorResult> result;
};

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent)
{
    // The first navigator built becomes the root; later ones do so only through setRoot() or once
    // the root is gone.
    if (!g_root)
        g_root = this;
}

Navigator::~Navigator()
{
    // Awaiters of screens still on the stack get no result.
    std::vector<Entry> entries;
    // The list is emptied before the signals go out, so a slot that looks at the stack finds no
    // dying entries.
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
    // Starts at the widget itself, so a navigator passed in is its own answer.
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
    // QHash gives its keys in no particular order.
    names.sort();
    return names;
}

void Navigator::push(QWidget *screen, const QString &routeName)
{
    if (!screen)
        return;
    // The entry comes first because the first widget added becomes current at once, and a slot on
    // currentChanged may already ask for top().
    m_entries.push_back(Entry{screen, routeName, nullptr});
    addWidget(screen);
    setCurrentWidget(screen);
}

// A QCoro task starts at once, so the screen is on the stack before the caller awaits anything.
// The name is taken by value to live in the coroutine's frame.
QCoro::Task<QVariant> Navigator::pushForResult(QWidget *screen, QString routeName)
{
    if (!screen)
        co_return QVariant();
    // Not owned by the navigator: when the navigator goes first, the result
    // must still outlive the queued resumption of the awaiter.
    auto *result = new NavigatorResult();
    push(screen, routeName);
    // push() has just appended this screen's entry with no result, so back() is the right one.
    m_entries.back().result = result;
    QVariant out = co_await qCoro(result, &NavigatorResult::done);
    if (result)
        result->deleteLater();
    co_return out;
}

QWidget *Navigator::pushNamed(const QString &routeName)
{
    const auto it = m_routes.constFind(routeName);
    // A name registered with an empty builder counts as missing, since calling an empty
    // std::function throws.
    if (it == m_routes.constEnd() || !*it) {
        qWarning().noquote() << "No screen is registered for the route" << routeName;
        return nullptr;
    }
    QWidget *screen = (*it)();
    push(screen, routeName);
    return screen;
}

// A missing route resolves with an invalid QVariant, just like a screen closed without a result;
// only the warning tells them apart.
QCoro::Task<QVariant> Navigator::pushNamedForResult(QString routeName)
{
    const auto it = m_routes.constFind(routeName);
    if (it == m_routes.constEnd() || !*it) {
        qWarning().noquote() << "No screen is registered for the route" << routeName;
        co_return QVariant();
    }
    co_return co_await pushForResult((*it)(), routeName);
}

bool Navigator::mayClose(const QList<QWidget *> &closing, ScreenCloseGuard::Toward toward,
                         const std::function<void()> &again)
{
    // Stops at the first refusal, so later screens are not asked yet. When `again` runs, those
    // that had agreed are asked once more. A null entry fails the cast and holds nothing back.
    for (QWidget *screen : closing) {
        auto *guard = dynamic_cast<ScreenCloseGuard *>(screen);
        if (guard && !guard->mayClose(toward, again))
            return false;
    }
    return true;
}

// Needs a non-empty stack and asks no guard; callers have done that. The awaiter is answered after
// the screen beneath is current again, and the pointer sent with screenPopped is still valid
// because deletion is deferred.
void Navigator::removeTop(const QVariant &result)
{
    const Entry entry = m_entries.back();
    m_entries.pop_back();
    QWidget *screen = entry.screen.data();
    dismiss(screen);
    if (!m_entries.empty() && m_entries.back().screen)
        setCurrentWidget(m_entries.back().screen);
    if (entry.result)
        Q_EMIT entry.result->done(result);
    Q_EMIT screenPopped(screen, result);
}

// Unlike removeTop(), sends no screenPopped and leaves the choice of the current page alone.
void Navigator::removeEntryAt(size_t index)
{
    const Entry e = m_entries[index];
    m_entries.erase(m_entries.begin() + qsizetype(index));
    dismiss(e.screen.data());
    if (e.result)
        Q_EMIT e.result->done(QVariant());
}

void Navigator::dismiss(QWidget *screen)
{
    if (!screen)
        return;
    // removeWidget() leaves the screen a child of the navigator, hence the explicit hide and
    // delete.
    removeWidget(screen);
    screen->hide();
    // Later: the change may come from inside the screen's own handler.
    screen->deleteLater();
    Q_EMIT screenLeft(screen);
}

bool Navigator::pop(const QVariant &result)
{
    if (m_entries.size() < 2)
        return false;
    QPointer<Navigator> self(this);
    const QPointer<QWidget> screen = top();
    // The closure may run much later: if another screen has come on top meanwhile, the pop is
    // dropped rather than closing the wrong one.
    const auto again = [self, screen, result] {
        if (self && screen && self->top() == screen)
            self->pop(result);
    };
    if (!mayClose({screen.data()}, ScreenCloseGuard::Toward::Elsewhere, again))
        return false;
    removeTop(result);
    return true;
}

bool Navigator::remove(QWidget *screen)
{
    // Without the null test, a null argument would match an entry whose widget is already
    // destroyed.
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [screen](const Entry &e) { return screen && e.screen == screen; });
    if (it == m_entries.end() || m_entries.size() < 2)
        return false;
    // The top goes through pop(), which also reveals the screen beneath.
    if (it == m_entries.end() - 1)
        return pop();
    QPointer<Navigator> self(this);
    const auto again = [self, guarded = QPointer<QWidget>(screen)] {
        if (self && guarded)
            self->remove(guarded);
    };
    if (!mayClose({screen}, ScreenCloseGuard::Toward::Elsewhere, again))
        return false;
    removeEntryAt(size_t(std::distance(m_entries.begin(), it)));
    return true;
}

bool Navigator::replace(QWidget *screen, const QString &routeName)
{
    if (!screen)
        return false;
    if (m_entries.empty()) {
        push(screen, routeName);
        return true;
    }
    QPointer<Navigator> self(this);
    const QPointer<QWidget> old = top();
    // Shared by the copies of the closure: when the last one is dropped unrun, the new screen is
    // deleted with it.
    const auto held = std::make_shared<HeldScreen>(screen);
    const auto again = [self, old, held, routeName] {
        if (self && self->top() == old && held->screen)
            self->replace(held->take(), routeName);
    };
    if (!mayClose({old.data()}, ScreenCloseGuard::Toward::Elsewhere, again))
        return false;
    // The change goes ahead, so the stack takes the screen; otherwise `held` would delete it on
    // return.
    held->take();
    // Pushing first keeps the screen beneath from showing in between. With A, B, C and a new D the
    // stack becomes A, B, C, D, and index 4 - 2 = 2 is C.
    push(screen, routeName);
    // The replaced screen sits just below the new one now.
    removeEntryAt(m_entries.size() - 2);
    return true;
}

bool Navigator::popUntil(const std::function<bool(QWidget *, const QString &)> &keep)
{
    QList<QWidget *> closing;
    // Collects without closing, so one refusal leaves the whole stack as it was. With four entries
    // it looks at indexes 3, 2 and 1; the first screen is never offered to `keep`.
    for (size_t i = m_entries.size(); i > 1; --i) {
        const Entry &e = m_entries[i - 1];
        if (keep && keep(e.screen.data(), e.routeName))
            break;
        closing << e.screen.data();
    }
    if (closing.isEmpty())
        return false;
    QPointer<Navigator> self(this);
    const auto again = [self, keep] {
        if (self)
            self->popUntil(keep);
    };
    if (!mayClose(closing, ScreenCloseGuard::Toward::Elsewhere, again))
        return false;
    // `keep` is asked a second time here, so it must answer the same for the same screen.
    while (m_entries.size() > 1) {
        const Entry &e = m_entries.back();
        if (keep && keep(e.screen.data(), e.routeName))
            break;
        removeTop(QVariant());
    }
    return true;
}

bool Navigator::popUntilRoute(const QString &routeName)
{
    // If no entry above the first bears the name, the stack is popped down to the first screen.
    return popUntil([routeName](QWidget *, const QString &name) { return name == routeName; });
}

// The caller owns the screen it gets.
QWidget *Navigator::buildRoute(const QString &routeName) const
{
    const auto it = m_routes.constFind(routeName);
    if (it == m_routes.constEnd() || !*it)
        return nullptr;
    return (*it)();
}

QList<QWidget *> Navigator::closedUnderNewTop(bool replacingTop) const
{
    QList<QWidget *> out;
    // With A not awaited and B and C awaited, C on top, the list is A alone, or A and C when the
    // top is replaced.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const bool isTop = i + 1 == m_entries.size();
        if ((isTop && replacingTop) || !m_entries[i].result)
            out << m_entries[i].screen.data();
    }
    return out;
}

bool Navigator::closeUnreachableBeneathTop()
{
    QList<QWidget *> closing;
    // Written as i + 1 < size because size() - 1 would wrap round on an empty stack.
    for (size_t i = 0; i + 1 < m_entries.size(); ++i)
        if (!m_entries[i].result)
            closing << m_entries[i].screen.data();
    QPointer<Navigator> self(this);
    const auto again = [self] {
        if (self)
            self->closeUnreachableBeneathTop();
    };
    if (!mayClose(closing, ScreenCloseGuard::Toward::Elsewhere, again))
        return false;
    // A screen that somebody awaits stays: closing it would resume its
    // awaiter in the middle of this change of the stack.
    for (int i = int(m_entries.size()) - 2; i >= 0; --i) {
        if (m_entries[size_t(i)].result)
            continue;
        const Entry e = m_entries[size_t(i)];
        // Going from the top down, an erase shifts only entries already visited.
        m_entries.erase(m_entries.begin() + i);
        dismiss(e.screen.data());
    }
    return true;
}

QList<QWidget *> Navigator::screens() const
{
    // Can hold null for a screen destroyed from outside.
    QList<QWidget *> out;
    for (const Entry &e : m_entries)
        out << e.screen.data();
    return out;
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
    // An unknown screen and one pushed without a name both give an empty string.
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
