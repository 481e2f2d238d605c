/*
 * Carries out the commands that change the current page or the photo tray: adding and deleting
 * pages, boxes, elements, backgrounds and layouts, effects on the page's photos, and the photo
 * info dialog. Most deletions first ask in a dialog and do their work in its callback, which runs
 * later and so reads the page and the selection at that moment. The document is the static state
 * of DragDropComposer; a command edits it, then asks for a new drawing and marks the document
 * changed. What other parts must do, such as clearing the selection or detaching a photo, leaves
 * as signals.
 */
#include "composer/parts/ComposerPageCommands.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPanel.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "composer/widgets/LayoutManagement.h"
#include "config/ConstantsKv.h"
#include "screens/widgets/common/AppButton.h"
#include "services/models/KvBackendCodes.h"
#include "theme/AppColors.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvFiles.h"
#include "utils/StaticClass.h"

#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

namespace {

const QString kRefused = QStringLiteral("Azione non possibile");

// Asks with "NO" and "SI" over the editor; the command runs on "SI" while
// the editor lives.
void askOverEditor(ComposerPageCommands *commands, QWidget *editor, const QString &title, const QString &text,
                   std::function<void(ComposerPageCommands *)> command)
{
    KvMessageDialogOptions o;
    // The command receives the object from the guarded pointer when it runs, so command lambdas
    // should use that argument and not capture `this`.
    o.callBack = [self = QPointer<ComposerPageCommands>(commands), command = std::move(command)] {
        if (self)
            command(self);
    };
    StaticClass::kvMessageDialog(editor, title, text, o);
}

// The end of the sentence that starts with "Devi selezionare ", chosen by the panel on show.
QString selectHint(ComposerPanel panel)
{
    switch (panel) {
    case ComposerPanel::Photos:
        return QStringLiteral("una foto per poterla eliminare.");
    case ComposerPanel::Text:
        return QStringLiteral("una testo per poterlo eliminare.");
    case ComposerPanel::Quotes:
        return QStringLiteral("una frase famosa per poterla eliminare.");
    case ComposerPanel::Designs:
        return QStringLiteral("una elemento Design per poterlo eliminare.");
    default:
        return QStringLiteral("un elemento");
    }
}

template <class List>
std::shared_ptr<List> without(const std::shared_ptr<List> &list,
                              const std::function<bool(const typename List::value_type &)> &drop)
{
    // The result is a new list and the old one stays as it was, so a caller must store the result.
    // The elements themselves are shared between the two, not copied.
    auto out = std::make_shared<List>();
    for (const auto &e : *list)
        if (!drop(e))
            out->push_back(e);
    return out;
}

// Empties the current page's layout boxes that hold the element `guid`.
void emptyBoxesHolding(const QString &guid)
{
    // Looks at photo boxes of the current page only. The box stays in the layout, ready for
    // another photo.
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (page && page->elements && page->elements->photos)
        for (const ElmentDimensionPtr &box : *page->elements->photos)
            if (box && box->GuIdInComposer == guid)
                box->GuIdInComposer.clear();
}

// Deletes the selected photo and the whole multi-selection with it; a box
// that held one of them is left empty.
void deletePhotoWithGroup(const KvPhotoComposer &photo)
{
    const QString guid = photo.GuIdInComposer;
    if (photo.inLayout == 1)
        emptyBoxesHolding(guid);
    const auto &photos = *DragDropComposer::listPhotoComposerInPage;
    // If the selected photo is not in the list, nothing is removed, not even the other
    // multi-selected photos.
    const bool present = std::any_of(photos.begin(), photos.end(),
                                     [&](const KvPhotoComposerPtr &e) { return e && e->GuIdInComposer == guid; });
    if (!present)
        return;
    // This must come before the list is replaced: the loop needs the photos about to go, and
    // `photos` refers to the list that the assignment below lets go of.
    for (const KvPhotoComposerPtr &e : photos)
        if (e && e->isMultiSelected == 1 && e->inLayout == 1)
            emptyBoxesHolding(e->GuIdInComposer);
    // With A selected, B multi-selected and C neither, the list A, B, C becomes C. Null entries
    // are dropped on the way.
    DragDropComposer::listPhotoComposerInPage =
        without<KvPhotoComposerList>(DragDropComposer::listPhotoComposerInPage, [&](const KvPhotoComposerPtr &e) {
            return !e || e->GuIdInComposer == guid || e->isMultiSelected == 1;
        });
}

// Deletes a tray photo's file only when its real path lies inside the
// project's own folder; any other path is only forgotten.
bool deleteInsideProject(const QString &path, const QString &projectFolder)
{
    // An empty project folder means that no valid one is known, and then no file is deleted.
    if (path.isEmpty() || projectFolder.isEmpty() || !QFileInfo::exists(path))
        return false;
    const QFileInfo info(path);
    // A link is refused even when it lies in the folder itself.
    if (info.isSymLink() || !KvFiles::isInside(projectFolder, path)) {
        qWarning().noquote() << "callBackDelPhotoInPanel: not deleted, outside the project folder:" << path;
        return false;
    }
    // True only when the file is really gone; the caller clears the undo steps on that answer.
    return QFile::remove(path);
}

} // namespace

