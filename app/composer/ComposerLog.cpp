#include "composer/ComposerLog.h"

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
    if (sink())
        sink()(code, message, operation);
    qInfo().noquote() << "[log" << code << "]" << sourceFile << operation << message;
}

void setSinkForTests(Sink s)
{
    sink() = std::move(s);
}

} // namespace ComposerLog
