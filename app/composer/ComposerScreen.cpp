#include "composer/ComposerScreen.h"
#include "composer/ComposerScreenWidgets.h"

#include "composer/CallBackComposer.h"
#include "composer/ComposerGeometryCheck.h"
#include "composer/ComposerHandOver.h"
#include "composer/ComposerPreviewRun.h"
#include "composer/DragDropComposer.h"
#include "composer/OptionsComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerPagePictures.h"
#include "composer/parts/ComposerAutoComposition.h"
#include "composer/parts/ComposerCartHandOver.h"
#include "composer/parts/ComposerChrome.h"
#include "composer/parts/ComposerInput.h"
#include "composer/parts/ComposerPageCommands.h"
#include "composer/parts/ComposerPageDrops.h"
#include "composer/parts/ComposerPanelHost.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerSelection.h"
#include "composer/parts/ComposerStyling.h"
#include "composer/parts/ComposerTransformBox.h"
#include "resources/TextStrings.h"
#include "services/EndpointCall.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/NetworkCallUtils.h"
#include "utils/StaticClass.h"
#include "widgets/KvNavigate.h"
#include "widgets/Navigator.h"

#include <QDebug>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace {

void actual(const char *operation)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - ") + QLatin1String(operation)
                                    + QStringLiteral("()"));
}

using composerstyle::fill;

QString stringItem(const JsonIn &item)
{
    if (!item.json().is_string())
        item.failHere(QStringLiteral("expected a string, found ") + kvjson::kindName(item.json()));
    return kvjson::toQString(item.json());
}

} // namespace

ComposerScreen::ComposerScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    m_previewRun = new ComposerPreviewRun(*this);
    if (!m_args.photoList)
        m_args.photoList = std::make_shared<KvPhotoList>();
    fill(this, Qt::white);
    makeParts();
    // The cart and the customer have views of their own (the app header
    // among them): their changes leave the editor alone.
    const KvChanges::Areas shown =
        KvChanges::Document | KvChanges::Selection | KvChanges::Page | KvChanges::Undo | KvChanges::Catalogue;
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this, shown](KvChanges::Areas areas) {
        if (areas & shown)
            refresh();
    });
    initState();
}

ComposerScreen::~ComposerScreen()
{
    if (!m_closed && DragDropComposer::holdsDocument(this) && DragDropComposer::hasUnsavedWork())
        noteWorkDropped("closed");
    DragDropComposer::releaseDocument(this);
    // Gone while a book went on from it or to it: the hand-over is given up,
    // and a book that had not gone on yet stays with the editor it came from.
    m_closed = true;
    ComposerHandOver::giveUp(this);
}

void ComposerScreen::noteWorkDropped(const char *how)
{
    if (m_leaveAnswered || m_workHandedOn)
        return;
    ++s_workDroppedUnasked;
    qWarning("ComposerScreen: an editor holding unsaved work was %s without the customer giving it up", how);
}

bool ComposerScreen::mayClose(Toward toward, std::function<void()> goOn)
{
    if (m_closed || m_leaveAnswered || !DragDropComposer::holdsDocument(this) || !DragDropComposer::hasUnsavedWork())
        return true;
    // One question at a time: a change that comes while it is open is held
    // back and dropped, as the open question stands for it.
    if (m_leaveQuestion)
        return false;
    KvMessageDialogOptions ask;
    ask.callBack = [self = QPointer<ComposerScreen>(this), goOn = std::move(goOn)] {
        // Given up, not saved: a change that stops before closing the
        // editor leaves the work unsaved, and the editor asks again once
        // it is shown.
        if (self)
            self->m_leaveAnswered = true;
        // The answer is the customer's even when the editor went meanwhile
        // (its work handed to the cart while the question stood): the
        // change it held back goes on.
        if (goOn)
            goOn();
    };
    const QString &text = toward == Toward::Home ? KvNavigate::unsavedText : KvNavigate::unsavedLeaveText;
    QDialog *question = StaticClass::kvMessageDialog(this, KvNavigate::unsavedTitle, text, ask);
    m_leaveQuestion = question;
    connect(question, &QDialog::finished, this, [this](int result) {
        if (result != QDialog::Accepted)
            backToTheWork();
    });
    return false;
}

void ComposerScreen::backToTheWork()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !nav->screens().contains(this) || nav->top() == this)
        return;
    m_previewRun->backToThePageLeft();
    nav->popUntil([this](QWidget *screen, const QString &) { return screen == this; });
}

void ComposerScreen::makeParts()
{
    m_saving = new ComposerSaving({.tasks = *this, .args = m_args, .sizes = m_sizes, .dialogParent = this}, this);
    m_commands = new ComposerPageCommands({.drawing = *this,
                                           .args = m_args,
                                           .design = m_design,
                                           .sizes = m_sizes,
                                           .areas = m_areas,
                                           .dialogParent = this},
                                          this);
    m_box = new ComposerTransformBox({.drawing = *this, .pageFit = m_fit}, this);
    m_drops =
        new ComposerPageDrops({.drawing = *this, .design = m_design, .pageFit = m_fit, .dialogParent = this}, this);
    m_input = new ComposerInput({.tasks = *this,
                                 .drawing = *this,
                                 .initialised = m_isInitialised,
                                 .loading = m_isLoading,
                                 .callBacks = m_callBackComposer,
                                 .screen = this},
                                this);
    m_cart = new ComposerCartHandOver({.tasks = *this,
                                       .drawing = *this,
                                       .args = m_args,
                                       .sizes = m_sizes,
                                       .loading = m_isLoading,
                                       .projectName = [this] { return m_saving->projectName(); },
                                       .previewsToCart = [this] { return goToMultipleView(true); },
                                       .screen = this},
                                      this);
    m_styling =
        new ComposerStyling({.tasks = *this, .drawing = *this, .areas = m_areas, .panel = m_panel, .host = this}, this);
    m_panels = new ComposerPanelHost(
        {.drawing = *this, .args = m_args, .design = m_design, .areas = m_areas, .panel = m_panel, .screen = this},
        this);
    m_selection = new ComposerSelection({.drawing = *this, .tasks = *this, .args = m_args, .pageFit = m_fit}, this);
    m_chrome = new ComposerChrome(
        {.drawing = *this,
         .args = m_args,
         .design = m_design,
         .sizes = m_sizes,
         .areas = m_areas,
         .panel = m_panel,
         .loading = m_isLoading,
         .projectName = [this] { return m_saving->projectName(); },
         .previewProgress = [this] { return m_previewRun->getTextWaitForRenderPage(); },
         .canUndo = &ComposerSaving::canUndo,
         .canRedo = &ComposerSaving::canRedo,
         .fixedLayoutRefuses = [this] { return m_commands->alert_page_wit_fixed_layout().has_value(); },
         .screen = this},
        this);
    m_autoComposition = new ComposerAutoComposition(
        {.tasks = *this, .drawing = *this, .args = m_args, .design = m_design, .dialogParent = this}, this);
    connectSaving();
    connectSelection();
    connectPageCommands();
    connectTransformBox();
    connectStyling();
    connectAutoComposition();
    connectPageDrops();
    connectInput();
    connectPanelHost();
    connectCartHandOver();
    connectChromeCommands();
    connectChromeCanvas();
}

