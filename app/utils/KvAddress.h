#pragma once

#include <QString>

class QUrl;

namespace KvLinks {

// True only for a real web address (http or https with a host); any other
// text, "http" in front or not, is a path on this machine.
bool isRemoteAddress(const QString &value);

// True when the address lies on the configured image host (same scheme, host
// and port), where the lab's catalogue pictures and backgrounds come from.
bool isImageHost(const QUrl &url);

} // namespace KvLinks
