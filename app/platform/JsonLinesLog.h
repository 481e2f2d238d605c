#pragma once

#include "utils/KvJson.h"

#include <QString>

// One append-only file of JSON lines, the common core of the local crash
// reporter and analytics. Every line is flushed at once so that a record
// written just before a crash survives it.
class JsonLinesLog {
public:
    // `fileName` inside `folder`; an empty folder means the application's
    // data folder.
    JsonLinesLog(const QString &folder, const QString &fileName);

    // Appends `record` with a "time" key in front. False when the file
    // cannot be written (the record is then dropped: diagnostics never fail
    // their caller).
    bool append(const Json &record);

    QString filePath() const { return m_path; }

    // Past this size the file is moved aside to "<name>.1" (replacing the
    // older one), so the logs cannot fill the disk.
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;

    static QString defaultFolder();

private:
    QString m_path;
};
