#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "composer/KvUndoDigests.h"
#include "utils/KvChanges.h"
#include "utils/KvError.h"
#include "utils/KvIds.h"

#include <QDebug>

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

} // namespace

bool StaticFunctionComposer::_checkListUndoRedo(const ProjectComposerModel &snapshot)
{
    return unchangedSinceLastSnapshot(snapshot, KvUndoDigests::listsOf(snapshot));
}

QCoro::Task<bool> StaticFunctionComposer::SaveProject(SaveProjectArgs args)
{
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
    project.productVariation = std::move(args.variant);
    project.product = std::move(args.product);
    project.productOptionsModel = std::move(args.options);
    project.selectedTheme = std::move(args.selectedTheme);
    project.selectedSubThemes = std::move(args.selectedSubThemes);
    project.selectedFashionOption = std::move(args.selectedFashionOption);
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

    // Only this project is written out again; the others keep their stored
    // text, and what reading them found is known from earlier saves.
    std::vector<StoredItem> items = co_await loadStoredItems(false);
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const StoredItem &item) { return item.readable && item.folder == args.folderName; });
    StoredItem saved;
    if (it != items.end()) {
        project.dataProject = it->dataProject;
        project.orderedCount = it->orderedCount;
    }
    saved.text = QByteArray::fromStdString(kvjson::dumpCompact(project.toJson()));
    // What the next reader would find in the text is known from the project.
    saved.project = std::move(project);
    if (it == items.end())
        items.push_back(std::move(saved));
    else
        *it = std::move(saved);
    try {
        co_await writeStoredItems(std::move(items));
    } catch (...) {
        qWarning().noquote() << "SaveProject:" << kvCurrentErrorText();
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