// --- what one part asks of another, connected ---------------------------------

void ComposerScreen::connectSaving()
{
    connect(m_saving, &ComposerSaving::documentRestored, this, &ComposerScreen::documentRestored);
    connect(m_saving, &ComposerSaving::saveEnded, m_cart, [this] { m_cart->checkText(); });
}

void ComposerScreen::connectSelection()
{
    connect(m_selection, &ComposerSelection::selectionChanged, m_styling, &ComposerStyling::feedStylePanels);
    connect(m_selection, &ComposerSelection::panelRequested, this,
            [this](ComposerPanel panel) { tapPanelManagement(panel); });
    connect(m_selection, &ComposerSelection::transformBoxRequested, m_box, &ComposerTransformBox::prepareTransformBox);
    connect(m_selection, &ComposerSelection::transformBoxReleased, m_box, &ComposerTransformBox::forgetElement);
    connect(m_selection, &ComposerSelection::undoSnapshotRequested, m_saving, &ComposerSaving::saveProjectUndoRedo);
}

void ComposerScreen::connectPageCommands()
{
    connect(m_commands, &ComposerPageCommands::pagesChanged, this,
            [this] { launch(m_chrome->doGetQuote(), "ComposerChrome::doGetQuote"); });
    connect(m_commands, &ComposerPageCommands::selectionClearRequested, m_selection,
            [this] { m_selection->onTapInPage(true, true); });
    connect(m_commands, &ComposerPageCommands::selectRequested, m_selection,
            [this](const KvElementComposerPtr &element) { m_selection->callBackOnTapElementInPage(element); });
    connect(m_commands, &ComposerPageCommands::photoDetachRequested, m_selection,
            &ComposerSelection::callBackDetachPhotoFromLayout);
    connect(m_commands, &ComposerPageCommands::layoutSetInPage, m_selection,
            &ComposerSelection::callBackSetLayoutInPage);
    connect(m_commands, &ComposerPageCommands::photoListChanged, this,
            [this](const KvPhotoListPtr &photos) { setPhotoList(photos); });
}

void ComposerScreen::connectTransformBox()
{
    connect(m_box, &ComposerTransformBox::undoSnapshotRequested, m_saving, &ComposerSaving::saveProjectUndoRedo);
}

void ComposerScreen::connectStyling()
{
    connect(m_styling, &ComposerStyling::elementUpdated, m_selection, &ComposerSelection::callBackUpdateElementInPage);
    connect(m_styling, &ComposerStyling::selectRequested, m_selection, [this](const KvElementComposerPtr &element) {
        m_selection->callBackOnTapElementInPage(element, true, true);
    });
    connect(m_styling, &ComposerStyling::deleteSelectionRequested, m_commands,
            &ComposerPageCommands::callBackDeleteElementInPage);
    connect(m_styling, &ComposerStyling::panelRequested, this,
            [this](ComposerPanel panel) { tapPanelManagement(panel); });
    connect(m_styling, &ComposerStyling::deleteBackgroundRequested, m_commands,
            &ComposerPageCommands::callBackDelBackGround);
    connect(m_styling, &ComposerStyling::backgroundRequested, m_selection,
            &ComposerSelection::callBackSetBackGroundFromKvPhoto);
    connect(m_styling, &ComposerStyling::photoCropped, m_selection, &ComposerSelection::callBackCropPhotoInPage);
    connect(m_styling, &ComposerStyling::insertTextRequested, m_selection, [this](const KvTextComposerPtr &text) {
        m_selection->addElementInPage(text, false);
        m_selection->callBackOnTapElementInPage(text, true, true);
    });
    connect(m_styling, &ComposerStyling::undoSnapshotRequested, m_saving, &ComposerSaving::saveProjectUndoRedo);
    connect(m_styling, &ComposerStyling::selectionClearRequested, m_selection, [this] { m_selection->onTapInPage(); });
}

void ComposerScreen::connectPageDrops()
{
    connect(m_drops, &ComposerPageDrops::addElementRequested, m_selection,
            [this](const KvElementComposerPtr &element) { m_selection->addElementInPage(element); });
    connect(m_drops, &ComposerPageDrops::layoutSetInPage, m_selection, &ComposerSelection::callBackSetLayoutInPage);
    connect(m_drops, &ComposerPageDrops::selectRequested, m_selection,
            [this](const KvElementComposerPtr &element) { m_selection->callBackOnTapElementInPage(element); });
    connect(m_drops, &ComposerPageDrops::undoSnapshotRequested, m_saving, &ComposerSaving::saveProjectUndoRedo);
}

void ComposerScreen::connectInput()
{
    connect(m_input, &ComposerInput::keyMoveRequested, m_box, &ComposerTransformBox::moveByKeys);
    connect(m_input, &ComposerInput::addElementRequested, m_selection, &ComposerSelection::addElementInPage);
    // The key deletes through the open editor's published callback record,
    // as the menus do.
    connect(m_input, &ComposerInput::deleteKeyPressed, this, [] {
        if (const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer)
            callBack->callBackDeleteElementInPage();
    });
}

