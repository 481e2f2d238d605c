#include "utils/KvFiles.h"

#include "config/KvSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace KvFiles {

namespace {

// A temporary's name: a fixed prefix and suffix that no copy made by hand
// carries, so the start-up clean-up can never mistake a user's backup
// ("kelvora_project_list.backup") for a write that was cut short.
const QString kTemporaryPrefix = QStringLiteral(".kvsave-");
const QString kTemporarySuffix = QStringLiteral(".kvtmp");

// A symbolic link is written through, as a plain save would: the link stays
// and its target gets the new content.
QString resolvedTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// A new, empty temporary beside `target`, opened for writing; created with
// O_EXCL semantics so an existing file is never reused.
bool openTemporary(const QString &target, QFile &file, QString *error)
{
    const QString folder = QFileInfo(target).absolutePath();
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString random;
        for (int i = 0; i < 8; ++i) {
            static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            random += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
        }
        file.setFileName(folder + QLatin1Char('/') + kTemporaryPrefix + random + kTemporarySuffix);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!QFileInfo::exists(file.fileName()))
            break;
    }
    if (error)
        *error = file.errorString();
    return false;
}

bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

} // namespace

bool isAtomicWriteTemporary(const QString &fileName)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(kTemporaryPrefix) + QStringLiteral("[A-Za-z0-9]{8}")
        + QRegularExpression::escape(kTemporarySuffix)));
    return pattern.match(fileName).hasMatch();
}

bool writeAtomic(const QString &path, const std::function<bool(QIODevice &)> &writer, QString *error)
{
    const QString target = resolvedTarget(path);
    const QFileInfo existing(target);
    if (existing.exists() && (!existing.isFile() || !existing.isWritable())) {
        if (error)
            *error = QStringLiteral("the file cannot be replaced");
        return false;
    }
    QFile file;
    if (!openTemporary(target, file, error))
        return false;
    const QString temporary = file.fileName();
    auto fail = [&](const QString &why) {
        file.close();
        QFile::remove(temporary);
        if (error)
            *error = why;
        return false;
    };
    bool ok = false;
    try {
        ok = writer(file);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        return fail(QStringLiteral("write cancelled"));
    if (file.error() != QFileDevice::NoError || !syncToDisk(file))
        return fail(file.errorString());
    file.close();
    if (existing.exists())
        QFile::setPermissions(temporary, existing.permissions());
    std::error_code renamed;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), renamed);
    if (renamed) {
        QFile::remove(temporary);
        if (error)
            *error = QString::fromStdString(renamed.message());
        return false;
    }
    return true;
}

bool writeAtomic(const QString &path, const QByteArray &data, QString *error)
{
    return writeAtomic(
        path, [&](QIODevice &dev) { return dev.write(data) == data.size(); }, error);
}

bool writeWhole(const QString &path, const QByteArray &data, QString *error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() && file.flush()) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    if (error)
        *error = file.errorString();
    file.close();
    QFile::remove(path);
    return false;
}

namespace {

// Canonical form of a path that may not exist yet: resolve the deepest
// existing ancestor, then append the remaining plain components. A link
// whose target does not exist (yet) has no canonical form: the empty text,
// since a write through it would create its target wherever it points.
QString canonicalLoose(const QString &path)
{
    QString probe = QDir::cleanPath(QDir(path).absolutePath());
    QStringList rest;
    for (;;) {
        const QFileInfo info(probe);
        const QString canon = info.canonicalFilePath();
        if (canon.isEmpty() && info.isSymLink())
            return QString();
        if (!canon.isEmpty()) {
            QString out = canon;
            for (auto it = rest.crbegin(); it != rest.crend(); ++it)
                out += QLatin1Char('/') + *it;
            return QDir::cleanPath(out);
        }
        if (probe == QLatin1String("/"))
            return QString();
        const int slash = probe.lastIndexOf(QLatin1Char('/'));
        rest << probe.mid(slash + 1);
        probe = slash == 0 ? QStringLiteral("/") : probe.left(slash);
    }
}

bool hasParentStep(const QString &path)
{
    const auto parts = QStringView(path).split(QLatin1Char('/'));
    for (const auto &part : parts)
        if (part == QLatin1String(".."))
            return true;
    return false;
}

} // namespace

bool isInside(const QString &root, const QString &candidate, bool allowRoot)
{
    // A ".." step is refused outright: resolved lexically it could hide a
    // symbolic link that the system would follow.
    if (root.isEmpty() || candidate.isEmpty() || hasParentStep(candidate))
        return false;
    const QString canonRoot = QFileInfo(root).canonicalFilePath();
    if (canonRoot.isEmpty())
        return false;
    const QString canonCandidate = canonicalLoose(candidate);
    if (canonCandidate.isEmpty())
        return false;
    if (canonCandidate == canonRoot)
        return allowRoot;
    const QString prefix = canonRoot.endsWith(QLatin1Char('/')) ? canonRoot : canonRoot + QLatin1Char('/');
    return canonCandidate.startsWith(prefix);
}

