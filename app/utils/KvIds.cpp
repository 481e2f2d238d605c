#include "utils/KvIds.h"

#include "config/KvSettings.h"
#include "utils/KvFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QHash>

#include <cctype>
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

// Digests of the photos kept in the documents folder survive the run in a
// small file of their own beside the stores, one line per digest:
//   md5 TAB size TAB mtime TAB ctime TAB inode TAB device TAB path
// Lines are only ever appended (a later line for a path wins), so a crash
// leaves at most one cut last line, which is skipped; no stored project or
// cart changes shape for it, and a version that does not know the file
// simply never reads it.
const QString kLastingName = QStringLiteral("kelvora_photo_digests");
// Beyond this many photos the table starts again empty; a digest that is
// missing only costs one more read of its file.
constexpr qsizetype kMaxLasting = 50000;

struct Lasting {
    QString file;
    QHash<QString, KnownDigest> table;
    qsizetype lines = 0;
    bool endsCut = false;
};

// The files read again this run, each with its stamp at that moment.
std::mutex againMutex;
QHash<QString, FileStamp> &readAgain()
{
    static QHash<QString, FileStamp> table;
    return table;
}

std::mutex lastingMutex;
Lasting &lasting()
{
    static Lasting state;
    return state;
}

QByteArray lastingLine(const QString &key, const KnownDigest &d)
{
    QByteArray line = d.md5.toLatin1();
    for (const qint64 n : {d.stamp.size, d.stamp.mtimeNs, d.stamp.ctimeNs, qint64(d.stamp.inode),
                           qint64(d.stamp.device)}) {
        line += '\t';
        line += QByteArray::number(n);
    }
    line += '\t';
    line += key.toUtf8();
    line += '\n';
    return line;
}

std::optional<std::pair<QString, KnownDigest>> parseLastingLine(QByteArrayView line)
{
    // Six fields, then the path: the rest of the line, tabs and all.
    QByteArrayView fields[6];
    qsizetype at = 0;
    for (QByteArrayView &field : fields) {
        const qsizetype tab = line.indexOf('\t', at);
        if (tab < 0)
            return std::nullopt;
        field = line.sliced(at, tab - at);
        at = tab + 1;
    }
    if (fields[0].size() != 32 || at >= line.size())
        return std::nullopt;
    for (const char c : fields[0])
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    qint64 numbers[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        numbers[i] = fields[i + 1].toByteArray().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    KnownDigest d;
    d.md5 = QString::fromLatin1(fields[0]);
    d.stamp.size = numbers[0];
    d.stamp.mtimeNs = numbers[1];
    d.stamp.ctimeNs = numbers[2];
    d.stamp.inode = quint64(numbers[3]);
    d.stamp.device = quint64(numbers[4]);
    return std::make_pair(QString::fromUtf8(line.sliced(at)), d);
}

// Brings the table in line with the documents folder of the moment (tests
// switch it). Called with lastingMutex held.
Lasting &lastingForNow()
{
    Lasting &state = lasting();
    const QString file = QDir(KvSettings::current().documentsPath()).filePath(kLastingName);
    if (file == state.file)
        return state;
    state = Lasting{};
    state.file = file;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return state;
    const QByteArray bytes = in.readAll();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            state.endsCut = true;
            break;
        }
        ++state.lines;
        if (auto entry = parseLastingLine(QByteArrayView(bytes).sliced(start, end - start)))
            state.table.insert(entry->first, entry->second);
        start = end + 1;
    }
    // Many lines for few photos (the same files stored again and again):
    // written again compactly, once, atomically.
    if (state.lines > 2 * state.table.size() + 256 || state.endsCut) {
        QByteArray compact;
        for (auto it = state.table.constBegin(); it != state.table.constEnd(); ++it)
            compact += lastingLine(it.key(), it.value());
        if (KvFiles::writeAtomic(file, compact)) {
            state.lines = state.table.size();
            state.endsCut = false;
        }
    }
    return state;
}

} // namespace

void rememberLastingMd5(const QString &path, const QString &md5)
{
    rememberMd5(path, md5);
    const std::optional<FileStamp> stamp = stampOf(path);
    const QString key = keyOf(path);
    if (!stamp || key.contains(QLatin1Char('\n')) || md5.size() != 32)
        return;
    const KnownDigest digest{*stamp, md5};
    const std::lock_guard lock(lastingMutex);
    Lasting &state = lastingForNow();
    if (state.table.size() >= kMaxLasting) {
        state.table.clear();
        if (KvFiles::writeAtomic(state.file, QByteArray())) {
            state.lines = 0;
            state.endsCut = false;
        }
    }
    QFile out(state.file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << "Photo digests cannot be kept:" << out.errorString();
        return;
    }
    QByteArray line = lastingLine(key, digest);
    if (state.endsCut)
        line.prepend('\n');
    if (out.write(line) == line.size()) {
        state.endsCut = false;
        ++state.lines;
        state.table.insert(key, digest);
    }
}

void forgetDigestsForTests()
{
    {
        const std::lock_guard lock(knownMutex);
        known().clear();
    }
    {
        const std::lock_guard lock(againMutex);
        readAgain().clear();
    }
    const std::lock_guard lock(lastingMutex);
    lasting() = Lasting{};
}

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
    const QString key = keyOf(path);
    {
        const std::lock_guard lock(knownMutex);
        const auto it = known().constFind(key);
        if (it != known().constEnd() && it->stamp == *stamp)
            return it->md5;
    }
    const std::lock_guard lock(lastingMutex);
    const Lasting &state = lastingForNow();
    const auto it = state.table.constFind(key);
    if (it == state.table.constEnd() || !(it->stamp == *stamp))
        return std::nullopt;
    return it->md5;
}

namespace {

// The digest of the file's bytes, read now; none when it cannot be read.
std::optional<QString> hashFile(const QString &path)
{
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
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

std::optional<QString> md5OfFile(const QString &path)
{
    if (std::optional<QString> md5 = knownMd5(path))
        return md5;
    const std::optional<FileStamp> before = stampOf(path);
    const std::optional<QString> md5 = hashFile(path);
    // Kept only when the file did not change while it was read.
    if (md5 && before && stampOf(path) == before)
        rememberMd5(path, *md5);
    return md5;
}

std::optional<QString> md5OfFileAgain(const QString &path)
{
    const std::optional<FileStamp> before = stampOf(path);
    if (!before)
        return std::nullopt;
    const QString key = keyOf(path);
    {
        const std::lock_guard lock(againMutex);
        const auto it = readAgain().constFind(key);
        if (it != readAgain().constEnd() && *it == *before)
            return std::nullopt;
        readAgain().insert(key, *before);
    }
    const std::optional<QString> md5 = hashFile(path);
    if (!md5 || stampOf(path) != before)
        return md5;
    // A line of the lasting store for this photo is replaced by appending
    // the right one (a later line wins); other files are known in memory.
    bool lasting = false;
    {
        const std::lock_guard lock(lastingMutex);
        lasting = lastingForNow().table.contains(key);
    }
    if (lasting)
        rememberLastingMd5(path, *md5);
    else
        rememberMd5(path, *md5);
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
