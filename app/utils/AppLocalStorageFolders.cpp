/*
 * Keeps the application's folders on disk: the storage root under the documents path, its TEMP
 * folder, one folder per project and the previews inside it. The root is cached in
 * ConstantsKv::PathDocumentsStorage, which createFolderRoot fills; createFolderProject and
 * getFullPathTemp call it when the cache is empty, while getFullPathPreview only reads the cache.
 * The rest is upkeep: clearing leftover temporaries, backing up the project list and deleting
 * folders nobody refers to. The two clean-up routines ask folderDeletionAllowed first, because a
 * store that could not be read makes used folders look abandoned.
 */
#include "utils/AppLocalStorage.h"

#include "composer/models/ProjectComposerModel.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Used both to build the root path and, in DeleteDirectory, to recognise it before deleting, so
// the two cannot drift apart.
const QString kRootName = QStringLiteral("KelvoraSoftwareStorage");
const QString kProjectListStore = QStringLiteral("kelvora_project_list");

void sendLog(qint64 code, const QString &message, const char *operation)
{
    KvDataLog::start(code, message, QStringLiteral("AppLocalStorage"), QString::fromLatin1(operation));
}

// Built from the settings on each call, whatever the cache holds. The trailing slash matters:
// callers append names such as "TEMP/" directly.
QString freshRootPath()
{
    return KvSettings::current().documentsPath() + QLatin1Char('/') + kRootName + QLatin1Char('/');
}

} // namespace

QString AppLocalStorage::rootPathFromSettings()
{
    return freshRootPath();
}

// Refuses as soon as either store has a damaged copy set aside, since the projects listed in that
// copy still own folders that no readable list mentions.
bool AppLocalStorage::folderDeletionAllowed()
{
    for (const QString &name : {storage, kProjectListStore}) {
        const QString path = QDir(KvSettings::current().documentsPath()).filePath(name);
        // The paths moved aside cover all stores, so each is matched by directory and by a file
        // name that begins with the store's name; a suffix added when it was moved does not
        // matter.
        for (const QString &aside : KvKeyValueStore::movedAsideThisRun())
            if (QFileInfo(aside).absolutePath() == QFileInfo(path).absolutePath()
                && QFileInfo(aside).fileName().startsWith(name))
                return false;
        if (!KvKeyValueStore::keptAsideCopies(name).isEmpty())
            return false;
    }
    return true;
}

// Gives the notice once per run and an empty string afterwards. The flag is set only when there is
// something to tell, so a call made before any store was moved aside does not use the notice up.
QString AppLocalStorage::takeDamagedStoreNotice()
{
    const QStringList moved = KvKeyValueStore::movedAsideThisRun();
    if (moved.isEmpty() || s_damageNoticeTaken)
        return QString();
    s_damageNoticeTaken = true;
    QStringList names;
    for (const QString &path : moved)
        names << QDir::toNativeSeparators(path);
    return QString::fromUtf8(
               "Non è stato possibile leggere un elenco salvato. Il file è stato conservato com'era in:\n")
        + names.join(QLatin1Char('\n')) + QString::fromUtf8("\nNessuna cartella di progetto è stata eliminata.");
}

void AppLocalStorage::removeStaleStoreTemporaries(const QDateTime &runStart)
{
    // A write killed in the middle leaves its temporary beside the store.
    // Only names that the atomic writes themselves give are touched: a copy
    // the user or a support person made ("kelvora_project_list.backup")
    // stays, whatever it is called.
    const QDir dir(KvSettings::current().documentsPath());
    // Lists the documents folder itself without descending, so files inside project folders are
    // out of reach here.
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files) {
        if (!KvFiles::isAtomicWriteTemporary(file.fileName()) || file.isSymLink())
            continue;
        // Only files last changed before this run began are removed; a newer one may belong to a
        // write still in progress.
        if (file.lastModified() < runStart && QFile::remove(file.absoluteFilePath()))
            qInfo().noquote() << "Removed a temporary file left by an interrupted write:" << file.fileName();
    }
}

// Joins the parts without zero padding: 5 March 2024 at 09:07:02 gives "202435972". Different
// moments can therefore give the same digits (1 November and 11 January both start "2024111"),
// which is why callers pass the result through KvFiles::uniqueName.
QString AppLocalStorage::folderNameFor(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day()) + QString::number(h.hour())
        + QString::number(h.minute()) + QString::number(h.second());
}

