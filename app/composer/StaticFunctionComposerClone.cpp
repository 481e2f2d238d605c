/*
 * Duplicates a stored project together with the files in its folder, and deletes a project along
 * with its folder once nothing else names it. Both operations load the stored item list, change it
 * in memory and write it back whole. Cloning copies files first and appends the item last, while
 * deletion writes the list first and touches the disk last. The cart is consulted on deletion
 * because its lines can refer to the same folder as a stored project.
 */
#include "composer/StaticFunctionComposer.h"

#include "config/ConstantsKv.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvCartAside.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <set>

namespace {

const QString kStaticFunctionComposerCloneSource = QStringLiteral("StaticFunctionComposer");

// Copies the files a cloned project names inside the source folder into the
// clone's folder, keeping their place relative to the folder.
class FolderCopier {
public:
    // Both folders must end in a slash: with "12/" as the source, a path under "123/" does not
    // match, and the remainder can be appended directly to the target.
    FolderCopier(QString from, QString to) : m_from(std::move(from)), m_to(std::move(to)) { }

    // The path the clone should hold: re-pathed when the file lay inside the
    // source folder and was copied, as it was otherwise. With
    // `repathWhenMissing` a missing file is re-pathed all the same.
    QString take(const QString &path, bool repathWhenMissing = false)
    {
        if (path.isEmpty() || !path.startsWith(m_from))
            return path;
        // With the source ".../12/" and the target ".../57/", the path ".../12/preview/a.png"
        // becomes ".../57/preview/a.png".
        const QString target = m_to + path.mid(m_from.size());
        // Matching text at the start is not enough, since ".." segments further on could still
        // lead out of either folder.
        if (!KvFiles::isInside(m_from, path) || !KvFiles::isInside(m_to, target))
            return path;
        const QFileInfo source(path);
        // isFile() follows links, so a link to a file has to be ruled out separately.
        if (!source.isFile() || source.isSymLink())
            return repathWhenMissing ? target : path;
        // Several elements can name the same file. The first call copies it, and later ones just
        // get the same target back.
        if (m_copied.insert(target).second) {
            QDir().mkpath(QFileInfo(target).absolutePath());
            // QFile::copy refuses to overwrite, so a file already at the target has to go first.
            QFile::remove(target);
            if (!QFile::copy(path, target))
                throw KvException(QStringLiteral("cannot copy ") + path + QStringLiteral(" to ") + target);
        }
        return target;
    }
    void take(std::optional<QString> &path, bool repathWhenMissing = false)
    {
        // An absent path stays absent instead of becoming an empty one.
        if (path)
            path = take(*path, repathWhenMissing);
    }
    void takeFilter(std::optional<FilterModel> &filter)
    {
        if (filter)
            take(filter->fullpathFiltered);
    }
    void takePages(ComposerPageList &pages)
    {
        for (const ComposerPagePtr &page : pages) {
            if (!page || !page->elements)
                continue;
            take(page->elements->element_background);
            take(page->elements->element_background_sx);
            take(page->elements->element_background_dx);
        }
    }

private:
    QString m_from;
    QString m_to;
    std::set<QString> m_copied;
};

// Tells whether a stored item that could not be read as a project refers to the folder. Parsed
// JSON needs an exact match, so "123" does not count for "12"; the plain text search used for
// broken JSON would count it, which errs towards keeping the folder.
bool namesFolder(const QByteArray &text, const QString &folder)
{
    try {
        const Json raw = kvjson::parse(std::string_view(text.constData(), size_t(text.size())));
        if (!raw.is_object())
            return false;
        auto it = raw.find("kvFolderProject");
        return it != raw.end() && it->is_string() && QString::fromStdString(it->get<std::string>()) == folder;
    } catch (const KvJsonError &) {
        // An item that is not even JSON may well name the folder: assume it does.
        return text.contains(folder.toUtf8());
    }
}

} // namespace

// Gives one entry per cart line plus one per non-null child line. Entries can be null, so callers
// must test them.
QCoro::Task<std::vector<std::shared_ptr<ProjectComposerModel>>> StaticFunctionComposer::projectsInCart()
{
    std::vector<std::shared_ptr<ProjectComposerModel>> out;
    try {
        const std::optional<Json> raw =
            co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrder);
        if (!raw || raw->is_null())
            co_return out;
        if (!raw->is_array())
            throw KvException(QStringLiteral("the cart is not a list"));
        for (const Json &item : *raw) {
            const ModelItemPreOrder line = ModelItemPreOrder::fromJson(item);
            out.push_back(line.project_composer_model);
            if (line.items_child_order)
                for (const ModelItemPreOrderPtr &child : *line.items_child_order)
                    if (child)
                        out.push_back(child->project_composer_model);
        }
    } catch (...) {
        // A failure is raised rather than answered with a partial list, which DeleteProject would
        // take to mean that the folder is free.
        qWarning().noquote() << "cart:" << kvCurrentErrorText();
        throw KvError(QStringLiteral("Impossibile caricare il carrello."));
    }
    co_return out;
}

