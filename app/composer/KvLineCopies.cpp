#include "composer/KvLineCopies.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviews.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"
#include "utils/KvZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace KvLineCopies {

namespace {

const QString kPreviewFolderName = QStringLiteral("preview");

QString lineCopyCleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isProjectName(const QString &name)
{
    return KvFiles::isPlainName(name);
}

bool isArchiveName(const QString &name)
{
    return name.endsWith(QLatin1String(".xps"), Qt::CaseInsensitive) && name.size() > 4;
}

// Where an archive lies, judged by the real file.
struct Place {
    QString project;
    // The line's copy folder; empty for an archive an earlier version kept
    // beside the previews.
    QString copyFolder;
    QString real;
};

std::optional<Place> archivePlace(const QString &root, const QString &archive)
{
    const std::optional<QStringList> steps = KvFiles::realStepsBelow(root, archive);
    if (!steps || !QFileInfo(archive).isFile() || !isArchiveName(steps->back()))
        return std::nullopt;
    const QStringList &s = *steps;
    if (s.size() == 3 && isProjectName(s[0]) && s[1] == kPreviewFolderName)
        return Place{s[0], QString(), QFileInfo(archive).canonicalFilePath()};
    if (s.size() == 4 && isProjectName(s[0]) && s[1] == kPreviewFolderName && isCopyFolder(s[2]))
        return Place{s[0], s[2], QFileInfo(archive).canonicalFilePath()};
    return std::nullopt;
}

// A line's copy folder, as its real path, when `folder` is one.
std::optional<QString> realCopyFolder(const QString &root, const QString &folder)
{
    const std::optional<QStringList> steps = KvFiles::realStepsBelow(root, folder);
    if (!steps || steps->size() != 3 || !isProjectName(steps->at(0)) || steps->at(1) != kPreviewFolderName
        || !isCopyFolder(steps->at(2)) || !QFileInfo(folder).isDir())
        return std::nullopt;
    return QFileInfo(folder).canonicalFilePath();
}

// Every form a named archive may be met in: as written, and as the real
// file (or the real folder it would lie in, when the file is gone).
QStringList namedForms(const QStringList &named)
{
    QStringList out;
    for (const QString &path : named) {
        if (path.isEmpty())
            continue;
        out << lineCopyCleanPath(path);
        const QFileInfo info(path);
        if (const QString real = info.canonicalFilePath(); !real.isEmpty())
            out << real;
        else if (const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath(); !folder.isEmpty())
            out << folder + QLatin1Char('/') + info.fileName();
    }
    out.removeDuplicates();
    return out;
}

bool namesInside(const QStringList &forms, const QString &folder)
{
    return std::any_of(forms.begin(), forms.end(),
                       [&](const QString &f) { return f.startsWith(folder + QLatin1Char('/')); });
}

// Deletes the folder's regular files and folders, never following a link;
// the folder goes when nothing else was in it.
bool removeOwnFolder(const QString &folder)
{
    bool whole = true;
    const auto entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink())
            whole = false;
        else if (info.isDir())
            whole = removeOwnFolder(info.absoluteFilePath()) && whole;
        else if (info.isFile())
            whole = QFile::remove(info.absoluteFilePath()) && whole;
        else
            whole = false;
    }
    return whole && QDir().rmdir(folder);
}

// Removes what `gone` names when nothing of `forms` lies in it; a copy
// folder is removed once.
void removeIfUnnamed(const QString &root, const QString &archive, const QStringList &forms, QStringList &removed,
                     QStringList &errors)
{
    if (const std::optional<Place> place = archivePlace(root, archive); place && place->copyFolder.isEmpty()) {
        if (forms.contains(place->real) || forms.contains(lineCopyCleanPath(archive)))
            return;
        if (!QFile::remove(place->real))
            errors << archive + QStringLiteral(" - not removed");
        return;
    }
    // A copy's folder is judged apart from its archive, which may be gone.
    const QString folder = QFileInfo(archive).absolutePath();
    const std::optional<QString> real = realCopyFolder(root, folder);
    if (!real || removed.contains(*real))
        return;
    if (namesInside(forms, *real) || namesInside(forms, lineCopyCleanPath(folder)))
        return;
    removed << *real;
    if (!removeOwnFolder(*real))
        errors << folder + QStringLiteral(" - not removed whole");
}

} // namespace

QString folderName(const QString &lineId)
{
    // A line stored by hand or by another program may carry any text as its
    // identifier: only a plain one becomes part of a folder name.
    const bool plain = composerpages::isPlainIdentifier(lineId) && lineId.size() <= 64;
    return QStringLiteral("cart_") + (plain ? lineId : KvIds::md5Hex(lineId.toUtf8()));
}

bool isCopyFolder(const QString &name)
{
    return name.startsWith(QLatin1String("cart_"));
}

bool isCartEntry(const QString &name, bool isFolder)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList steps = name.split(separators, Qt::SkipEmptyParts);
    steps.removeAll(QStringLiteral("."));
    if (steps.size() < 2 || steps[0] != kPreviewFolderName)
        return false;
    if (isCopyFolder(steps[1]))
        return steps.size() > 2 || isFolder;
    return steps.size() == 2 && !isFolder && isArchiveName(steps[1]);
}