// A copy on every co_return: QCoro's promise moves from a non-const lvalue,
// which would empty the cached root.
QCoro::Task<QString> AppLocalStorage::createFolderRoot()
{
    // A cached root is returned as it is, without looking at the disk, so whoever deletes the
    // folder must also clear the cache.
    if (!ConstantsKv::PathDocumentsStorage.isEmpty())
        co_return QString(ConstantsKv::PathDocumentsStorage);
    const QString root = freshRootPath();
    // mkpath also succeeds when the folder already exists, so a later launch takes this same path.
    if (!QDir().mkpath(root)) {
        sendLog(KvDataLog::CodeLogError_GenericCatch, QStringLiteral("Error: cannot create ") + root,
                "createFolderRoot");
        co_return QString();
    }
    ConstantsKv::PathDocumentsStorage = root;
    if (!QDir().mkpath(root + QStringLiteral("TEMP/"))) {
        sendLog(KvDataLog::CodeLogError_GenericCatch,
                QStringLiteral("Error: cannot create ") + root + QStringLiteral("TEMP/"), "createFolderRoot");
        co_return QString();
    }
    co_return QString(ConstantsKv::PathDocumentsStorage);
}

QCoro::Task<QString> AppLocalStorage::createFolderProject()
{
    if (ConstantsKv::PathDocumentsStorage.isEmpty())
        co_await createFolderRoot();
    // Read from the cache, not from the call's result: createFolderRoot also returns an empty
    // string when only TEMP fails, and the root is usable by then.
    const QString root = ConstantsKv::PathDocumentsStorage;
    if (root.isEmpty()) {
        sendLog(KvDataLog::CodeLogError_CreateFolderProject, QStringLiteral("Error: no documents root"),
                "createFolderProject");
        co_return QString();
    }
    // Two projects started within the same second must not share a folder:
    // deleting one would take the other's photos with it.
    const QString name = KvFiles::uniqueName(root, folderNameFor(QDateTime::currentDateTime()));
    const QString path = root + name + QLatin1Char('/');
    if (!QDir().mkpath(path)) {
        sendLog(KvDataLog::CodeLogError_CreateFolderProject, QStringLiteral("Error: cannot create ") + path,
                "createFolderProject");
        co_return QString();
    }
    co_return path;
}

