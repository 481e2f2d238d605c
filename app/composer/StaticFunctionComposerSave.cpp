#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "composer/KvUndoDigests.h"
#include "config/KvSettings.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvChanges.h"
#include "utils/KvError.h"
#include "utils/KvHandOver.h"
#include "utils/KvIds.h"
#include "utils/KvWritesInFlight.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QStorageInfo>
#include <QThreadPool>

#include <memory>
#include <unordered_set>

namespace {

constexpr size_t kMaxUndo = 20;

// The snapshot has no pages in use, or its lists are those of the newest
// snapshot in the history.
bool unchangedSinceLastSnapshot(const ProjectComposerModel &snapshot, const KvUndoDigests::Lists &lists)
{
    if (!snapshot.listPagesComposer || snapshot.listPagesComposer->empty())
        return true;
    if (DragDropComposer::listUndoRedo.empty())
        return false;
    return lists == KvUndoDigests::listsOf(DragDropComposer::listUndoRedo.back());
}

// The stored project has pages in use; its text is read only when the
// verdict came without the project.
bool storedHasPages(const StaticFunctionComposer::StoredItem &item)
{
    if (item.project)
        return item.project->listPagesComposer && !item.project->listPagesComposer->empty();
    try {
        const Json json = kvjson::parse(item.text);
        const auto pages = json.find("listPagesComposer");
        return pages != json.end() && pages->is_array() && !pages->empty();
    } catch (...) {
        return false;
    }
}

// Saves of the store take turns in the order they were asked for: a save
// whose text is still being made on a worker is never overtaken by a later
// one, so an older document never lands over a newer one.
class SaveTurn {
public:
    SaveTurn() : m_done(std::make_shared<QPromise<void>>())
    {
        m_done->start();
        m_before = std::exchange(last(), m_done->future());
    }
    ~SaveTurn() { m_done->finish(); }
    SaveTurn(const SaveTurn &) = delete;
    SaveTurn &operator=(const SaveTurn &) = delete;
    // Completes when every save asked for earlier has ended.
    QFuture<void> before() const { return m_before; }

private:
    static QFuture<void> &last()
    {
        static QFuture<void> future = QtFuture::makeReadyFuture();
        return future;
    }
    std::shared_ptr<QPromise<void>> m_done;
    QFuture<void> m_before;
};

// The thread that makes the saved texts. Not the shared pool: Qt's painter
// splits the UI thread's larger fills over that pool and waits for them. One
// thread is enough, as saves take turns.
QThreadPool *saveTextPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return &pool;
}

// The stored text of a frozen document, made on a worker: the document is a
// copy nobody else holds, so the editor goes on meanwhile.
StaticFunctionComposer::StoredItem storedItemOf(ProjectComposerModel frozen)
{
    StaticFunctionComposer::StoredItem saved;
    saved.text = QByteArray::fromStdString(kvjson::dumpCompact(frozen.toJson()));
    // What the next reader would find in the text is known from the project.
    saved.project = std::move(frozen);
    return saved;
}

// The readable stored item of that folder, or the end. A document without
// pages never replaces a stored project with pages: it throws SaveRefused.
std::vector<StaticFunctionComposer::StoredItem>::iterator
savedItemOfFolder(std::vector<StaticFunctionComposer::StoredItem> &items, const QString &folder, bool documentEmpty)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const StaticFunctionComposer::StoredItem &item) {
        return item.readable && item.folder == folder;
    });
    if (it != items.end() && documentEmpty && storedHasPages(*it)) {
        qWarning().noquote() << "SaveProject: a project without pages does not replace" << folder;
        throw StaticFunctionComposer::SaveRefused(StaticFunctionComposer::emptySaveRefusedText);
    }
    return it;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Why the project list could not be written, in the customer's words: found
