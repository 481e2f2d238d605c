/*
 * Decides which addresses are remote and which may be opened or fetched, by comparing parsed URLs
 * instead of text. The shop and image-host checks share onConfiguredHost, each with its own host
 * from the current settings.
 */
#include "utils/KvAddress.h"

#include "config/KvSettings.h"
#include "utils/KvFiles.h"

#include <QUrl>

namespace KvLinks {

bool isRemoteAddress(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

namespace {

// Fills in the default port, so an https address with ":443" written out matches one without it.
int effectivePort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// Same scheme, host (compared in its ASCII form, so a look-alike written
// with other letters never matches) and port.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host(QUrl::FullyEncoded).compare(b.host(QUrl::FullyEncoded), Qt::CaseInsensitive) == 0
        && effectivePort(a) == effectivePort(b);
}

bool onConfiguredHost(const QUrl &url, const QString &configured)
{
    // An empty or unparsable host in the settings matches no address.
    const QUrl host(configured);
    return isOpenable(url) && url.userInfo().isEmpty() && host.isValid() && !host.host().isEmpty()
        && sameOrigin(url, host);
}

} // namespace

bool isWebShopLink(const QUrl &url)
{
    return onConfiguredHost(url, KvSettings::current().webSiteHost);
}

bool isImageHostAddress(const QUrl &url)
{
    return onConfiguredHost(url, KvSettings::current().imageHost);
}

bool isPictureAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Any https host will do; other schemes must pass the stricter image-host check.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return isImageHostAddress(url);
}

} // namespace KvLinks