// Takes the last non-empty segment, so a trailing slash does no harm: "root/202435972/" and
// "root/202435972" both give "202435972". An empty path, or one of slashes only, gives an empty
// string.
QString AppLocalStorage::getFolderProjectName(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QCoro::Task<QString> AppLocalStorage::getFullPathTemp(bool addRandom, bool isPNG)
{
    if (ConstantsKv::PathDocumentsStorage.isEmpty())
        co_await createFolderRoot();
    QString name = folderNameFor(QDateTime::currentDateTime());
    // bounded(900) yields 0 to 899, so the suffix always has three digits, 100 to 999, as in
    // "202435972.417.jpg".
    if (addRandom)
        name += QLatin1Char('.') + QString::number(100 + QRandomGenerator::global()->bounded(900));
    name += isPNG ? QStringLiteral(".png") : QStringLiteral(".jpg");
    const QString folder = ConstantsKv::PathDocumentsStorage + QStringLiteral("TEMP/");
    // TEMP is made again on demand, since it may have gone since the root was cached. Failure here
    // throws, unlike the folder creators above, which log and return an empty string.
    if (!QDir().mkpath(folder))
        throw KvException(QStringLiteral("cannot create ") + folder);
    co_return folder + KvFiles::uniqueName(folder, name);
}

QCoro::Task<QString> AppLocalStorage::getFullPathPreview(qint64 pageNumber, QString folderProject,
                                                         std::optional<QString> textId)
{
    const QString root = ConstantsKv::PathDocumentsStorage;
    if (root.isEmpty())
        co_return QString();
    // The name is about to be joined to the root, so it must be a single folder name and not a
    // path leading elsewhere.
    if (!KvFiles::isPlainName(folderProject))
        throw KvException(QStringLiteral("not a project folder name: ") + folderProject);
    const QString projectFolder = root + folderProject + QLatin1Char('/');
    if (!QFileInfo(projectFolder).isDir())
        throw KvException(QStringLiteral("project folder not found: ") + projectFolder);
    // Previews are written only into the project's own folder: a link in
    // its place gives way to a real folder, so nothing outside the project
    // is written and the run's cleaning reaches what it wrote before.
    const QString folder = KvFiles::ownFolderIn(root, projectFolder, QStringLiteral("preview"));
    if (folder.isEmpty())
        throw KvException(QStringLiteral("cannot create ") + projectFolder + QStringLiteral("preview/"));
    // Pads to at least four digits: 7 becomes "0007", while 12345 stays whole.
    const QString number = QStringLiteral("%1").arg(pageNumber, 4, 10, QLatin1Char('0'));
    // With a text id the same page and text give the same path again, so a new picture takes the
    // old one's place; without one, a new UUID gives each call its own file.
    const QString name = textId ? QStringLiteral("text_") + number + QLatin1Char('_') + *textId
                                : QStringLiteral("pag_") + number + QLatin1Char('_') + KvIds::uuidV1();
    // What stands at the picture's own name is the writer's to look at, on
    // its worker, right before it writes (a link there goes, never written
    // through): a look-up of a new name here would wait for the folder
    // while a worker renames a finished picture into it.
    co_return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Deletes the whole root, or does nothing when it does not exist. It neither asks
// folderDeletionAllowed nor clears the cached path; InfoFolderKelvoraSoftwareStorage does both
// around the call.
QCoro::Task<> AppLocalStorage::DeleteDirectory()
{
    if (ConstantsKv::PathDocumentsStorage.isEmpty())
        ConstantsKv::PathDocumentsStorage = freshRootPath();
    const QString root = ConstantsKv::PathDocumentsStorage;
    // The root is a plain folder directly in the documents folder; anything
    // else (a link, a path moved elsewhere) is never deleted.
    if (QFileInfo::exists(root)
        && (QDir(root).dirName() != kRootName
            || !KvFiles::removeFolderUnderRoot(KvSettings::current().documentsPath(), kRootName)))
        sendLog(KvDataLog::CodeLogError_GenericCatch, QStringLiteral("Error: cannot delete ") + root,
                "DeleteDirectory");
    co_return;
}

// Copies the project list store to a "_BKP" file beside it. Failures end in a log record and do
// not reach the caller; savedProjects serves only the log text.
QCoro::Task<> AppLocalStorage::backupAllProject(qint64 savedProjects)
{
    const QString source = KvSettings::current().documentsPath() + QLatin1Char('/') + kProjectListStore;
    const QString target = source + QStringLiteral("_BKP");
    try {
        if (QFileInfo::exists(source)) {
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly))
                throw KvException(in.errorString());
            QString error;
            // Streamed into an atomic write: a failed copy keeps the older backup.
            const bool ok = KvFiles::writeAtomic(
                target,
                [&](QIODevice &out) {
                    // One MiB at a time, so memory use does not grow with the list. The buffer can
                    // stay uninitialised because only the n bytes just read are written out.
                    QByteArray chunk(1 << 20, Qt::Uninitialized);
                    for (;;) {
                        const qint64 n = in.read(chunk.data(), chunk.size());
                        if (n < 0)
                            return false;
                        if (n == 0)
                            return true;
                        // A short write counts as a failure, so a truncated copy is not accepted
                        // as the backup.
                        if (out.write(chunk.constData(), n) != n)
                            return false;
                    }
                },
                &error);
            if (!ok)
                throw KvException(error);
        }
        sendLog(KvDataLog::CodeBKP_LogBkpProjectOK,
                QStringLiteral("BKP di [") + QString::number(savedProjects)
                    + QStringLiteral("] Project STUDIO EFFETTUATO: ") + target,
                "backupAllProject");
    } catch (...) {
        sendLog(KvDataLog::CodeBKP_LogBkpProjectKO,
                QStringLiteral("Eccezione BKP di [") + QString::number(savedProjects)
                    + QStringLiteral("] Project STUDIO - ecc: ") + kvCurrentErrorText(),
                "backupAllProject");
    }
    co_return;
}