ComposerPageCommands::ComposerPageCommands(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

void ComposerPageCommands::pageChangedUnderSelection()
{
    // Marked before the signal, so that a drawing set off by clearing the selection already
    // rebuilds the backgrounds and boxes.
    m_deps.drawing.markLowerLayerStale();
    Q_EMIT selectionClearRequested();
}

void ComposerPageCommands::callAlert(const QString &text)
{
    StaticClass::kvMessageDialog(m_deps.dialogParent, kRefused, text);
}

// Returns 1 after showing the alert when the current page's layout is fixed, and nullopt when the
// insertion may go on. A missing flag counts as 0, that is, not fixed.
std::optional<int> ComposerPageCommands::alert_page_wit_fixed_layout()
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (page && page->elements && page->elements->element_template_disabled.value_or(0) == 1) {
        callAlert(QStringLiteral("Non è possibile inserire l'oggetto selezionato su questa grafica\n\rSe preferisci "
                                 "personalizzare la pagina, "
                                 "scegli uno dei layout presenti nella sezione: Classici"));
        return 1;
    }
    return std::nullopt;
}

void ComposerPageCommands::askDeleteBox(const QString &kind, int index)
{
    // Any kind other than "photo" is treated as a text box.
    const bool photo = kind == QLatin1String("photo");
    KvMessageDialogOptions o;
    // The callback keeps the box's index, not the box; deleteBox looks the list up again and
    // checks the index, since the page may have changed while the question was open.
    o.callBack = [self = QPointer<ComposerPageCommands>(this), photo, index] {
        if (self)
            self->deleteBox(photo, index);
    };
    StaticClass::kvMessageDialog(m_deps.dialogParent,
                                 photo ? QStringLiteral("Elimina box foto") : QStringLiteral("Elimina box testi"),
                                 photo ? QStringLiteral("Vuoi eliminare questo box foto?")
                                       : QStringLiteral("Vuoi eliminare questo box per il testo?"),
                                 o);
}

// Removes one box from the current page's layout. A text box takes the text it holds with it; for
// a photo box only the box itself is erased here.
void ComposerPageCommands::deleteBox(bool photo, int index)
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (!page || !page->elements)
        return;
    const ElmentDimensionListPtr boxes = photo ? page->elements->photos : page->elements->texts;
    // An index that no longer fits the list is ignored without a message.
    if (!boxes || index < 0 || index >= int(boxes->size()))
        return;
    // A null entry counts as an empty box and can be deleted like any other.
    const QString guid = boxes->at(size_t(index)) ? boxes->at(size_t(index))->GuIdInComposer : QString();
    if (!photo && !guid.isEmpty()) {
        auto texts = std::make_shared<KvTextComposerList>();
        // Both page and guid must match for a text to be dropped, so texts of other pages stay.
        for (const KvTextComposerPtr &t : *DragDropComposer::listTextComposerInPage)
            if (!(t && t->indexPageContained == DragDropComposer::indexCurrentPage && t->GuIdInComposer == guid))
                texts->push_back(t);
        DragDropComposer::listTextComposerInPage = texts;
    }
    // The boxes behind it move down by one: after deleting index 1 of three, the former index 2 is
    // index 1. Indexes kept from before are stale, which is why the page is drawn again at once.
    boxes->erase(boxes->begin() + index);
    m_deps.drawing.callBackStackElementsPage();
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerPageCommands::callBackAddPage()
{
    // The callback redraws the page and clears the selection if this object still lives;
    // pagesChanged goes out when AddPage returns, whether or not the callback has run.
    StaticFunctionComposer::AddPage(m_deps.dialogParent, [self = QPointer<ComposerPageCommands>(this)] {
        if (self)
            self->pageChangedUnderSelection();
    });
    Q_EMIT pagesChanged();
}

