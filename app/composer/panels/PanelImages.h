#pragma once

#include <QIcon>
#include <QString>

// Pictures the content panels show: addresses named by the backend (icons,
// backgrounds, designs) and the small line icons of the panels' buttons.
namespace panelimages {

// The address a catalogue picture may be loaded from, or "" when it must not
// be loaded: https addresses, addresses on the configured image host (also a
// bare path, which the image cache resolves on that host), and local files
// only inside the documents root.
QString allowedAddress(const QString &address);
// True for an allowed address that names a local file.
bool isLocalFile(const QString &address);

// Icons drawn in code: "add-page", "del-page", "clear-page", "change-layout",
// "shadow", "shadow-off", "border", "border-off", "info", "bin", "back",
// "arrow-up", "arrow-down", "arrow-right".
QIcon icon(const QString &name, const QColor &color = QColor(0x3D, 0x3D, 0x3D));

} // namespace panelimages
