#include "utils/KvIds.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <sys/stat.h>

#include <uuid/uuid.h>

namespace KvIds {

QString uuidV1()
{
    uuid_t id;
    // A non-zero result only means the clock sequence could not be shared
    // safely between processes; the identifier is still a valid v1 UUID.
    (void)uuid_generate_time_safe(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return QString::fromLatin1(text);
}

namespace {

// What identifies a file's contents without reading them: a rewrite changes
// the size or the change time, a replacement the inode.
struct FileStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp &) const = default;
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStamp s;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

struct KnownDigest {
    FileStamp stamp;
    QString md5;
};

// Few entries: the photos of the orders being sent. Emptied when full.
constexpr qsizetype kMaxKnown = 4096;

std::mutex knownMutex;
QHash<QString, KnownDigest> &known()
{
    static QHash<QString, KnownDigest> table;
    return table;
}

QString keyOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

void rememberMd5(const QString &path, const QString &md5)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return;
    const std::lock_guard lock(knownMutex);
    if (known().size() >= kMaxKnown)
        known().clear();
    known().insert(keyOf(path), KnownDigest{*stamp, md5});
}

std::optional<QString> knownMd5(const QString &path)
{
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return std::nullopt;
    const std::lock_guard lock(knownMutex);
    const auto it = known().constFind(keyOf(path));
    if (it == known().constEnd() || !(it->stamp == *stamp))
        return std::nullopt;
    return it->md5;
}

std::optional<QString> md5OfFile(const QString &path)
{
    if (std::optional<QString> md5 = knownMd5(path))
        return md5;
    const std::optional<FileStamp> before = stampOf(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk;
    chunk.resize(1 << 20);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    const QString md5 = QString::fromLatin1(hash.result().toHex());
    // Kept only when the file did not change while it was read.
    if (before && stampOf(path) == before)
        rememberMd5(path, md5);
    return md5;
}

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString toBase64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace KvIds