void ComposerPageCommands::callBackDelPage()
{
    KvMessageDialogOptions o;
    o.callBack = [self = QPointer<ComposerPageCommands>(this)] {
        if (!self)
            return;
        // The inner callback takes its own copy of the guarded pointer and tests it again, since
        // it may run after this one has ended.
        StaticFunctionComposer::DeletePage(self->m_deps.dialogParent, [self] {
            if (self)
                self->pageChangedUnderSelection();
        });
        Q_EMIT self->pagesChanged();
    };
    StaticClass::kvMessageDialog(m_deps.dialogParent, QStringLiteral("Elimina pagina"),
                                 QStringLiteral("Vuoi eliminare questa pagina?"), o);
}

void ComposerPageCommands::callBackDeleteElementInPage()
{
    askOverEditor(this, m_deps.dialogParent, QStringLiteral("Elimina oggetto"),
                  QStringLiteral("Vuoi eliminare l'oggetto selezionato?"), [](ComposerPageCommands *self) {
                      // The selection is read after the confirmation, so what goes is the element
                      // selected then, not the one selected when the question opened.
                      const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
                      if (!selected) {
                          StaticClass::kvMessageDialog(
                              self->m_deps.dialogParent, kRefused,
                              QStringLiteral("Devi selezionare ")
                                  + selectHint(ComposerPanel(DragDropComposer::panelCodeComposer)));
                          return;
                      }
                      // Copied because the lists are filtered by guid, which finds the element
                      // even where the list holds another object for it.
                      const QString guid = selected->GuIdInComposer;
                      // The element's type decides which of the three lists is filtered. A photo
                      // takes the longer way because it can fill a layout box and bring a
                      // multi-selection with it.
                      if (auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(selected)) {
                          deletePhotoWithGroup(*photo);
                      } else if (std::dynamic_pointer_cast<KvTextComposer>(selected)) {
                          DragDropComposer::listTextComposerInPage = without<KvTextComposerList>(
                              DragDropComposer::listTextComposerInPage,
                              [&](const KvTextComposerPtr &e) { return !e || e->GuIdInComposer == guid; });
                      } else if (std::dynamic_pointer_cast<KvClipartComposer>(selected)) {
                          DragDropComposer::listKvClipartComposerInPage = without<KvClipartComposerList>(
                              DragDropComposer::listKvClipartComposerInPage,
                              [&](const KvClipartComposerPtr &e) { return !e || e->GuIdInComposer == guid; });
                      }
                      // Reset before the signal, so that whoever handles it does not find the
                      // deleted element still selected.
                      DragDropComposer::selectedElementComposer.reset();
                      self->pageChangedUnderSelection();
                      KvChanges::markDirty(KvChanges::Document);
                  });
}

void ComposerPageCommands::callBackClearPage()
{
    askOverEditor(this, m_deps.dialogParent, QStringLiteral("Svuota pagina"),
                  QStringLiteral("Vuoi eliminare tutte le foto e testi di questa pagina?"),
                  [](ComposerPageCommands *self) {
                      const qint64 index = DragDropComposer::indexCurrentPage;
                      // The selected element may be among those removed, so the selection is let
                      // go first.
                      DragDropComposer::selectedElementComposer.reset();
                      DragDropComposer::removeAllElementsInPage(index, {});
                      // The background is stored in the page's layout record and not as an
                      // element, so it has to be reset separately. "#no_background" is the marker
                      // this class writes wherever it removes a background.
                      if (const ComposerPagePtr page = DragDropComposer::currentPage(); page && page->elements) {
                          page->elements->element_background_sx = QString();
                          page->elements->element_background_dx = QString();
                          page->elements->element_background = QStringLiteral("#no_background");
                      }
                      self->pageChangedUnderSelection();
                      KvChanges::markDirty(KvChanges::Document);
                  });
}