// Returns false only when writing the list fails; an earlier failure, such as a file that cannot
// be copied, reaches the caller as an exception.
QCoro::Task<bool> StaticFunctionComposer::CloneProject(ProjectComposerModel source, QString newName)
{
    const QString cloneDate = todayUnpadded();
    const QString folderPath = co_await AppLocalStorage::createFolderProject();
    if (folderPath.isEmpty())
        throw KvException(QStringLiteral("cannot create the project folder"));
    const QString folderName = AppLocalStorage::getFolderProjectName(folderPath);
    QDir().mkpath(folderPath + QStringLiteral("preview"));

    ProjectComposerModel clone = source.clone();
    clone.projectName = newName;
    clone.kvFolderProject = folderName;
    clone.dataProject = cloneDate;

    // Paths are re-pathed by the source folder's prefix, never by searching
    // the folder name anywhere in the text: a name made of digits can also
    // appear in a file name or a parent folder.
    const QString root = ConstantsKv::PathDocumentsStorage;
    // Without a plain folder name there is no prefix to work from, so the clone is stored with its
    // paths unchanged.
    if (!source.kvFolderProject.isEmpty() && KvFiles::isPlainName(source.kvFolderProject)) {
        FolderCopier copier(root + source.kvFolderProject + QLatin1Char('/'), folderPath);
        for (const KvPhotoPtr &photo : *clone.kvPhotoList) {
            photo->FullPath_ORIG = copier.take(photo->FullPath_ORIG);
            photo->FullPath_TMB = copier.take(photo->FullPath_TMB);
            copier.take(photo->FullPathCrop_TMB);
            copier.takeFilter(photo->filterModel);
        }
        for (const KvPhotoComposerPtr &element : *clone.listPhotoComposerInPage) {
            KvPhoto &photo = element->kvPhoto;
            // For placed photos a missing file is re-pathed too, so the clone names its own folder
            // and not the source's.
            photo.FullPath_ORIG = copier.take(photo.FullPath_ORIG, true);
            photo.FullPath_TMB = copier.take(photo.FullPath_TMB, true);
            copier.take(photo.FullPathCrop_TMB, true);
            copier.takeFilter(photo.filterModel);
            copier.take(element->fullPathNoFilter_TMB);
            copier.take(element->fullPathNoFilter_TMB_CROPPED);
            copier.takeFilter(element->filterModel);
        }
        for (const KvTextComposerPtr &text : *clone.listTextComposerInPage)
            copier.take(text->fullPathPng);
        copier.takePages(*clone.listPagesComposer);
        copier.takePages(*clone.listFullPagesComposer);
    }

    // Loaded only after the copying, so the list is not held across that work and a copy failure
    // leaves it untouched.
    std::vector<StoredItem> items = co_await loadStoredItems();
    StoredItem item;
    item.project = std::move(clone);
    items.push_back(std::move(item));
    try {
        co_await writeStoredItems(items);
    } catch (...) {
        qWarning().noquote() << "CloneProject:" << kvCurrentErrorText();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> StaticFunctionComposer::DeleteProject(ProjectComposerModel project)
{
    QString logText =
        QStringLiteral("DeleteProject: ") + project.projectName + QStringLiteral(" - ") + project.kvFolderProject;
    std::vector<StoredItem> items = co_await loadStoredItems();
    // Read before anything is changed: if the cart cannot be loaded, the exception ends the
    // deletion with the list and folder intact.
    const auto cartProjects = co_await projectsInCart();
    const QString folder = project.kvFolderProject;
    bool inUse = std::any_of(cartProjects.begin(), cartProjects.end(),
                             [&](const auto &p) { return (p ? p->kvFolderProject : QString()) == folder; });

    auto it = std::find_if(items.begin(), items.end(), [&](const StoredItem &item) {
        return item.project && item.project->kvFolderProject == folder;
    });
    if (it != items.end()) {
        // The position must be taken before erase(), which invalidates the iterator.
        logText += QStringLiteral(" - IndexProject ") + QString::number(it - items.begin());
        items.erase(it);
        KvDataLog::start(KvDataLog::CodeLogInfo_DeleteProject, logText, kStaticFunctionComposerCloneSource,
                         QStringLiteral("DeleteProject"));
    }
    try {
        // The folder is removed only after this succeeds, so a failed write never leaves a stored
        // project without its files.
        co_await writeStoredItems(items);
    } catch (...) {
        qWarning().noquote() << "DeleteProject:" << kvCurrentErrorText();
        co_return false;
    }

    // A folder another stored project still names (read or not) stays too.
    inUse = inUse || std::any_of(items.begin(), items.end(), [&](const StoredItem &item) {
                // The deleted entry is already gone from the list, so a match here is a different
                // item sharing the folder.
                return item.project ? item.project->kvFolderProject == folder : namesFolder(item.text, folder);
            });
    // So does a folder named by a cart line that was set aside unread.
    if (!inUse && !folder.isEmpty())
        inUse = co_await KvCartAside::namesFolder(folder);
    // An empty name must not get through, because root + folder would then be the root itself.
    if (!inUse && !folder.isEmpty() && AppLocalStorage::folderDeletionAllowed()) {
        const QString root = co_await AppLocalStorage::createFolderRoot();
        // A folder that cannot be removed is only logged: the project has already left the list,
        // so the result is still true.
        if (!root.isEmpty() && QFileInfo(root + folder).isDir() && !KvFiles::removeFolderUnderRoot(root, folder))
            qWarning().noquote() << "DeleteProject: folder not removed:" << folder;
    }
    co_return true;
}
