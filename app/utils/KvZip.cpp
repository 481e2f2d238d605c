#include "utils/KvZip.h"

#include "utils/KvError.h"
#include "utils/KvFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStorageInfo>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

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
        zip_source_t *src = zip_source_file(za, path.constData(), 0, -1);
        if (!src)
            throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            throw KvException(QStringLiteral("zip: ") + zipErrorText(za));
        }
        if (isStoredName(entry.name))
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
}

void zipWithLibzip(const std::vector<FileEntry> &entries, const QString &zipPath)
{
    zip_t *za = openForWriting(zipPath);
    try {
        addFileEntries(za, entries);
    } catch (...) {
        zip_discard(za);
        throw;
    }
    closeOrThrow(za, zipPath);
}

#ifdef Q_OS_UNIX
QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The new file an archive synced once is written into, beside its place:
// it takes the archive's place only when complete and on the disk, and is
// removed when it never does.
class FileBeside {
public:
    explicit FileBeside(const QString &zipPath) : m_zipPath(zipPath), m_path(QFile::encodeName(zipPath))
    {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_temp = m_path + '.' + QByteArray::number(qint64(::getpid())) + '_' + QByteArray::number(attempt);
            // The mode as any new file of the process gets it.
            m_fd = ::open(m_temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            throw KvException(QStringLiteral("zip: cannot create ") + zipPath + QStringLiteral(": ")
                              + systemErrorText(errno));
    }
    ~FileBeside()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temp.isEmpty())
            ::unlink(m_temp.constData());
    }
    FileBeside(const FileBeside &) = delete;
    FileBeside &operator=(const FileBeside &) = delete;

    int fd() const { return m_fd; }
    QString tempPath() const { return QFile::decodeName(m_temp); }

    // After another writer replaced the file under its name.
    void reopen()
    {
        ::close(m_fd);
        m_fd = ::open(m_temp.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail(errno);
    }
    // The one sync, then the archive's place.
    void commit()
    {
        if (::fdatasync(m_fd) != 0)
            fail(errno);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail(errno);
        if (::rename(m_temp.constData(), m_path.constData()) != 0)
            fail(errno);
        m_temp.clear();
    }
    [[noreturn]] void fail(int error) const
    {
        throw KvException(QStringLiteral("zip: cannot write ") + m_zipPath + QStringLiteral(": ")
                          + systemErrorText(error));
    }

private:
    QString m_zipPath;
    QByteArray m_path;
    QByteArray m_temp;
    int m_fd = -1;
};

// Whether an archive of these entries can be written by StoredArchive: all
// stored, under names libzip writes as they stand (plain ASCII, no folder,
// none twice). Anything else is left to libzip.
bool isPlainStoredArchive(const std::vector<FileEntry> &entries)
{
    if (entries.size() >= 0xffff)
        return false;
    QSet<QString> names;
    for (const FileEntry &entry : entries) {
        const QString &name = entry.name;
        if (!isStoredName(name) || name.isEmpty() || name.size() > 0xffff || name.endsWith(QLatin1Char('/'))
            || names.contains(name))
            return false;
        for (const QChar c : name)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return false;
        names.insert(name);
    }
    return true;
}

void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A record of the archive begins with "PK" and two bytes of its kind.
QByteArray recordSignature(char first, char second)
{
    return QByteArray("PK") + first + second;
}

// The fields a stored entry's local and central headers share, from the
// version needed to the length of the extra fields (none).
void putEntryFields(QByteArray &out, quint16 time, quint16 date, quint32 crc, quint32 size, const QByteArray &name)
{
    putLe(out, 10, 2);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, time, 2);
    putLe(out, date, 2);
    putLe(out, crc, 4);
    putLe(out, size, 4);
    putLe(out, size, 4);
    putLe(out, quint32(name.size()), 2);
    putLe(out, 0, 2);
}

// The time and date of an entry, in the local time of the DOS layout, as
// libzip writes them: years before 1980 count as 1980.
std::pair<quint16, quint16> dosTime(time_t mtime)
{
    struct tm local;
    if (!::localtime_r(&mtime, &local))
        return {0, quint16((1 << 5) + 1)};
    const int year = std::max(local.tm_year, 80);
    return {quint16((local.tm_hour << 11) + (local.tm_min << 5) + (local.tm_sec >> 1)),
            quint16(((year + 1900 - 1980) << 9) + ((local.tm_mon + 1) << 5) + local.tm_mday)};
}

// An archive whose entries are all stored, written straight into its file
// in libzip's own layout, byte for byte: each file is read once, in one
// piece when it fits, straight into the buffer the archive is written from,
// its checksum taken there; the sizes are known before its header is
// written, and the checksum is filled in while the header is still in the
// buffer. The file is handed to the disk a megabyte at a time as it grows,
// so that the one sync at the end has little left to wait for; a header
// not yet complete is never handed over, so no page goes to the disk twice.
class StoredArchive {
public:
    explicit StoredArchive(FileBeside &file) : m_file(file), m_buffer(new char[kPiece]) {}

