#include "utils/KvFilter.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "utils/KvFiles.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kJpegQuality = 90;

const KvFilter::Matrix kIdentity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

QList<double> toList(const KvFilter::Matrix &m)
{
    return QList<double>(m.begin(), m.end());
}

// Saturation matrix for saturation s with the given luminance weights, each
// entry computed in double arithmetic.
KvFilter::Matrix saturation(double s)
{
    const double wr = 0.213;
    const double wg = 0.715;
    const double wb = 0.072;
    // Written out rather than 1 - w: 1 - 0.715 is not the double 0.285, and
    // the sums of bright colours land on the other side of an integer.
    const double ir = 0.787;
    const double ig = 0.285;
    const double ib = 0.928;
    return {wr + s * ir, wg - s * wg, wb - s * wb, 0, 0, //
            wr - s * wr, wg + s * ig, wb - s * wb, 0, 0, //
            wr - s * wr, wg - s * wg, wb + s * ib, 0, 0, //
            0, 0, 0, 1, 0};
}

// Clamp to 0..255, then truncate. Callers never pass NaN.
inline int toChannel(double v)
{
    if (v < 0.0)
        v = 0.0;
    if (v > 255.0)
        v = 255.0;
    return static_cast<int>(v);
}

bool usableMatrix(const KvFilter::Matrix &m)
{
    // The fast path truncates to int before clamping, so every sum must stay
    // well inside the int range; no real filter is anywhere near the limit.
    if (!std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); }))
        return false;
    for (int c = 0; c < 4; ++c) {
        const double bound = (std::fabs(m[5 * c]) + std::fabs(m[5 * c + 1]) + std::fabs(m[5 * c + 2])
                              + std::fabs(m[5 * c + 3])) * 255.0 + std::fabs(m[5 * c + 4]);
        if (!(bound < 1e9))
            return false;
    }
    return true;
}

void logFailure(const QString &operation, const QString &text)
{
    qWarning().noquote() << text;
    if (ConstantsKv::crashReportingEnabled)
        KvPlatform::crashReporter().log(QStringLiteral("KvFilter.cpp - ") + operation + QStringLiteral(" - description: ") + text);
}

// ---- fast path

// Four doubles, one lane per output channel (R, G, B, A). Lane-wise adds are
// the same IEEE additions as the scalar formula's, in the same order, so the
// vector path gives the formula's result bit for bit.
typedef double V4d __attribute__((vector_size(32)));
typedef int V4i __attribute__((vector_size(16)));

struct Plan {
    bool hasAlpha = false;
    // All colour channels depend on one input each (and alpha, when there is
    // one, too): one byte lookup per channel.
    bool allLookups = false;
    int lookupInput[4] = {0, 1, 2, 3};
    unsigned char lut[4][256];
    // Product tables by input channel: products[k][v] holds m[c][k] * v for
    // the four output channels c, the very products the formula forms. The
    // lanes run B, G, R, A: packed to bytes they make the pixel word.
    alignas(32) V4d products[4][256];
    alignas(32) V4d alphaTerm; // m[c][3] * 255 for images without alpha
    alignas(32) V4d offset;
};

int channelOf(QRgb px, int k)
{
    switch (k) {
    case 0: return qRed(px);
    case 1: return qGreen(px);
    case 2: return qBlue(px);
    default: return qAlpha(px);
    }
}

