#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>
#include <vector>

// A screen that may hold what the customer would lose by its closing. The
// navigator asks it before it closes, replaces or removes it, in the manner
// of QWidget::closeEvent and ignore(), so that no way of closing a screen,
// present or added later, passes the question.
class ScreenCloseGuard {
public:
    // Where the change that closes the screen leads: to a new home, or
    // anywhere else (a way back, a screen in its place, the window's close).
    enum class Toward { Home, Elsewhere };
    // True: the screen may go now. False: it stays, and with it every screen
    // of that change; it then asks its customer and runs `goOn`, which makes
    // the whole change again, once it may go after all. Dropping `goOn`
    // unrun is the customer's "stay".
    virtual bool mayClose(Toward toward, std::function<void()> goOn) = 0;

protected:
    ~ScreenCloseGuard() = default;
};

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
    // Every change below that closes screens first asks those that guard
    // something (ScreenCloseGuard); one that holds the change back makes it
    // again itself once its customer lets it go. They give false when
    // nothing changed now, held back or not possible.
    //
    // Removes the top screen, handing `result` to whoever awaits it. The
    // first screen is never popped.
    bool pop(const QVariant &result = {});
    // Takes `screen` off the stack wherever it stands (a screen that must
    // never be revealed again); whoever awaits it gets no result. Not when
    // it is not on the stack or is the only screen.
    bool remove(QWidget *screen);
    // Replaces the top screen by `screen`; a screen held back with the
    // change is deleted when the change is given up.
    bool replace(QWidget *screen, const QString &routeName = {});
    // Pops until `keep` says stop (or only the first screen is left).
    bool popUntil(const std::function<bool(QWidget *screen, const QString &routeName)> &keep);
    bool popUntilRoute(const QString &routeName);
    // Asks the guarded screens among `closing` whether they may go, for a
    // change made elsewhere (the way home): true when all may go now;
    // otherwise `again` runs once the one that held it back lets it go.
    static bool mayClose(const QList<QWidget *> &closing, ScreenCloseGuard::Toward toward,
                         const std::function<void()> &again);
    // The screens closeUnreachableBeneathTop() would close once a new screen
    // stood on top: every one nothing awaits, and the top one when it is
    // replaced.
    QList<QWidget *> closedUnderNewTop(bool replacingTop) const;
    // The screens on the stack, from the first to the top.
    QList<QWidget *> screens() const;
    // A new screen from the named route, not placed anywhere; null without
    // such a route.
    QWidget *buildRoute(const QString &routeName) const;
    // Closes every screen beneath the top one that nothing awaits (no
    // pushForResult is pending on it). For screens no control can reach any
    // more, such as those left beneath a new home screen.
    bool closeUnreachableBeneathTop();

    QWidget *top() const;
    int depth() const { return count(); }
    QString routeNameOf(const QWidget *screen) const;
    QStringList routeStack() const;

Q_SIGNALS:
    void screenPopped(QWidget *screen, const QVariant &result);
    // A screen left the stack, whichever way: it is hidden now and deleted
    // on a later turn.
    void screenLeft(QWidget *screen);

private:
    struct Entry;
    void removeTop(const QVariant &result);
    void removeEntryAt(size_t index);
    void dismiss(QWidget *screen);

    QHash<QString, RouteBuilder> m_routes;
    // Held by value: an entry goes with the stack that holds it.
    std::vector<Entry> m_entries;
};
