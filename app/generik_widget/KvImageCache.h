#pragma once

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkDiskCache;

// Remote images (catalogue images, icons, designs): fetched once (by the
// JSON requests' client, under the same transport policy and bounds), kept
// on disk, decoded pixmaps kept in memory. Addresses without a scheme are paths
// on the configured image host.
class KvImageCache {
public:
    static QUrl resolve(const QString &address);
    // The decoded image, or none when it cannot be had (bad address, network
    // or server failure, not an image). Never throws.
    static QCoro::Task<std::optional<QPixmap>> load(QString address);
    // Only what is already decoded in memory.
    static std::optional<QPixmap> inMemory(const QString &address);

    // Where the disk cache lives (default: the user's cache folder).
    static void setCacheDirectory(const QString &folder);
    static QString cacheDirectory();
    static QNetworkDiskCache &disk();
    static void resetForTests();
};
