// The cart button, the checks around the preview run and the hand-over to
// the cart.

#include "composer/ComposerScreen.h"

#include "composer/ComposerPreviewRun.h"
#include "composer/ComposerPreviews.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "config/ConstantsKv.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

namespace {

const QString kFile = QStringLiteral("ComposerScreen");

} // namespace

void ComposerScreen::callBackAddCart()
{
    if (m_isLoading || previewMode() != PreviewRun::None)
        return;
    launch(addCartFlow(), "ComposerScreen::addCartFlow");
}

QCoro::Task<> ComposerScreen::addCartFlow()
{
    QPointer<ComposerScreen> self(this);
    // What was typed on the page shown is rendered now, as leaving the page
    // would do, so the text check judges the texts as they stand.
    co_await renderText();
    if (!self || self->m_closed)
        co_return;
    if (!checkText())
        co_return;
    if (!DragDropComposer::isProjectSaved) {
        QPointer<QDialog> dialog = StaticClass::kvMessageDialog(
            this, QStringLiteral("Salvataggio progetto"),
            QStringLiteral("Stai per andare al carrello, senza aver salvato il progetto.\r\nVuoi proseguire?"),
            KvMessageDialogOptions{[] {}, false, false});
        if (!dialog)
            co_return;
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!self || self->m_closed || result != QDialog::Accepted)
            co_return;
    }
    // Named first: a temporary inside a co_await expression may be
    // destroyed twice with this compiler.
    std::function<QCoro::Task<>(bool)> goOn = [self](bool) -> QCoro::Task<> {
        if (self && !self->m_closed)
            co_await self->goToMultipleView(true);
    };
    co_await StaticFunctionComposer::checkComposerAlert(this, goOn);
}

PreviewRun ComposerScreen::previewMode() const
{
    return m_previewRun ? m_previewRun->previewMode() : PreviewRun::None;
}

void ComposerScreen::stopPreview()
{
    m_previewRun->stopPreview();
}

QCoro::Task<> ComposerScreen::goToMultipleView(bool goToCart)
{
    return m_previewRun->goToMultipleView(goToCart);
}

QCoro::Task<std::shared_ptr<ModelItemPreOrder>> ComposerScreen::buildCartLine(QString archive)
{
    const QString completion = co_await StaticFunctionComposer::checkProjectIsCompleted();
    auto project = std::make_shared<ProjectComposerModel>();
    project->kvFullVersion = DragDropComposer::KvFullVersion;
    project->wCopComposer = m_wCopComposer;
    project->hCopComposer = m_hCopComposer;
    project->wPageComposer = m_wPageComposer;
    project->hPageComposer = m_hPageComposer;
    project->projectName = m_projectName;
    project->kvFolderProject = m_args.folderProject;
    project->dataProject = QString();
    project->isCompleted = completion.isEmpty() ? 1 : 0;
    project->orderedCount = 0;
    DragDropComposer::workingListsInto(*project);
    project->kvPhotoList = m_args.photoList;
    project->productVariation = m_args.productVariation;
    project->product = m_args.product;
    project->productOptionsModel = m_args.productOptionsModel;
    project->selectedTheme = m_args.selectedTheme;
    project->selectedSubThemes = m_args.selectedSubThemes;
    project->selectedFashionOption = m_args.selectedFashionOption;

    KvPhotoListPtr photos = composerpreviews::cartPhotos(*DragDropComposer::listPhotoComposerInPage, archive);
    auto line =
        std::make_shared<ModelItemPreOrder>(DragDropComposer::KvFullVersion, m_args.product, m_args.productVariation,
                                            composerpreviews::cartPageCount(*DragDropComposer::listPagesComposer), 0, 0,
                                            photos, 1, project, DragDropComposer::guidInPreOrder);
    co_return line;
}

QCoro::Task<> ComposerScreen::callBackAddCartGo(QString archive)
{
    QPointer<ComposerScreen> self(this);
    co_await renderText();
    if (!self || self->m_closed)
        co_return;
    std::shared_ptr<ModelItemPreOrder> line = co_await buildCartLine(archive);
    if (!self || self->m_closed)
        co_return;
    if (!_checkComposerData(*line))
        co_return;
    DragDropComposer::clearAllData();
    KvOpen::cart(this, line);
}

bool ComposerScreen::_checkComposerData(const ModelItemPreOrder &line)
{
    const std::shared_ptr<ProjectComposerModel> project = line.project_composer_model;
    const ComposerPageList pages =
        project && project->listPagesComposer ? *project->listPagesComposer : ComposerPageList{};
    const KvPhotoComposerList elements =
        project && project->listPhotoComposerInPage ? *project->listPhotoComposerInPage : KvPhotoComposerList{};
    const std::optional<composerpreviews::BackgroundFault> fault = composerpreviews::checkBackgrounds(pages, elements);
    if (!fault)
        return true;
    // The editor shows the page to mend, with everything on it.
    DragDropComposer::indexCurrentPage = fault->pageIndex;
    redrawPage();
    KvChanges::markDirty(KvChanges::Page);
    KvDataLog::start(KvDataLog::CodeLogError_CheckComposerData, fault->message, kFile,
                     QStringLiteral("_checkComposerData"));
    StaticClass::kvMessageDialog(this, QStringLiteral("Controlla la foto di sfondo"), fault->message);
    return false;
}

bool ComposerScreen::checkText()
{
    const KvTextComposerPtr text =
        composerpreviews::firstTextWithoutRendering(*DragDropComposer::listTextComposerInPage);
    if (!text)
        return true;
    KvMessageDialogOptions o;
    o.onlyOk = true;
    const qint64 page = text->indexPageContained;
    o.callBack = [self = QPointer<ComposerScreen>(this), page] {
        if (self)
            self->goToPage(page);
    };
    StaticClass::kvMessageDialog(
        this, QStringLiteral("Attenzione!!!"),
        QStringLiteral("La scritta: ") + text->text
            + QStringLiteral(
                "\npotrebbe non essere corretta.\n\nCliccando sul tasto [OK] verrai reindirizzato alla pagina che "
                "la contiene.\nVerificala e prosegui\nGrazie."),
        o);
    return false;
}
