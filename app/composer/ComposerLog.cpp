/*
 * Hands each record to the test sink when one is set, and otherwise starts the remote send as a
 * task of its own.
 */
#include "composer/ComposerLog.h"

#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"

#include <QDebug>

namespace ComposerLog {

namespace {
Sink &sink()
{
    static Sink s;
    return s;
}
} // namespace

void send(qint64 code, const QString &message, const QString &sourceFile, const QString &operation)
{
    if (sink()) {
        sink()(code, message, operation);
        return;
    }
    // The lambda captures nothing and takes its arguments by value, so the coroutine owns copies
    // that outlive this call.
    kvLaunch(
        [](qint64 c, QString m, QString f, QString o) -> QCoro::Task<> {
            co_await KvDataLog::SendDataLog(c, m, f, o);
        }(code, message, sourceFile, operation),
        "SendDataLog");
}

void setSinkForTests(Sink s)
{
    sink() = std::move(s);
}

} // namespace ComposerLog
