#include "utils/KvAsync.h"

#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTimer>

#include <chrono>
#include <optional>

namespace {

std::optional<double> g_scaleOverride;

QCoro::Task<> guarded(QCoro::Task<> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // The text may carry a token picked up from a reply; mask it first.
        const QString text = KvDataLog::redact(kvCurrentErrorText());
        qWarning().noquote() << "Uncaught asynchronous error in" << what << ":" << text;
        KvPlatform::crashReporter().recordError(text, what, /*fatal=*/false);
    }
}

} // namespace

void kvLaunch(QCoro::Task<> task, const char *what)
{
    // The returned task is dropped on purpose: the coroutine frame keeps
    // running and frees itself when it finishes.
    (void)guarded(std::move(task), QString::fromUtf8(what));
}

void kvLaunchNextTurn(QObject *owner, std::function<QCoro::Task<>()> start, const char *what)
{
    // A queued call dies with its context object.
    QMetaObject::invokeMethod(
        owner, [start = std::move(start), what] { kvLaunch(start(), what); }, Qt::QueuedConnection);
}

double KvDelay::scale()
{
    return g_scaleOverride.value_or(KvSettings::current().waitScale);
}

void KvDelay::setScale(double scale)
{
    g_scaleOverride = scale;
}

void KvDelay::resetForTests()
{
    g_scaleOverride = 0.0;
}

QCoro::Task<> KvDelay::wait(int milliseconds)
{
    const auto scaled = qint64(double(milliseconds) * scale());
    if (scaled <= 0)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(scaled));
    co_await timer;
}
