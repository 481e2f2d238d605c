/*
 * Appends start, error and log records to one JSON-lines log while collection is on, redacting
 * messages, stacks, log lines and map values as they are written. Options, custom keys and the
 * user id are stored even while it is off. Call initialize() before collection is switched on, or
 * the start record carries no options.
 */
#include "platform/LocalCrashReporter.h"

#include "config/ConstantsKv.h"
#include "platform/KvRedaction.h"

namespace {

// The stored maps keep their raw values; only this copy is redacted. An empty map gives {} and not
// null.
Json redactedMap(const QMap<QString, QString> &map)
{
    Json out = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out[it.key().toStdString()] = KvRedaction::valueFor(it.key(), it.value()).toStdString();
    return out;
}

} // namespace

LocalCrashReporter::LocalCrashReporter(const QString &folder) : m_log(folder, QStringLiteral("crash-reports.jsonl"))
{ }

bool LocalCrashReporter::active() const
{
    return m_enabled && ConstantsKv::crashReportingEnabled;
}

void LocalCrashReporter::initialize(const QMap<QString, QString> &options)
{
    m_options = options;
}

void LocalCrashReporter::setCollectionEnabled(bool enabled)
{
    const bool wasActive = active();
    m_enabled = enabled;
    // Only the step from inactive to active writes a start record: a second call with true adds
    // none, off and on again adds another.
    if (active() && !wasActive)
        m_log.append(Json{{"kind", "start"}, {"options", redactedMap(m_options)}});
}

void LocalCrashReporter::recordError(const QString &message, const QString &stack, bool fatal)
{
    if (!active())
        return;
    m_log.append(Json{{"kind", fatal ? "fatal" : "non-fatal"},
                      {"message", KvRedaction::scrub(message).toStdString()},
                      {"stack", KvRedaction::scrub(stack).toStdString()},
                      {"user", m_userId.toStdString()},
                      {"keys", redactedMap(m_keys)}});
}

void LocalCrashReporter::setCustomKey(const QString &key, const QString &value)
{
    // Kept for the error records that follow, as a remote reporter would.
    m_keys[key] = value;
}

void LocalCrashReporter::setUserIdentifier(const QString &id)
{
    m_userId = id;
}

void LocalCrashReporter::log(const QString &line)
{
    if (!active())
        return;
    m_log.append(Json{{"kind", "log"}, {"line", KvRedaction::scrub(line).toStdString()}});
}
