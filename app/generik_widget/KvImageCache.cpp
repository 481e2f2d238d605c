#include "generik_widget/KvImageCache.h"

#include "config/KvSettings.h"
#include "utils/KvAddress.h"
#include "utils/KvHttpPost.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QNetworkDiskCache>
#include <QPixmapCache>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
constexpr int kKeepDays = 30;
// The largest pictures the lab serves are the designs' page backgrounds at
// print resolution, some megabytes; reading stops past this, the JSON
// replies' own cap, so a peer that streams without end costs no more.
constexpr qint64 kMaxPictureBytes = 32LL * 1024 * 1024;

struct CacheState {
    QString folder;
    std::unique_ptr<QNetworkDiskCache> disk;
};

CacheState &cacheState()
{
    static CacheState s;
    return s;
}

void ensureCache()
{
    CacheState &s = cacheState();
    if (s.disk)
        return;
    if (s.folder.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        s.folder = QDir(base.isEmpty() ? QDir::tempPath() : base).filePath(QStringLiteral("images"));
    }
    QDir().mkpath(s.folder);
    s.disk = std::make_unique<QNetworkDiskCache>();
    s.disk->setCacheDirectory(s.folder);
    s.disk->setMaximumCacheSize(kDiskCacheBytes);
}

QString memoryKey(const QUrl &url)
{
    return QStringLiteral("kvimg:") + url.toString(QUrl::FullyEncoded);
}

std::optional<QPixmap> decode(const QByteArray &bytes)
{
    QPixmap pm;
    if (bytes.isEmpty() || !pm.loadFromData(bytes))
        return std::nullopt;
    return pm;
}

std::optional<QByteArray> fromDisk(const QUrl &url)
{
    QNetworkDiskCache &disk = KvImageCache::disk();
    const QNetworkCacheMetaData meta = disk.metaData(url);
    if (!meta.isValid())
        return std::nullopt;
    if (meta.expirationDate().isValid() && meta.expirationDate() < QDateTime::currentDateTimeUtc()) {
        disk.remove(url);
        return std::nullopt;
    }
    std::unique_ptr<QIODevice> device(disk.data(url));
    if (!device)
        return std::nullopt;
    return device->readAll();
}

void toDisk(const QUrl &url, const QByteArray &bytes)
{
    QNetworkDiskCache &disk = KvImageCache::disk();
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setLastModified(QDateTime::currentDateTimeUtc());
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kKeepDays));
    QIODevice *device = disk.prepare(meta);
    if (!device)
        return;
    if (device->write(bytes) != bytes.size()) {
        disk.remove(url);
        return;
    }
    disk.insert(device);
}

} // namespace

QUrl KvImageCache::resolve(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QUrl url(trimmed);
    if (!url.scheme().isEmpty())
        return url;
    QString host = KvSettings::current().imageHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl(host + (trimmed.startsWith(QLatin1Char('/')) ? trimmed : QLatin1Char('/') + trimmed));
}

std::optional<QPixmap> KvImageCache::inMemory(const QString &address)
{
    const QUrl url = resolve(address);
    if (!url.isValid())
        return std::nullopt;
    QPixmap pm;
    if (QPixmapCache::find(memoryKey(url), &pm))
        return pm;
    return std::nullopt;
}

QCoro::Task<std::optional<QPixmap>> KvImageCache::load(QString address)
{
    const QUrl url = resolve(address);
    // Only web addresses, and plain http only from the configured image
    // host: a document or a backend reply must neither make the application
    // read local files nor fetch in clear from a stranger.
    if (!KvLinks::isPictureAddress(url))
        co_return std::nullopt;

    QPixmap cached;
    if (QPixmapCache::find(memoryKey(url), &cached))
        co_return cached;

    if (const auto bytes = fromDisk(url)) {
        if (auto pm = decode(*bytes)) {
            QPixmapCache::insert(memoryKey(url), *pm);
            co_return pm;
        }
        disk().remove(url);
    }

    // Fetched under the transport policy every client of the lab follows
    // (redirects to the same host only, the silence and total time-outs of
    // the settings, the cap held where the bytes are read): a picture that
    // trickles or never ends fails, and its waiters get the placeholder.
    const KvSettings &settings = KvSettings::current();
    KvHttpPost::Request request;
    request.url = url.toString(QUrl::FullyEncoded);
    request.method = KvHttpPost::Method::Get;
    request.idleTimeoutMs = settings.requestTimeoutMs;
    request.totalTimeoutMs = settings.requestTotalTimeoutMs;
    request.maxReplyBytes = kMaxPictureBytes;
    QCoro::Task<KvHttpPost::Result> fetching = KvHttpPost::post(std::move(request));
    KvHttpPost::Result fetched = co_await std::move(fetching);
    if (fetched.failed || fetched.httpStatus < 200 || fetched.httpStatus >= 300) {
        qWarning().noquote() << "Image not loaded:" << url.toString(QUrl::RemoveQuery) << fetched.httpStatus
                             << fetched.errorText;
        co_return std::nullopt;
    }
    const QByteArray bytes = std::move(fetched.body);
    auto pm = decode(bytes);
    if (!pm) {
        qWarning().noquote() << "Not an image:" << url.toString(QUrl::RemoveQuery);
        co_return std::nullopt;
    }
    toDisk(url, bytes);
    QPixmapCache::insert(memoryKey(url), *pm);
    co_return pm;
}

void KvImageCache::setCacheDirectory(const QString &folder)
{
    CacheState &s = cacheState();
    s.disk.reset();
    s.folder = folder;
}

QString KvImageCache::cacheDirectory()
{
    ensureCache();
    return cacheState().folder;
}

QNetworkDiskCache &KvImageCache::disk()
{
    ensureCache();
    return *cacheState().disk;
}

void KvImageCache::resetForTests()
{
    QPixmapCache::clear();
    setCacheDirectory(QString());
}