void ComposerPageCommands::callBackDelBackGround()
{
    askOverEditor(this, m_deps.dialogParent, QStringLiteral("Elimina sfondo"),
                  QStringLiteral("Vuoi eliminare lo sfondo da questa pagina?"), [](ComposerPageCommands *self) {
                      const qint64 index = DragDropComposer::indexCurrentPage;
                      // A background can be a photo element flagged isBackground or a value in the
                      // page's layout record; both are removed. Ordinary photos of the page and
                      // the backgrounds of other pages stay.
                      DragDropComposer::listPhotoComposerInPage = without<KvPhotoComposerList>(
                          DragDropComposer::listPhotoComposerInPage, [index](const KvPhotoComposerPtr &e) {
                              return e && e->indexPageContained == index && e->isBackground == 1;
                          });
                      if (const ComposerPagePtr page = DragDropComposer::currentPage(); page && page->elements) {
                          page->elements->element_background = QStringLiteral("#no_background");
                          page->elements->element_background_sx = QString();
                          page->elements->element_background_dx = QString();
                      }
                      // Unlike clearing the page, this leaves the selection alone and redraws
                      // directly, backgrounds included.
                      self->m_deps.drawing.callBackStackElementsPage();
                      KvChanges::markDirty(KvChanges::Document);
                  });
}

// Frees the page from its layout: photos in boxes are handed over for detaching, texts in boxes
// are removed, and then the box lists are dropped. It does not draw; the caller does that
// afterwards.
void ComposerPageCommands::removeLayoutOfCurrentPage()
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    // A page without photo boxes is left unchanged and is not marked as changed.
    if (!page || !page->elements || !page->elements->photos || page->elements->photos->empty())
        return;
    const qint64 index = DragDropComposer::indexCurrentPage;
    // This shared pointer keeps the layout record alive whatever the receivers of the detach
    // signal do to the page.
    const LayoutOfPagePtr layout = page->elements;
    for (const ElmentDimensionPtr &box : *layout->photos) {
        if (!box || box->GuIdInComposer.isEmpty())
            continue;
        // A box naming no photo element is only emptied.
        if (const KvPhotoComposerPtr photo = DragDropComposer::getKvPhotoLayout(box->GuIdInComposer))
            Q_EMIT photoDetachRequested(photo);
        else
            box->GuIdInComposer.clear();
    }
    // Texts placed freely on the page stay; those with inLayout set to 1 would have no box left.
    DragDropComposer::listTextComposerInPage =
        without<KvTextComposerList>(DragDropComposer::listTextComposerInPage, [index](const KvTextComposerPtr &t) {
            return t && t->indexPageContained == index && t->inLayout == 1;
        });
    // A fixed layout brings its background along, so both go together. Clearing the flag also
    // makes alert_page_wit_fixed_layout accept insertions on this page again. Without the flag,
    // the background is kept.
    if (layout->element_template_disabled.value_or(0) == 1) {
        layout->element_template_disabled = 0;
        layout->element_background = QStringLiteral("#no_background");
        layout->element_background_sx = QString();
        layout->element_background_dx = QString();
    }
    // The lists become null, not empty, so code that reads the boxes has to test the pointer
    // first, as deleteBox and emptyBoxesHolding do.
    layout->photos.reset();
    layout->texts.reset();
    layout->designs.reset();
    layout->masks.reset();
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerPageCommands::callBackDelLayout()
{
    askOverEditor(
        this, m_deps.dialogParent, QStringLiteral("Elimina layout"),
        QStringLiteral(
            "Vuoi eliminare il layout? Le foto verranno posizionate automaticamente, i testi verranno rimossi."),
        [](ComposerPageCommands *self) {
            // The redraw follows even if there was no layout to remove.
            self->removeLayoutOfCurrentPage();
            self->m_deps.drawing.callBackStackElementsPage();
        });
}

