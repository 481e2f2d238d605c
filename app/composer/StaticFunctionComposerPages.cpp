/*
 * Edits the composer's working document on the UI side: which photos are selected, which pages
 * exist, what is copied and pasted, and whether the user may go on with an incomplete project. The
 * functions keep their state in the static lists and page index of DragDropComposer, so a change
 * made by one is seen at once by the others. Elements are tied to a page only through
 * indexPageContained, which is why deleting a page must also remove or renumber elements. Several
 * of the edits report themselves through KvChanges::markDirty, with flags naming what changed.
 * Copying fills buffers that the next paste empties.
 */
#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvChanges.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDialog>
#include <QPointer>

namespace {

const QString kStaticFunctionComposerPagesRefused = QStringLiteral("Azione non possibile");

qint64 currentPage()
{
    return DragDropComposer::indexCurrentPage;
}

} // namespace

void StaticFunctionComposer::swapSelectedPhotoAndMultiselected(const KvPhotoComposerPtr &photo)
{
    if (!photo)
        return;
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage) {
        // Only members of the current page's selection take part; unselected photos and other
        // pages keep their flags.
        if (e->indexPageContained != currentPage() || (e->isSelected != 1 && e->isMultiSelected != 1))
            continue;
        // Photos are matched by id, not by pointer. With A selected and B and C multi-selected,
        // passing B leaves B selected and A and C multi-selected.
        const bool chosen = e->GuIdInComposer == photo->GuIdInComposer;
        e->isSelected = chosen ? 1 : 0;
        e->isMultiSelected = chosen ? 0 : 1;
    }
}

void StaticFunctionComposer::deselectMultiPhoto()
{
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        e->isMultiSelected = 0;
    KvChanges::markDirty(KvChanges::Selection);
}

void StaticFunctionComposer::deselectAllPhotos()
{
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        e->isSelected = 0;
    KvChanges::markDirty(KvChanges::Selection);
}

bool StaticFunctionComposer::isMultiSelection()
{
    // Looks at the current page only, whereas the two deselect functions clear flags on every
    // page.
    const auto &list = *DragDropComposer::listPhotoComposerInPage;
    return std::any_of(list.begin(), list.end(), [](const KvPhotoComposerPtr &e) {
        return e->indexPageContained == currentPage() && e->isMultiSelected == 1;
    });
}

void StaticFunctionComposer::AddPage(QWidget *context, const std::function<void()> &done)
{
    try {
        auto &pages = *DragDropComposer::listPagesComposer;
        const auto &full = *DragDropComposer::listFullPagesComposer;
        const size_t n = pages.size();
        // The full list is the template and the upper limit: with 20 pages in use, the next one is
        // a clone of full entry 20, and once the sizes match no page can be added.
        if (n < full.size()) {
            pages.push_back(std::make_shared<ComposerPageModel>(full.at(n)->clone()));
            DragDropComposer::indexCurrentPage += 1;
            KvChanges::markDirty(KvChanges::Document | KvChanges::Page);
            if (done)
                done();
        } else {
            StaticClass::kvMessageDialog(context, kStaticFunctionComposerPagesRefused,
                                         QStringLiteral("Hai raggiunto il numero massimo di pagine per il fotolibro."));
        }
    } catch (...) {
        // Exceptions, including those thrown by done, are logged here and do not reach the caller.
        qWarning().noquote() << "AddPage:" << kvCurrentErrorText();
    }
}

void StaticFunctionComposer::DeletePage(QWidget *context, const std::function<void()> &done)
{
    try {
        auto &pages = *DragDropComposer::listPagesComposer;
        const qint64 c = currentPage();
        // Also covers an empty page list; the checks and casts below rely on c being a valid
        // position.
        if (c < 0 || c >= qint64(pages.size()))
            return;
        if (pages.at(size_t(c))->page_type == KvPageType::Cover) {
            StaticClass::kvMessageDialog(context, kStaticFunctionComposerPagesRefused,
                                         QStringLiteral("Non puoi eliminare la copertina"));
            return;
        }
        // The last page stands for the page count: only while it is optional can the book lose a
        // page, whichever one is being deleted. A missing flag counts as not optional.
        if (pages.back()->optional.value_or(0) != 1) {
            StaticClass::kvMessageDialog(context, kStaticFunctionComposerPagesRefused,
                                         QStringLiteral("Non puoi eliminare questa pagina perchè non avresti un numero "
                                                        "sufficiente di pagine per il fotolibro."));
            return;
        }
        // Descriptions, optional flag and index belong to the position, not to the page, so each
        // later page takes those of the one before it. Deleting page 2 of 0 to 4 gives page 4 the
        // values of 3, then page 3 those of 2. Going upwards instead would spread page 2's values
        // over all the rest.
        for (qint64 i = qint64(pages.size()) - 1; i > c; --i) {
            ComposerPageModel &to = *pages.at(size_t(i));
            const ComposerPageModel &from = *pages.at(size_t(i - 1));
            to.description = from.description;
            to.page_info_desc = from.page_info_desc;
            to.optional = from.optional;
            to.index = from.index;
        }
        auto onPage = [c](const auto &e) { return e->indexPageContained == c; };
        auto &photos = *DragDropComposer::listPhotoComposerInPage;
        auto &texts = *DragDropComposer::listTextComposerInPage;
        auto &cliparts = *DragDropComposer::listKvClipartComposerInPage;
        photos.erase(std::remove_if(photos.begin(), photos.end(), onPage), photos.end());
        texts.erase(std::remove_if(texts.begin(), texts.end(), onPage), texts.end());
        cliparts.erase(std::remove_if(cliparts.begin(), cliparts.end(), onPage), cliparts.end());
        pages.erase(pages.begin() + c);
        auto shift = [c](const auto &list) {
            for (const auto &e : list)
                if (e->indexPageContained > c)
                    e->indexPageContained -= 1;
        };
        // Must follow the removal of the deleted page's elements. Those of old page 3 now say 2,
        // matching the index their page took over above, which checkProjectIsCompleted compares
        // them with.
        shift(photos);
        shift(texts);
        shift(cliparts);
        KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection);
        // The page before becomes current; after deleting page 0 the index stays 0.
        if (c > 0)
            DragDropComposer::indexCurrentPage = c - 1;
        if (done)
            done();
    } catch (...) {
        qWarning().noquote() << "DeletePage:" << kvCurrentErrorText();
    }
}