void ComposerScreen::connectPanelHost()
{
    connect(m_panels, &ComposerPanelHost::addElementRequested, m_selection,
            [this](const KvElementComposerPtr &element) { m_selection->addElementInPage(element, true); });
    connect(m_panels, &ComposerPanelHost::selectionClearRequested, m_selection,
            [this] { m_selection->onTapInPage(false, false); });
    connect(m_panels, &ComposerPanelHost::deletePhotoRequested, m_commands,
            &ComposerPageCommands::callBackDelPhotoInPanel);
    connect(m_panels, &ComposerPanelHost::photoInfoRequested, m_commands,
            &ComposerPageCommands::callBackZommPhotoInPanel);
    connect(m_panels, &ComposerPanelHost::changeLayoutRequested, m_commands,
            &ComposerPageCommands::callBackChangeLayOut);
    connect(m_panels, &ComposerPanelHost::shadowAllRequested, m_commands, &ComposerPageCommands::callBackShadowAll);
    connect(m_panels, &ComposerPanelHost::borderAllRequested, m_commands, &ComposerPageCommands::callBackBorderAll);
}

void ComposerScreen::connectCartHandOver()
{
    connect(m_cart, &ComposerCartHandOver::pageRequested, this, &ComposerScreen::goToPage);
    connect(m_cart, &ComposerCartHandOver::workHandedOn, this, [this] { m_workHandedOn = true; });
}

void ComposerScreen::connectChromeCommands()
{
    connect(m_chrome, &ComposerChrome::variantsChangeRequested, this,
            [this] { launch(callBackChangeVariants(), "ComposerScreen::callBackChangeVariants"); });
    connect(m_chrome, &ComposerChrome::addToCartRequested, m_cart, &ComposerCartHandOver::callBackAddCart);
    connect(m_chrome, &ComposerChrome::previewStopRequested, this, &ComposerScreen::stopPreview);
    connect(m_chrome, &ComposerChrome::clearPageRequested, m_commands, &ComposerPageCommands::callBackClearPage);
    connect(m_chrome, &ComposerChrome::addPageRequested, m_commands, &ComposerPageCommands::callBackAddPage);
    connect(m_chrome, &ComposerChrome::deletePageRequested, m_commands, &ComposerPageCommands::callBackDelPage);
    connect(m_chrome, &ComposerChrome::deleteBackgroundRequested, m_commands,
            &ComposerPageCommands::callBackDelBackGround);
    connect(m_chrome, &ComposerChrome::deleteLayoutRequested, m_commands, &ComposerPageCommands::callBackDelLayout);
    connect(m_chrome, &ComposerChrome::autoComposeRequested, m_autoComposition, [this] {
        launch(m_autoComposition->callBackSelfComposition(), "ComposerAutoComposition::callBackSelfComposition");
    });
    connect(m_chrome, &ComposerChrome::undoRedoRequested, m_saving, [this](int step) { m_saving->undoRedo(step); });
    connect(m_chrome, &ComposerChrome::alignRequested, m_selection, &ComposerSelection::alignSelected);
    connect(m_chrome, &ComposerChrome::changeFormatRequested, this,
            [this] { launch(openBackChangeProduct(), "ComposerScreen::openBackChangeProduct"); });
    connect(m_chrome, &ComposerChrome::overviewRequested, this,
            [this] { launch(goToMultipleView(false), "ComposerScreen::goToMultipleView"); });
    connect(m_chrome, &ComposerChrome::saveRequested, m_saving, &ComposerSaving::openSaveDialog);
    connect(m_chrome, &ComposerChrome::pageRequested, this, &ComposerScreen::goToPage);
}

void ComposerScreen::connectChromeCanvas()
{
    connect(m_chrome, &ComposerChrome::panelToolTapped, this, [this](ComposerPanel panel) {
        m_selection->onTapInPage(true, true);
        tapPanelManagement(panel);
    });
    connect(m_chrome, &ComposerChrome::pageTapped, m_selection, [this] { m_selection->onTapInPage(true, true); });
    connect(m_chrome, &ComposerChrome::elementTapped, m_selection, [this](const KvElementComposerPtr &element) {
        m_selection->callBackOnTapElementInPage(element, true, true);
    });
    connect(m_chrome, &ComposerChrome::textBoxTapped, this, [this](const KvElementComposerPtr &text) {
        // The text panel's controller takes the text with the panels' work.
        tapPanelManagement(ComposerPanel::Text);
        m_selection->callBackOnTapElementInPage(text, true, true);
    });
    connect(m_chrome, &ComposerChrome::boxDeleteRequested, m_commands, &ComposerPageCommands::askDeleteBox);
    connect(m_chrome, &ComposerChrome::payloadMoved, m_drops, &ComposerPageDrops::onPayloadMoved);
    connect(m_chrome, &ComposerChrome::payloadLeft, m_drops, &ComposerPageDrops::onPayloadLeft);
    connect(m_chrome, &ComposerChrome::payloadDropped, m_drops, &ComposerPageDrops::onPayloadDropped);
    connect(m_chrome, &ComposerChrome::contextMenuRequested, m_input, &ComposerInput::showContextMenu);
}

void ComposerScreen::connectAutoComposition()
{
    connect(m_autoComposition, &ComposerAutoComposition::composed, this, [this] { m_isLoading = false; });
}

void ComposerScreen::launch(QCoro::Task<> task, const char *what)
{
    ++m_running;
    QPointer<ComposerScreen> self(this);
    kvLaunch(
        [](QCoro::Task<> task, QPointer<ComposerScreen> self) -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                if (self)
                    --self->m_running;
                throw;
            }
            if (self)
                --self->m_running;
        }(std::move(task), self),
        what);
}

void ComposerScreen::documentRestored()
{
    ProjectComposerModel restored = m_loadedProject ? *m_loadedProject : ProjectComposerModel();
    DragDropComposer::workingListsInto(restored);
    m_loadedProject = restored;
    m_lowerLayerStale = true;
    m_selection->onTapInPage(true, false);
}

