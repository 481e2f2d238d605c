#include "composer/canvas/ComposerImageStore.h"

#include "generik_widget/KvImageCache.h"
#include "platform/KvWorkerThreads.h"
#include "utils/KvAddress.h"
#include "utils/KvAsync.h"
#include "utils/KvFilter.h"
#include "utils/KvHandOver.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>

namespace {

using Matrix = KvFilter::Matrix;

// Both matrices are 4 x 5 colour matrices with offsets in 0..255 units:
// `outer` after `inner` as one matrix.
Matrix compose(const Matrix &outer, const Matrix &inner)
{
    Matrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            double v = 0;
            for (int k = 0; k < 4; ++k)
                v += outer[r * 5 + k] * inner[k * 5 + c];
            if (c == 4)
                v += outer[r * 5 + 4];
            out[r * 5 + c] = v;
        }
    }
    return out;
}

bool isIdentity(const Matrix &m)
{
    static const Matrix id = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 20; ++i)
        if (std::abs(m[i] - id[i]) > 1e-9)
            return false;
    return true;
}

int imageCost(const QImage &image)
{
    return int(std::max<qsizetype>(1, image.sizeInBytes()));
}

// The file as the store keeps it. Touches nothing shared, so a worker may
// read ahead of the page that will draw it.
// `scaledTo`, when valid, is the size libjpeg decodes the stored picture at
// with its scaled decode (before the orientation is applied).
QImage decodeLocalPicture(const QString &path, const QSize &scaledTo = {})
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (scaledTo.isValid())
        reader.setScaledSize(scaledTo);
    QImage image = reader.read();
    // An opaque picture (every JPEG thumbnail) stays in the opaque 32-bit
    // form it is decoded to: drawing takes it as it is, and a conversion
    // of this size would be split over Qt's shared thread pool while the
    // UI thread waits for it.
    if (!image.isNull() && image.format() != QImage::Format_RGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return image;
}

// A copy of `image` through the colour matrix; as thread-safe as the above.
QImage filteredPicture(QImage image, const Matrix &m)
{
    image.detach();
    const bool opaque = !image.hasAlphaChannel();
    if (!opaque)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // A thumbnail is filtered in well under a millisecond on this thread;
    // starting threads for it would cost more than it saves.
    KvFilter::applyColorMatrixFilter(image, m, 1);
    if (!opaque)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

Matrix filterMatrixOf(const QString &filterTag, double brightness, double contrast)
{
    return compose(KvFilter::toMatrix(KvFilter::GetBrightnessContrastMatrix(brightness, contrast)),
                   KvFilter::toMatrix(KvFilter::GetFilterMatrix(filterTag)));
}

// What a worker made for one wanted photo.
// The key of a decode at 1/`divisor` of the file's size; the whole file
// keeps the plain path (the key the workers fill).
QString localKey(const QString &path, int divisor)
{
    return divisor == 1 ? path : path + QChar(0x1F) + QString::number(divisor);
}

QString withDivisor(const QString &key, int divisor)
{
    return divisor == 1 ? key : key + QChar(0x1F) + QString::number(divisor);
}

// The sides libjpeg gives a stored picture decoded at 1/`divisor`.
QSize dividedSize(const QSize &stored, int divisor)
{
    return QSize((stored.width() + divisor - 1) / divisor, (stored.height() + divisor - 1) / divisor);
}

// The store's own threads: Qt's painter splits the UI thread's larger fills
// and conversions over the shared pool and waits for them, so pictures read
// ahead there would hold the page being drawn up. Each job's thread takes
// long turns, so the UI thread goes first when it has a step to take.
QThreadPool *readAheadPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 2));
        return true;
    }();
    (void)configured;
    return &pool;
}

struct PreparedPicture {
    QString path;
    QImage decoded;
    QString filteredKey; // empty: the decoded file is drawn as it is
    QImage filtered;
};

} // namespace

ComposerImageStore &ComposerImageStore::instance()
{
    static ComposerImageStore *store = new ComposerImageStore();
    return *store;
}

ComposerImageStore::FileHeader ComposerImageStore::readHeader(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    FileHeader header;
    header.stored = reader.size();
    header.turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    header.jpeg = reader.format() == "jpeg";
    return header;
}