namespace {

// Switches one effect on or off for the photos of the current page. `border` picks the border or
// the shadow, `remove` the direction; the other effect keeps its setting.
void effectOnAll(bool border, bool remove)
{
    const qint64 index = DragDropComposer::indexCurrentPage;
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage) {
        if (!e || e->indexPageContained != index)
            continue;
        // A photo without an effect record gets one here with the other effect explicitly off, so
        // applying a border does not bring a shadow with it. On removal the switch set here is
        // cleared again below.
        if (!e->kvEffectProperties) {
            KvEffectProperties p;
            p.applyBorder = border ? 1 : 0;
            p.applyShadow = border ? 0 : 1;
            e->kvEffectProperties = p;
        }
        KvEffectProperties &p = *e->kvEffectProperties;
        if (border && remove) {
            // Removing clears just the switch. Width, colour and opacity stay stored, but applying
            // the border again overwrites them with the fixed values below.
            p.applyBorder = 0;
        } else if (border) {
            p.applyBorder = 1;
            p.borderWidth = 3.0;
            p.borderColorOpacity = 1.0;
            p.borderColor = qint64(0xFFFFFFFF);
        } else if (remove) {
            p.applyShadow = 0;
        } else {
            p.applyShadow = 1;
            p.boxShadowColor = 0;
            p.boxShadowBlur = 3.0;
            p.boxShadowOpacity = 1.0;
        }
    }
}

} // namespace

void ComposerPageCommands::callBackBorderAll()
{
    // Works as a toggle: if hasBorderAllPhoto says yes, the border is removed, otherwise it is
    // applied. The direction is settled now, so the command does what the question said even if
    // the photos change before the answer.
    const bool all = DragDropComposer::hasBorderAllPhoto();
    effectOnAllCommand(true, all, all ? QStringLiteral("Elimina bordo") : QStringLiteral("Applica bordo"),
                       all ? QStringLiteral("Vuoi eliminare il bordo a tutte le foto di questa pagina?")
                           : QStringLiteral("Vuoi applicare il bordo bianco a tutte le foto di questa pagina?"));
}

void ComposerPageCommands::callBackShadowAll()
{
    // The same toggle for the shadow, with the direction settled before the question opens.
    const bool all = DragDropComposer::hasShadowAllPhoto();
    effectOnAllCommand(false, all, all ? QStringLiteral("Elimina ombra") : QStringLiteral("Applica ombra"),
                       all ? QStringLiteral("Vuoi eliminare l'ombra a tutte le foto di questa pagina?")
                           : QStringLiteral("Vuoi applicare l'ombra a tutte le foto di questa pagina?"));
}

void ComposerPageCommands::effectOnAllCommand(bool border, bool remove, const QString &title, const QString &text)
{
    askOverEditor(this, m_deps.dialogParent, title, text, [border, remove](ComposerPageCommands *self) {
        effectOnAll(border, remove);
        // Set before the repaint, so that the drawing it leads to rebuilds the backgrounds and
        // boxes too.
        self->m_deps.drawing.markLowerLayerStale();
        DragDropComposer::repaintElementsInPage({}, self->m_deps.drawing.stackDrawer(), true);
        KvChanges::markDirty(KvChanges::Document);
    });
}