void ComposerScreen::initState()
{
    KvDataLog::SendCrashlyticsLog(QStringLiteral("ComposerScreen"), QStringLiteral("initState()"),
                                  QStringLiteral("initState"));
    // This editor holds the working document from now on; one that held it
    // before closes. The same book going on is taken once this editor
    // stands (ComposerHandOver): until then the editor it came from keeps it.
    if (m_args.document != Args::Document::Continued)
        takeTheDocument(DragDropComposer::Taking::Anew);
    DragDropComposer::currentFolderProject = m_args.folderProject;
    DragDropComposer::KvFullVersion =
        m_args.kvFullVersion.isEmpty() ? TextStrings::versionString() : m_args.kvFullVersion;
    DragDropComposer::isFirstRepaintDone = false;
    // A new editor's saved flag is its own project's: nothing is saved until
    // the stored project is found (loadProject), whatever the editor before
    // it left there.
    DragDropComposer::isProjectSaved = false;
    // The first repaint of this editor comes before any loader can finish
    // (a stored project may be read without waiting): it is the one that does
    // not count as a change.
    DragDropComposer::repaintElementsInPage({}, stackDrawer());
    launch(loadProject(), "ComposerScreen::loadProject");
    // The lab's catalogues are asked for on the next turn: a reply that is
    // already there when it is awaited (a fast lab while this thread waits
    // for a core) would otherwise run its end inside this constructor, and
    // a failed design would close an editor its opener has not put up yet,
    // leaving it up for good once it does.
    QTimer::singleShot(0, this, [this, pending = pendingWork()] {
        if (m_closed)
            return;
        launch(getProductDesign(), "ComposerScreen::getProductDesign");
        launch(getItemDesign(), "ComposerScreen::getItemDesign");
    });
    launch(checkPhotoInError(), "ComposerScreen::checkPhotoInError");
    m_styling->initStyle();
    tapPanelManagement(ComposerPanel::Photos);
    DragDropComposer::resetTextPool();
}

void ComposerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again: the work is the customer's again, and leaving it asks.
    m_leaveAnswered = false;
    if (m_initScheduled)
        return;
    m_initScheduled = true;
    // After the first frame has been drawn. The page area is measured and
    // the project fitted to it only then: the editor is not settled before.
    // An editor closed meanwhile sets nothing up: a book whose start failed
    // (its design refused before this turn came) is its first editor's
    // again, and fitting it here would rescale that editor's pages to this
    // one's area.
    QTimer::singleShot(0, this, [this, pending = pendingWork()] {
        if (!m_closed)
            initComposer();
    });
}

void ComposerScreen::initComposer()
{
    actual("initComposer");
    QWidget *win = window();
    const double windowWidth = win ? win->width() : width();
    const double windowHeight = win ? win->height() : height();
    m_headerHeight = StaticClass::getHeightHeaderKV(this);
    m_areas = ComposerAreas::measure(windowWidth, windowHeight - m_headerHeight);
    m_optionsComposer = std::make_shared<OptionsComposer>();
    m_optionsComposer->productOptionsModel = m_args.productOptionsModel;
    m_optionsComposer->selectedFashionOption = m_args.selectedFashionOption;
    DragDropComposer::optionsComposer = m_optionsComposer;
    DragDropComposer::listKvPhoto = m_args.photoList;
    m_callBackComposer = std::make_shared<CallBackComposer>(this);
    DragDropComposer::callBackComposer = m_callBackComposer;
    m_sizes.variantCoverType = m_args.productVariation.coverType.value_or(0);
    m_sizes.variantCover = m_args.productVariation.cover.value_or(0);
    m_isInitialised = true;
    if (DragDropComposer::indexCurrentPage >= qint64(DragDropComposer::listPagesComposer->size()))
        DragDropComposer::indexCurrentPage = 0;
    // The first page's photos are read on workers while the editor builds
    // its views: its first paint then reads no file.
    launch(composerpagepictures::prepare(DragDropComposer::indexCurrentPage), "composerpagepictures::prepare");
    m_chrome->build();
    m_canvas = m_chrome->canvas();
    m_input->installKeyboard();
    fitToPageArea();
    m_lowerLayerStale = true;
    refresh();
    // Stacks built before the canvas existed had nowhere to go: the page is
    // drawn whole now.
    redrawPage();
    launch(m_chrome->doGetQuote(), "ComposerChrome::doGetQuote");
}

void ComposerScreen::refresh()
{
    // Beneath the editor that continues the book, this one draws nothing:
    // the document is being set up for that one. A closed editor draws
    // nothing either: the document is someone else's, or given back.
    if (m_closed || ComposerHandOver::isHandingOn(this))
        return;
    if (m_args.photoList->empty() && DragDropComposer::listKvPhoto)
        m_args.photoList = DragDropComposer::listKvPhoto;
    if (!m_isInitialised || !m_chrome->isBuilt())
        return;
    m_chrome->refreshShown();
    m_panels->refreshPanels(m_chrome->leftPanel(), m_chrome->rightBar());
    m_chrome->refreshBars();
    refreshCanvas(m_lowerLayerStale);
    m_styling->refreshStyle(m_chrome->leftPanel(), m_chrome->headerBar());
}

void ComposerScreen::set_W_H_PageComposer()
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (!page)
        return;
    m_fit = PageFit::compute(*page, m_areas.pageAreaWidth, m_areas.pageAreaHeight, DragDropComposer::marginCutPage,
                             DragDropComposer::marginCutCover);
    DragDropComposer::scalePageComposer = m_fit.scale;
    DragDropComposer::scalePageQuality = m_fit.scale;
    if (m_fit.isCover) {
        m_sizes.wCop = m_fit.wPage;
        m_sizes.hCop = m_fit.hPage;
    } else {
        m_sizes.wPage = m_fit.wPage;
        m_sizes.hPage = m_fit.hPage;
    }
    _checkLogCopPageValue();
    m_fit.applyTo(*page, m_marginsKnown);
}