// from the documents folder and its disk as they are after the failure; the
// writer's own words only when nothing there explains it.
QString writeFailureReason(const QString &technical)
{
    const QString folder = KvSettings::current().documentsPath();
    const QFileInfo dir(folder);
    if (!dir.isDir())
        return QStringLiteral("la cartella dei documenti (%1) non c'è più.").arg(nativePath(folder));
    const QStorageInfo disk(folder);
    if (!dir.isWritable() || (disk.isValid() && disk.isReadOnly()))
        return QStringLiteral("la cartella dei documenti (%1) è di sola lettura.").arg(nativePath(folder));
    const QFileInfo file(QDir(folder).filePath(AppLocalStorage::projectListStore));
    if (file.exists() && (!file.isFile() || !file.isWritable()))
        return QStringLiteral("il file dei progetti (%1) non si può sostituire.").arg(nativePath(file.filePath()));
    // The new list is about as long as the old one.
    constexpr qint64 kMargin = 1 << 20;
    if (disk.isValid() && disk.bytesAvailable() < file.size() + kMargin)
        return QStringLiteral("lo spazio sul disco è esaurito.");
    return QStringLiteral("errore di scrittura (%1).").arg(technical);
}

} // namespace

bool StaticFunctionComposer::_checkListUndoRedo(const ProjectComposerModel &snapshot)
{
    return unchangedSinceLastSnapshot(snapshot, KvUndoDigests::listsOf(snapshot));
}