QStringList archivesOf(const ModelItemPreOrder &line)
{
    QStringList out;
    if (line.kv_photos)
        for (const KvPhotoPtr &photo : *line.kv_photos)
            if (photo && isArchiveName(QFileInfo(photo->FullPath_ORIG).fileName()))
                out << photo->FullPath_ORIG;
    return out;
}

QString make(const QString &root, const QString &folderProject, const QString &lineId, QString *error)
{
    const auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    const QString preview = composerpreviews::realPreviewFolder(root, folderProject);
    if (preview.isEmpty())
        return failed(QStringLiteral("no preview folder of the project's own, reached through no link"));
    // A new folder each time: the line this one replaces keeps its own until
    // the cart has taken the new one.
    const QString name = KvFiles::uniqueName(preview, folderName(lineId));
    if (!QDir(preview).mkdir(name))
        return failed(QStringLiteral("cannot create ") + preview + name);
    const QString copy = preview + name;
    // libzip packs the previews into the archive, written once and synced
    // once: the line's for good.
    QString archive;
    QString why = QStringLiteral("no archive");
    try {
        archive = composerpreviews::packArchive(preview, copy + QLatin1Char('/') + folderProject + QStringLiteral(".xps"),
                                                KvZip::Sync::Once);
    } catch (const std::exception &e) {
        archive.clear();
        why = QString::fromUtf8(e.what());
    }
    if (!archive.isEmpty())
        return archive;
    removeOwnFolder(copy);
    return failed(why);
}

QString fault(const QString &root, const QString &archive, const QString &folderProject, const QString &lineId,
              const QStringList &others)
{
    if (archive.isEmpty())
        return QStringLiteral("no archive");
    if (!QFileInfo(archive).isFile())
        return QStringLiteral("archive missing: ") + archive;
    const std::optional<Place> place = archivePlace(root, archive);
    if (!place)
        return QStringLiteral("archive outside the documents' preview folders, or reached through a link: ")
            + archive;
    if (place->project != folderProject)
        return QStringLiteral("archive of another project: ") + archive;
    if (!place->copyFolder.isEmpty()) {
        const QString own = folderName(lineId);
        if (place->copyFolder != own && !place->copyFolder.startsWith(own + QLatin1Char('_')))
            return QStringLiteral("archive of another line: ") + archive;
    }
    const QStringList forms = namedForms(others);
    if (forms.contains(place->real))
        return QStringLiteral("archive named by another line: ") + archive;
    if (!KvZip::isReadable(place->real))
        return QStringLiteral("archive unreadable: ") + archive;
    return {};
}

QStringList removeUnnamed(const QString &root, const QStringList &gone, const QStringList &named)
{
    QStringList errors;
    QStringList removed;
    const QStringList forms = namedForms(named);
    for (const QString &archive : gone)
        removeIfUnnamed(root, archive, forms, removed, errors);
    return errors;
}

QStringList removeUnnamedOf(const QString &root, const QString &folderProject, const QStringList &named)
{
    const QString preview = composerpreviews::realPreviewFolder(root, folderProject);
    if (preview.isEmpty())
        return {};
    QStringList candidates;
    const auto entries =
        QDir(preview).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink())
            continue;
        if (info.isDir() && isCopyFolder(info.fileName()))
            // Whatever the copy holds, it is judged as its folder.
            candidates << info.absoluteFilePath() + QStringLiteral("/") + folderProject + QStringLiteral(".xps");
        else if (info.isFile() && isArchiveName(info.fileName()))
            candidates << info.absoluteFilePath();
    }
    return removeUnnamed(root, candidates, named);
}

QStringList removeStaleTemporaries(const QString &root, const QDateTime &before)
{
    QStringList removed;
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return removed;
    // Listings skip links by the entries' types, which the listing itself
    // gives: nothing is asked of a file until its name is a temporary's.
    constexpr QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    const QDir rootDir(root);
    for (const QString &project : rootDir.entryList(folders)) {
        const QString preview = rootDir.filePath(project) + QLatin1Char('/') + kPreviewFolderName;
        if (QFileInfo(preview).isSymLink())
            continue;
        const QDir previewDir(preview);
        for (const QString &copy : previewDir.entryList({QStringLiteral("cart_*")}, folders)) {
            if (!isCopyFolder(copy))
                continue;
            const QDir copyDir(previewDir.filePath(copy));
            const auto files = copyDir.entryList({QStringLiteral("*.xps.*")},
                                                 QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System);
            for (const QString &name : files) {
                const QString archive = name.left(name.lastIndexOf(QLatin1Char('.')));
                if (!isArchiveName(archive) || !KvZip::isSyncedArchiveTemporary(archive, name))
                    continue;
                const QString path = copyDir.filePath(name);
                // The real file, where its name says it lies: no link on
                // the way to it below the root.
                const std::optional<QStringList> steps = KvFiles::realStepsBelow(root, path);
                if (!steps || *steps != QStringList{project, kPreviewFolderName, copy, name})
                    continue;
                const QFileInfo info(path);
                if (info.isSymLink() || !info.isFile() || info.lastModified() >= before)
                    continue;
                if (QFile::remove(path))
                    removed << path;
            }
        }
    }
    return removed;
}

} // namespace KvLineCopies
