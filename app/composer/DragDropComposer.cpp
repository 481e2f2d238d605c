/*
 * Manages the one working document of the process: who holds it, whether it is saved, and how it
 * is cleared, copied and restored as a whole. An initializer at file scope registers
 * documentChanged with KvChanges, so document marks clear the saved flag and advance the edit
 * counter. Taking or clearing the document goes through documentLeavesHolder, which tells the
 * previous holder before anything is replaced. The lists are exchanged through their pointers
 * rather than emptied, so whoever refers to an old list object keeps its content.
 */
#include "composer/DragDropComposer.h"

#include "composer/KvUndoDigests.h"
#include "utils/KvChanges.h"

#include <algorithm>

namespace {

// Whatever code changes the working document marks it; the mark is where the
// project stops being saved, not one drawing path.
[[maybe_unused]] const bool kvDocumentEditsCounted =
    (KvChanges::onDocumentEdited(&DragDropComposer::documentChanged), true);

} // namespace

void DragDropComposer::documentChanged()
{
    isProjectSaved = false;
    ++documentEdits;
}

bool DragDropComposer::hasUnsavedWork()
{
    return s_documentHolder != nullptr && !isProjectSaved;
}

void DragDropComposer::clearAllData()
{
    // Runs first so that the holder's callback still finds its own document in the lists.
    documentLeavesHolder(Taking::Anew);
    indexCurrentPage = 0;
    currentFolderProject.reset();
    selectedElementComposer.reset();
    listFullPagesComposer = std::make_shared<ComposerPageList>();
    listPagesComposer = std::make_shared<ComposerPageList>();
    listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
    listTextComposerInPage = std::make_shared<KvTextComposerList>();
    listKvClipartComposerInPage = std::make_shared<KvClipartComposerList>();
    listKvPhoto = std::make_shared<KvPhotoList>();
    KvFullVersion.clear();
    marginCutCover.reset();
    marginCutPage.reset();
    isSizeLogDone = false;
    clearListUndoRedo();
    // The document is gone, not changed: whoever opens the next one says
    // whether it is saved.
    const KvChanges::NotAnEdit cleared;
    // `cleared` has to be alive during this call: it keeps the mark from reaching documentChanged,
    // which would set the project unsaved and move the counter.
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection | KvChanges::Undo);
}

DragDropComposer::DocumentCopy DragDropComposer::copyOfDocument()
{
    DocumentCopy copy;
    ProjectComposerModel work;
    workingListsInto(work);
    // `work` still points at the live lists; the deep copy separates them, so later edits in place
    // do not reach the copy. The tray below stays shared.
    copy.lists = KvUndoDigests::deepCopyOf(work);
    copy.photos = listKvPhoto;
    copy.photoCount = listKvPhoto ? listKvPhoto->size() : 0;
    copy.page = indexCurrentPage;
    copy.scalePage = scalePageComposer;
    copy.scaleQuality = scalePageQuality;
    copy.folder = currentFolderProject;
    copy.fullVersion = KvFullVersion;
    copy.marginPage = marginCutPage;
    copy.marginCover = marginCutCover;
    copy.sizeLogDone = isSizeLogDone;
    copy.saved = isProjectSaved;
    copy.firstRepaintDone = isFirstRepaintDone;
    copy.edits = documentEdits;
    copy.undo = listUndoRedo;
    copy.undoIndex = indexUndoRedo;
    copy.undoMd5 = md5UndoRedo;
    copy.textPool = listGlobalKeyPreview_Text;
    return copy;
}

void DragDropComposer::restoreDocument(DocumentCopy copy)
{
    installWorkingLists(copy.lists);
    // The tray is not left null, which the size() call further down relies on.
    listKvPhoto = copy.photos ? copy.photos : std::make_shared<KvPhotoList>();
    indexCurrentPage = copy.page;
    selectedElementComposer.reset();
    scalePageComposer = copy.scalePage;
    scalePageQuality = copy.scaleQuality;
    currentFolderProject = std::move(copy.folder);
    KvFullVersion = std::move(copy.fullVersion);
    marginCutPage = std::move(copy.marginPage);
    marginCutCover = std::move(copy.marginCover);
    isSizeLogDone = copy.sizeLogDone;
    // A copy taken as saved with 12 photos comes back unsaved when the shared tray now has 13.
    isProjectSaved = copy.saved && listKvPhoto->size() == copy.photoCount;
    isFirstRepaintDone = copy.firstRepaintDone;
    documentEdits = copy.edits;
    listUndoRedo = std::move(copy.undo);
    indexUndoRedo = copy.undoIndex;
    md5UndoRedo = std::move(copy.undoMd5);
    listGlobalKeyPreview_Text = std::move(copy.textPool);
}

