#include "generik_widget/KvImageCache.h"

#include "config/KvSettings.h"
#include "utils/KvAddress.h"

#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPixmapCache>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
constexpr int kKeepDays = 30;

struct CacheState {
    QString folder;
    std::unique_ptr<QNetworkAccessManager> manager;
    QNetworkDiskCache *disk = nullptr; // owned by `manager`
};

CacheState &state()
{
    static CacheState s;
    return s;
}

void ensureCache()
{
    CacheState &s = state();
    if (s.manager)
        return;
    if (s.folder.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        s.folder = QDir(base.isEmpty() ? QDir::tempPath() : base).filePath(QStringLiteral("images"));
    }
    QDir().mkpath(s.folder);
    s.manager = std::make_unique<QNetworkAccessManager>();
    s.disk = new QNetworkDiskCache(s.manager.get());
    s.disk->setCacheDirectory(s.folder);
    s.disk->setMaximumCacheSize(kDiskCacheBytes);
    s.manager->setCache(s.disk);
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

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect is followed only to an address the same rule lets through.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *raw = network().get(request);
    QPointer<QNetworkReply> reply(raw);
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw](const QUrl &next) {
        if (KvLinks::isPictureAddress(next))
            Q_EMIT raw->redirectAllowed();
        else
            raw->abort();
    });
    co_await raw;
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        qWarning().noquote() << "Image not loaded:" << url.toString(QUrl::RemoveQuery) << reply->errorString();
        co_return std::nullopt;
    }
    const QByteArray bytes = reply->readAll();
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
    CacheState &s = state();
    s.manager.reset();
    s.disk = nullptr;
    s.folder = folder;
}

QString KvImageCache::cacheDirectory()
{
    ensureCache();
    return state().folder;
}

QNetworkAccessManager &KvImageCache::network()
{
    ensureCache();
    return *state().manager;
}

QNetworkDiskCache &KvImageCache::disk()
{
    ensureCache();
    return *state().disk;
}

void KvImageCache::resetForTests()
{
    QPixmapCache::clear();
    setCacheDirectory(QString());
}
