#include "utils/KvZip.h"

#include "utils/KvError.h"
#include "utils/KvFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <memory>

namespace KvZip {

namespace {

QString zipErrorText(zip_t *za)
{
    return QString::fromUtf8(zip_strerror(za));
}

void addFolderEntries(zip_t *za, const QString &root, const QString &folder)
{
    const QDir dir(folder);
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink())
            continue;
        const QString rel = QDir(root).relativeFilePath(info.absoluteFilePath());
        const QByteArray name = rel.toUtf8();
        if (info.isDir()) {
            if (zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
            addFolderEntries(za, root, info.absoluteFilePath());
        } else if (info.isFile()) {
            const QByteArray path = QFile::encodeName(info.absoluteFilePath());
            zip_source_t *src = zip_source_file(za, path.constData(), 0, -1);
            if (!src)
                throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
            if (zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
                zip_source_free(src);
                throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
            }
        }
    }
}

bool nameIsSafe(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return false;
    // Both separators count here: an archive made elsewhere may use either.
    const auto parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Removes what an extraction wrote, leaving the target as it was found.
struct Cleanup {
    QString target;
    bool createdTarget = false;
    bool armed = true;
    ~Cleanup()
    {
        if (!armed)
            return;
        QDir dir(target);
        if (createdTarget) {
            dir.removeRecursively();
            return;
        }
        const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &info : entries) {
            if (info.isDir() && !info.isSymLink())
                QDir(info.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(info.absoluteFilePath());
        }
    }
};

zip_t *openForWriting(const QString &zipPath)
{
    int err = 0;
    const QByteArray target = QFile::encodeName(zipPath);
    zip_t *za = zip_open(target.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString text = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw KvException(QStringLiteral("zip: cannot create ") + zipPath + QStringLiteral(": ") + text);
    }
    return za;
}

void closeOrThrow(zip_t *za, const QString &zipPath)
{
    if (zip_close(za) != 0) {
        const QString text = zipErrorText(za);
        zip_discard(za);
        throw KvException(QStringLiteral("zip: cannot write ") + zipPath + QStringLiteral(": ") + text);
    }
}

} // namespace

void zipFolder(const QString &folder, const QString &zipPath)
{
    if (!QFileInfo(folder).isDir())
        throw KvException(QStringLiteral("zip: folder not found: ") + folder);
    zip_t *za = openForWriting(zipPath);
    try {
        addFolderEntries(za, QFileInfo(folder).absoluteFilePath(), QFileInfo(folder).absoluteFilePath());
    } catch (...) {
        zip_discard(za);
        throw;
    }
    // libzip writes into a temporary file next to the target and renames it
    // only when everything was written.
    closeOrThrow(za, zipPath);
}

void zipFiles(const std::vector<FileEntry> &entries, const QString &zipPath)
{
    if (entries.empty()) {
        // libzip removes an archive left without entries on close, so the
        // empty archive (its end record alone) is written here.
        static const char endRecord[22] = {'P', 'K', 5, 6};
        QString error;
        if (!KvFiles::writeAtomic(zipPath, QByteArray(endRecord, sizeof endRecord), &error))
            throw KvException(QStringLiteral("zip: cannot write ") + zipPath + QStringLiteral(": ") + error);
        return;
    }
    zip_t *za = openForWriting(zipPath);
    try {
        for (const FileEntry &entry : entries) {
            const QByteArray path = QFile::encodeName(entry.path);
            const QByteArray name = entry.name.toUtf8();
            zip_source_t *src = zip_source_file(za, path.constData(), 0, -1);
            if (!src)
                throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
            const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(src);
                throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
            }
            const QString suffix = QFileInfo(entry.name).suffix().toLower();
            if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
                zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
    } catch (...) {
        zip_discard(za);
        throw;
    }
    closeOrThrow(za, zipPath);
}

bool isReadable(const QString &zipPath)
{
    int err = 0;
    const QByteArray source = QFile::encodeName(zipPath);
    std::unique_ptr<zip_t, decltype(&zip_discard)> za(zip_open(source.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err),
                                                      zip_discard);
    if (!za)
        return false;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0)
        return false;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return false;
    }
    return true;
}

