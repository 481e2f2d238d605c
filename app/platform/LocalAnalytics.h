#pragma once

#include "platform/JsonLinesLog.h"
#include "platform/KvPlatform.h"

// Usage events of this installation, as JSON lines in "analytics.jsonl" in
// the application's data folder. Same rules as the local crash reporter:
// nothing while collection is off or the crash-reporting flag is clear, and
// no secret values.
class LocalAnalytics : public IAnalytics {
public:
    explicit LocalAnalytics(const QString &folder = QString());

    void initialize(const QMap<QString, QString> &options) override;
    void setCollectionEnabled(bool enabled) override;
    QCoro::Task<> logEvent(QString name, QMap<QString, QVariant> parameters) override;
    void setUserId(const QString &id) override;

    QString filePath() const { return m_log.filePath(); }

private:
    bool active() const;

    JsonLinesLog m_log;
    QString m_userId;
    bool m_enabled = false;
};