void StaticFunctionComposer::copyElementsSelected(QWidget *context)
{
    // The type of the selected element decides what is copied; for photos, the whole selection
    // goes along, without a page check.
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (std::dynamic_pointer_cast<KvPhotoComposer>(selected)) {
        KvPhotoComposerList buffer;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            if (e->isSelected == 1 || e->isMultiSelected == 1)
                buffer.push_back(e);
        // The buffer holds the photos themselves, not clones. Cloning waits until the paste, so a
        // copy shows the source as it is then.
        DragDropComposer::listKvPhotoComposerForCopy = std::move(buffer);
    } else if (auto text = std::dynamic_pointer_cast<KvTextComposer>(selected)) {
        DragDropComposer::kvTextComposerForCopy = text;
    } else {
        StaticClass::kvMessageDialog(context, QStringLiteral("Comando non valido."),
                                     QStringLiteral("Il copia incolla è abilitato solo per Foto e testi"));
    }
}

QCoro::Task<> StaticFunctionComposer::pasteElementsSelected(AddElement add)
{
    // Old selections are dropped first, so that afterwards the pasted photos form the
    // multi-selection.
    deselectAllPhotos();
    deselectMultiPhoto();
    // A local list, so the loop does not depend on what the add callback does to the shared
    // buffer.
    const KvPhotoComposerList buffer = DragDropComposer::listKvPhotoComposerForCopy;
    for (const KvPhotoComposerPtr &source : buffer) {
        auto copy = std::make_shared<KvPhotoComposer>(source->clone());
        copy->isSelected = 0;
        copy->isMultiSelected = 1;
        // A clone carries its source's id, and swapSelectedPhotoAndMultiselected would take both
        // for the same photo.
        copy->GuIdInComposer.clear();
        // The quarter of the width moves the top, the quarter of the height
        // the left, as pasted copies always came out.
        copy->top = source->top + source->width / 4.0;
        // For a source at top 100, left 40, width 200 and height 80, the copy lands at top 150,
        // left 60.
        copy->left = source->left + source->height / 4.0;
        if (add)
            add(copy, false);
    }
    // Each copy can be pasted once; the text buffer below is emptied likewise.
    DragDropComposer::listKvPhotoComposerForCopy.clear();
    // Not an alternative to the photos: copying one kind leaves the other's buffer alone, so one
    // paste can add both.
    if (const KvTextComposerPtr source = DragDropComposer::kvTextComposerForCopy) {
        auto copy = std::make_shared<KvTextComposer>(source->clone());
        copy->isSelected = 0;
        copy->isMultiSelected = 0;
        copy->GuIdInComposer.clear();
        copy->top = source->top + source->width / 4.0;
        copy->left = source->left + source->height / 4.0;
        if (add)
            add(copy, false);
        DragDropComposer::kvTextComposerForCopy.reset();
    }
    co_return;
}

QCoro::Task<> StaticFunctionComposer::checkComposerAlert(QWidget *context, std::function<QCoro::Task<>(bool)> goOn)
{
    // One line for each visible page without elements; empty text means the project is complete
    // and goOn runs without a question.
    const QString incomplete = co_await checkProjectIsCompleted();
    if (incomplete.isEmpty()) {
        if (goOn)
            co_await goOn(true);
        co_return;
    }
    // "SI" closes the dialog as accepted; the answer is read from the result.
    QPointer<QDialog> dialog = StaticClass::kvMessageDialog(context, QStringLiteral("Attenzione!!!"),
                                                            incomplete + QStringLiteral("\n\nVuoi proseguire?"),
                                                            KvMessageDialogOptions{[] {}, false, false});
    // Without a dialog there is no answer to wait for, so goOn is not called.
    if (!dialog)
        co_return;
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // A refusal just ends the task: goOn is never called with false.
    if (result == QDialog::Accepted && goOn)
        co_await goOn(true);
}
