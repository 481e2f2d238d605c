#pragma once

#include <QString>
#include <QUrl>

namespace KvLinks {

// True only for a real web address (http or https with a host); any other
// text, "http" in front or not, is a path on this machine.
bool isRemoteAddress(const QString &value);

// True when `url` is a page of the configured web shop: its parsed host and
// port are the web-site host's, with no user name or password in front of
// the host (which would make "https://shop@elsewhere" look like the shop),
// over https or, for a loopback host only, plain http.
bool isWebShopLink(const QUrl &url);
// True when a picture may be fetched from `url`: any https address, or the
// configured image host itself over plain http when that host is a
// loopback one.
bool isPictureAddress(const QUrl &url);
// True when `url` lies on the configured image host (same scheme, host and
// port), the only remote place a picture named by an imported archive may
// come from.
bool isImageHostAddress(const QUrl &url);

} // namespace KvLinks
