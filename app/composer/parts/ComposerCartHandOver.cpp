#include "composer/parts/ComposerCartHandOver.h"

#include "composer/ComposerPreviews.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "config/ConstantsKv.h"
#include "screens/KvOpen.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

ComposerCartHandOver::ComposerCartHandOver(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{ }

void ComposerCartHandOver::callBackAddCart()
{
    if (m_deps.loading || m_deps.drawing.previewMode() != PreviewRun::None)
        return;
    m_deps.tasks.launch(addCartFlow(), "ComposerCartHandOver::addCartFlow");
}

QCoro::Task<> ComposerCartHandOver::addCartFlow()
{
    QPointer<ComposerCartHandOver> self(this);
    // A close pressed on the way (over one of its questions, or during the
    // preview run) ends the program once the line is stored whole, or once
    // the road ended without one.
    m_towardTheCart = std::make_unique<KvWritesInFlight::Hold>();
    const auto ended = qScopeGuard([self] {
        if (self)
            self->m_towardTheCart.reset();
    });
    // What was typed on the page shown is rendered now, as leaving the page
    // would do, so the text check judges the texts as they stand.
    co_await m_deps.tasks.renderText();
    if (!self || m_deps.tasks.isClosed())
        co_return;
    if (!checkText())
        co_return;
    if (!DragDropComposer::isProjectSaved) {
        QPointer<QDialog> dialog = StaticClass::kvMessageDialog(
            m_deps.screen, QStringLiteral("Salvataggio progetto"),
            QStringLiteral("Stai per andare al carrello, senza aver salvato il progetto.\r\nVuoi proseguire?"),
            KvMessageDialogOptions{[] {}, false, false});
        if (!dialog)
            co_return;
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!self || m_deps.tasks.isClosed() || result != QDialog::Accepted)
            co_return;
    }
    // Named first: a temporary inside a co_await expression may be
    // destroyed twice with this compiler.
    std::function<QCoro::Task<>(bool)> goOn = [self](bool) -> QCoro::Task<> {
        if (self && !self->m_deps.tasks.isClosed())
            co_await self->m_deps.previewsToCart();
    };
    co_await StaticFunctionComposer::checkComposerAlert(m_deps.screen, goOn);
}

QCoro::Task<std::shared_ptr<ModelItemPreOrder>> ComposerCartHandOver::buildCartLine(QString archive, QString lineId)
{
    const QString completion = co_await StaticFunctionComposer::checkProjectIsCompleted();
    const ComposerArgs &args = m_deps.args;
    const FittedSizes &sizes = m_deps.sizes;
    auto project = std::make_shared<ProjectComposerModel>();
    project->kvFullVersion = DragDropComposer::KvFullVersion;
    project->wCopComposer = sizes.wCop;
    project->hCopComposer = sizes.hCop;
    project->wPageComposer = sizes.wPage;
    project->hPageComposer = sizes.hPage;
    project->projectName = m_deps.projectName();
    project->kvFolderProject = args.folderProject;
    project->dataProject = QString();
    project->isCompleted = completion.isEmpty() ? 1 : 0;
    project->orderedCount = 0;
    DragDropComposer::workingListsInto(*project);
    project->kvPhotoList = args.photoList;
    project->choices() = args.choices();

    KvPhotoListPtr photos = composerpreviews::cartPhotos(*DragDropComposer::listPhotoComposerInPage, archive);
    ModelItemPreOrderPtr line =
        ModelItemPreOrder::make({.kvFullVersion = DragDropComposer::KvFullVersion,
                                 .product = args.product,
                                 .variant = args.productVariation,
                                 .pages = composerpreviews::cartPageCount(*DragDropComposer::listPagesComposer),
                                 .photos = photos,
                                 .composerCopies = 1,
                                 .project = project,
                                 .guidInPreOrder = lineId});
    co_return line;
}

QCoro::Task<> ComposerCartHandOver::callBackAddCartGo(QString archive, QString lineId)
{
    // A line goes to the cart only with its archive: the lab cannot print
    // the book without it, and an order refused later cannot be mended from
    // the cart. The customer stays in the editor with the work as it is.
    if (archive.isEmpty()) {
        tellCopyNotMade();
        co_return;
    }
    QPointer<ComposerCartHandOver> self(this);
    co_await m_deps.tasks.renderText();
    if (!self || m_deps.tasks.isClosed())
        co_return;
    std::shared_ptr<ModelItemPreOrder> line = co_await buildCartLine(archive, lineId);
    if (!self || m_deps.tasks.isClosed())
        co_return;
    if (!_checkComposerData(*line))
        co_return;
    // The editor lets go of its document and closes with it: it leaves the
    // navigator once the cart stands on top, so no way back reveals it empty.
    // The work lives on in the line.
    Q_EMIT workHandedOn();
    DragDropComposer::clearAllData();
    KvOpen::cart(m_deps.screen, line);
}

void ComposerCartHandOver::tellCopyNotMade()
{
    KvMessageDialogOptions o;
    o.onlyOk = true;
    // A project whose folder is gone cannot be helped by room on the disk.
    const QString folder = m_deps.args.folderProject;
    const bool folderMissing = folder.isEmpty() || !QFileInfo(ConstantsKv::PathDocumentsStorage + folder).isDir();
    const QString advice = folderMissing ? QStringLiteral("La cartella del progetto non si trova sul disco.")
                                         : QStringLiteral("Verifica che sul disco ci sia spazio libero e riprova.");
    StaticClass::kvMessageDialog(m_deps.screen, QStringLiteral("Attenzione!!!"),
                                 QStringLiteral("Non è stato possibile preparare le pagine del progetto per il "
                                                "carrello: il prodotto non è stato aggiunto.\r\n")
                                     + advice
                                     + QStringLiteral("\r\n\r\nIl progetto resta aperto: nulla è andato perso."
                                                      "\r\nGrazie."),
                                 o);
}

bool ComposerCartHandOver::_checkComposerData(const ModelItemPreOrder &line)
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
    m_deps.drawing.redrawPage();
    KvChanges::markDirty(KvChanges::Page);
    KvDataLog::start(KvDataLog::CodeLogError_CheckComposerData, fault->message, QStringLiteral("ComposerScreen"),
                     QStringLiteral("_checkComposerData"));
    StaticClass::kvMessageDialog(m_deps.screen, QStringLiteral("Controlla la foto di sfondo"), fault->message);
    return false;
}

bool ComposerCartHandOver::checkText()
{
    const KvTextComposerPtr text =
        composerpreviews::firstTextWithoutRendering(*DragDropComposer::listTextComposerInPage);
    if (!text)
        return true;
    KvMessageDialogOptions o;
    o.onlyOk = true;
    const qint64 page = text->indexPageContained;
    o.callBack = [self = QPointer<ComposerCartHandOver>(this), page] {
        if (self)
            Q_EMIT self->pageRequested(page);
    };
    StaticClass::kvMessageDialog(
        m_deps.screen, QStringLiteral("Attenzione!!!"),
        QStringLiteral("La scritta: ") + text->text
            + QStringLiteral(
                "\npotrebbe non essere corretta.\n\nCliccando sul tasto [OK] verrai reindirizzato alla pagina che "
                "la contiene.\nVerificala e prosegui\nGrazie."),
        o);
    return false;
}
