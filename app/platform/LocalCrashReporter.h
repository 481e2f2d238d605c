#pragma once

#include "platform/JsonLinesLog.h"
#include "platform/KvPlatform.h"

// The crash reporter of this installation: no remote service exists, so
// reports are JSON lines in "crash-reports.jsonl" in the application's data
// folder. Nothing is written while collection is off or while the
// process-wide crash-reporting flag is clear, and no token or secret is
// written (values under secret-looking names are replaced).
class LocalCrashReporter : public ICrashReporter {
public:
    explicit LocalCrashReporter(const QString &folder = QString());

    void initialize(const QMap<QString, QString> &options) override;
    void setCollectionEnabled(bool enabled) override;
    void recordError(const QString &message, const QString &stack, bool fatal) override;
    void setCustomKey(const QString &key, const QString &value) override;
    void setUserIdentifier(const QString &id) override;
    void log(const QString &line) override;

    QString filePath() const { return m_log.filePath(); }

private:
    bool active() const;

    JsonLinesLog m_log;
    QMap<QString, QString> m_options;
    QMap<QString, QString> m_keys;
    QString m_userId;
    bool m_enabled = false;
};
