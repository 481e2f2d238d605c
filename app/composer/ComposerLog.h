#pragma once

#include <QString>

#include <functional>

// Remote log records of the project store. Sending never fails the caller.
namespace ComposerLog {

void send(qint64 code, const QString &message, const QString &sourceFile, const QString &operation);

// Tests take the records through this sink instead of the network.
using Sink = std::function<void(qint64 code, const QString &message, const QString &operation)>;
void setSinkForTests(Sink sink);

} // namespace ComposerLog