void buildPlan(Plan &plan, const KvFilter::Matrix &m, bool hasAlpha)
{
    plan.hasAlpha = hasAlpha;
    const int outRows = hasAlpha ? 4 : 3;
    const int varInputs = hasAlpha ? 4 : 3;
    plan.allLookups = true;
    for (int c = 0; c < outRows; ++c) {
        int nonZero = 0;
        int input = c;
        for (int k = 0; k < varInputs; ++k) {
            if (m[5 * c + k] != 0.0) {
                ++nonZero;
                input = k;
            }
        }
        if (nonZero > 1) {
            plan.allLookups = false;
            continue;
        }
        plan.lookupInput[c] = input;
        for (int v = 0; v < 256; ++v) {
            // The other terms are zero products whatever their inputs (with
            // the same sign of zero), so the formula with those inputs at 0
            // gives every value.
            int ch[4] = {0, 0, 0, 255};
            ch[input] = v;
            const QRgb probe = qRgba(ch[0], ch[1], ch[2], hasAlpha ? ch[3] : 255);
            plan.lut[c][v] =
                static_cast<unsigned char>(channelOf(KvFilter::applyColorMatrixToPixel(probe, m, hasAlpha), c));
        }
    }
    // Without alpha the A lane must come out 255: zero products, 255 from
    // the alpha term, no offset.
    const bool a = hasAlpha;
    for (int k = 0; k < 4; ++k)
        for (int v = 0; v < 256; ++v)
            plan.products[k][v] = V4d{m[10 + k] * v, m[5 + k] * v, m[k] * v, a ? m[15 + k] * v : 0.0};
    plan.alphaTerm = V4d{m[13] * 255.0, m[8] * 255.0, m[3] * 255.0, a ? m[18] * 255.0 : 255.0};
    plan.offset = V4d{m[14], m[9], m[4], a ? m[19] : 0.0};
}

template <bool HasAlpha>
void runLookups(const Plan &plan, uchar *bits, qsizetype bytesPerLine, int width, int y0, int y1)
{
    const unsigned char *lr = plan.lut[0];
    const unsigned char *lg = plan.lut[1];
    const unsigned char *lb = plan.lut[2];
    const unsigned char *la = plan.lut[3];
    const int kr = plan.lookupInput[0], kg = plan.lookupInput[1], kb = plan.lookupInput[2], ka = plan.lookupInput[3];
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const QRgb px = line[x];
            const unsigned in[4] = {(px >> 16) & 0xFFu, (px >> 8) & 0xFFu, px & 0xFFu, px >> 24};
            const unsigned a = HasAlpha ? la[in[ka]] : 255u;
            line[x] = (a << 24) | (unsigned(lr[in[kr]]) << 16) | (unsigned(lg[in[kg]]) << 8) | lb[in[kb]];
        }
    }
}

template <bool HasAlpha>
void runProducts(const Plan &plan, uchar *bits, qsizetype bytesPerLine, int width, int y0, int y1)
{
#if defined(__SSE2__)
    const double *alphaTerm = reinterpret_cast<const double *>(&plan.alphaTerm);
    const double *offset = reinterpret_cast<const double *>(&plan.offset);
    const __m128d offLo = _mm_load_pd(offset);
    const __m128d offHi = _mm_load_pd(offset + 2);
    const __m128d alphaLo = _mm_load_pd(alphaTerm);
    const __m128d alphaHi = _mm_load_pd(alphaTerm + 2);
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const QRgb px = line[x];
            const auto *pr = reinterpret_cast<const double *>(&plan.products[0][(px >> 16) & 0xFFu]);
            const auto *pg = reinterpret_cast<const double *>(&plan.products[1][(px >> 8) & 0xFFu]);
            const auto *pb = reinterpret_cast<const double *>(&plan.products[2][px & 0xFFu]);
            __m128d lo = _mm_add_pd(_mm_load_pd(pr), _mm_load_pd(pg));
            __m128d hi = _mm_add_pd(_mm_load_pd(pr + 2), _mm_load_pd(pg + 2));
            lo = _mm_add_pd(lo, _mm_load_pd(pb));
            hi = _mm_add_pd(hi, _mm_load_pd(pb + 2));
            if constexpr (HasAlpha) {
                const auto *pa = reinterpret_cast<const double *>(&plan.products[3][px >> 24]);
                lo = _mm_add_pd(lo, _mm_load_pd(pa));
                hi = _mm_add_pd(hi, _mm_load_pd(pa + 2));
            } else {
                lo = _mm_add_pd(lo, alphaLo);
                hi = _mm_add_pd(hi, alphaHi);
            }
            lo = _mm_add_pd(lo, offLo);
            hi = _mm_add_pd(hi, offHi);
            // Truncate, then let the saturating packs clamp to 0..255: the
            // same channel as clamping first for sums inside the int range
            // (checked by usableMatrix), and no branches.
            const __m128i ints = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
            const __m128i words = _mm_packs_epi32(ints, ints);
            line[x] = static_cast<QRgb>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        }
    }
