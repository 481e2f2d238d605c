/*
 * Turns each usage event into one JSON record and appends it to a log, provided both the
 * collection switch and the crash-reporting flag are on. The switch starts off, so events logged
 * before setCollectionEnabled(true) are dropped, not queued. The user id is read as each event is
 * written, so a new id touches later events alone.
 */
#include "platform/LocalAnalytics.h"

#include "config/ConstantsKv.h"
#include "platform/KvRedaction.h"

#include <cmath>

namespace {

Json parameterValue(const QString &key, const QVariant &value)
{
    // The name is tested before the value's type, so a number or a flag under a secret-looking
    // name is replaced as well.
    if (KvRedaction::looksSecret(key))
        return KvRedaction::placeholder.toStdString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no infinity or NaN, so such a value is written as null.
        if (std::isfinite(value.toDouble()))
            return value.toDouble();
        return nullptr;
    default:
        return KvRedaction::scrub(value.toString()).toStdString();
    }
}

} // namespace

LocalAnalytics::LocalAnalytics(const QString &folder) : m_log(folder, QStringLiteral("analytics.jsonl"))
{ }

bool LocalAnalytics::active() const
{
    return m_enabled && ConstantsKv::crashReportingEnabled;
}

void LocalAnalytics::initialize(const QMap<QString, QString> &)
{
    // The options name a remote project; locally there is nothing to set up.
}

void LocalAnalytics::setCollectionEnabled(bool enabled)
{
    m_enabled = enabled;
}

QCoro::Task<> LocalAnalytics::logEvent(QString name, QMap<QString, QVariant> parameters)
{
    if (!active())
        co_return;
    Json params = Json::object();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        params[it.key().toStdString()] = parameterValue(it.key(), it.value());
    m_log.append(Json{
        {"kind", "event"}, {"name", name.toStdString()}, {"parameters", params}, {"user", m_userId.toStdString()}});
    co_return;
}

void LocalAnalytics::setUserId(const QString &id)
{
    m_userId = id;
}