void ComposerScreen::_checkLogCopPageValue()
{
    if (DragDropComposer::isSizeLogDone || !m_loadedProject)
        return;
    const qint64 index = DragDropComposer::indexCurrentPage;
    const ComposerPageList &stored = *m_loadedProject->listPagesComposer;
    if (index >= qint64(stored.size()))
        return;
    const ComposerPagePtr page = DragDropComposer::currentPage();
    StoredSizes s;
    s.wCop = m_loadedProject->wCopComposer;
    s.hCop = m_loadedProject->hCopComposer;
    s.wPage = m_loadedProject->wPageComposer;
    s.hPage = m_loadedProject->hPageComposer;
    s.storedPageWidth = stored[size_t(index)]->width.value_or(0);
    s.storedPageHeight = stored[size_t(index)]->height.value_or(0);
    ShownSizes n;
    // The cover's on-screen size is kept while inner pages are shown.
    static double lastCopW = 0, lastCopH = 0;
    if (m_fit.isCover) {
        lastCopW = m_fit.wPage;
        lastCopH = m_fit.hPage;
    }
    n.wCop = lastCopW;
    n.hCop = lastCopH;
    n.wPage = m_fit.wPage;
    n.hPage = m_fit.hPage;
    n.pageWidth = page ? page->width.value_or(0) : 0;
    n.pageHeight = page ? page->height.value_or(0) : 0;
    const QString pieces = composerSizeCheckText(index, s, n);
    if (pieces.isEmpty())
        return;
    const QString name =
        m_loadedProject->projectName.isEmpty() ? QStringLiteral("projectName") : m_loadedProject->projectName;
    const QString folder = m_loadedProject->kvFolderProject.isEmpty() ? QStringLiteral("kvFolderProject")
                                                                      : m_loadedProject->kvFolderProject;
    const QString message = QStringLiteral("Check Misure pagine. Progetto: ") + name + QStringLiteral(" - ") + folder
        + QStringLiteral(" - ") + pieces;
    KvDataLog::start(KvDataLog::CodeLogError_CheckCopPageValue, QStringLiteral("Misure: ") + message,
                     QStringLiteral("ComposerScreen"), QStringLiteral("_checkLogCopPageValue"));
    DragDropComposer::isSizeLogDone = true;
}

void ComposerScreen::refreshCanvas(bool rebuildLower)
{
    // A closed editor's queued drawings land on a document that is no longer
    // its own: they must not write its page fit into that one.
    if (!m_canvas || m_closed)
        return;
    actual("getPageComposer");
    if (DragDropComposer::listPagesComposer->empty()) {
        m_canvas->clearPage();
        return;
    }
    if (DragDropComposer::indexCurrentPage >= qint64(DragDropComposer::listPagesComposer->size()))
        DragDropComposer::indexCurrentPage = 0;
    set_W_H_PageComposer();
    ComposerCanvas::Context c;
    c.fit = m_fit;
    c.areaWidth = m_areas.pageAreaWidth;
    c.areaHeight = m_areas.pageAreaHeight;
    c.previewMode = previewMode();
    c.valueSelected_BG = m_drops->valueSelectedBG();
    c.selectedSubThemes = m_args.selectedSubThemes;
    c.doNotWizardTema = m_args.productVariation.doNotWizardTema.value_or(0);
    c.guideLines = m_box->guideLines();
    c.window = QSizeF(m_areas.screenWidth, m_areas.screenHeight + m_headerHeight);
    c.showDeleteButtons = bool(DragDropComposer::callBackComposer);
    m_canvas->setContext(c);
    if (rebuildLower) {
        m_canvas->rebuildLowerLayer();
        m_lowerLayerStale = false;
    }
    m_box->getTrasformableBox();
}

void ComposerScreen::repaintKeepingSelection(const KvElementComposerPtr &selected, bool saveListUndoRedo,
                                             bool countsAsChange)
{
    const bool saved = DragDropComposer::isProjectSaved;
    const quint64 edits = DragDropComposer::documentEdits;
    DragDropComposer::repaintElementsInPage(selected, stackDrawer(), saveListUndoRedo);
    // The stack is built at once, and with it the project counts as changed;
    // drawing it again changes nothing.
    if (!countsAsChange) {
        DragDropComposer::isProjectSaved = saved;
        DragDropComposer::documentEdits = edits;
    }
}

std::shared_ptr<void> ComposerScreen::pendingWork()
{
    // The count is shared, not the editor: a token may go while the editor
    // is being destroyed.
    ++*m_queued;
    return std::shared_ptr<void>(nullptr, [queued = m_queued](void *) { --*queued; });
}

DragDropComposer::StackCallback ComposerScreen::stackDrawer()
{
    // The stack is drawn on a later turn, and the drawing writes into the
    // document (the quality mark of each photo): until it has run or been
    // dropped, the editor is not settled.
    return [self = QPointer<ComposerScreen>(this), pending = pendingWork()](const KvElementStack &stack, bool save) {
        if (self)
            self->callBackStackElementsInPage(stack, save);
    };
}

void ComposerScreen::redrawPage()
{
    m_lowerLayerStale = true;
    repaintKeepingSelection(DragDropComposer::selectedElementComposer, false, false);
}

// --- operations --------------------------------------------------------------

void ComposerScreen::callBackStackElementsInPage(const KvElementStack &stack, bool saveUndo)
{
    if (m_canvas) {
        refreshCanvas(true);
        m_canvas->rebuildFreeLayer(stack);
    } else {
        // The editor draws the whole page once its canvas is built.
        m_lowerLayerStale = true;
    }
    // A preview run's page walk changes nothing to step back from: the run
    // took its one snapshot as it started.
    if (saveUndo && m_isInitialised && !(m_previewRun && m_previewRun->walking()))
        m_saving->saveProjectUndoRedo();
}

void ComposerScreen::callBackStackElementsPage()
{
    m_lowerLayerStale = true;
    refreshCanvas(true);
}

void ComposerScreen::tapPanelManagement(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - closePanelComposer()"));
    static const QSet<ComposerPanel> needSelection = {ComposerPanel::Shapes, ComposerPanel::Filters,
                                                      ComposerPanel::Shadow, ComposerPanel::Borders,
                                                      ComposerPanel::Frames, ComposerPanel::Properties};
    if (!DragDropComposer::selectedElementComposer && !kvTapPanelPhotoComposer && needSelection.contains(panel)) {
        StaticClass::kvMessageDialog(
            this, QStringLiteral("Seleziona un elemento nella pagina"),
            QStringLiteral("Per poter utilizzare questa funzione, devi selezionare un elemento nella pagina."));
        return;
    }
    if (!m_styling->styleBeforePanel(panel, kvTapPanelPhotoComposer))
        return;
    m_panel = panel;
    DragDropComposer::panelCodeComposer = qint64(panel);
    KvChanges::markDirty(KvChanges::Selection);
}