#else
    const V4i zero = {0, 0, 0, 0};
    const V4i top = {255, 255, 255, 255};
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const QRgb px = line[x];
            V4d s = plan.products[0][(px >> 16) & 0xFFu] + plan.products[1][(px >> 8) & 0xFFu];
            s = s + plan.products[2][px & 0xFFu];
            if constexpr (HasAlpha)
                s = s + plan.products[3][px >> 24];
            else
                s = s + plan.alphaTerm;
            s = s + plan.offset;
            // Truncating before clamping gives the same channel for sums
            // inside the int range (checked by usableMatrix).
            V4i i = __builtin_convertvector(s, V4i);
            i = i < zero ? zero : i;
            i = i > top ? top : i;
            line[x] = (unsigned(i[3]) << 24) | (unsigned(i[2]) << 16) | (unsigned(i[1]) << 8) | unsigned(i[0]);
        }
    }
#endif
}

using RowRunner = void (*)(const Plan &, uchar *, qsizetype, int, int, int);

RowRunner pickRunner(const Plan &plan)
{
    if (plan.allLookups)
        return plan.hasAlpha ? &runLookups<true> : &runLookups<false>;
    return plan.hasAlpha ? &runProducts<true> : &runProducts<false>;
}

bool prepareImage(QImage &image)
{
    if (image.isNull())
        return false;
    const bool hasAlpha = image.hasAlphaChannel();
    const QImage::Format want = hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != want)
        image.convertTo(want);
    return !image.isNull() && image.format() == want;
}

// Paints the image on white and drops its alpha, in place: a JPEG has no
// alpha, and keeping the hidden colours would print them.
void flattenOnWhite(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const unsigned a = qAlpha(px);
            if (a == 255)
                continue;
            auto blend = [a](unsigned c) { return (c * a + 255u * (255u - a) + 127u) / 255u; };
            line[x] = qRgb(static_cast<int>(blend(qRed(px))), static_cast<int>(blend(qGreen(px))),
                           static_cast<int>(blend(qBlue(px))));
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

struct FileOutcome {
    std::optional<QString> path;
    QString operation;
    QString error;
};

// A new file in `folder` that did not exist before: the name is the local
// time and a random part, and the file is opened with NewOnly so that an
// existing file (or a link planted under that name) is never written through.
bool openNewTempFile(const QString &folder, QFile &file)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int attempt = 0; attempt < 64; ++attempt) {
        QString name = stamp + QLatin1Char('.') + QString::number(QRandomGenerator::global()->bounded(100, 1000))
            + QStringLiteral(".jpg");
        if (attempt >= 32)
            name = KvFiles::uniqueName(folder, name);
        file.setFileName(QDir(folder).filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
    }
    return false;
}

