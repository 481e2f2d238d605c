/*
 * Writes a project to a single archive the user can carry elsewhere, and brings such an archive in
 * as a new project. Export puts the enciphered project into its own folder, zips that folder under
 * TEMP and copies the result to the chosen place. Import unpacks into a new folder, deciphers the
 * project, moves its paths there with repath, clears with confine those that still lead elsewhere,
 * and only then adds it to the stored list. The helpers report trouble by throwing; both
 * operations catch it, log it, clean up and return a text for the user. A separate helper turns a
 * file into Base64.
 */
#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "composer/KvLineCopies.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAddress.h"
#include "utils/KvCrypto.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"
#include "utils/KvZip.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

// Inside coroutines, texts with accents go through QString::fromUtf8 and
// arguments of awaited calls are built beforehand: GCC refuses some literal
// temporaries there ("array used as initializer").

namespace {

const QString kSource = QStringLiteral("StaticFunctionComposer");
// Export writes this name and import looks for it, so changing it would make existing archives
// unreadable.
const QString kProjectFile = QStringLiteral("project_studio.json");
// The enciphered project is a few megabytes at most; a bigger file is not ours.
constexpr qint64 kMaxProjectFile = 256LL * 1024 * 1024;

void logExport(qint64 code, const QString &message)
{
    KvDataLog::start(code, message, kSource, QStringLiteral("ExportProject"));
}

void logImport(qint64 code, const QString &message)
{
    KvDataLog::start(code, message, kSource, QStringLiteral("ImportProject"));
}

QByteArray archiveKey()
{
    const QByteArray key = KvSettings::current().archiveKey.toUtf8();
    // The length is counted in UTF-8 bytes, not characters: an accented letter in the setting
    // counts as two. The exception ends the export or import that asked for the key.
    if (key.size() != 32)
        throw KvException(QStringLiteral("the archive key must be 32 bytes"));
    return key;
}

QString downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

// A working folder of its own under TEMP, removed by its owner.
QCoro::Task<QString> newWorkFolder(QString prefix)
{
    const QString temp = QFileInfo(co_await AppLocalStorage::getFullPathTemp()).absolutePath() + QLatin1Char('/');
    // absolutePath drops the closing slash, as in "/tmp/k/" giving "/tmp/k", so one was put back
    // above. The returned path ends in a slash too, and callers append file names directly.
    const QString path = temp + KvFiles::uniqueName(temp, prefix + KvIds::uuidV1()) + QLatin1Char('/');
    if (!QDir().mkpath(path))
        throw KvException(QStringLiteral("cannot create ") + path);
    co_return path;
}

// Yields two Base64 texts joined by a colon, first the 16 random bytes and then the cipher. The
// colon is not in the Base64 alphabet, so openProject can split there. The bytes are drawn anew
// each time, so exporting the same project twice gives different texts.
QString sealProject(const Json &project)
{
    const QByteArray iv = KvCrypto::randomBytes(16);
    const QByteArray cipher = KvCrypto::encryptPadded(archiveKey(), iv, kvjson::dumpBytes(project));
    return KvIds::toBase64(iv) + QLatin1Char(':') + KvIds::toBase64(cipher);
}

// The reverse of sealProject, with the same key. Each stage has its own check, so a text with a
// missing half, a first half that is not 16 bytes, a failed deciphering or a result that is no
// JSON object throws before a project is built from it.
Json openProject(const QByteArray &content)
{
    const QList<QByteArray> parts = content.trimmed().split(':');
    if (parts.size() != 2)
        throw KvException(QStringLiteral("damaged project file"));
    const auto iv = KvIds::fromBase64(QString::fromLatin1(parts[0]));
    const auto cipher = KvIds::fromBase64(QString::fromLatin1(parts[1]));
    if (!iv || !cipher || iv->size() != 16)
        throw KvException(QStringLiteral("damaged project file"));
    const auto plain = KvCrypto::decryptPadded(archiveKey(), *iv, *cipher);
    if (!plain)
        throw KvException(QStringLiteral("wrong key or damaged project file"));
    Json json = kvjson::parse(*plain);
    if (!json.is_object())
        throw KvException(QStringLiteral("the project file holds no project"));
    return json;
}

QString baseNameAnySeparator(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

// Empty texts, remote addresses and the "#no_background" marker are no paths. Anything else counts
// as one, so confine will test it against the project's folder.
bool isLocalPath(const QString &value)
{
    return !value.isEmpty() && !KvLinks::isRemoteAddress(value)
        && value.compare(QLatin1String("#no_background"), Qt::CaseInsensitive) != 0;
}

// Moves the paths of an imported project from the exporting machine's folder
// into the new one.
void repath(ProjectComposerModel &project, const QString &target)
{
    // The exporting machine's folder is not stored as such; it is taken from the first usable path
    // and then serves for the others. With "/home/docs/p1/" as prefix and "/data/docs/p7/" as
    // target, "/home/docs/p1/a.jpg" becomes "/data/docs/p7/a.jpg". A path without the prefix stays
    // as it was, and confine judges it later.
    QString prefix;
    for (const ComposerPagePtr &page : *project.listPagesComposer) {
        if (!page || !page->elements)
            continue;
        LayoutOfPage &layout = *page->elements;
        auto move = [&](std::optional<QString> &bg, bool skipNoBackground) {
            // A web address is no path of the exporting machine, whatever
            // its scheme; taken for one it would also set the prefix of
            // every path after it.
            if (!bg || bg->isEmpty() || bg->toLower().contains(QLatin1String("https://"))
                || KvLinks::isRemoteAddress(*bg))
                return;
            if (skipNoBackground && bg->toLower() == QLatin1String("#no_background"))
                return;
            if (prefix.isEmpty())
                prefix = folderOf(*bg) + QLatin1Char('/');
            bg->replace(prefix, target);
        };
        // The flag keeps the "#no_background" marker from being taken for a path and setting the
        // prefix.
        move(layout.element_background, true);
        move(layout.element_background_sx, false);
        move(layout.element_background_dx, false);
    }
    for (const KvPhotoPtr &photo : *project.kvPhotoList) {
        if (prefix.isEmpty())
            prefix = folderOf(photo->FullPath_ORIG) + QLatin1Char('/');
        photo->FullPath_ORIG.replace(prefix, target);
        photo->FullPath_TMB.replace(prefix, target);
        if (photo->FullPathCrop_TMB && !photo->FullPathCrop_TMB->isEmpty())
            photo->FullPathCrop_TMB->replace(prefix, target);
    }
    for (const KvPhotoComposerPtr &element : *project.listPhotoComposerInPage) {
        KvPhoto &photo = element->kvPhoto;
        if (prefix.isEmpty())
            prefix = folderOf(photo.FullPath_ORIG);
        // These two swap their own folder for the target, not the shared prefix, so
        // "/old/p1/sub/a.png" ends up as a.png directly in the project's folder.
        for (std::optional<QString> *own : {&element->fullPathNoFilter_TMB, &element->fullPathNoFilter_TMB_CROPPED})
            if (*own && !(*own)->isEmpty())
                (*own)->replace(folderOf(**own) + QLatin1Char('/'), target);
        photo.FullPath_ORIG.replace(prefix, target);
        photo.FullPath_TMB.replace(prefix, target);
        if (photo.FullPathCrop_TMB && !photo.FullPathCrop_TMB->isEmpty())
            photo.FullPathCrop_TMB->replace(prefix, target);
    }
    for (const KvTextComposerPtr &text : *project.listTextComposerInPage) {
        if (text->text.isEmpty() || !text->fullPathPng || text->fullPathPng->isEmpty())
            continue;
        const QString name = baseNameAnySeparator(*text->fullPathPng);
        if (!KvFiles::isPlainName(name))
            continue;
        const QString wanted = target + QStringLiteral("preview/") + name;
        // Where a backslash does not separate folders, a rendering can lie in the project's folder
        // under the literal name "preview\t.png". It is moved to preview/t.png, and counts as
        // found only when both the copy and the removal succeed.
        const QString flat = target + QStringLiteral("preview\\") + name;
        bool found = QFileInfo(wanted).isFile();
        if (!found && QFileInfo(flat).isFile()) {
            QFile::remove(wanted);
            found = QFile::copy(flat, wanted) && QFile::remove(flat);
        }
        // The path changes only when the file is really there. Otherwise the exported path
        // remains, and confine clears it if it lies outside the folder.
        if (found)
            text->fullPathPng = wanted;
    }
}

// Whatever the archive said, the imported project may only name files inside
// its own folder and pictures of the configured image host: every path it
// carries (photos, renderings, shapes, frames, backgrounds, design pictures,
// theme pictures, product pictures) that lies elsewhere is cleared before
// anything reads it. A web address of a stranger would otherwise be fetched
// whenever the project opens, telling that stranger when and where.
void confine(ProjectComposerModel &project, const QString &folder)
{
    // A local path must lie inside the folder and a remote address must belong to the image host,
    // else it is emptied. Empty texts and "#no_background" are neither, so they pass unchanged.
    auto check = [&](QString &path) {
        if (isLocalPath(path) ? !KvFiles::isInside(folder, path)
                              : KvLinks::isRemoteAddress(path) && !KvLinks::isImageHostAddress(QUrl(path)))
            path.clear();
    };
    auto checkOpt = [&](std::optional<QString> &path) {
        if (path)
            check(*path);
    };
    auto checkFilter = [&](std::optional<FilterModel> &filter) {
        if (filter)
            checkOpt(filter->fullpathFiltered);
    };
    auto checkPhoto = [&](KvPhoto &photo) {
        check(photo.FullPath_ORIG);
        check(photo.FullPath_TMB);
        checkOpt(photo.FullPathCrop_TMB);
        checkFilter(photo.filterModel);
    };
    auto checkBoxes = [&](const ElmentDimensionListPtr &boxes) {
        if (boxes)
            for (const ElmentDimensionPtr &box : *boxes)
                if (box)
                    checkOpt(box->image_url);
    };
    auto checkBackground = [&](std::optional<ThemeBackground> &background) {
        if (background)
            checkOpt(background->background);
    };
    for (const KvPhotoPtr &photo : *project.kvPhotoList)
        checkPhoto(*photo);
    for (const KvPhotoComposerPtr &element : *project.listPhotoComposerInPage) {
        checkPhoto(element->kvPhoto);
        checkOpt(element->fullPathNoFilter_TMB);
        checkOpt(element->fullPathNoFilter_TMB_CROPPED);
        checkOpt(element->shapePath);
        checkOpt(element->framePath);
        checkFilter(element->filterModel);
    }
    for (const KvTextComposerPtr &text : *project.listTextComposerInPage)
        checkOpt(text->fullPathPng);
    for (const KvClipartComposerPtr &clipart : *project.listKvClipartComposerInPage)
        checkOpt(clipart->itemsDetailDesign.image_url);
    // A page present in both lists is checked twice without effect, as an emptied path passes the
    // check.
    for (const ComposerPageListPtr &pages : {project.listPagesComposer, project.listFullPagesComposer})
        for (const ComposerPagePtr &page : *pages)
            if (page && page->elements) {
                LayoutOfPage &layout = *page->elements;
                checkOpt(layout.element_background);
                checkOpt(layout.element_background_sx);
                checkOpt(layout.element_background_dx);
                checkOpt(layout.icon_url);
                for (const ElmentDimensionListPtr &boxes : {layout.photos, layout.texts, layout.masks, layout.designs})
                    checkBoxes(boxes);
            }
    if (project.selectedTheme) {
        checkOpt(project.selectedTheme->icon);
        for (ThemeBackground &background : project.selectedTheme->backgrounds)
            checkOpt(background.background);
    }
    if (project.selectedSubThemes)
        for (SubThemeDetails &sub : *project.selectedSubThemes)
            checkBackground(sub.themeBackground);
    // The addresses are JSON strings, so each is copied out, checked and written back; entries of
    // another type are left alone.
    if (project.product.images && project.product.images->is_array())
        for (Json &image : *project.product.images)
            if (image.is_string()) {
                QString address = kvjson::toQString(image);
                check(address);
                image = address.toStdString();
            }
}

} // namespace

// Success is a text starting with '#', followed by the folder of the saved file; anything else is
// a message for the user, cancelling included. The stored paths go out as they are, since repath
// adapts them on import.
QCoro::Task<QString> StaticFunctionComposer::ExportProject(QString archiveName, ProjectComposerModel project)
{
    QElapsedTimer clock;
    clock.start();
    QString work;
    QString result;
    try {
        const QString root = ConstantsKv::PathDocumentsStorage;
        const QString folder = root + project.kvFolderProject + QLatin1Char('/');
        // The name has to be plain, with no way out of the documents root, before it is used to
        // write and zip a folder.
        if (root.isEmpty() || !KvFiles::isPlainName(project.kvFolderProject) || !QFileInfo(folder).isDir()) {
            logExport(KvDataLog::CodeLogError_ExportProject,
                      QStringLiteral("Errore ExportProject. Non ho trovato ") + folder + QStringLiteral(" per export"));
            co_return QStringLiteral("Non to trovato la cartella del progetto.");
        }
        const QString projectFile = folder + kProjectFile;
        if (QFileInfo::exists(projectFile))
            logExport(KvDataLog::CodeLogInfo_ExportProject,
                      QStringLiteral("il file ") + projectFile
                          + QString::fromUtf8(" già esiste. lo elimino e ricreo."));
        QString error;
        // Written before zipping because the archive takes the folder as it stands, and this file
        // is what import reads the project from.
        if (!KvFiles::writeAtomic(projectFile, sealProject(project.toJson()).toLatin1(), &error))
            throw KvException(QStringLiteral("cannot write ") + projectFile + QStringLiteral(": ") + error);

        // The archive is built under TEMP with a name of our own; the name
        // the user typed is only proposed in the save dialog.
        const QString prefix = QStringLiteral("export_");
        work = co_await newWorkFolder(prefix);
        const QString archive = work + QStringLiteral("project.kvs");
        // The project leaves without what belongs to the cart: the lines'
        // copies of its previews and their archives would only weigh.
        KvZip::zipFolder(folder, archive, KvLineCopies::isCartEntry);
        if (!QFileInfo(archive).isFile()) {
            logExport(KvDataLog::CodeLogError_ExportProject,
                      QStringLiteral("il file non esiste al percorso ") + archive);
            result = QStringLiteral("Export fatto, ma non riesco ad individuare il file creato.");
        } else {
            const QString title = QStringLiteral("Seleziona dove salvare il file");
            const QStringList filter{QStringLiteral("kvs")};
            const QString initial = downloadsFolder();
            const std::optional<QString> chosen =
                co_await KvPlatform::fileDialogs().saveFile(title, archiveName, filter, initial);
            if (!chosen || chosen->isEmpty()) {
                logExport(KvDataLog::CodeLogError_ExportProject,
                          QStringLiteral("Errore ExportProject. FilePicker getPath saveFile per export ritorna NULL"));
                result = QStringLiteral("Hai annullato il processo di Export.");
            } else {
                // Copied beside the target first, so an older file there is
                // replaced only by a complete archive.
                const QString partial = *chosen + QStringLiteral(".part");
                QFile::remove(partial);
                if (!QFile::copy(archive, partial))
                    throw KvException(QStringLiteral("cannot write ") + *chosen);
                // QFile::rename does not replace an existing file, so the old one has to go first.
                // By now the complete copy lies beside it, and on failure that copy is removed.
                if (QFileInfo::exists(*chosen) && !QFile::remove(*chosen)) {
                    QFile::remove(partial);
                    throw KvException(QStringLiteral("cannot replace ") + *chosen);
                }
                if (!QFile::rename(partial, *chosen)) {
                    QFile::remove(partial);
                    throw KvException(QStringLiteral("cannot write ") + *chosen);
                }
                // The clock started before the save dialog opened, so the user's time in it counts
                // too. Whole seconds are logged: 2900 ms gives 2.
                logExport(KvDataLog::CodeLogInfo_ExportProject,
                          QStringLiteral("ExportProject - fileNameZip: ") + archiveName
                              + QStringLiteral(" - projectName: ") + project.projectName
                              + QStringLiteral("  [outputFile: ") + *chosen + QStringLiteral("] esportato in secondi: ")
                              + QString::number(clock.elapsed() / 1000));
                // Saving to "/home/u/Downloads/a.kvs" returns "#/home/u/Downloads".
                result = QLatin1Char('#') + QFileInfo(*chosen).absolutePath();
            }
        }
    } catch (...) {
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << "ExportProject:" << error;
        logExport(KvDataLog::CodeLogError_ExportProject,
                  QStringLiteral("Errore export projectName: ") + project.projectName
                      + QStringLiteral("- kvFolderProject: ") + project.kvFolderProject + QStringLiteral(" - ecc: ")
                      + error + QStringLiteral(" - stk: "));
        result = QString::fromUtf8("Spiacenti, ma si è verificato un errore durante Export ") + archiveName;
    }
    // work lives outside the try block so that the folder is removed after success, cancelling and
    // failure alike. It is empty when no folder was made.
    if (!work.isEmpty())
        QDir(work).removeRecursively();
    co_return result;
}

// An empty result means the project is in the stored list; any other is a message for the user.
// The order is fixed: unpack, decipher, repath, confine, store. Until the list is written no
// stored project names the new folder, so a failure can delete it whole.
QCoro::Task<QString> StaticFunctionComposer::ImportProject()
{
    QElapsedTimer clock;
    clock.start();
    const QString importDate = todayUnpadded();
    QString chosenPath;
    // Holds a name only while there is a new folder to remove on failure, so the cleanup at the
    // end does nothing for errors before that.
    QString newFolderName;
    try {
        const QStringList filter{QStringLiteral("kvs")};
        const QString initial = downloadsFolder();
        const std::optional<QString> chosen = co_await KvPlatform::fileDialogs().openFile(QString(), filter, initial);
        if (!chosen || chosen->isEmpty())
            co_return QStringLiteral("Operazione annullata");
        chosenPath = *chosen;
        if (!QFileInfo(chosenPath).isFile())
            co_return QStringLiteral("Il file selezionato non esiste");

        const QString folder = co_await AppLocalStorage::createFolderProject();
        if (folder.isEmpty())
            throw KvException(QStringLiteral("cannot create the project folder"));
        newFolderName = AppLocalStorage::getFolderProjectName(folder);

        // The archive is untrusted: entries are judged one by one and land
        // only inside the new, empty folder. Exports of earlier versions
        // carried the cart's copies too: they are left in the archive, as
        // no line of this machine names them.
        KvZip::extractSafely(chosenPath, folder, {}, KvLineCopies::isCartEntry);

        const QString projectFile = folder + kProjectFile;
        // This way out returns directly and skips the cleanup below, so the folder is removed
        // here.
        if (!QFileInfo(projectFile).isFile()) {
            KvFiles::removeFolderUnderRoot(ConstantsKv::PathDocumentsStorage, newFolderName);
            newFolderName.clear();
            logImport(KvDataLog::CodeLogError_ImportProject,
                      QStringLiteral("Il file ") + projectFile + QStringLiteral(" non esiste nello ZIP"));
            co_return QString::fromUtf8("Questo archivio non è valido per Kelvora Studio.");
        }
        QFile file(projectFile);
        // The size is tested before readAll, so a file above 268435456 bytes is never loaded into
        // memory.
        if (file.size() > kMaxProjectFile || !file.open(QIODevice::ReadOnly))
            throw KvException(QStringLiteral("cannot read ") + projectFile);
        ProjectComposerModel project = ProjectComposerModel::fromJson(openProject(file.readAll()));
        file.close();

        project.need_change_ratio = 1;
        project.dataProject = importDate;
        // The folder name from the archive belongs to the exporting machine; left in place, the
        // stored project would point to a folder other than the one just filled.
        project.kvFolderProject = newFolderName;
        // repath may move renderings into this folder, and QFile::copy does not create missing
        // folders.
        QDir().mkpath(folder + QStringLiteral("preview"));
        // repath has to come before confine: the paths still name the exporting machine's folder,
        // and confine would empty them before they could be moved.
        repath(project, folder);
        confine(project, folder);

        // The list is read on the caller's turn, without offThread, because it is changed and
        // written back just below.
        std::vector<StoredItem> items = co_await loadStoredItems();
        // Its text stays empty, so the item is written from its project, while the stored ones
        // keep their text.
        StoredItem item;
        item.project = project;
        items.push_back(std::move(item));
        co_await writeStoredItems(items);
        // Set only once the list is written, so it does not name a folder that a failed write is
        // about to delete.
        DragDropComposer::importedFolderProject = newFolderName;

        logImport(KvDataLog::CodeLogInfo_ImportProject,
                  QStringLiteral("ImportProject - fileNameZip: ") + chosenPath + QStringLiteral(" - fullPathProject: ")
                      + folder + QStringLiteral("  [projectName: ") + project.projectName
                      + QStringLiteral("] importato in secondi: ") + QString::number(clock.elapsed() / 1000));
        co_return QString();
    } catch (...) {
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << "ImportProject:" << error;
        logImport(KvDataLog::CodeLogError_ImportProject,
                  QStringLiteral("Errore import: ") + chosenPath + QStringLiteral(" - ecc: ") + error
                      + QStringLiteral(" - stk: "));
    }
    // Nothing of a failed import stays behind.
    if (!newFolderName.isEmpty())
        KvFiles::removeFolderUnderRoot(ConstantsKv::PathDocumentsStorage, newFolderName);
    co_return QString::fromUtf8("Spiacenti, ma si è verificato un errore durante Import ") + chosenPath;
}

// Never suspends: the whole file is read and encoded on the calling thread. Every failure gives an
// empty text, which is also what an empty file gives, so callers cannot tell the two apart.
QCoro::Task<QString> StaticFunctionComposer::convertImagePathToBase64(QString path)
{
    try {
        QFile file(path);
        // A missing file is only warned about, while a file that cannot be opened goes through the
        // exception into the data log.
        if (!file.exists()) {
            qWarning().noquote() << "Errore: Il file non esiste al percorso: " + path;
            co_return QString();
        }
        if (!file.open(QIODevice::ReadOnly))
            throw KvException(file.errorString());
        // Base64 makes 4 characters of every 3 bytes, so a 3 MB picture becomes about 4 MB of
        // text.
        co_return QString::fromLatin1(file.readAll().toBase64());
    } catch (...) {
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << "Errore durante la conversione del file in Base64: " + error;
        KvDataLog::start(KvDataLog::CodeLogError_ConvertImagePathToBase64,
                         QStringLiteral("Eccezione durante la conversione in base64 - filePath: ") + path
                             + QStringLiteral(" - ecc: ") + error + QStringLiteral(" - stk: "),
                         kSource, QStringLiteral("convertImagePathToBase64"));
    }
    co_return QString();
}
