/*
 * Builds endpoint addresses from the backend root setting and keeps finished ones in a hash keyed
 * by path. A later change of the setting reaches rootURL() and baseURL() at once, but not a path
 * already in the hash.
 */
#include "services/RestEndpoint.h"

#include "config/KvSettings.h"

#include <QHash>

namespace {

QHash<QString, QString> &cache()
{
    static QHash<QString, QString> urls;
    return urls;
}

} // namespace

QString RestEndpoint::rootURL()
{
    QString root = KvSettings::current().backendRoot;
    // A loop, so a root ending in "//" loses both slashes and baseURL() adds exactly one.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString RestEndpoint::baseURL()
{
    return rootURL() + QStringLiteral("/api/");
}

QString RestEndpoint::url(const QString &path)
{
    auto &urls = cache();
    auto it = urls.constFind(path);
    if (it != urls.constEnd())
        return *it;
    const QString full = baseURL() + path;
    urls.insert(path, full);
    return full;
}

void RestEndpoint::resetForTests()
{
    cache().clear();
}