void extractSafely(const QString &zipPath, const QString &targetFolder, const ExtractLimits &limits)
{
    Cleanup cleanup;
    cleanup.target = QFileInfo(targetFolder).absoluteFilePath();
    cleanup.armed = false;
    const QFileInfo targetInfo(cleanup.target);
    if (targetInfo.exists()) {
        if (!targetInfo.isDir() || targetInfo.isSymLink())
            throw KvException(QStringLiteral("unzip: target is not a folder"));
        if (!QDir(cleanup.target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            throw KvException(QStringLiteral("unzip: target folder is not empty"));
    } else {
        if (!QDir().mkpath(cleanup.target))
            throw KvException(QStringLiteral("unzip: cannot create the target folder"));
        cleanup.createdTarget = true;
    }
    cleanup.armed = true;

    int err = 0;
    const QByteArray source = QFile::encodeName(zipPath);
    std::unique_ptr<zip_t, decltype(&zip_discard)> za(zip_open(source.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err),
                                                      zip_discard);
    if (!za)
        throw KvException(QStringLiteral("unzip: not a readable ZIP archive"));
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0)
        throw KvException(QStringLiteral("unzip: not a readable ZIP archive"));
    if (count > limits.maxEntries)
        throw KvException(QStringLiteral("unzip: too many entries"));

    // First pass: judge every entry before anything is written.
    qint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw KvException(QStringLiteral("unzip: damaged entry"));
        const QString name = QString::fromUtf8(st.name);
        if (!nameIsSafe(name))
            throw KvException(QStringLiteral("unzip: refused entry name ") + name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za.get(), zip_uint64_t(i), 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX) {
            const zip_uint32_t mode = (attributes >> 16) & S_IFMT;
            if (mode != 0 && mode != S_IFREG && mode != S_IFDIR)
                throw KvException(QStringLiteral("unzip: refused special entry ") + name);
        }
        // Every size is checked against what the entry really yields, so an
        // entry that does not declare one is not ours.
        if (!(st.valid & ZIP_STAT_SIZE))
            throw KvException(QStringLiteral("unzip: damaged entry ") + name);
        if (st.size > zip_uint64_t(limits.maxTotalBytes))
            throw KvException(QStringLiteral("unzip: archive too large"));
        declared += qint64(st.size);
        if (declared > limits.maxTotalBytes)
            throw KvException(QStringLiteral("unzip: archive too large"));
    }
    const qint64 available =
        limits.availableBytes >= 0 ? limits.availableBytes : QStorageInfo(cleanup.target).bytesAvailable();
    if (available >= 0 && declared > available)
        throw KvException(QStringLiteral("unzip: not enough free space for the archive"));

    qint64 written = 0;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        const bool isDir = name.endsWith(QLatin1Char('/'));
        const QString dest = QDir::cleanPath(cleanup.target + QLatin1Char('/') + name);
        if (!KvFiles::isInside(cleanup.target, dest))
            throw KvException(QStringLiteral("unzip: entry outside the target: ") + name);
        if (isDir) {
            if (!QDir().mkpath(dest))
                throw KvException(QStringLiteral("unzip: cannot create ") + name);
            continue;
        }
        const QString parent = QFileInfo(dest).absolutePath();
        if (!QDir().mkpath(parent) || !KvFiles::isInside(cleanup.target, parent, true))
            throw KvException(QStringLiteral("unzip: cannot create the folder of ") + name);
        QFile out(dest);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw KvException(QStringLiteral("unzip: cannot write ") + name);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw KvException(QStringLiteral("unzip: damaged entry ") + name);
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(za.get(), zip_uint64_t(i), 0),
                                                              zip_fclose);
        if (!in)
            throw KvException(QStringLiteral("unzip: cannot read ") + name + QStringLiteral(": ")
                              + zipErrorText(za.get()));
        qint64 entryWritten = 0;
        for (;;) {
            // Never more than one byte past the declared size: enough to
            // catch an entry that lies, without writing what it adds.
            const qint64 room = qint64(st.size) - entryWritten + 1;
            const zip_int64_t n =
                zip_fread(in.get(), buffer.data(), zip_uint64_t(std::min<qint64>(buffer.size(), room)));
            if (n < 0)
                throw KvException(QStringLiteral("unzip: damaged entry ") + name);
            if (n == 0)
                break;
            entryWritten += n;
            if (entryWritten > qint64(st.size))
                throw KvException(QStringLiteral("unzip: entry larger than it declares: ") + name);
            written += n;
            if (written > limits.maxTotalBytes)
                throw KvException(QStringLiteral("unzip: archive too large"));
            if (out.write(buffer.constData(), n) != n)
                throw KvException(QStringLiteral("unzip: cannot write ") + name);
        }
        if (!out.flush())
            throw KvException(QStringLiteral("unzip: cannot write ") + name);
    }
    cleanup.armed = false;
}

} // namespace KvZip