void ComposerScreen::takeMarginsAsKnown()
{
    // Whatever the design held, the margins the pages keep are now the ones
    // to give them (the default where it had none).
    if (m_marginsKnown)
        return;
    m_marginsKnown = true;
    // The page shown keeps its margin now rather than at the refresh the
    // mark brings on a later turn: whatever reads or saves the document
    // meanwhile finds it in place. Before the area is measured, the first
    // fit gives it.
    if (m_isInitialised)
        set_W_H_PageComposer();
    KvChanges::markDirty(KvChanges::Page);
}

void ComposerScreen::closeOnError()
{
    // Work made in this editor, or handed to it, goes with it: that is never
    // the customer's choice.
    if (!m_closed && DragDropComposer::holdsDocument(this) && DragDropComposer::hasUnsavedWork()
        && (DragDropComposer::documentEdits != m_editsWhenTaken || m_args.document == Args::Document::Continued))
        noteWorkDropped("closed on an error");
    m_closed = true;
    if (Navigator *nav = Navigator::of(this))
        if (nav->top() == this)
            nav->pop();
}

void ComposerScreen::leaveAsClosed()
{
    m_closed = true;
    QTimer::singleShot(0, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->remove(this);
    });
}

void ComposerScreen::documentLost(DragDropComposer::Taking how)
{
    if (m_closed)
        return;
    // A book going on from here goes nowhere now: the editor that was to
    // continue it closes without taking anything.
    ComposerHandOver::giveUp(this);
    if (how == DragDropComposer::Taking::HandedOn)
        m_workHandedOn = true;
    else if (!DragDropComposer::isProjectSaved)
        noteWorkDropped("emptied");
    // Closed at once, so nothing of this editor (an autosave, a pending
    // loader) writes to the document of whoever holds it next; it leaves the
    // navigator on the next turn, once whoever cleared the document has put
    // its own screen up.
    leaveAsClosed();
}

void ComposerScreen::workGivenBack()
{
    // The records the editor that was to continue the book published are
    // this editor's again.
    if (m_isInitialised) {
        DragDropComposer::optionsComposer = m_optionsComposer;
        DragDropComposer::callBackComposer = m_callBackComposer;
        DragDropComposer::listKvPhoto = m_args.photoList;
    }
    m_lowerLayerStale = true;
    // The customer's work, as it was: no change of theirs.
    const KvChanges::NotAnEdit given;
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection | KvChanges::Undo);
    redrawPage();
}

void ComposerScreen::loadingMayEnd()
{
    if (!m_cataloguesLanded || ComposerHandOver::isStarting(this))
        return;
    m_isLoading = false;
    m_lowerLayerStale = true;
    KvChanges::markDirty(KvChanges::Catalogue);
    Q_EMIT loadingFinished();
}

// --- loading -----------------------------------------------------------------

void ComposerScreen::designUnreachable()
{
    const QString title = QStringLiteral("Connessione internet");
    const QString text = QStringLiteral("Verifica che ci sia una connessione internet attiva. Grazie.");
    // A book going on has its editor beneath, with the design: it goes on there.
    if (ComposerHandOver::fail(this, title, text))
        return;
    takeMarginsAsKnown();
    StaticClass::kvMessageDialog(this, title, text);
}

void ComposerScreen::designLanded()
{
    takeMarginsAsKnown();
    // The book it continues is this editor's now, if it is still there.
    ComposerHandOver::stand(this);
}

void ComposerScreen::designRefused()
{
    // Closed meanwhile: nobody is left to tell.
    if (m_closed)
        return;
    const QString title = QStringLiteral("Errore imprevisto");
    const QString changesNotMade = QStringLiteral(
        "Si è verificato un errore imprevisto e le modifiche richieste non sono state applicate. Riprova. Grazie.");
    if (ComposerHandOver::fail(this, title, changesNotMade))
        return;
    StaticClass::kvMessageDialog(window(), title,
                                 QStringLiteral("Si è verificato un errore imprevisto. Prova a selezionare "
                                                "nuovamente il prodotto da voler comporre. Grazie."));
    closeOnError();
}