// Puts the next fitting layout on the current page, chosen by the number of photos there. It asks
// nothing beforehand and shows a message if no layout fits.
void ComposerPageCommands::callBackChangeLayOut()
{
    const ComposerDesign &design = m_deps.design;
    const qint64 photoType = m_deps.args.productVariation.photoType.value_or(0);
    // Cover layouts apply only to the page at index 0, and there only if the variant has a cover
    // or the product is a garment whose design has cover layouts. Any other page, and any other
    // first page, uses the page layouts.
    const bool coverLayouts = DragDropComposer::indexCurrentPage == 0
        && (m_deps.sizes.variantCover == 1 || (photoType == KvPhotoType::Garment && !design.coverLayouts.empty()));
    const std::vector<ListlayoutOfPage> &groups = coverLayouts ? design.coverClassicGroups : design.pageClassicGroups;
    const qint64 n =
        composerpages::cyclePhotoCount(*DragDropComposer::listPhotoComposerInPage, DragDropComposer::indexCurrentPage);
    // The guid of the layout set last time is passed in, so that repeating the command moves on
    // through the layouts instead of setting the same one again.
    const LayoutOfPagePtr layout = composerpages::nextCycleLayout(groups, n, DragDropComposer::lastChangedLayoutGuid);
    if (!layout) {
        StaticClass::kvMessageDialog(
            m_deps.dialogParent, QStringLiteral("Cambio Layout"),
            QStringLiteral("Nessun layout disponibile per il numero di foto presenti nella pagina"));
        return;
    }
    // Remembered for the next call; a layout without a guid stores an empty string.
    DragDropComposer::lastChangedLayoutGuid = layout->md5_guid.value_or(QString());
    // The repaint is left to the receiver of the signal, and is skipped if this object is gone by
    // then.
    LayoutManagement::SetLayoutInPage(*layout, [self = QPointer<ComposerPageCommands>(this)](bool repaint) {
        if (self)
            Q_EMIT self->layoutSetInPage(repaint);
    });
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerPageCommands::callBackInsertTextInPage(const KvTextComposerPtr &text)
{
    if (!text)
        return;
    // The text joins the page before its selection is requested, so the receiver finds it there.
    DragDropComposer::addElementInPage(DragDropComposer::indexCurrentPage, -1, text, m_deps.drawing.stackDrawer());
    Q_EMIT selectRequested(text);
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerPageCommands::callBackDelPhotoInPanel(const KvPhoto &photo)
{
    askOverEditor(this, m_deps.dialogParent, QStringLiteral("Elimina la foto"),
                  QStringLiteral("Vuoi eliminare la foto dal tuo elenco?"), [photo](ComposerPageCommands *self) {
                      const QString root = ConstantsKv::PathDocumentsStorage;
                      const ComposerArgs &args = self->m_deps.args;
                      const QString folder = args.folderProject;
                      // A folder name that is not plain, or a missing storage root, gives an empty
                      // path. deleteInsideProject then refuses, so the files stay while the photo
                      // still leaves the tray.
                      const QString projectFolder = !root.isEmpty() && KvFiles::isPlainName(folder)
                          ? root + folder + QLatin1Char('/')
                          : QString();
                      bool deleted = false;
                      // The |= on a bool evaluates its right side even when `deleted` is already
                      // true, so each file is tried; a short-circuiting || would stop after the
                      // first success.
                      deleted |= deleteInsideProject(photo.FullPath_ORIG, projectFolder);
                      deleted |= deleteInsideProject(photo.FullPath_TMB, projectFolder);
                      if (photo.FullPathCrop_TMB && !photo.FullPathCrop_TMB->isEmpty())
                          deleted |= deleteInsideProject(*photo.FullPathCrop_TMB, projectFolder);
                      // No undo step may bring back a photo whose files are gone.
                      if (deleted) {
                          DragDropComposer::clearListUndoRedo();
                          KvChanges::markDirty(KvChanges::Undo);
                      }
                      // If the arguments carry no photos, the tray list of DragDropComposer is
                      // filtered instead.
                      const KvPhotoListPtr shown =
                          args.photoList->empty() ? DragDropComposer::listKvPhoto : args.photoList;
                      auto kept = std::make_shared<KvPhotoList>();
                      // Filtered by guid because `photo` is a copy, so comparing pointers would
                      // not find the entry. Null entries are dropped as well.
                      for (const KvPhotoPtr &p : *shown)
                          if (p && p->Photo_Guid != photo.Photo_Guid)
                              kept->push_back(p);
                      // The same new list goes to the receivers of the signal and into the static
                      // state, so both share one object afterwards.
                      Q_EMIT self->photoListChanged(kept);
                      DragDropComposer::listKvPhoto = kept;
                      KvChanges::markDirty(KvChanges::Document);
                  });
}

// Shows a photo large, with its name, the date it was taken and the pages that use it. It reads
// the document and changes nothing.
void ComposerPageCommands::callBackZommPhotoInPanel(const KvPhoto &photo)
{
    QDialog *dialog = composerstyle::whiteDialog(m_deps.dialogParent ? m_deps.dialogParent->window() : nullptr,
                                                 QStringLiteral("photoInfoDialog"));
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(10);

    // The name is the file name without its last suffix: "mare.01.jpg" shows as "mare.01".
    const QString name = photo.FullPath_ORIG.isEmpty() ? QStringLiteral("non definito")
                                                       : QFileInfo(photo.FullPath_ORIG).completeBaseName();
    auto *title = new QLabel(name, dialog);
    title->setObjectName(QStringLiteral("photoInfoTitle"));
    QFont tf = title->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::color(AppColors::accent))));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);

    // The picture's square takes 70% of the screen height but at least 100: a height of 1000 gives
    // 700, a height of 100 would give 70 and is raised to 100.
    const int side = std::max(100, int(0.7 * m_deps.areas.screenHeight));
    auto *image = new QLabel(dialog);
    image->setFixedSize(side, side);
    image->setAlignment(Qt::AlignCenter);
    QImageReader reader(photo.FullPath_ORIG);
    // Turns the picture as the orientation stored in the file asks.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The size comes from the file before decoding, so a big photo can be scaled while it is read.
    // With a side of 700, 4000 x 3000 becomes 700 x 525. That size is taken before any rotation,
    // but the area is square, so a turned picture fits as well. If the size cannot be told, the
    // picture is read unscaled.
    if (full.isValid())
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    // A missing or unreadable file leaves the area blank; the rest of the dialog still shows.
    if (!picture.isNull())
        image->setPixmap(QPixmap::fromImage(picture));
    col->addWidget(image, 0, Qt::AlignHCenter);

    const QString taken = photo.dateByExif.value_or(QString());
    auto *date = new QLabel(
        QStringLiteral("Data scatto: ") + (taken.isEmpty() ? QStringLiteral("non definita") : taken), dialog);
    date->setObjectName(QStringLiteral("photoInfoDate"));
    // Without this the label would not paint the palette's window colour set below.
    date->setAutoFillBackground(true);
    QPalette dp = date->palette();
    dp.setColor(QPalette::Window, AppColors::color(AppColors::shade));
    date->setPalette(dp);
    col->addWidget(date);

    // The pages that show the photo, each once, in page order.
    std::vector<KvPhotoComposerPtr> uses;
    // Compares the guid of the photo inside the element, not the element's own, since one photo
    // can be placed several times.
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (e && e->kvPhoto.Photo_Guid == photo.Photo_Guid)
            uses.push_back(e);
    // The stable sort keeps uses on the same page in list order, so the first of them is the one
    // that gives the page's label below.
    std::stable_sort(uses.begin(), uses.end(), [](const KvPhotoComposerPtr &a, const KvPhotoComposerPtr &b) {
        return a->indexPageContained < b->indexPageContained;
    });
    auto *heading = new QLabel(uses.empty() ? QStringLiteral("La Foto non è usata in questa composizione.")
                                            : QStringLiteral("La foto è presente nelle seguenti pagine:"),
                               dialog);
    QFont hf = heading->font();
    hf.setPixelSize(15);
    hf.setBold(true);
    heading->setFont(hf);
    col->addWidget(heading);
    if (!uses.empty()) {
        QString pagesText;
        // Uses on pages 4, 2 and 4 are sorted to 2, 4, 4, and the second 4 is skipped here.
        QSet<qint64> seen;
        const ComposerPageList &pages = *DragDropComposer::listPagesComposer;
        for (const KvPhotoComposerPtr &e : uses) {
            const qint64 i = e->indexPageContained;
            if (seen.contains(i))
                continue;
            seen.insert(i);
            QString label = QStringLiteral("Pag. ") + QString::number(i);
            // "Pag." with the index is the fallback for an index outside the page list, a null
            // page or a page without a description.
            if (i >= 0 && i < qint64(pages.size()) && pages.at(size_t(i))) {
                const ComposerPageModel &p = *pages.at(size_t(i));
                label = p.page_type == KvPageType::Cover ? QStringLiteral("Copertina")
                    : !p.page_info_desc.isEmpty()        ? p.page_info_desc
                                                         : label;
            }
            if (e->isBackground == 1)
                label += QStringLiteral("(Sfondo)");
            pagesText += label + QStringLiteral("   -   ");
        }
        auto *list = new QLabel(pagesText, dialog);
        list->setObjectName(QStringLiteral("photoInfoPages"));
        list->setWordWrap(true);
        col->addWidget(list);
    }
    AppButtonOptions bo;
    bo.width = 100;
    bo.height = 32;
    bo.fontSize = 13;
    bo.bgColor = AppColors::color(AppColors::greyButton);
    bo.textColor = Qt::white;
    auto *close = new AppButton([dialog] { dialog->accept(); }, QStringLiteral("Chiudi"), bo, dialog);
    close->setObjectName(QStringLiteral("photoInfoClose"));
    col->addWidget(close, 0, Qt::AlignRight);
    // finished comes after the button as well as after Escape, so the dialog and its child widgets
    // are freed however it is closed.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // show returns at once, so nothing after it may count on the dialog having been closed.
    dialog->show();
}