// Describes the root's content and size and, when neither cart nor saved projects remain, deletes
// it. An exception replaces the report with the error's text.
QCoro::Task<QString> AppLocalStorage::InfoFolderKelvoraSoftwareStorage(qint64 cartLines, qint64 savedProjects)
{
    const QString root = freshRootPath();
    QString report = QStringLiteral(" [PathDocumentsStorage: ") + root + QStringLiteral("] ");
    try {
        if (!QFileInfo(root).isDir()) {
            report += QStringLiteral("[Cartella KelvoraSoftwareStorage Non Esiste]");
            co_return report;
        }
        // Counts direct children only, files and TEMP included, whereas the size below is summed
        // over the whole tree.
        const qint64 count =
            QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
        qint64 total = 0;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        // The size is in units of 1024 * 1024 bytes with two decimals: 1572864 bytes reads "1.50
        // MB".
        report += QStringLiteral("[num.Folder: ") + QString::number(count) + QStringLiteral("] (")
            + QString::number(double(total) / 1024.0 / 1024.0, 'f', 2) + QStringLiteral(" MB)] ");
        if (cartLines == 0 && savedProjects == 0 && count > 0 && folderDeletionAllowed()) {
            co_await DeleteDirectory();
            report += QStringLiteral(" (Elimino ") + QString::number(count) + QStringLiteral(" CARTELLE)");
            // Without this, createFolderRoot would go on returning the deleted folder's path
            // instead of making the root and TEMP again.
            ConstantsKv::PathDocumentsStorage.clear();
        }
    } catch (...) {
        co_return kvCurrentErrorText();
    }
    co_return report;
}

// Deletes each entry under the root that no project, cart line, child line or set-aside cart
// names, and returns a list of what went. The lists are taken by value so that they live in the
// coroutine's frame across its waits.
QCoro::Task<QString> AppLocalStorage::RemoveFolderProjectNotUsed(std::vector<ProjectComposerModel> projects,
                                                                 std::vector<ModelItemPreOrderPtr> cartLines,
                                                                 std::optional<qint64> storedProjectItems)
{
    QString report;
    // An empty project list is no proof that the folders are unused, so nothing is deleted on it.
    if (projects.empty() || !folderDeletionAllowed())
        co_return report;
    // A project that could not be read still owns its folder: with any such
    // item, deleting on the readable ones alone would lose its photos.
    if (storedProjectItems && *storedProjectItems != qint64(projects.size()))
        co_return report;
    const QString root = freshRootPath();
    if (!QFileInfo(root).isDir())
        co_return report;
    try {
        QStringList cartFolders;
        for (const ModelItemPreOrderPtr &line : cartLines) {
            if (!line)
                continue;
            if (line->project_composer_model)
                cartFolders << line->project_composer_model->kvFolderProject;
            if (line->items_child_order)
                for (const ModelItemPreOrderPtr &child : *line->items_child_order)
                    if (child && child->project_composer_model)
                        cartFolders << child->project_composer_model->kvFolderProject;
        }
        // Lines of a cart that could not be read are kept aside whole; a
        // folder they name stays until they are dealt with.
        std::string aside;
        // Read before the first deletion: if it throws, the outer catch returns with every folder
        // still in place.
        const std::optional<Json> kept = co_await getLocalData(keys.listModelItemPreOrderAside);
        if (kept && !kept->is_null())
            aside = kvjson::dumpCompact(*kept);
        const auto entries =
            QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // Each entry has its own try, so one that cannot be deleted is logged and the others
            // are still handled.
            try {
                const QString name = entry.fileName();
                // Skips what vanished since the listing. A broken link also reports that it does
                // not exist, hence the second test, which lets it be removed.
                if (!entry.exists() && !entry.isSymLink())
                    continue;
                const QString upper = name.toUpper();
                if (upper == QLatin1String("TEMP") || upper.contains(QLatin1String("DS_STORE")))
                    continue;
                const bool usedByProject =
                    std::any_of(projects.begin(), projects.end(), [&](const ProjectComposerModel &p) {
                        return p.kvFolderProject.compare(name, Qt::CaseInsensitive) == 0;
                    });
                if (usedByProject || cartFolders.contains(name))
                    continue;
                // The quotes make the match cover a whole JSON text: folder "20243597" is not
                // taken for used because the cart names "202435972".
                if (!aside.empty() && aside.find("\"" + name.toStdString() + "\"") != std::string::npos)
                    continue;
                // Only a real folder is removed with its content. For a link, QFile::remove takes
                // away the link itself and leaves its target alone.
                const bool removed = entry.isDir() && !entry.isSymLink() ? KvFiles::removeFolderUnderRoot(root, name)
                                                                         : QFile::remove(entry.absoluteFilePath());
                if (!removed)
                    throw KvException(QStringLiteral("cannot delete ") + name);
                report += QStringLiteral("[DELETE: ") + name + QStringLiteral("] - ");
            } catch (...) {
                sendLog(KvDataLog::CodeLogError_GenericCatch,
                        QStringLiteral("Error: ") + kvCurrentErrorText() + QStringLiteral(" - STK: "),
                        "RemoveFolderProjectNotUsed");
            }
        }
    } catch (...) {
        co_return kvCurrentErrorText();
    }
    co_return report;
}