int ComposerImageStore::decodeDivisor(const QString &path, const QSizeF &coverPixels)
{
    if (coverPixels.isEmpty())
        return 1;
    auto it = m_headers.constFind(path);
    if (it == m_headers.constEnd())
        it = m_headers.insert(path, readHeader(path));
    // Only JPEG decodes cheaply at a fraction; other formats would be read
    // whole and then scaled, more work than drawing them as they are.
    if (!it->jpeg || !it->stored.isValid())
        return 1;
    for (int divisor = 8; divisor > 1; divisor /= 2) {
        QSize size = dividedSize(it->stored, divisor);
        if (it->turned)
            size.transpose();
        if (size.width() >= std::ceil(coverPixels.width()) && size.height() >= std::ceil(coverPixels.height()))
            return divisor;
    }
    return 1;
}

std::pair<QImage, int> ComposerImageStore::heldOrDecoded(const QString &path, int divisor)
{
    for (int held = divisor; held >= 1; held /= 2)
        if (QImage *hit = m_local.object(localKey(path, held)))
            return {*hit, held};
    const auto header = m_headers.constFind(path);
    const QSize scaledTo =
        divisor > 1 && header != m_headers.constEnd() ? dividedSize(header->stored, divisor) : QSize();
    QImage image = decodeLocalPicture(path, scaledTo);
    m_local.insert(localKey(path, divisor), new kvpictures::Kept(image, kvpictures::MadeOn::UiThread),
                   imageCost(image));
    return {image, divisor};
}

QImage ComposerImageStore::localImage(const QString &path, const QSizeF &coverPixels)
{
    if (path.isEmpty())
        return {};
    return heldOrDecoded(path, decodeDivisor(path, coverPixels)).first;
}

QString ComposerImageStore::filteredKey(const QString &path, const QString &filterTag, double brightness,
                                        double contrast)
{
    return path + QChar(0x1F) + filterTag + QChar(0x1F) + QString::number(brightness, 'g', 17) + QChar(0x1F)
        + QString::number(contrast, 'g', 17);
}

QImage ComposerImageStore::filtered(const QString &path, const QString &filterTag, double brightness, double contrast,
                                   const QSizeF &coverPixels)
{
    const Matrix m = filterMatrixOf(filterTag, brightness, contrast);
    if (isIdentity(m))
        return localImage(path, coverPixels);
    if (path.isEmpty())
        return {};
    const QString key = filteredKey(path, filterTag, brightness, contrast);
    const int divisor = decodeDivisor(path, coverPixels);
    for (int held = divisor; held >= 1; held /= 2)
        if (QImage *hit = m_filtered.object(withDivisor(key, held)))
            return *hit;
    auto [image, held] = heldOrDecoded(path, divisor);
    if (image.isNull())
        return image;
    image = filteredPicture(std::move(image), m);
    m_filtered.insert(withDivisor(key, held), new kvpictures::Kept(image, kvpictures::MadeOn::UiThread),
                      imageCost(image));
    return image;
}

QCoro::Task<> ComposerImageStore::readyDecoders()
{
    // Named, not a temporary inside co_await (GCC 12).
    kvhandover::Later<bool> ready = kvhandover::runLater(readAheadPool(), [] {
        KvWorkerThreads::runAsBatchWork();
        QImage tiny(16, 16, QImage::Format_RGB32);
        tiny.fill(Qt::white);
        QByteArray jpeg;
        QBuffer out(&jpeg);
        out.open(QIODevice::WriteOnly);
        tiny.save(&out, "JPG");
        return !QImage::fromData(jpeg, "JPG").isNull();
    });
    co_await ready;
}