void DragDropComposer::documentLeavesHolder(Taking how)
{
    // Taken out first: the holder's answer may clear or take the document.
    DocumentLost lost = std::move(s_documentLost);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly. With both
    // fields cleared, a callback that itself clears or takes the document is not called again.
    s_documentLost = nullptr;
    s_documentHolder = nullptr;
    if (lost)
        lost(how);
}

void DragDropComposer::takeDocument(const void *holder, DocumentLost onLost, Taking how)
{
    // A holder that takes the document again is not told of a loss; just its callback is replaced.
    if (s_documentHolder != holder)
        documentLeavesHolder(how);
    s_documentHolder = holder;
    s_documentLost = std::move(onLost);
}

void DragDropComposer::releaseDocument(const void *holder)
{
    // A late release must not evict the successor: if A held the document and B took it, A's call
    // changes nothing.
    if (s_documentHolder != holder)
        return;
    s_documentHolder = nullptr;
    s_documentLost = nullptr;
}

bool DragDropComposer::holdsDocument(const void *holder)
{
    // Null also stands for no holder, so without the first test a null argument would match a free
    // document.
    return holder && s_documentHolder == holder;
}

void DragDropComposer::installWorkingLists(const ProjectComposerModel &project)
{
    // Page index, selection and tray are not touched, so the selection may still refer to an
    // element of the former lists until it is reset, as restoreDocument does.
    listFullPagesComposer = project.listFullPagesComposer;
    listPagesComposer = project.listPagesComposer;
    listPhotoComposerInPage = project.listPhotoComposerInPage;
    listTextComposerInPage = project.listTextComposerInPage;
    listKvClipartComposerInPage = project.listKvClipartComposerInPage;
}

void DragDropComposer::workingListsInto(ProjectComposerModel &project)
{
    project.listFullPagesComposer = listFullPagesComposer;
    project.listPagesComposer = listPagesComposer;
    project.listPhotoComposerInPage = listPhotoComposerInPage;
    project.listTextComposerInPage = listTextComposerInPage;
    project.listKvClipartComposerInPage = listKvClipartComposerInPage;
}

void DragDropComposer::clearListUndoRedo()
{
    indexUndoRedo = 0;
    listUndoRedo = {};
}

KvElementTypes DragDropComposer::getKvSelectedElementTypes()
{
    const KvElementComposer *selected = selectedElementComposer.get();
    if (!selected)
        return KvElementTypes::None;
    if (dynamic_cast<const KvTextComposer *>(selected))
        return KvElementTypes::TextComposer;
    if (dynamic_cast<const KvClipartComposer *>(selected))
        return KvElementTypes::ClipArtComposer;
    if (dynamic_cast<const KvPhotoComposer *>(selected)) {
        if (selected->inLayout == 0)
            return KvElementTypes::PhotoComposer;
        if (selected->inLayout == 1)
            return KvElementTypes::PhotoLayout;
    }
    return KvElementTypes::None;
}

double DragDropComposer::getZindexElementsInPage(ZIndexTypes which)
{
    double value = 0.0;
    auto visit = [&](const auto &list) {
        if (!list)
            return;
        for (const auto &element : *list) {
            if (!element)
                continue;
            // The start value takes part in the comparison: with z-indexes 3 and 5 Min still gives
            // 0, and Max gives 0 when all are negative.
            value = which == ZIndexTypes::Min ? std::min(value, element->zindex) : std::max(value, element->zindex);
        }
    };
    visit(listPhotoComposerInPage);
    visit(listTextComposerInPage);
    visit(listKvClipartComposerInPage);
    return value;
}

void DragDropComposer::resetForTests()
{
    // Editors a test left open are not told: the next test starts afresh.
    s_documentHolder = nullptr;
    s_documentLost = nullptr;
    clearAllData();
    panelCodeComposer = 1;
    listKvPhotoComposerForCopy = {};
    kvTextComposerForCopy.reset();
    // clearAllData leaves this and the saved flag alone, so they are reset here.
    md5UndoRedo.reset();
    KvUndoDigests::resetForTests();
    isProjectSaved = false;
    isFirstRepaintDone = false;
    scalePageComposer = 1.0;
    scalePageQuality = 1.0;
    callBackComposer.reset();
    optionsComposer.reset();
    elementPropertiesController.reset();
    listGlobalKeyPreview_Text = {};
    importedFolderProject.clear();
    sortOptionPhotosUsed.reset();
    sortOptionPhotosOrder.reset();
    lastChangedLayoutGuid.clear();
}
