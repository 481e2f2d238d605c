#include "utils/KvFiles.h"

#include "config/KvSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>

namespace KvFiles {

bool writeAtomic(const QString &path, const std::function<bool(QIODevice &)> &writer, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool ok = false;
    try {
        ok = writer(file);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("write cancelled");
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeAtomic(const QString &path, const QByteArray &data, QString *error)
{
    return writeAtomic(
        path, [&](QIODevice &dev) { return dev.write(data) == data.size(); }, error);
}

namespace {

// Canonical form of a path that may not exist yet: resolve the deepest
// existing ancestor, then append the remaining plain components.
QString canonicalLoose(const QString &path)
{
    QString probe = QDir::cleanPath(QDir(path).absolutePath());
    QStringList rest;
    for (;;) {
        const QString canon = QFileInfo(probe).canonicalFilePath();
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

namespace {
bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

bool isOpenable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopback(url.host());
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
