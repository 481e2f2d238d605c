#include "utils/StaticClass.h"

#include "composer/models/KvPhoto.h"
#include "services/models/ProductVariationsModel.h"
#include "utils/KvError.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

QString StaticClass::convertPhotoDateToDate(const std::optional<QString> &exifDate)
{
    if (!exifDate || exifDate->isEmpty())
        return QString();
    QString datePart = exifDate->section(QLatin1Char(' '), 0, 0);
    datePart.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QStringList parts = datePart.split(QLatin1Char('-'));
    if (parts.size() < 3) {
        qWarning().noquote() << "Eccezione convertPhotoDateToDate " << QStringLiteral("not a date: ") + *exifDate;
        return QString();
    }
    return parts[2] + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[0];
}

QString StaticClass::convert_DateIT_to_DateEN(const QString &dateIt)
{
    const QStringList parts = dateIt.split(QLatin1Char('/'));
    if (parts.size() < 3)
        throw KvException(QStringLiteral("not a day/month/year date: ") + dateIt);
    auto two = [](const QString &v) { return v.size() == 1 ? QStringLiteral("0") + v : v; };
    return parts[2] + QLatin1Char('-') + two(parts[1]) + QLatin1Char('-') + two(parts[0]);
}

QString StaticClass::monthTag(int month, int year)
{
    static const char *const names[] = {"Gennaio ", "Febbraio ", "Marzo ",     "Aprile ",  "Maggio ",   "Giugno ",
                                        "Luglio ",  "Agosto ",   "Settembre ", "Ottobre ", "Novembre ", "Dicembre "};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[month - 1]) + QString::number(year);
}

std::pair<double, double> StaticClass::KvGetSizePhotoFromMM(const ProductVariationsModel &variant)
{
    const double w = double(variant.pageWidth.value_or(0));
    const double h = double(variant.pageHeight.value_or(0));
    if (w > 0 && h > 0) {
        const double budget = double(variant.pixResize.value_or(3000000));
        qint64 resolution = qint64(std::sqrt(budget / (w * h)) * 25.4);
        if (resolution == 0)
            resolution = 254;
        return {w * (double(resolution) / 25.4), h * (double(resolution) / 25.4)};
    }
    return {w, h};
}

void StaticClass::GetAreaCrop(KvPhoto &photo, double boxWidth, double boxHeight)
{
    if (photo.WidthPhoto_TMB > 0 && photo.HeightPhoto_TMB > 0 && boxWidth != 0 && boxHeight != 0)
        photo.AreaCrop.reset();
}

std::pair<double, double> StaticClass::getSizeTMB(qint64 width, qint64 height, double longSide)
{
    if (width < height)
        return {longSide / (double(height) / double(width)), longSide};
    return {longSide, longSide / (double(width) / double(height))};
}

QCoro::Task<QString> StaticClass::kvMoveFile(QString sourcePath, QString targetFolder)
{
    if (sourcePath.isEmpty() || targetFolder.isEmpty())
        co_return QString();
    const QString target = targetFolder + QFileInfo(sourcePath).fileName();
    const QFileInfo sourceInfo(sourcePath);
    const QFileInfo targetInfo(target);
    // Copy-then-delete onto the same file would destroy it.
    if (targetInfo.exists() && sourceInfo.exists()
        && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        co_return target;
    if (!sourceInfo.isFile())
        throw KvException(QStringLiteral("file not found: ") + sourcePath);
    // Copy next to the target first, so an existing target is replaced only
    // by a complete copy.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(sourcePath, partial))
        throw KvException(QStringLiteral("cannot copy ") + sourcePath + QStringLiteral(" to ") + target);
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        throw KvException(QStringLiteral("cannot replace ") + target);
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw KvException(QStringLiteral("cannot write ") + target);
    }
    QFile::remove(sourcePath);
    co_return target;
}

namespace {

void copyDirectory(const QString &source, const QString &target)
{
    if (!QDir().mkpath(target))
        throw KvException(QStringLiteral("cannot create ") + target);
    const auto entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString dest = QDir(target).filePath(info.fileName());
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            copyDirectory(info.absoluteFilePath(), dest);
        } else if (info.isFile()) {
            if (QFileInfo::exists(dest) && !QFile::remove(dest))
                throw KvException(QStringLiteral("cannot replace ") + dest);
            if (!QFile::copy(info.absoluteFilePath(), dest))
                throw KvException(QStringLiteral("cannot copy ") + info.absoluteFilePath());
        }
    }
}

} // namespace

QCoro::Task<> StaticClass::kvCopyDirectory(QString sourceFolder, QString targetFolder)
{
    copyDirectory(sourceFolder, targetFolder);
    co_return;
}
