#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "utils/KvError.h"
#include "utils/KvIds.h"
#include "utils/KvChanges.h"

#include <QDebug>

namespace {

constexpr size_t kMaxUndo = 20;

template <class List>
QString md5OfList(const List &list)
{
    Json out = Json::array();
    for (const auto &item : list)
        out.push_back(item->toJson());
    return KvIds::md5Hex(kvjson::dumpBytes(out));
}

void clearMarks(ProjectComposerModel &project)
{
    for (auto &e : *project.listPhotoComposerInPage) {
        e->isSelected = 0;
        e->isMultiSelected = 0;
    }
    for (auto &e : *project.listTextComposerInPage) {
        e->isSelected = 0;
        e->isMultiSelected = 0;
    }
    for (auto &e : *project.listKvClipartComposerInPage) {
        e->isSelected = 0;
        e->isMultiSelected = 0;
    }
    KvChanges::markDirty(KvChanges::Selection);
}

} // namespace

bool StaticFunctionComposer::_checkListUndoRedo(const ProjectComposerModel &snapshot)
{
    if (snapshot.listPagesComposer->empty())
        return true;
    if (DragDropComposer::listUndoRedo.empty())
        return false;
    const ProjectComposerModel &last = DragDropComposer::listUndoRedo.back();
    if (md5OfList(*snapshot.listPagesComposer) != md5OfList(*last.listPagesComposer))
        return false;
    if (md5OfList(*snapshot.listPhotoComposerInPage) != md5OfList(*last.listPhotoComposerInPage))
        return false;
    if (md5OfList(*snapshot.listKvClipartComposerInPage) != md5OfList(*last.listKvClipartComposerInPage))
        return false;
    if (md5OfList(*snapshot.listTextComposerInPage) != md5OfList(*last.listTextComposerInPage))
        return false;
    return true;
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
    project.listFullPagesComposer = DragDropComposer::listFullPagesComposer;
    project.listPagesComposer = DragDropComposer::listPagesComposer;
    project.listPhotoComposerInPage = DragDropComposer::listPhotoComposerInPage;
    project.listTextComposerInPage = DragDropComposer::listTextComposerInPage;
    project.listKvClipartComposerInPage = DragDropComposer::listKvClipartComposerInPage;

    if (args.undo) {
        auto &list = DragDropComposer::listUndoRedo;
        if (DragDropComposer::indexUndoRedo < qint64(list.size()) - 1)
            list.resize(size_t(std::max<qint64>(DragDropComposer::indexUndoRedo + 1, 0)));
        const Json json = project.toJson();
        const QString md5 = KvIds::md5Hex(kvjson::dumpBytes(json));
        if (!DragDropComposer::md5UndoRedo || *DragDropComposer::md5UndoRedo != md5) {
            ProjectComposerModel snapshot = ProjectComposerModel::fromJson(json);
            clearMarks(snapshot);
            if (_checkListUndoRedo(snapshot))
                co_return true;
            DragDropComposer::md5UndoRedo = md5;
            list.push_back(std::move(snapshot));
            if (list.size() > kMaxUndo)
                list.erase(list.begin());
            DragDropComposer::indexUndoRedo = qint64(list.size()) - 1;
        } else if (list.empty()) {
            list.push_back(ProjectComposerModel::fromJson(json));
            DragDropComposer::indexUndoRedo = 0;
        }
        co_return true;
    }

    std::vector<StoredItem> items = co_await loadStoredItems();
    auto it = std::find_if(items.begin(), items.end(), [&](const StoredItem &item) {
        return item.project && item.project->kvFolderProject == args.folderName;
    });
    if (it == items.end()) {
        items.push_back(StoredItem{Json(), std::move(project)});
    } else {
        project.dataProject = it->project->dataProject;
        project.orderedCount = it->project->orderedCount;
        it->project = std::move(project);
    }
    try {
        co_await writeStoredItems(items);
    } catch (...) {
        qWarning().noquote() << "SaveProject:" << kvCurrentErrorText();
        co_return false;
    }
    co_return true;
}

QCoro::Task<QString> StaticFunctionComposer::checkProjectIsCompleted()
{
    QString text;
    for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
        if (page->hidden_in_preview != 0)
            continue;
        const qint64 index = page->index.value_or(0);
        auto onPage = [index](const auto &list) {
            return std::any_of(list.begin(), list.end(),
                               [index](const auto &e) { return e->indexPageContained == index; });
        };
        if (onPage(*DragDropComposer::listPhotoComposerInPage) || onPage(*DragDropComposer::listTextComposerInPage)
            || onPage(*DragDropComposer::listKvClipartComposerInPage))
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
    DragDropComposer::listFullPagesComposer = copy.listFullPagesComposer;
    DragDropComposer::listPagesComposer = copy.listPagesComposer;
    DragDropComposer::listPhotoComposerInPage = copy.listPhotoComposerInPage;
    DragDropComposer::listTextComposerInPage = copy.listTextComposerInPage;
    DragDropComposer::listKvClipartComposerInPage = copy.listKvClipartComposerInPage;
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection | KvChanges::Undo);
    return true;
}
