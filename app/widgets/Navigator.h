#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>
#include <vector>

// The screens of the application, one on top of the other. Screens beneath
// the top one stay alive (and keep their state) until they are popped. A
// screen that returns a result is pushed with pushForResult and awaited.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    using RouteBuilder = std::function<QWidget *()>;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator a widget lives in, else the application's one.
    static Navigator *of(const QWidget *widget);
    static Navigator *root();
    static void setRoot(Navigator *navigator);

    // Named routes: each builds a new screen when it is opened.
    void setRoutes(QHash<QString, RouteBuilder> routes);
    bool hasRoute(const QString &name) const;
    QStringList routeNames() const;

    void push(QWidget *screen, const QString &routeName = {});
    // Resolves with what the screen is popped with (an invalid QVariant when
    // it is removed without a result, or the navigator goes away).
    QCoro::Task<QVariant> pushForResult(QWidget *screen, QString routeName = {});
    // Puts a new screen built by the named route on top; null (and nothing
    // changes) when no such route exists.
    QWidget *pushNamed(const QString &routeName);
    QCoro::Task<QVariant> pushNamedForResult(QString routeName);
    // Removes the top screen, handing `result` to whoever awaits it. The
    // first screen is never popped: false then.
    bool pop(const QVariant &result = {});
    // Takes `screen` off the stack wherever it stands (a screen that must
    // never be revealed again); whoever awaits it gets no result. False when
    // it is not on the stack or is the only screen.
    bool remove(QWidget *screen);
    // Replaces the top screen by `screen`.
    void replace(QWidget *screen, const QString &routeName = {});
    // Pops until `keep` says stop (or only the first screen is left).
    void popUntil(const std::function<bool(QWidget *screen, const QString &routeName)> &keep);
    void popUntilRoute(const QString &routeName);
    // A new screen from the named route, not placed anywhere; null without
    // such a route.
    QWidget *buildRoute(const QString &routeName) const;
    // Closes every screen beneath the top one that nothing awaits (no
    // pushForResult is pending on it). For screens no control can reach any
    // more, such as those left beneath a new home screen.
    void closeUnreachableBeneathTop();

    QWidget *top() const;
    int depth() const { return count(); }
    QString routeNameOf(const QWidget *screen) const;
    QStringList routeStack() const;

Q_SIGNALS:
    void screenPopped(QWidget *screen, const QVariant &result);

private:
    struct Entry;
    void removeTop(const QVariant &result);

    QHash<QString, RouteBuilder> m_routes;
    // Held by value: an entry goes with the stack that holds it.
    std::vector<Entry> m_entries;
};