FileOutcome filterFile(const QString &path, const KvFilter::Matrix &m, const QString &folder)
{
    FileOutcome out;
    out.operation = QStringLiteral("_applyCustomFilterToFile");
    try {
        if (!QFileInfo(path).isFile()) {
            out.error = QStringLiteral("File di input non trovato: ") + path;
            return out;
        }
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        // The copy carries no metadata, so the orientation must be in the
        // pixels or the print comes out turned.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull()) {
            out.error = QStringLiteral("Impossibile decodificare l'immagine: ") + path;
            return out;
        }
        if (!KvFilter::applyColorMatrixFilter(image, m))
            throw std::runtime_error("colour matrix not usable");
        flattenOnWhite(image);

        if (folder.isEmpty() || !QDir().mkpath(folder))
            throw std::runtime_error("temporary folder not available");
        QFile file;
        if (!openNewTempFile(folder, file))
            throw std::runtime_error(("cannot create a file in " + folder).toStdString());
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(kJpegQuality);
        const bool written = writer.write(image);
        const QString target = file.fileName();
        image = QImage(); // free the pixels before the flush
        if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
            const QString why = written ? file.errorString() : writer.errorString();
            file.close();
            QFile::remove(target);
            throw std::runtime_error(why.toStdString());
        }
        file.close();
        qInfo().noquote() << QStringLiteral("Immagine filtrata salvata con successo a: ") + target;
        out.path = target;
    } catch (const std::exception &e) {
        out.error = QStringLiteral("Errore durante l'applicazione del filtro: ") + QString::fromUtf8(e.what());
    } catch (...) {
        out.error = QStringLiteral("Errore durante l'applicazione del filtro: ") + QStringLiteral("unknown error");
    }
    return out;
}

} // namespace

QList<FilterModel> KvFilter::GetFilterList()
{
    const std::pair<const char *, const char *> filters[] = {
        {"B&W", "grays_cale"}, {"Seppia", "sepia"}, {"Clarendon", "clarendon"}, {"Juno", "juno"},
        {"Gingham", "gingham"}, {"Ludwig", "ludwig"}, {"Lark", "lark"}, {"Lo-Fi", "lo-fi"}, {"Vivido", "vivido"},
    };
    QList<FilterModel> list;
    for (const auto &[name, tag] : filters) {
        FilterModel f;
        f.filterName = QString::fromUtf8(name);
        f.filterTag = QString::fromUtf8(tag);
        list.append(f);
    }
    return list;
}

QList<double> KvFilter::GetFilterMatrix(const QString &tag)
{
    Matrix m = kIdentity;
    if (tag == QLatin1String("grays_cale"))
        m = {0.2126, 0.7152, 0.0722, 0, 0, 0.2126, 0.7152, 0.0722, 0, 0, 0.2126, 0.7152, 0.0722, 0, 0, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("sepia"))
        m = {0.36, 0.63, 0.09, 0, 0, 0.31, 0.58, 0.11, 0, 0, 0.25, 0.45, 0.3, 0, 0, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("clarendon"))
        m = {1.1, 0, 0, 0, -10, 0, 1.1, 0, 0, -10, 0, 0, 1.1, 0, -10, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("juno"))
        m = {1.2, 0.1, 0, 0, 15, 0, 1.1, 0.1, 0, 10, 0, 0.1, 1.0, 0, 0, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("gingham"))
        m = {0.8, 0.2, 0, 0, 30, 0, 0.9, 0.1, 0, 25, 0, 0.1, 0.9, 0, 10, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("ludwig"))
        m = {0.9, 0.1, 0, 0, 10, 0, 0.8, 0, 0, -10, 0, 0, 0.8, 0, -10, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("lark"))
        m = {0.8, 0, 0.2, 0, -5, 0, 1.0, 0, 0, 0, 0.1, 0, 1.1, 0, 0, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("lo-fi"))
        m = {1.2, 0.1, 0.1, 0, -20, 0.1, 1.2, 0.1, 0, -20, 0.1, 0.1, 1.2, 0, -20, 0, 0, 0, 1, 0};
    else if (tag == QLatin1String("vivido"))
        m = saturation(2);
    return toList(m);
}

QList<double> KvFilter::GetBrightnessContrastMatrix(double brightness, double contrast)
{
    const double c = contrast;
    const double o = 255 * brightness + 255 * (1 - contrast) / 2;
    return toList({c, 0, 0, 0, o, 0, c, 0, 0, o, 0, 0, c, 0, o, 0, 0, 0, 1, 0});
}

KvFilter::Matrix KvFilter::toMatrix(const QList<double> &values)
{
    if (values.size() != 20)
        throw std::invalid_argument("a colour matrix has 20 values");
    Matrix m{};
    std::copy(values.begin(), values.end(), m.begin());
    return m;
}

