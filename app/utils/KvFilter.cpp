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
    // Beyond this the sums could overflow to infinity; no real filter is
    // anywhere near it.
    return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v) && std::fabs(v) < 1e300; });
}

void logFailure(const QString &operation, const QString &text)
{
    qWarning().noquote() << text;
    if (ConstantsKv::crashReportingEnabled)
        KvPlatform::crashReporter().log(QStringLiteral("KvFilter.cpp - ") + operation + QStringLiteral(" - description: ") + text);
}

// ---- fast path

struct RowPlan {
    bool lookup = false; // depends on one input channel at most
    int input = 0;       // channel index for the lookup: 0 R, 1 G, 2 B, 3 A
    alignas(64) unsigned char lut[256];
    // Product tables: the very products the formula forms, so the sums come
    // out bit for bit the same.
    double products[4][256];
    double alphaConstant = 0; // m3 * 255 for images without alpha
    double offset = 0;
};

struct Plan {
    bool hasAlpha = false;
    RowPlan rows[4];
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
    for (int c = 0; c < outRows; ++c) {
        RowPlan &row = plan.rows[c];
        int nonZero = 0;
        int input = 0;
        for (int k = 0; k < varInputs; ++k) {
            if (m[5 * c + k] != 0.0) {
                ++nonZero;
                input = k;
            }
        }
        row.lookup = nonZero <= 1;
        row.input = input;
        row.offset = m[5 * c + 4];
        row.alphaConstant = m[5 * c + 3] * 255.0;
        for (int v = 0; v < 256; ++v) {
            for (int k = 0; k < 4; ++k)
                row.products[k][v] = m[5 * c + k] * static_cast<double>(v);
            if (row.lookup) {
                // The other terms are zero products whatever their inputs,
                // so the formula with those inputs at 0 gives every value.
                int ch[4] = {0, 0, 0, 255};
                ch[input] = v;
                const QRgb probe = qRgba(ch[0], ch[1], ch[2], hasAlpha ? ch[3] : 255);
                row.lut[v] = static_cast<unsigned char>(
                    channelOf(KvFilter::applyColorMatrixToPixel(probe, m, hasAlpha), c));
            }
        }
    }
}

template <bool L0, bool L1, bool L2, bool L3, bool HasAlpha>
void runRows(const Plan &plan, uchar *bits, qsizetype bytesPerLine, int width, int y0, int y1)
{
    const RowPlan &r0 = plan.rows[0];
    const RowPlan &r1 = plan.rows[1];
    const RowPlan &r2 = plan.rows[2];
    const RowPlan &r3 = plan.rows[3];
    auto eval = [](const RowPlan &row, unsigned rgba[4]) -> unsigned {
        double s = row.products[0][rgba[0]] + row.products[1][rgba[1]];
        s = s + row.products[2][rgba[2]];
        if constexpr (HasAlpha)
            s = s + row.products[3][rgba[3]];
        else
            s = s + row.alphaConstant;
        s = s + row.offset;
        return static_cast<unsigned>(toChannel(s));
    };
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const QRgb px = line[x];
            unsigned in[4] = {(px >> 16) & 0xFFu, (px >> 8) & 0xFFu, px & 0xFFu, HasAlpha ? (px >> 24) : 255u};
            unsigned out0, out1, out2, out3;
            if constexpr (L0) out0 = r0.lut[in[r0.input]]; else out0 = eval(r0, in);
            if constexpr (L1) out1 = r1.lut[in[r1.input]]; else out1 = eval(r1, in);
            if constexpr (L2) out2 = r2.lut[in[r2.input]]; else out2 = eval(r2, in);
            if constexpr (HasAlpha) {
                if constexpr (L3) out3 = r3.lut[in[r3.input]]; else out3 = eval(r3, in);
            } else {
                out3 = 255u;
            }
            line[x] = (out3 << 24) | (out0 << 16) | (out1 << 8) | out2;
        }
    }
}

using RowRunner = void (*)(const Plan &, uchar *, qsizetype, int, int, int);

template <bool HasAlpha>
RowRunner pickRunner(bool l0, bool l1, bool l2, bool l3)
{
    const int key = (l0 ? 1 : 0) | (l1 ? 2 : 0) | (l2 ? 4 : 0) | (l3 ? 8 : 0);
    switch (key) {
#define KV_CASE(K) \
    case K: return &runRows<(K & 1) != 0, (K & 2) != 0, (K & 4) != 0, (K & 8) != 0, HasAlpha>;
        KV_CASE(0) KV_CASE(1) KV_CASE(2) KV_CASE(3) KV_CASE(4) KV_CASE(5) KV_CASE(6) KV_CASE(7)
        KV_CASE(8) KV_CASE(9) KV_CASE(10) KV_CASE(11) KV_CASE(12) KV_CASE(13) KV_CASE(14) KV_CASE(15)
#undef KV_CASE
    }
    return nullptr;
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
    const RowRunner run = hasAlpha ? pickRunner<true>(plan->rows[0].lookup, plan->rows[1].lookup, plan->rows[2].lookup,
                                                      plan->rows[3].lookup)
                                   : pickRunner<false>(plan->rows[0].lookup, plan->rows[1].lookup,
                                                       plan->rows[2].lookup, false);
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