namespace {

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// `path` relative to `base`, or none when it does not lie below it.
std::optional<QString> relativeBelow(const QString &base, const QString &path)
{
    if (base.isEmpty() || !path.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    return path.mid(base.size() + 1);
}

} // namespace

std::optional<QStringList> realStepsBelow(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty() || !QFileInfo(path).isAbsolute())
        return std::nullopt;
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    if (realRoot.isEmpty() || real.isEmpty())
        return std::nullopt;
    const std::optional<QString> realPart = relativeBelow(realRoot, real);
    if (!realPart)
        return std::nullopt;
    // The path as written names the same steps: a link anywhere below the
    // root would make them differ.
    const QString text = cleanAbsolute(path);
    std::optional<QString> textPart = relativeBelow(cleanAbsolute(root), text);
    if (!textPart)
        textPart = relativeBelow(realRoot, text);
    if (!textPart || *textPart != *realPart)
        return std::nullopt;
    return realPart->split(QLatin1Char('/'));
}

namespace {

// True when every step of `path` below `root` is a real folder, none a
// symbolic link, seen with one lstat each: the path's real steps are then
// the steps as written, which is what realStepsBelow finds out by resolving
// the root and the whole path. Only plainly written paths are looked at so
// (no ".", "..", doubled or missing separator, in the root either): for
// anything else, or anything not found so, false, and the caller resolves.
bool plainRealFoldersBelow(const QString &root, const QString &path)
{
#ifdef Q_OS_UNIX
    QString base = root;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || QDir::cleanPath(base) != base
        || !path.startsWith(base + QLatin1Char('/')) || QDir::cleanPath(path) != path)
        return false;
    const QStringList steps = path.mid(base.size() + 1).split(QLatin1Char('/'));
    QString walked = base;
    for (const QString &step : steps) {
        if (!isPlainName(step))
            return false;
        walked += QLatin1Char('/') + step;
        struct stat seen {};
        if (::lstat(QFile::encodeName(walked).constData(), &seen) != 0 || !S_ISDIR(seen.st_mode))
            return false;
    }
    return true;
#else
    Q_UNUSED(root);
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

QString ownFolderIn(const QString &root, const QString &parent, const QString &name)
{
    // As a preview run finds it for each picture after the first: the
    // project's folder and this one real folders. Resolving both paths
    // whole, every time, kept the kernel busy walking the same folders.
    const QString folder = QDir(parent).filePath(name);
    if (isPlainName(name) && plainRealFoldersBelow(root, folder))
        return folder;
    const std::optional<QStringList> above = realStepsBelow(root, parent);
    if (!above || !isPlainName(name) || !QFileInfo(parent).isDir())
        return {};
    // A link there would take every write elsewhere: only the link goes.
    // Workers writing pictures of the same folder make sure of it side by
    // side: a removal or a making that another did first is no failure.
    if (QFileInfo(folder).isSymLink() && !QFile::remove(folder) && QFileInfo(folder).isSymLink())
        return {};
    if (!QFileInfo(folder).isDir() && !QDir(parent).mkdir(name) && !QFileInfo(folder).isDir())
        return {};
    const std::optional<QStringList> steps = realStepsBelow(root, folder);
    if (!steps || *steps != *above + QStringList{name})
        return {};
    return folder;
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool removeFolderUnderRoot(const QString &documentsRoot, const QString &name)
{
    if (!isPlainName(name))
        return false;
    const QString path = QDir(documentsRoot).filePath(name);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return false;
    if (!isInside(documentsRoot, path))
        return false;
    return QDir(path).removeRecursively();
}

QString uniqueName(const QString &folder, const QString &base)
{
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(base)))
        return base;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? base.left(dot) : base;
    const QString ext = dot > 0 ? base.mid(dot) : QString();
    for (int i = 1;; ++i) {
        const QString name = stem + QLatin1Char('_') + QString::number(i) + ext;
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}

} // namespace KvFiles

namespace KvLinks {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isOpenable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool isLabHost(const QUrl &url)
{
    if (!isOpenable(url))
        return false;
    const KvSettings &s = KvSettings::current();
    for (const QString &configured : {s.webSiteHost, s.backendRoot}) {
        const QUrl lab(configured);
        if (lab.isValid() && !lab.host().isEmpty() && lab.host().compare(url.host(), Qt::CaseInsensitive) == 0
            && lab.port() == url.port())
            return true;
    }
    return false;
}

} // namespace KvLinks