    // False when the archive would outgrow the plain layout: libzip writes
    // it then, with its extensions for large archives.
    bool write(const std::vector<FileEntry> &entries)
    {
        QByteArray central;
        for (const FileEntry &entry : entries)
            if (!add(entry, central))
                return false;
        const quint64 centralAt = offset();
        QByteArray end;
        end += recordSignature(5, 6);
        putLe(end, 0, 4);
        putLe(end, quint32(entries.size()), 2);
        putLe(end, quint32(entries.size()), 2);
        putLe(end, quint32(central.size()), 4);
        putLe(end, quint32(centralAt), 4);
        putLe(end, 0, 2);
        append(central);
        append(end);
        flush();
        return true;
    }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;
    static constexpr quint64 kHandOver = quint64(1) << 20;
    // Pages are at most this large: a header is never in a page handed over.
    static constexpr quint64 kPageMask = ~quint64(0xffff);
    // Well inside the plain layout's four gigabytes.
    static constexpr quint64 kPlainLimit = (quint64(1) << 31) - 1;

    FileBeside &m_file;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
    // Where the buffer's first byte goes in the file.
    quint64 m_flushed = 0;
    quint64 m_handed = 0;
    // The header whose checksum is not in yet.
    std::optional<quint64> m_open;

    quint64 offset() const { return m_flushed + quint64(m_used); }

    void flush()
    {
        for (qsizetype done = 0; done < m_used;) {
            const ssize_t n = ::write(m_file.fd(), m_buffer.get() + done, size_t(m_used - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_file.fail(n < 0 ? errno : EIO);
            done += qsizetype(n);
        }
        m_flushed += quint64(m_used);
        m_used = 0;
#ifdef Q_OS_LINUX
        const quint64 ready = m_open ? (*m_open & kPageMask) : m_flushed;
        if (ready >= m_handed + kHandOver) {
            ::sync_file_range(m_file.fd(), off_t(m_handed), off_t(ready - m_handed), SYNC_FILE_RANGE_WRITE);
            m_handed = ready;
        }
#endif
    }
    void append(const QByteArray &bytes)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            if (m_used == kPiece)
                flush();
            const qsizetype n = std::min(bytes.size() - done, kPiece - m_used);
            std::memcpy(m_buffer.get() + m_used, bytes.constData() + done, size_t(n));
            m_used += n;
            done += n;
        }
    }
    void fillChecksum(quint64 header, quint32 crc)
    {
        char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((crc >> (8 * i)) & 0xff);
        const quint64 at = header + 14;
        if (at >= m_flushed) {
            std::memcpy(m_buffer.get() + (at - m_flushed), bytes, 4);
            return;
        }
        // A file larger than the buffer: its header was written already,
        // and stays in memory until this fills it in.
        if (::pwrite(m_file.fd(), bytes, 4, off_t(at)) != 4)
            m_file.fail(errno);
    }
    bool add(const FileEntry &entry, QByteArray &central)
    {
        const int in = ::open(QFile::encodeName(entry.path).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            throw KvException(QStringLiteral("zip: cannot read ") + entry.path + QStringLiteral(": ")
                              + systemErrorText(errno));
        const auto closeIn = qScopeGuard([in] { ::close(in); });
        struct stat st;
        if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
            throw KvException(QStringLiteral("zip: not a file: ") + entry.path);
        const QByteArray name = entry.name.toLatin1();
        const quint64 size = quint64(st.st_size);
        const quint64 header = offset();
        if (header + 30 + quint64(name.size()) + size + quint64(central.size()) + 46 + quint64(name.size()) + 22
            > kPlainLimit)
            return false;
        const auto [time, date] = dosTime(st.st_mtime);
        QByteArray local;
        local += recordSignature(3, 4);
        putEntryFields(local, time, date, 0, quint32(size), name);
        local += name;
        // The header is whole in the buffer, or whole in the file, when its
        // checksum is filled in.
        if (kPiece - m_used < local.size())
            flush();
        m_open = header;
        append(local);

        uLong crc = ::crc32_z(0, nullptr, 0);
        for (quint64 left = size; left > 0;) {
            if (m_used == kPiece)
                flush();
            const size_t want = size_t(std::min<quint64>(left, quint64(kPiece - m_used)));
            const ssize_t n = ::read(in, m_buffer.get() + m_used, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw KvException(QStringLiteral("zip: cannot read ") + entry.path + QStringLiteral(": ")
                                  + systemErrorText(errno));
            if (n == 0)
                throw KvException(QStringLiteral("zip: file shrank while packed: ") + entry.path);
            crc = ::crc32_z(crc, reinterpret_cast<const Bytef *>(m_buffer.get() + m_used), size_t(n));
            m_used += qsizetype(n);
            left -= quint64(n);
        }
        fillChecksum(header, quint32(crc));
        m_open.reset();

        // Made by libzip's version 6.3 on Unix, with the file's mode.
        central += recordSignature(1, 2);
        putLe(central, 0x033f, 2);
        putEntryFields(central, time, date, quint32(crc), quint32(size), name);
        putLe(central, 0, 2);
        putLe(central, 0, 2);
        putLe(central, 0, 2);
        putLe(central, quint32(st.st_mode) << 16, 4);
        putLe(central, quint32(header), 4);
        central += name;
        return true;
    }
};

void zipFilesSynced(const std::vector<FileEntry> &entries, const QString &zipPath)
{
    FileBeside file(zipPath);
    if (isPlainStoredArchive(entries) && StoredArchive(file).write(entries)) {
        file.commit();
        return;
    }
    // libzip writes the file anew under its name, through a file of its own.
    zipWithLibzip(entries, file.tempPath());
    file.reopen();
    file.commit();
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
    if (sync == Sync::Once) {
        zipFilesSynced(entries, zipPath);
        return;
    }
#else
    (void)sync;
#endif
    zipWithLibzip(entries, zipPath);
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
