#include "composer/canvas/ScaledParts.h"

#include "platform/KvWorkerThreads.h"
#include "utils/KvPictureRelease.h"

#include <QCache>
#include <QHashFunctions>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace scaledparts {

namespace {

struct Key {
    qint64 image = 0;
    QRect from;
    QSize size;
    qreal ratio = 1;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.image, key.from.x(), key.from.y(), key.from.width(), key.from.height(),
                      key.size.width(), key.size.height(), key.ratio);
}

Key keyOf(const Job &job)
{
    return {job.image.cacheKey(), job.from, job.size, job.ratio};
}

// The pictures of a few pages, in kilobytes.
constexpr int kKeptKb = 48 * 1024;

// Most parts are made on workers: they are let go aside, never on the UI
// thread that drops them (kvpictures::Kept).
QCache<Key, kvpictures::Kept> &kept()
{
    static QCache<Key, kvpictures::Kept> cache(kKeptKb);
    return cache;
}

// Pictures are made on the UI thread; a worker that draws a photo reads the
// results too.
QMutex &keptLock()
{
    static QMutex lock;
    return lock;
}

// Source pixels from which a resampling goes to a worker: below, it takes
// the UI thread less than handing it over and drawing it a turn later.
constexpr qint64 kWorkerPixels = 65'536;

// The picture at half its size, each pixel the mean of four, rounded down
// (opaque or premultiplied 32-bit pixels only).
QImage halved(const QImage &src)
{
    const int w = src.width() / 2, h = src.height() / 2;
    QImage out(w, h, src.format());
    for (int y = 0; y < h; ++y) {
        const auto *a = reinterpret_cast<const quint32 *>(src.constScanLine(2 * y));
        const auto *b = reinterpret_cast<const quint32 *>(src.constScanLine(2 * y + 1));
        auto *o = reinterpret_cast<quint32 *>(out.scanLine(y));
        // Byte-wise means of two words: (x & y) + ((x ^ y) >> 1) per byte.
        const auto mean2 = [](quint32 x, quint32 y) { return (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1); };
        for (int x = 0; x < w; ++x)
            o[x] = mean2(mean2(a[2 * x], a[2 * x + 1]), mean2(b[2 * x], b[2 * x + 1]));
    }
    return out;
}

// The resamplings' own threads, apart from the pictures read ahead: the page
// shown goes before the next one.
QThreadPool *resamplePool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 2));
    return &pool;
}

thread_local std::vector<Job> *t_listing = nullptr;

} // namespace

QImage resample(const Job &job)
{
    const QImage &image = job.image;
    const QRect &from = job.from;
    const QSize &size = job.size;
    // The part is read where it lies: a copy would be fresh memory to fill.
    QImage part = from == image.rect()
        ? image
        : QImage(image.constBits() + qsizetype(from.y()) * image.bytesPerLine() + qsizetype(from.x()) * 4, from.width(),
                 from.height(), image.bytesPerLine(), image.format());
    // Halving first keeps every source pixel in the result (a plain
    // resampling skips most of them when it shrinks by more than half), and
    // leaves the last step small.
    while (part.width() >= 2 * size.width() && part.height() >= 2 * size.height())
        part = halved(part);
    if (part.size() != size)
        part = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A part still reading the image's own pixels becomes a copy here.
    part.setDevicePixelRatio(job.ratio);
    return part;
}

bool worthAWorker(const Job &job)
{
    // A result the cache could hardly hold would be let go before its
    // picture is made.
    const qint64 resultKb = qint64(job.size.width()) * job.size.height() * 4 / 1024;
    return job.from.size() != job.size && qint64(job.from.width()) * job.from.height() >= kWorkerPixels
        && resultKb <= kKeptKb / 8;
}

QImage find(const Job &job)
{
    const QMutexLocker lock(&keptLock());
    const QImage *part = kept().object(keyOf(job));
    return part ? *part : QImage();
}

void keep(const Job &job, const QImage &part)
{
    if (part.isNull())
        return;
    const QMutexLocker lock(&keptLock());
    kept().insert(keyOf(job), new kvpictures::Kept(part, kvpictures::MadeOn::Worker),
                  std::max<int>(1, int(part.sizeInBytes() / 1024)));
}

Listing::Listing(std::vector<Job> &jobs) : m_outer(std::exchange(t_listing, &jobs))
{ }

Listing::~Listing()
{
    t_listing = m_outer;
}

std::vector<Job> *listing()
{
    return t_listing;
}

kvhandover::Later<std::vector<QImage>> resampleLater(std::vector<Job> jobs)
{
    return kvhandover::mapLater(resamplePool(), std::move(jobs), [](const Job &job) {
        KvWorkerThreads::runAsBatchWork();
        return resample(job);
    });
}

} // namespace scaledparts