QCoro::Task<> ComposerScreen::getProductDesign()
{
    actual("getProductDesign");
    QPointer<ComposerScreen> self(this);
    const std::optional<bool> connected = co_await NetworkCallUtils::isInternetConnected();
    if (!self || self->m_closed)
        co_return;
    if (connected != true) {
        designUnreachable();
        co_return;
    }
    bool failed = false;
    try {
        const qint64 id = m_args.productVariation.idProduct.value_or(0);
        const std::optional<std::vector<FashionItem>> fashion = m_args.selectedFashionOption;
        const std::optional<Json> reply = co_await EndpointCall::doGetProductDesign(id, fashion);
        if (!self || self->m_closed)
            co_return;
        if (!reply)
            throw KvException(QStringLiteral("no reply"));
        const JsonIn in(*reply);
        const Json *pages = in.raw("pages");
        if (pages && !pages->is_null()) {
            auto layouts = [&](const char *key, std::vector<LayoutOfPage> &into) {
                const Json *v = in.raw(key);
                if (v && !v->is_null())
                    into = in.list<LayoutOfPage>(key, [](const JsonIn &item) { return LayoutOfPage::fromJson(item); });
            };
            auto groups = [&](const char *key, std::vector<ListlayoutOfPage> *into) {
                const Json *v = in.raw(key);
                if (!v || v->is_null())
                    return;
                auto read =
                    in.list<ListlayoutOfPage>(key, [](const JsonIn &item) { return ListlayoutOfPage::fromJson(item); });
                if (into)
                    *into = std::move(read);
            };
            std::vector<LayoutOfPage> coverLayouts = m_design.coverLayouts, pageLayouts = m_design.pageLayouts;
            std::vector<ListlayoutOfPage> cc = m_design.coverClassicGroups, cg = m_design.coverGraphicGroups,
                                          pc = m_design.pageClassicGroups, pg = m_design.pageGraphicGroups;
            layouts("layouts_cover", coverLayouts);
            layouts("layouts_pages", pageLayouts);
            groups("list_layouts_cover_classic", &cc);
            groups("list_layouts_cover_graphics", &cg);
            groups("list_layouts_pages_classic", &pc);
            groups("list_layouts_pages_graphics", &pg);
            groups("list_layouts_pages", nullptr);
            groups("list_layouts_cover", nullptr);
            std::vector<ThemeBackground> coverBackgrounds = m_design.coverBackgrounds;
            if (const Json *v = in.raw("cover_backgrounds"); v && !v->is_null())
                coverBackgrounds = in.list<ThemeBackground>("cover_backgrounds", [](const JsonIn &item) {
                    return ThemeBackground(std::nullopt, stringItem(item));
                });
            if (const Json *v = in.raw("covers_preview"); v && !v->is_null())
                in.list<QString>("covers_preview", [](const JsonIn &item) { return stringItem(item); });
            std::vector<ThemeModel> themes = m_design.themes;
            if (const Json *v = in.raw("themes_backgrounds"); v && !v->is_null())
                themes = in.list<ThemeModel>("themes_backgrounds",
                                             [](const JsonIn &item) { return ThemeModel::fromJson(item); });
            MarginCutPtr marginPage = DragDropComposer::marginCutPage, marginCover = DragDropComposer::marginCutCover;
            if (const Json *v = in.raw("margin_cut"); v && !v->is_null())
                marginPage = std::make_shared<MarginCut>(MarginCut::fromJson(*v));
            if (const Json *v = in.raw("margin_cut_cover"); v && !v->is_null()) {
                marginCover = std::make_shared<MarginCut>(MarginCut::fromJson(*v));
                if (const std::optional<qint64> spine = in.optInt("spine_book"))
                    marginCover->spine_book = *spine;
            }
            const qint64 firstPage = in.optInt("pos_first_page").value_or(m_design.firstPagePosition);
            std::vector<ComposerPageModel> designPages = in.list<ComposerPageModel>(
                "pages", [](const JsonIn &item) { return ComposerPageModel::fromJson(item); });

            // Everything read: one step changes the editor.
            if (DragDropComposer::listPagesComposer->empty()) {
                auto full = std::make_shared<ComposerPageList>();
                auto used = std::make_shared<ComposerPageList>();
                for (ComposerPageModel &p : designPages) {
                    auto page = std::make_shared<ComposerPageModel>(std::move(p));
                    full->push_back(page);
                    if (page->optional && *page->optional == 0)
                        used->push_back(std::make_shared<ComposerPageModel>(page->clone()));
                }
                DragDropComposer::listFullPagesComposer = full;
                DragDropComposer::listPagesComposer = used;
            }
            m_design.coverLayouts = std::move(coverLayouts);
            m_design.pageLayouts = std::move(pageLayouts);
            m_design.coverClassicGroups = std::move(cc);
            m_design.coverGraphicGroups = std::move(cg);
            m_design.pageClassicGroups = std::move(pc);
            m_design.pageGraphicGroups = std::move(pg);
            m_design.coverBackgrounds = std::move(coverBackgrounds);
            m_design.themes = std::move(themes);
            DragDropComposer::marginCutPage = marginPage;
            DragDropComposer::marginCutCover = marginCover;
            m_design.firstPagePosition = firstPage;
            // A rebuild, not an element repaint: taking the design is no change
            // of the customer's.
            m_lowerLayerStale = true;
            const KvChanges::NotAnEdit designTaken;
            KvChanges::markDirty(KvChanges::Document);
            // The pages in use are known now: the price counts them.
            if (m_isInitialised)
                launch(m_chrome->doGetQuote(), "ComposerChrome::doGetQuote");
        }
        designLanded();
    } catch (const std::exception &e) {
        qWarning().noquote() << "getProductDesign:" << e.what();
        failed = true;
    }
    if (failed) {
        // The editor closes; nothing more runs for it (no automatic composition).
        if (self)
            designRefused();
        co_return;
    }
    // Still waiting for the book it continues (the customer is being asked
    // about it): nothing is composed on a document that is not its own.
    if (!self || self->m_closed || ComposerHandOver::isStarting(this))
        co_return;
    if (m_args.compositionMode == KvCompositionMode::Automatic && !m_args.photoList->empty())
        co_await m_autoComposition->callBackSelfComposition();
}

QCoro::Task<> ComposerScreen::getItemDesign()
{
    actual("getItemDesign");
    QPointer<ComposerScreen> self(this);
    // The four catalogues are asked for at once, not one after another: the
    // editor waits for the slowest reply only. Each is awaited to its end.
    QCoro::Task<ItemMasterList> quotesReply = EndpointCall::doGetItemsDesign(1);
    QCoro::Task<ItemMasterList> designsReply = EndpointCall::doGetItemsDesign(2);
    QCoro::Task<ItemMasterList> shapesReply = EndpointCall::doGetItemsDesign(4);
    QCoro::Task<ItemMasterList> framesReply = EndpointCall::doGetItemsDesign(3);
    ItemMasterList quotes = co_await std::move(quotesReply);
    ItemMasterList designs = co_await std::move(designsReply);
    ItemMasterList shapes = co_await std::move(shapesReply);
    ItemMasterList frames = co_await std::move(framesReply);
    if (!self || self->m_closed)
        co_return;
    m_design.quotes = std::move(quotes);
    m_design.designs = std::move(designs);
    m_design.shapes = std::move(shapes);
    m_design.frames = std::move(frames);
    m_cataloguesLanded = true;
    m_lowerLayerStale = true;
    KvChanges::markDirty(KvChanges::Catalogue);
    loadingMayEnd();
}