QCoro::Task<> ComposerImageStore::prepare(std::vector<Wanted> wanted)
{
    // What each worker needs, taken here: the caches and the filter tables
    // belong to this thread.
    struct Job {
        QString path;
        QImage held; // the decoded file when already kept
        QString filteredKey;
        std::optional<Matrix> matrix;
        bool header = false; // its header is still to be read
    };
    std::vector<Job> jobs;
    QSet<QString> seen;
    for (const Wanted &w : wanted) {
        if (w.path.isEmpty())
            continue;
        Job job;
        job.path = w.path;
        const Matrix m = filterMatrixOf(w.filterTag, w.brightness, w.contrast);
        if (!isIdentity(m)) {
            job.filteredKey = filteredKey(w.path, w.filterTag, w.brightness, w.contrast);
            job.matrix = m;
        }
        const QString id = job.filteredKey.isEmpty() ? job.path : job.filteredKey;
        if (seen.contains(id))
            continue;
        seen.insert(id);
        QImage *decoded = m_local.object(job.path);
        if (decoded && (job.filteredKey.isEmpty() || m_filtered.contains(job.filteredKey)))
            continue;
        if (decoded)
            job.held = *decoded;
        job.header = !m_headers.contains(job.path);
        jobs.push_back(std::move(job));
    }
    if (jobs.empty())
        co_return;
    const int generation = m_generation;
    struct Prepared {
        PreparedPicture picture;
        std::optional<FileHeader> header;
        bool decodedHere = false; // `decoded` is one the caches held, not a worker's
    };
    const auto make = [](const Job &job) {
        KvWorkerThreads::runAsBatchWork();
        Prepared prepared;
        if (job.header)
            prepared.header = readHeader(job.path);
        PreparedPicture &out = prepared.picture;
        out.path = job.path;
        out.decoded = job.held.isNull() ? decodeLocalPicture(job.path) : job.held;
        prepared.decodedHere = !job.held.isNull();
        if (job.matrix && !out.decoded.isNull()) {
            out.filteredKey = job.filteredKey;
            out.filtered = filteredPicture(out.decoded, *job.matrix);
        }
        return prepared;
    };
    // Named, not a temporary inside co_await (GCC 12).
    kvhandover::Later<std::vector<Prepared>> making = kvhandover::mapLater(readAheadPool(), std::move(jobs), make);
    std::vector<Prepared> made = co_await making.take();
    // What the caches do not keep was made on workers and is let go aside,
    // but for a picture the caches held before, which is let go here.
    const auto letGo = qScopeGuard([&made] {
        for (Prepared &prepared : made) {
            if (!prepared.decodedHere)
                kvpictures::releaseAside(std::move(prepared.picture.decoded));
            kvpictures::releaseAside(std::move(prepared.picture.filtered));
        }
    });
    ComposerImageStore &self = instance();
    // A reset meanwhile (a test) makes these pictures belong to nobody.
    if (generation != self.m_generation)
        co_return;
    for (const Prepared &prepared : made) {
        const PreparedPicture &picture = prepared.picture;
        if (prepared.header && !self.m_headers.contains(picture.path))
            self.m_headers.insert(picture.path, *prepared.header);
        // A file that cannot be read is left to the drawing, which shows
        // it broken and tries again.
        if (picture.decoded.isNull())
            continue;
        if (!self.m_local.contains(picture.path))
            self.m_local.insert(picture.path, new kvpictures::Kept(picture.decoded, kvpictures::MadeOn::Worker),
                                imageCost(picture.decoded));
        if (!picture.filteredKey.isEmpty() && !self.m_filtered.contains(picture.filteredKey))
            self.m_filtered.insert(picture.filteredKey,
                                   new kvpictures::Kept(picture.filtered, kvpictures::MadeOn::Worker),
                                   imageCost(picture.filtered));
    }
}

std::optional<QImage> ComposerImageStore::picture(const QString &address)
{
    if (address.isEmpty())
        return QImage();
    if (!KvLinks::isRemoteAddress(address))
        return localImage(address);
    auto it = m_remote.constFind(address);
    if (it != m_remote.constEnd())
        return *it;
    if (m_pending.contains(address))
        return std::nullopt;
    if (const std::optional<QPixmap> memory = KvImageCache::inMemory(address)) {
        QImage image = memory->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_remote.insert(address, image);
        return image;
    }
    m_pending.insert(address);
    const int generation = m_generation;
    kvLaunch(
        [](QString address, int generation) -> QCoro::Task<> {
            const std::optional<QPixmap> pixmap = co_await KvImageCache::load(address);
            ComposerImageStore &self = instance();
            if (generation != self.m_generation)
                co_return;
            QImage image = pixmap ? pixmap->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
            self.m_remote.insert(address, image);
            self.m_pending.remove(address);
            Q_EMIT self.pictureReady(address);
            if (self.m_pending.isEmpty())
                Q_EMIT self.allLoaded();
        }(address, generation),
        "ComposerImageStore::picture");
    // A picture the cache already held on disk arrives before the load above
    // returns, so its announcement came before the caller could wait for it:
    // the caller takes it now instead.
    if (const auto arrived = m_remote.constFind(address); arrived != m_remote.constEnd())
        return *arrived;
    return std::nullopt;
}

void ComposerImageStore::resetForTests()
{
    ++m_generation;
    m_local.clear();
    m_filtered.clear();
    m_remote.clear();
    m_pending.clear();
    m_headers.clear();
}
