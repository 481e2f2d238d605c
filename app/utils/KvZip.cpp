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

void addFolderEntries(zip_t *za, const QString &root, const QString &folder, const Skip &skip)
{
    const QDir dir(folder);
    const auto entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink())
            continue;
        const QString rel = QDir(root).relativeFilePath(info.absoluteFilePath());
        if (skip && skip(rel, info.isDir()))
            continue;
        const QByteArray name = rel.toUtf8();
        if (info.isDir()) {
            if (zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
            addFolderEntries(za, root, info.absoluteFilePath(), skip);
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

// Pictures are compressed already: deflating them again costs time and
// gains nothing.
bool isStoredName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

void addFileEntries(zip_t *za, const std::vector<FileEntry> &entries)
{
    for (const FileEntry &entry : entries) {
        const QByteArray path = QFile::encodeName(entry.path);
        const QByteArray name = entry.name.toUtf8();
        // libzip opens each file only as it writes the archive, and its
        // error then names none: a file that cannot be packed is named here.
        const QFileInfo info(entry.path);
        if (!info.exists())
            throw KvException(QStringLiteral("zip: cannot read ") + entry.path);
        if (!info.isFile())
            throw KvException(QStringLiteral("zip: not a file: ") + entry.path);
        zip_source_t *src = zip_source_file(za, path.constData(), 0, -1);
        if (!src)
            throw KvException(QStringLiteral("zip: cannot read ") + entry.path + QStringLiteral(": ")
                              + zipErrorText(za));
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
        }
        if (isStoredName(entry.name) && zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0)
            throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
    }
}

// Adds the entries and writes the archive, or leaves nothing of it.
void writeEntries(zip_t *za, const std::vector<FileEntry> &entries, const QString &zipPath)
{
    try {
        addFileEntries(za, entries);
    } catch (...) {
        zip_discard(za);
        throw;
    }
    closeOrThrow(za, zipPath);
}

#ifdef Q_OS_UNIX
// The one new file an archive synced once is written into, beside its
// place, as libzip's target: libzip writes the archive, and hands it over a
// few kilobytes at a time; they are gathered into pieces of a megabyte, and
// the part libzip will not touch again (all before the entry whose header
// it goes back to complete) is handed to the disk as the archive grows, so
// the one sync at the end has little left to wait for. Once complete, the
// file is synced once and renamed into place; a file that never is (a
// failed write, a full disk) is removed, and the archive it would have
// replaced stays as it was.
class SyncedArchiveFile {
public:
    explicit SyncedArchiveFile(const QString &zipPath) : m_path(QFile::encodeName(zipPath))
    {
        zip_error_init(&m_error);
    }
    ~SyncedArchiveFile()
    {
        drop();
        zip_error_fini(&m_error);
    }
    SyncedArchiveFile(const SyncedArchiveFile &) = delete;
    SyncedArchiveFile &operator=(const SyncedArchiveFile &) = delete;

    static zip_int64_t callback(void *self, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<SyncedArchiveFile *>(self)->command(data, len, cmd);
    }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;
    static constexpr off_t kHandOver = off_t(1) << 20;
    // Pages are at most this large: a page handed over holds no header
    // libzip goes back to.
    static constexpr off_t kPageMask = ~off_t(0xffff);

    QByteArray m_path;
    QByteArray m_temp;
    int m_fd = -1;
    // Where the file stands, and the bytes gathered to be written there.
    off_t m_at = 0;
    QByteArray m_pending;
    off_t m_handed = 0;
    zip_error_t m_error;

    zip_int64_t fail(int zipError, int systemError)
    {
        zip_error_set(&m_error, zipError, systemError);
        return -1;
    }
    void drop()
    {
        if (m_fd < 0)
            return;
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temp.constData());
    }
    zip_int64_t begin()
    {
        // The name isSyncedArchiveTemporary knows: the start-up clean-up
        // finds by it what a writer killed in the middle left.
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temp = m_path + '.' + QByteArray::number(qint64(::getpid())) + '_' + QByteArray::number(attempt);
            // The mode as any new file of the process gets it.
            m_fd = ::open(m_temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        m_at = 0;
        m_handed = 0;
        m_pending.clear();
        m_pending.reserve(kPiece);
        return m_fd >= 0 ? 0 : fail(ZIP_ER_TMPOPEN, errno);
    }
    // Writes what is gathered where the file stands.
    bool flush()
    {
        for (qsizetype done = 0; done < m_pending.size();) {
            const ssize_t n = ::pwrite(m_fd, m_pending.constData() + done, size_t(m_pending.size() - done),
                                       m_at + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fail(ZIP_ER_WRITE, n < 0 ? errno : EIO);
                return false;
            }
            done += qsizetype(n);
        }
        m_at += off_t(m_pending.size());
        m_pending.clear();
        return true;
    }
    zip_int64_t write(const char *data, zip_uint64_t size)
    {
        m_pending.append(data, qsizetype(size));
        if (m_pending.size() >= kPiece && !flush())
            return -1;
        return zip_int64_t(size);
    }
    zip_int64_t seek(void *data, zip_uint64_t len)
    {
        const auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &m_error);
        if (!args || !flush())
            return -1;
        off_t to = off_t(args->offset);
        if (args->whence == SEEK_CUR)
            to += m_at;
        else if (args->whence == SEEK_END)
            to += ::lseek(m_fd, 0, SEEK_END);
        if (to < 0)
            return fail(ZIP_ER_INVAL, 0);
        // libzip goes back only to the header of the entry it completes:
        // everything before it is final.
        if (to < m_at)
            handOverBefore(to);
        m_at = to;
        return 0;
    }
    void handOverBefore(off_t end)
    {
#ifdef Q_OS_LINUX
        const off_t ready = end & kPageMask;
        if (ready >= m_handed + kHandOver) {
            ::sync_file_range(m_fd, m_handed, ready - m_handed, SYNC_FILE_RANGE_WRITE);
            m_handed = ready;
        }
#else
        (void)end;
#endif
    }
    // The one sync, then the archive's place.
    zip_int64_t commit()
    {
        if (!flush())
            return -1;
        const bool synced = ::fdatasync(m_fd) == 0;
        const int syncError = errno;
        const bool closed = ::close(m_fd) == 0;
        const int closeError = errno;
        m_fd = -1;
        if (!synced || !closed) {
            ::unlink(m_temp.constData());
            return fail(ZIP_ER_WRITE, synced ? closeError : syncError);
        }
        if (::rename(m_temp.constData(), m_path.constData()) != 0) {
            const int renameError = errno;
            ::unlink(m_temp.constData());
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
            return zip_error_to_data(&m_error, data, len);
        case ZIP_SOURCE_BEGIN_WRITE:
            return begin();
        case ZIP_SOURCE_WRITE:
            return write(static_cast<const char *>(data), len);
        case ZIP_SOURCE_SEEK_WRITE:
            return seek(data, len);
        case ZIP_SOURCE_TELL_WRITE:
            return zip_int64_t(m_at + off_t(m_pending.size()));
        case ZIP_SOURCE_COMMIT_WRITE:
            return commit();
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_FREE:
            drop();
            return 0;
        case ZIP_SOURCE_REMOVE:
            // Asked only of an archive left without entries, which is
            // written elsewhere.
            return ::unlink(m_path.constData()) == 0 || errno == ENOENT ? 0 : fail(ZIP_ER_REMOVE, errno);
        default:
            return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }
};

void zipFilesSynced(const std::vector<FileEntry> &entries, const QString &zipPath)
{
    // Declared first: libzip calls it until the archive is closed or
    // discarded.
    SyncedArchiveFile file(zipPath);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_function_create(&SyncedArchiveFile::callback, &file, &error);
    zip_t *za = source ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!za) {
        if (source)
            zip_source_free(source);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw KvException(QStringLiteral("zip: cannot create ") + zipPath + QStringLiteral(": ") + text);
    }
    zip_error_fini(&error);
    writeEntries(za, entries, zipPath);
}
#endif

} // namespace

