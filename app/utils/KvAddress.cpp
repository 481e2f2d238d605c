#include "utils/KvAddress.h"

#include "config/KvSettings.h"

#include <QUrl>

namespace KvLinks {

bool isRemoteAddress(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool isImageHost(const QUrl &url)
{
    const QUrl host(KvSettings::current().imageHost);
    if (!url.isValid() || url.host().isEmpty() || !host.isValid() || host.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == host.scheme().toLower() && url.host().compare(host.host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort) == host.port(defaultPort);
}

} // namespace KvLinks
