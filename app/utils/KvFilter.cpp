#include "utils/KvFilter.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"
#include "utils/KvJpegBandFilter.h"

#include <QBuffer>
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
#include <stdexcept>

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
            0,           0,           0,           1, 0};
}

void logFailure(const QString &operation, const QString &text)
{
    qWarning().noquote() << text;
    if (ConstantsKv::crashReportingEnabled)
        KvPlatform::crashReporter().log(QStringLiteral("KvFilter.cpp - ") + operation
                                        + QStringLiteral(" - description: ") + text);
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

// A JPEG that needs nothing but the matrix goes through in bands of rows, in
// a few megabytes; true when the copy was written that way. Anything else,
// and a failure half-way, is left to the whole-image path, which then
// decides what to report.
bool filterInBands(const QString &path, const KvFilter::Matrix &m, const QString &folder, FileOutcome &out)
{
    KvJpegBandFilter bands(path);
    if (!bands.suitable() || !KvColorKernel::usable(m))
        return false;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("temporary folder not available");
    QFile file;
    if (!openNewTempFile(folder, file))
        throw std::runtime_error(("cannot create a file in " + folder).toStdString());
    const QString target = file.fileName();
    const bool written = bands.run(m, kJpegQuality, file);
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        qWarning().noquote() << QStringLiteral("Filtro a bande non riuscito, si riprova sull'immagine intera: ")
                + (written ? file.errorString() : bands.error());
        file.close();
        QFile::remove(target);
        return false;
    }
    file.close();
    KvIds::rememberMd5(target, bands.md5());
    qInfo().noquote() << QStringLiteral("Immagine filtrata salvata con successo a: ") + target;
    out.path = target;
    return true;
}

FileOutcome filterFile(const QString &path, const KvFilter::Matrix &m, const QString &folder, KvFilter::FileRoute route)
{
    FileOutcome out;
    out.operation = QStringLiteral("_applyCustomFilterToFile");
    try {
        if (!QFileInfo(path).isFile()) {
            out.error = QStringLiteral("File di input non trovato: ") + path;
            return out;
        }
        if (route == KvFilter::FileRoute::Best && filterInBands(path, m, folder, out))
            return out;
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
        // Encoded in memory first: the digest of the bytes comes with them,
        // so the upload need not read the copy again.
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kJpegQuality);
        const bool written = writer.write(image);
        const QString target = file.fileName();
        image = QImage(); // free the pixels before the write
        if (!written || file.write(encoded) != encoded.size() || !file.flush()
            || file.error() != QFileDevice::NoError) {
            const QString why = written ? file.errorString() : writer.errorString();
            file.close();
            QFile::remove(target);
            throw std::runtime_error(why.toStdString());
        }
        file.close();
        KvIds::rememberMd5(target, KvIds::md5Hex(encoded));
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
        {"B&W", "grays_cale"}, {"Seppia", "sepia"},    {"Clarendon", "clarendon"},
        {"Juno", "juno"},      {"Gingham", "gingham"}, {"Ludwig", "ludwig"},
        {"Lark", "lark"},      {"Lo-Fi", "lo-fi"},     {"Vivido", "vivido"},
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
    return KvColorKernel::formula(pixel, m, hasAlpha);
}

bool KvFilter::applyColorMatrixFilter(QImage &image, const Matrix &m, int threads)
{
    return applyColorMatrixFilter(image, m, threads, KvColorKernel::best());
}

bool KvFilter::applyColorMatrixFilter(QImage &image, const Matrix &m, int threads, KvColorKernel::Level level)
{
    if (!KvColorKernel::usable(m) || !prepareImage(image))
        return false;
    const KvColorKernel kernel(m, image.format() == QImage::Format_ARGB32, level);
    uchar *bits = image.bits(); // detaches: the caller's copies keep their pixels
    kernel.runThreaded(bits, image.bytesPerLine(), image.width(), image.height(), threads);
    return true;
}

bool KvFilter::applyColorMatrixReference(QImage &image, const Matrix &m)
{
    if (!KvColorKernel::usable(m) || !prepareImage(image))
        return false;
    const bool hasAlpha = image.format() == QImage::Format_ARGB32;
    uchar *bits = image.bits(); // detaches: the caller's copies keep their pixels
    KvColorKernel::runFormula(bits, image.bytesPerLine(), image.width(), image.height(), m, hasAlpha);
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
                                                         const QString &targetFolder, FileRoute route)
{
    const FileOutcome out = filterFile(path, m, targetFolder, route);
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
    QFuture<FileOutcome> work =
        QtConcurrent::run([path, m, folder] { return filterFile(path, m, folder, FileRoute::Best); });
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