void zipFolder(const QString &folder, const QString &zipPath, const Skip &skip)
{
    if (!QFileInfo(folder).isDir())
        throw KvException(QStringLiteral("zip: folder not found: ") + folder);
    zip_t *za = openForWriting(zipPath);
    try {
        addFolderEntries(za, QFileInfo(folder).absoluteFilePath(), QFileInfo(folder).absoluteFilePath(), skip);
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
    if (sync == Sync::Once) {
        zipFilesSynced(entries, zipPath);
        return;
    }
#else
    (void)sync;
#endif
    writeEntries(openForWriting(zipPath), entries, zipPath);
}

bool isSyncedArchiveTemporary(const QString &archiveName, const QString &fileName)
{
    if (archiveName.isEmpty() || !fileName.startsWith(archiveName + QLatin1Char('.')))
        return false;
    static const QRegularExpression tail(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,10}_[0-9]{1,2}")));
    return tail.match(QStringView(fileName).mid(archiveName.size() + 1)).hasMatch();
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

void extractSafely(const QString &zipPath, const QString &targetFolder, const ExtractLimits &limits, const Skip &skip)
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
    std::vector<bool> leftOut(size_t(count), false);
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
        if (skip) {
            // Either separator ends a folder's name: an archive made
            // elsewhere may use either.
            QString bare = name;
            const bool isFolder = bare.endsWith(QLatin1Char('/')) || bare.endsWith(QLatin1Char('\\'));
            if (isFolder)
                bare.chop(1);
            if (skip(bare, isFolder)) {
                leftOut[size_t(i)] = true;
                continue;
            }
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
        if (leftOut[size_t(i)])
            continue;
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
