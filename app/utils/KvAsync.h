#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class QObject;

// Starts a task without waiting for it. A failure is caught and recorded as a
// non-fatal error (crash reporter and console); it never reaches the caller.
void kvLaunch(QCoro::Task<> task, const char *what = "kvLaunch");

// Launches the task `start` makes on the event loop's next turn, unless
// `owner` is gone by then. A screen that loads as it is made starts this way:
// a quick answer (a refused connection above all) would otherwise end the
// load inside its constructor, before whoever made it could listen.
void kvLaunchNextTurn(QObject *owner, std::function<QCoro::Task<>()> start, const char *what);

// Fixed waits of the application. A setting scales them (tests set 0, which
// makes every wait return at once).
class KvDelay {
public:
    static QCoro::Task<> wait(int milliseconds);
    static double scale();
    static void setScale(double scale);
    static void resetForTests();
};
