#pragma once

#include <QString>

// The addresses of the pictures the content panels show, named by the
// backend (icons, backgrounds, designs).
namespace panelimages {

// The address a catalogue picture may be loaded from, or "" when it must not
// be loaded: https addresses, addresses on the configured image host (also a
// bare path, which the image cache resolves on that host), and local files
// only inside the documents root.
QString allowedAddress(const QString &address);
// True for an allowed address that names a local file.
bool isLocalFile(const QString &address);

} // namespace panelimages