QCoro::Task<> ComposerScreen::loadProject()
{
    actual("loadProject");
    QPointer<ComposerScreen> self(this);
    std::optional<ProjectComposerModel> project;
    if (m_args.storedProject) {
        // The opener has just read it from the store.
        project = std::move(*m_args.storedProject);
        m_args.storedProject.reset();
    } else {
        const QString folder = m_args.folderProject;
        project = co_await StaticFunctionComposer::LoadProject(folder);
        if (!self || self->m_closed)
            co_return;
    }
    m_loadedProject = project;
    m_saving->restore(project);
    if (project) {
        // Fitting needs the page area, measured once the editor shows; when
        // the project comes first, the editor fits it then.
        if (m_isInitialised)
            fitToPageArea();
        // A project opened as the store holds it starts saved: drawing it is
        // no change. One whose document carries more (photos just added, a
        // new format) is not in the store yet.
        if (m_args.documentAsStored)
            DragDropComposer::isProjectSaved = true;
        launch(m_selection->onTapInPageTask(true, true, false), "ComposerScreen::onTapInPage");
    }
    const KvChanges::NotAnEdit loaded;
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerScreen::fitToPageArea()
{
    if (m_areas.pageAreaWidth <= 0 || m_areas.pageAreaHeight <= 0)
        return;
    const double areaW = m_areas.pageAreaWidth, areaH = m_areas.pageAreaHeight;
    if (m_loadedProject)
        StaticFunctionComposer::changeRatioElements(*m_loadedProject, areaW, areaH);
    // Free elements are stored in on-screen pixels of the window they were
    // placed in; a window of another size shows the page at another size.
    StaticFunctionComposer::fitFreeElementsToArea(areaW, areaH);
    // Both sizes are saved with the project, whichever pages get shown.
    for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
        if (!page)
            continue;
        const PageFit fit =
            PageFit::compute(*page, areaW, areaH, DragDropComposer::marginCutPage, DragDropComposer::marginCutCover);
        if (page->page_type == KvPageType::Cover && m_sizes.wCop == 0) {
            m_sizes.wCop = fit.wPage;
            m_sizes.hCop = fit.hPage;
        } else if (page->page_type != KvPageType::Cover && m_sizes.wPage == 0) {
            m_sizes.wPage = fit.wPage;
            m_sizes.hPage = fit.hPage;
        }
    }
}

namespace {

// Pages whose geometry the canvas cannot paint are named once at opening;
// the screen bounds any window the editor is drawn in.
void reportBadGeometry(QWidget *editor)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSizeF bound = screen ? QSizeF(screen->size()) : QSizeF(editor->size());
    const QStringList bad = geometrycheck::pagesWithBadGeometry(bound, editor->devicePixelRatioF());
    if (bad.isEmpty())
        return;
    KvDataLog::start(KvDataLog::CodeLogInfo_Composer,
                     QStringLiteral("Dimensioni non valide nelle pagine: ") + bad.join(QStringLiteral(", ")),
                     QStringLiteral("ComposerScreen"), QStringLiteral("checkPhotoInError()"));
    StaticClass::kvMessageDialog(
        editor, QStringLiteral("Dimensioni non valide"),
        QStringLiteral("Alcune pagine o alcuni elementi hanno dimensioni non valide e non vengono mostrati. "
                       "Controlla le seguenti Pagine: ")
            + QStringLiteral("\r\n") + bad.join(QStringLiteral("\r\n")));
}

} // namespace

QCoro::Task<> ComposerScreen::checkPhotoInError()
{
    actual("checkPhotoInError");
    auto repaired = std::make_shared<KvPhotoComposerList>();
    const ComposerPagePtr page = DragDropComposer::currentPage();
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage) {
        if (!e)
            continue;
        if (std::isfinite(e->width) && std::isfinite(e->height) && e->width > 0 && e->height > 0) {
            if (e->kvPhoto.AreaCrop) {
                KvAreaCrop c = *e->kvPhoto.AreaCrop;
                if (c.left < 0)
                    c.left = 0;
                if (c.top < 0)
                    c.top = 0;
                if (c.width < 0)
                    c.width = 1;
                if (c.height < 0)
                    c.height = 1;
                if (c.top + c.height > 1)
                    c.height = 1 - c.top;
                if (c.left + c.width > 1)
                    c.width = 1 - c.left;
                e->kvPhoto.AreaCrop = c;
            }
            repaired->push_back(e);
            continue;
        }
        if (e->inLayout == 1) {
            // The element's own page is searched, so no box names a removed element.
            const qint64 index = e->indexPageContained;
            for (const ComposerPagePtr &p : *DragDropComposer::listPagesComposer)
                if (p && p->index.value_or(-1) == index && p->elements && p->elements->photos)
                    for (const ElmentDimensionPtr &box : *p->elements->photos)
                        if (box && box->GuIdInComposer == e->GuIdInComposer)
                            box->GuIdInComposer.clear();
            if (page && page->elements && page->elements->photos)
                for (const ElmentDimensionPtr &box : *page->elements->photos)
                    if (box && box->GuIdInComposer == e->GuIdInComposer)
                        box->GuIdInComposer.clear();
        }
    }
    DragDropComposer::listPhotoComposerInPage = repaired;

    std::vector<KvPhotoComposerPtr> errors;
    for (const KvPhotoPtr &photo : *m_args.photoList) {
        if (!photo || photo->in_Error <= 0)
            continue;
        auto it = std::find_if(repaired->begin(), repaired->end(),
                               [&](const KvPhotoComposerPtr &e) { return e->kvPhoto.Photo_Guid == photo->Photo_Guid; });
        if (it == repaired->end())
            photo->in_Error = 0;
        else
            errors.push_back(*it);
    }
    std::stable_sort(errors.begin(), errors.end(), [](const KvPhotoComposerPtr &a, const KvPhotoComposerPtr &b) {
        return a->indexPageContained < b->indexPageContained;
    });
    QString pages;
    for (const KvPhotoComposerPtr &e : errors) {
        QString name = QStringLiteral("pag. ") + QString::number(e->indexPageContained);
        const qint64 i = e->indexPageContained;
        if (i >= 0 && i < qint64(DragDropComposer::listPagesComposer->size())) {
            const ComposerPageModel &p = *DragDropComposer::listPagesComposer->at(size_t(i));
            if (!p.page_info_desc.isEmpty())
                name = p.page_info_desc;
            else if (p.description && !p.description->isEmpty())
                name = *p.description;
        }
        pages += QStringLiteral("\r\n") + name;
    }
    if (!pages.isEmpty()) {
        const QString n = QString::number(errors.size());
        KvDataLog::start(KvDataLog::CodeLogInfo_Composer,
                         QStringLiteral("Nel Composer Apro il pannello - Hai ") + n
                             + QStringLiteral(" foto in errore. Controlla le seguenti Pagine: ") + pages,
                         QStringLiteral("ComposerScreen"), QStringLiteral("checkPhotoInError()"));
        StaticClass::kvMessageDialog(this, QStringLiteral("Hai ") + n + QStringLiteral(" foto in errore."),
                                     QStringLiteral("Controlla le seguenti Pagine: ") + pages);
    }
    reportBadGeometry(this);
    co_return;
}