QRgb KvFilter::applyColorMatrixToPixel(QRgb pixel, const Matrix &m, bool hasAlpha)
{
    const double r = qRed(pixel);
    const double g = qGreen(pixel);
    const double b = qBlue(pixel);
    const double a = hasAlpha ? qAlpha(pixel) : 255.0;
    int out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = toChannel(m[5 * c] * r + m[5 * c + 1] * g + m[5 * c + 2] * b + m[5 * c + 3] * a + m[5 * c + 4]);
    return qRgba(out[0], out[1], out[2], hasAlpha ? out[3] : 255);
}

bool KvFilter::applyColorMatrixFilter(QImage &image, const Matrix &m, int threads)
{
    if (!usableMatrix(m) || !prepareImage(image))
        return false;
    auto plan = std::make_unique<Plan>();
    const bool hasAlpha = image.format() == QImage::Format_ARGB32;
    buildPlan(*plan, m, hasAlpha);
    const RowRunner run = pickRunner(*plan);
    uchar *bits = image.bits(); // detaches: the caller's copies keep their pixels
    const qsizetype bpl = image.bytesPerLine();
    const int w = image.width();
    const int h = image.height();
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Below a few rows per thread the start-up costs more than it saves.
    threads = std::clamp(threads, 1, std::max(1, h / 16));
    if (threads == 1) {
        run(*plan, bits, bpl, w, 0, h);
        return true;
    }
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads - 1));
    const int chunk = (h + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int y0 = t * chunk;
        const int y1 = std::min(h, y0 + chunk);
        if (y0 >= y1)
            break;
        workers.emplace_back([&plan, run, bits, bpl, w, y0, y1] { run(*plan, bits, bpl, w, y0, y1); });
    }
    run(*plan, bits, bpl, w, 0, std::min(h, chunk));
    for (auto &t : workers)
        t.join();
    return true;
}

bool KvFilter::applyColorMatrixReference(QImage &image, const Matrix &m)
{
    if (!usableMatrix(m) || !prepareImage(image))
        return false;
    const bool hasAlpha = image.format() == QImage::Format_ARGB32;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = applyColorMatrixToPixel(line[x], m, hasAlpha);
    }
    return true;
}

QString KvFilter::temporaryFolder()
{
    const QString root = KvSettings::current().documentsPath();
    if (root.isEmpty())
        return QString();
    const QString folder = QDir(root).filePath(QStringLiteral("KelvoraSoftwareStorage/TEMP"));
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

std::optional<QString> KvFilter::applyCustomFilterToFile(const QString &path, const Matrix &m,
                                                         const QString &targetFolder)
{
    const FileOutcome out = filterFile(path, m, targetFolder);
    if (!out.path)
        logFailure(out.operation, out.error);
    return out.path;
}

QCoro::Task<std::optional<QString>> KvFilter::applyMatrixToFile(QString path, Matrix m)
{
    if (!QFileInfo::exists(path))
        co_return std::nullopt;
    const QString folder = temporaryFolder();
    // Decoding, filtering and encoding a full-size photo take long enough to
    // freeze the window: all of it runs on a worker, awaited here.
    // Named, not a temporary inside co_await: GCC 12 destroys such
    // temporaries twice.
    QFuture<FileOutcome> work = QtConcurrent::run([path, m, folder] { return filterFile(path, m, folder); });
    const FileOutcome out = co_await work;
    if (!out.path)
        logFailure(out.operation, out.error);
    co_return out.path;
}

QCoro::Task<std::optional<QString>> KvFilter::ApplyFilter(const QString &path, const QString &tag)
{
    return applyMatrixToFile(path, toMatrix(GetFilterMatrix(tag)));
}

QCoro::Task<std::optional<QString>> KvFilter::ApplyBrightnessContrast(const QString &path, double brightness,
                                                                      double contrast)
{
    return applyMatrixToFile(path, toMatrix(GetBrightnessContrastMatrix(brightness, contrast)));
}