QCoro::Task<bool> StaticFunctionComposer::SaveProject(SaveProjectArgs args)
{
    // Held apart from the arguments: it is read only after a failed write,
    // many suspensions later.
    const std::shared_ptr<QString> failureReason = args.failureReason;
    const QString saveDate = todayPadded();
    const QString completion = co_await checkProjectIsCompleted();

    ProjectComposerModel project;
    project.kvFullVersion = DragDropComposer::KvFullVersion;
    project.wCopComposer = args.wCopComposer;
    project.hCopComposer = args.hCopComposer;
    project.wPageComposer = args.wPageComposer;
    project.hPageComposer = args.hPageComposer;
    project.projectName = args.projectName;
    project.kvFolderProject = args.folderName;
    project.kvPhotoList = args.photos ? args.photos : std::make_shared<KvPhotoList>();
    project.choices() = std::move(args.choices);
    project.autoSave = args.autoSave;
    project.dataProject = saveDate;
    project.isCompleted = completion.isEmpty() ? 1 : 0;
    project.orderedCount = 0;
    DragDropComposer::workingListsInto(project);

    if (args.undo) {
        // Pages, elements and photos are digested from their JSON text only
        // when they changed since the last request, and a snapshot shares the
        // unchanged ones with the snapshots before it; the decisions are those
        // of comparing whole JSON texts.
        auto &list = DragDropComposer::listUndoRedo;
        if (DragDropComposer::indexUndoRedo < qint64(list.size()) - 1)
            list.resize(size_t(std::max<qint64>(DragDropComposer::indexUndoRedo + 1, 0)));
        const KvUndoDigests::Taken taken = KvUndoDigests::digest(project);
        const QString md5 = KvUndoDigests::hex(taken.whole);
        if (!DragDropComposer::md5UndoRedo || *DragDropComposer::md5UndoRedo != md5) {
            KvChanges::markDirty(KvChanges::Selection);
            if (unchangedSinceLastSnapshot(project, taken.unmarked))
                co_return true;
            DragDropComposer::md5UndoRedo = md5;
            list.push_back(KvUndoDigests::snapshot(project, taken, true));
            if (list.size() > kMaxUndo)
                list.erase(list.begin());
            DragDropComposer::indexUndoRedo = qint64(list.size()) - 1;
        } else if (list.empty()) {
            list.push_back(KvUndoDigests::snapshot(project, taken, false));
            DragDropComposer::indexUndoRedo = 0;
        }
        co_return true;
    }

    // The document as it is now, copied before anything suspends: edits
    // made while it is written reach the next save, never this one.
    const bool documentEmpty = !project.listPagesComposer || project.listPagesComposer->empty();
    ProjectComposerModel frozen = KvUndoDigests::deepCopyOf(project);
    // The process does not end before the store is written.
    const KvWritesInFlight::Hold inFlight;
    const SaveTurn turn;
    // Named, not a temporary inside co_await: GCC 12 destroys such
    // temporaries twice.
    QFuture<void> earlier = turn.before();
    co_await earlier;

    // Only this project is written out again; the others keep their stored
    // text, and what reading them found is known from earlier saves.
    std::vector<StoredItem> before = co_await loadStoredItems(false);
    if (const auto found = savedItemOfFolder(before, args.folderName, documentEmpty); found != before.end()) {
        frozen.dataProject = found->dataProject;
        frozen.orderedCount = found->orderedCount;
    }
    // The whole project's text is made on a worker: for a long book it takes
    // longer than a frame.
    kvhandover::Later<StoredItem> made = kvhandover::runLater(
        saveTextPool(), [frozen = std::move(frozen)]() mutable { return storedItemOf(std::move(frozen)); });
    StoredItem saved = co_await made;
    // The list may have changed while the text was made (another project
    // deleted or cloned): the project is looked for again.
    std::vector<StoredItem> items = co_await loadStoredItems(false);
    const auto it = savedItemOfFolder(items, args.folderName, documentEmpty);
    if (it != items.end() && saved.project
        && (saved.project->dataProject != it->dataProject || saved.project->orderedCount != it->orderedCount)) {
        // Its date or ordered count changed meanwhile: they are kept.
        saved.project->dataProject = it->dataProject;
        saved.project->orderedCount = it->orderedCount;
        saved.text = QByteArray::fromStdString(kvjson::dumpCompact(saved.project->toJson()));
    }
    if (it == items.end())
        items.push_back(std::move(saved));
    else
        *it = std::move(saved);
    try {
        // The store's file is written on a worker too; the next save waits
        // for its turn until this one landed.
        QCoro::Task<> writing = writeStoredItemsOffThread(std::move(items));
        co_await std::move(writing);
    } catch (...) {
        const QString technical = kvCurrentErrorText();
        qWarning().noquote() << "SaveProject:" << technical;
        if (failureReason)
            *failureReason = writeFailureReason(technical);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> StaticFunctionComposer::storeUnderFolder(QString folder)
{
    const KvWritesInFlight::Hold inFlight;
    const SaveTurn turn;
    QFuture<void> earlier = turn.before();
    co_await earlier;
    std::vector<StoredItem> items = co_await loadStoredItems(true);
    // The one OpenProject("") gives: the newest, the first stored on its day.
    StoredItem *chosen = nullptr;
    QDate chosenDate;
    for (StoredItem &item : items) {
        if (!item.readable || !item.folder.isEmpty() || !item.project)
            continue;
        const QDate date = parseProjectDate(item.dataProject);
        if (!chosen || date > chosenDate) {
            chosen = &item;
            chosenDate = date;
        }
    }
    if (!chosen)
        co_return false;
    chosen->project->kvFolderProject = folder;
    chosen->text.clear();
    try {
        QCoro::Task<> writing = writeStoredItemsOffThread(std::move(items));
        co_await std::move(writing);
    } catch (...) {
        qWarning().noquote() << "storeUnderFolder:" << kvCurrentErrorText();
        co_return false;
    }
    co_return true;
}

QCoro::Task<QString> StaticFunctionComposer::checkProjectIsCompleted()
{
    // One pass over the elements, not one per page: every undo snapshot asks.
    std::unordered_set<qint64> filled;
    auto collect = [&filled](const auto &list) {
        for (const auto &e : list)
            if (e)
                filled.insert(e->indexPageContained);
    };
    collect(*DragDropComposer::listPhotoComposerInPage);
    collect(*DragDropComposer::listTextComposerInPage);
    collect(*DragDropComposer::listKvClipartComposerInPage);
    QString text;
    for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
        if (page->hidden_in_preview != 0)
            continue;
        const qint64 index = page->index.value_or(0);
        if (filled.contains(index))
            continue;
        QString label = page->page_info_desc.trimmed();
        if (label.isEmpty())
            label = QStringLiteral("Pagina ") + QString::number(index + 1);
        text += label + QStringLiteral(": incompleta") + QLatin1Char('\n');
    }
    co_return text;
}

void StaticFunctionComposer::removeAllSelectedAndMultiselected()
{
    for (auto &e : *DragDropComposer::listPhotoComposerInPage) {
        e->isSelected = 0;
        e->isMultiSelected = 0;
    }
}

bool StaticFunctionComposer::moveUndoRedo(qint64 step)
{
    auto &list = DragDropComposer::listUndoRedo;
    if (list.empty())
        return false;
    const qint64 target = std::clamp<qint64>(DragDropComposer::indexUndoRedo + step, 0, qint64(list.size()) - 1);
    if (target == DragDropComposer::indexUndoRedo)
        return false;
    DragDropComposer::indexUndoRedo = target;
    // The working lists must never be the snapshot's own lists: the next edit
    // would rewrite history.
    const ProjectComposerModel copy = list[size_t(target)].clone();
    DragDropComposer::installWorkingLists(copy);
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection | KvChanges::Undo);
    return true;
}
