#include "platform/JsonLinesLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

JsonLinesLog::JsonLinesLog(const QString &folder, const QString &fileName)
    : m_path(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(fileName))
{ }

QString JsonLinesLog::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool JsonLinesLog::append(const Json &record)
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (info.exists() && info.size() > maxBytes) {
        const QString old = m_path + QStringLiteral(".1");
        QFile::remove(old);
        QFile::rename(m_path, old);
    }

    Json line = Json::object();
    line["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    for (auto it = record.begin(); it != record.end(); ++it)
        line[it.key()] = it.value();

    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    const bool ok = file.write(text.data(), qint64(text.size())) == qint64(text.size());
    file.flush();
    return ok;
}
