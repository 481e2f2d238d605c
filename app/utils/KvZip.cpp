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

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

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

#ifdef Q_OS_UNIX
// The archive's own file for Sync::Once: libzip writes through these
// commands into a new file beside the target, in pieces of a megabyte (it
// hands over a few kilobytes at a time), and the written part is handed to
// the disk every few megabytes, so the one sync at the end has little left
// to wait for.
struct DurableArchive {
    QByteArray path;
    QByteArray temp;
    int fd = -1;
    off_t handed = 0;
    QByteArray pending;
    zip_error_t error;

    static constexpr qsizetype kPiece = qsizetype(1) << 20;
    static constexpr off_t kHandOver = off_t(1) << 20;

    DurableArchive() { zip_error_init(&error); }
    ~DurableArchive()
    {
        drop();
        zip_error_fini(&error);
    }
    DurableArchive(const DurableArchive &) = delete;
    DurableArchive &operator=(const DurableArchive &) = delete;

    zip_int64_t fail(int zipError, int systemError)
    {
        zip_error_set(&error, zipError, systemError);
        return -1;
    }
    void drop()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
            ::unlink(temp.constData());
        }
    }
    zip_int64_t begin()
    {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = path + '.' + QByteArray::number(qint64(::getpid())) + '_' + QByteArray::number(attempt);
            // The mode as any new file of the process gets it.
            fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        handed = 0;
        pending.clear();
        pending.reserve(kPiece);
        return fd >= 0 ? 0 : fail(ZIP_ER_TMPOPEN, errno);
    }
    // Writes what is pending at the file's position.
    bool flush()
    {
        for (qsizetype done = 0; done < pending.size();) {
            const ssize_t n = ::write(fd, pending.constData() + done, size_t(pending.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fail(ZIP_ER_WRITE, errno);
                return false;
            }
            done += qsizetype(n);
        }
        pending.clear();
#ifdef Q_OS_LINUX
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at - handed >= kHandOver) {
            ::sync_file_range(fd, handed, at - handed, SYNC_FILE_RANGE_WRITE);
            handed = at;
        }
#endif
        return true;
    }
    zip_int64_t write(const char *data, zip_uint64_t size)
    {
        pending.append(data, qsizetype(size));
        if (pending.size() >= kPiece && !flush())
            return -1;
        return zip_int64_t(size);
    }
    zip_int64_t commit()
    {
        if (!flush())
            return -1;
        const bool synced = ::fdatasync(fd) == 0;
        const int syncError = errno;
        const bool closed = ::close(fd) == 0;
        fd = -1;
        if (!synced || !closed) {
            ::unlink(temp.constData());
            return fail(ZIP_ER_WRITE, synced ? errno : syncError);
        }
        if (::rename(temp.constData(), path.constData()) != 0) {
            const int renameError = errno;
            ::unlink(temp.constData());
            return fail(ZIP_ER_RENAME, renameError);
        }
        return 0;
    }
    zip_int64_t command(void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
                ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
        case ZIP_SOURCE_STAT:
            // A new archive: nothing to read first.
            return fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, len);
        case ZIP_SOURCE_BEGIN_WRITE:
            return begin();
        case ZIP_SOURCE_WRITE:
            return write(static_cast<const char *>(data), len);
        case ZIP_SOURCE_SEEK_WRITE: {
            const auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &error);
            if (!args || !flush())
                return -1;
            return ::lseek(fd, off_t(args->offset), args->whence) < 0 ? fail(ZIP_ER_SEEK, errno) : 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t at = ::lseek(fd, 0, SEEK_CUR);
            return at < 0 ? fail(ZIP_ER_TELL, errno) : zip_int64_t(at + off_t(pending.size()));
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            return commit();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            drop();
            return 0;
        case ZIP_SOURCE_REMOVE:
            return ::unlink(path.constData()) == 0 || errno == ENOENT ? 0 : fail(ZIP_ER_REMOVE, errno);
        case ZIP_SOURCE_FREE:
            drop();
            return 0;
        default:
            return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }
    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<DurableArchive *>(self)->command(data, len, cmd);
    }
};

zip_t *openDurably(DurableArchive &target, const QString &zipPath)
{
    target.path = QFile::encodeName(zipPath);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_function_create(&DurableArchive::callback, &target, &error);
    zip_t *za = source ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!za) {
        if (source)
            zip_source_free(source);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw KvException(QStringLiteral("zip: cannot create ") + zipPath + QStringLiteral(": ") + text);
    }
    zip_error_fini(&error);
    return za;
}
#endif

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

void zipFiles(const std::vector<FileEntry> &entries, const QString &zipPath, Sync sync)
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
#ifdef Q_OS_UNIX
    // Declared first: libzip calls it until the archive is closed or
    // discarded.
    DurableArchive durable;
    zip_t *za = sync == Sync::Once ? openDurably(durable, zipPath) : openForWriting(zipPath);
#else
    (void)sync;
    zip_t *za = openForWriting(zipPath);
#endif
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
