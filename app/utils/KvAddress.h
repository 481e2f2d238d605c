#pragma once

#include <QString>

namespace KvLinks {

// True only for a real web address (http or https with a host); any other
// text, "http" in front or not, is a path on this machine.
bool isRemoteAddress(const QString &value);

} // namespace KvLinks
