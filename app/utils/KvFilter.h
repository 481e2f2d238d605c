#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "utils/FilterModel.h"
#include "utils/KvColorKernel.h"

// The nine named colour filters and the brightness/contrast setting of a
// photo, all as 4 x 5 colour matrices (rows R, G, B, A out; columns R, G, B, A
// in and an offset in 0-255 units), and the filtered JPEG copy of a photo
// file that is uploaded in place of the original.
class KvFilter {
public:
    using Matrix = KvColorKernel::Matrix;

    static QList<FilterModel> GetFilterList();
    // Any tag not in the list (letter case counts), "NO" and "" included,
    // gives the identity.
    static QList<double> GetFilterMatrix(const QString &tag);
    static QList<double> GetBrightnessContrastMatrix(double brightness, double contrast);

    // A new JPEG in the temporary folder holding the photo filtered, or none
    // (missing source: quietly; any other failure: with a log record).
    static QCoro::Task<std::optional<QString>> ApplyFilter(const QString &path, const QString &tag);
    static QCoro::Task<std::optional<QString>> ApplyBrightnessContrast(const QString &path, double brightness,
                                                                       double contrast);

    // ---- the kernel, exposed for the tests and the benchmarks

    // Throws std::invalid_argument unless the list holds 20 values.
    static Matrix toMatrix(const QList<double> &values);

    // One pixel by the defining formula: each channel is the left-to-right
    // double sum m0*R + m1*G + m2*B + m3*A + m4, clamped to 0..255 and
    // truncated. Without alpha the input alpha is 255 and the output alpha
    // stays 255.
    static QRgb applyColorMatrixToPixel(QRgb pixel, const Matrix &m, bool hasAlpha);

    // The whole image in place, bit-identical to applyColorMatrixToPixel on
    // every pixel (KvColorKernel, at the best level this processor runs or
    // at the level given), rows split over `threads` threads (0: one per
    // core). Converts the image to RGB32 or ARGB32 first. False when the
    // matrix holds a value the formula cannot take (NaN, infinity).
    static bool applyColorMatrixFilter(QImage &image, const Matrix &m, int threads = 0);
    static bool applyColorMatrixFilter(QImage &image, const Matrix &m, int threads, KvColorKernel::Level level);

    // The same, one pixel at a time through the defining formula (slow; for
    // checking the fast path).
    static bool applyColorMatrixReference(QImage &image, const Matrix &m);

    // How a file is filtered: JPEGs in bands of rows where they allow it
    // (Best), or always decoded whole (the path every other image takes).
    enum class FileRoute { Best, WholeImage };

    // Filters the file at `path` into a new JPEG in `targetFolder`; runs on
    // the calling thread. None on failure, after logging the reason.
    static std::optional<QString> applyCustomFilterToFile(const QString &path, const Matrix &m,
                                                          const QString &targetFolder,
                                                          FileRoute route = FileRoute::Best);

    // "TEMP" under the documents root, created when missing.
    static QString temporaryFolder();

private:
    static QCoro::Task<std::optional<QString>> applyMatrixToFile(QString path, Matrix m);
};
