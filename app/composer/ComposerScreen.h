#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerDesign.h"
#include "composer/ComposerGeometry.h"
#include "composer/ComposerPanel.h"
#include "composer/PreviewRun.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/PagingDesc.h"
#include "composer/models/ProjectComposerModel.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "composer/widgets/KvPositioned.h"
#include "services/models/CompatibleProductsModel.h"
#include "widgets/Navigator.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class CallBackComposer;
class ComposerAutoComposition;
class ComposerCanvas;
class ComposerCartHandOver;
class ComposerChrome;
class ComposerInput;
class ComposerPageCommands;
class ComposerPageDrops;
class ComposerPanelHost;
class ComposerPreviewRun;
class ComposerSaving;
class ComposerSelection;
class ComposerStyling;
class ComposerTransformBox;
class OptionsComposer;

// The page editor of one project: loads the product design and the design catalogues, restores a
// stored project, publishes its callback and options records, measures its areas at the first frame
// and shows the current page. It holds the working document and composes the bars (composer/widgets/)
// and the parts (composer/parts/), each in a room of its own: the editor opens to them only the narrow
// doors of ComposerEditorPorts.h and connects what one part asks by signal to the part that does it.
class ComposerScreen : public QWidget, public ComposerPageDrawing, public ComposerTasks, public ScreenCloseGuard {
    Q_OBJECT
public:
    using Args = ComposerArgs;

    // --- the door of the working document --------------------------------------
    // The one way an editor opens, and the one way the working document takes a made project, a
    // cart line or a new design. A new book asks the editor that holds the document first, through
    // the navigator ("NO" leaves that editor and its document as they were); once it has let go, the
    // document becomes what `args` name and the editor is pushed over `from`. The same book going
    // on (`Document::Continued`) is handed on to the new editor, its unsaved work and its cart line
    // with it, and asks nothing: nothing is left (ComposerHandOver). `asItWas` is the document
    // before the editor changed it for the new one (a format change's pages); by default, as it is.
    static void open(QWidget *from, Args args, std::optional<DragDropComposer::DocumentCopy> asItWas = std::nullopt);
    // The working document goes to something that is not an editor (a new product chosen, a
    // logout): the editor that holds it is asked and closed, the document emptied, and then `then`
    // runs. When the customer stays with the work, it never runs.
    static void freeDocument(QWidget *from, std::function<void()> then);

    ~ComposerScreen() override;

    // --- state the parts and the bars read -------------------------------
    const Args &args() const { return m_args; }
    // Until its catalogues have landed, and, for an editor that continues a book, until it stands:
    // it shows that it is loading and takes no input.
    bool isLoading() const { return m_isLoading; }
    bool isInitialised() const { return m_isInitialised; }
    // Closed after a failed or given-up start, a format change, or when its
    // working document was cleared or taken: nothing more runs for it.
    bool isClosed() const override { return m_closed; }
    // Every pending loader and the automatic composition have finished, the page area is measured
    // and every drawing of the page asked for has run.
    bool isSettled() const { return m_running == 0 && *m_queued == 0; }
    ComposerPanel panelCode() const { return m_panel; }
    const ComposerAreas &areas() const { return m_areas; }
    const PageFit &pageFit() const { return m_fit; }
    const FittedSizes &sizes() const { return m_sizes; }
    const std::optional<ProjectComposerModel> &loadedProject() const { return m_loadedProject; }
    // The product's design and catalogues as loaded so far.
    const ComposerDesign &design() const { return m_design; }
    std::shared_ptr<CallBackComposer> callBackComposer() const { return m_callBackComposer; }
    ComposerCanvas *canvas() const override { return m_canvas; }

    // --- the parts ---------------------------------------------------------
    ComposerSelection *selection() const { return m_selection; }
    ComposerSaving *saving() const { return m_saving; }
    ComposerPageCommands *pageCommands() const { return m_commands; }
    ComposerTransformBox *transformBox() const { return m_box; }
    ComposerPageDrops *drops() const { return m_drops; }
    ComposerInput *input() const { return m_input; }
    ComposerStyling *styling() const { return m_styling; }
    ComposerPanelHost *panelHost() const { return m_panels; }
    ComposerCartHandOver *cartHandOver() const { return m_cart; }
    ComposerChrome *chrome() const { return m_chrome; }
    ComposerAutoComposition *autoComposition() const { return m_autoComposition; }
    ComposerPreviewRun *previewRun() const { return m_previewRun; }

    // --- leaving ---------------------------------------------------------------
    // Asked by the navigator before anything closes this editor: with unsaved work it asks
    // "Progetto non salvato." and holds the change back. "SI" gives the work up (nothing is marked
    // saved) and makes the change again; "NO" keeps everything and brings this editor back on top.
    bool mayClose(Toward toward, std::function<void()> goOn) override;
    // Editors closed, or whose working document was taken or cleared, while they held unsaved work
    // the customer had not given up. Nothing of a sound road ever adds to it.
    static int workDroppedUnasked() { return s_workDroppedUnasked; }

    // --- the working document and its page ------------------------------------
    // Runs a task of the editor or of one of its parts; the editor is
    // settled while none runs.
    void launch(QCoro::Task<> task, const char *what) override;
    void tapPanelManagement(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer = {});
    void callBackStackElementsInPage(const KvElementStack &stack, bool saveListUndoRedo = true);
    void callBackStackElementsPage() override;
    DragDropComposer::StackCallback stackDrawer() override;
    // Repaints the page's elements with `selected` kept selected.
    void repaintKeepingSelection(const KvElementComposerPtr &selected, bool saveListUndoRedo = true,
                                 bool countsAsChange = true) override;
    // Draws the current page again, elements included, as the document
    // stands: no change to the project, no undo snapshot.
    void redrawPage() override;
    // Draws the page from the document; `rebuildLower` with its backgrounds and layout boxes. The
    // next refresh rebuilds them once they are stale.
    void refreshCanvas(bool rebuildLower) override;
    void markLowerLayerStale() override { m_lowerLayerStale = true; }
    // An undo step replaced the working document: the loaded project takes its lists and the page is drawn again.
    void documentRestored();
    void setPhotoList(KvPhotoListPtr photos) { m_args.photoList = std::move(photos); }

    // --- pages: paging strip, price, change, previews, overview, format -------
    // Moves to another page (the paging strip's action).
    void goToPage(qint64 index);
    // The page change, completed: the texts of the page being left are rendered first, then the new page is shown.
    QCoro::Task<> changePage(qint64 index);
    // The pages the "go to page" drop-down offers.
    std::vector<PagingDesc> getDropListPages() const;
    // Renders every visible page to a PNG preview, then either packs them and hands the project to
    // the cart, or opens the page overview (ComposerPreviewRun).
    QCoro::Task<> goToMultipleView(bool goToCart);
    // Renders the texts of the current page to their PNG files.
    QCoro::Task<> renderText() override;
    // The preview run's end: the project goes to the cart as the line `lineId` (ComposerCartHandOver).
    QCoro::Task<> callBackAddCartGo(QString archive, QString lineId);
    // Stops a preview run before its next page.
    void stopPreview();
    PreviewRun previewMode() const override;
    // Product format, option and garment changes.
    QCoro::Task<> openBackChangeProduct();
    QCoro::Task<> callBackChangeProduct(std::optional<CompatibleProductsModel> chosen);
    QCoro::Task<> callBackChangeVariants();

Q_SIGNALS:
    void loadingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Built only by the door.
    explicit ComposerScreen(Args args, QWidget *parent = nullptr);
    bool autoSavesPageChanges() const;
    void initState();
    void initComposer();
    void refresh();
    // Makes the parts and connects what each asks of the others.
    void makeParts();
    void connectSaving();
    void connectSelection();
    void connectPageCommands();
    void connectTransformBox();
    void connectStyling();
    void connectAutoComposition();
    void connectPageDrops();
    void connectInput();
    void connectPanelHost();
    void connectCartHandOver();
    void connectChromeCommands();
    void connectChromeCanvas();
    // The page fit of the current page, published and written into the page.
    void set_W_H_PageComposer();
    void switchPanelForPage();
    void closeOnError();
    // Closed at once, off the navigator on the next turn.
    void leaveAsClosed();
    // How the design's request ended: no connection, the design in place, or refused: the editor
    // shows why and closes, and one that continues a book ends its hand-over as failed (the
    // customer finds the editor it came from as it was).
    void designUnreachable();
    void designLanded();
    void designRefused();
    // This editor holds the working document from now on.
    void takeTheDocument(DragDropComposer::Taking how);
    // The ends of a hand-over, as they reach the two editors: the book it handed on came back as it
    // was; loading ends once the catalogues have landed and the editor stands.
    friend class ComposerHandOver;
    void workGivenBack();
    void loadingMayEnd();
    void takeMarginsAsKnown();
    // Work the editor has queued without a task of its own: the editor is
    // not settled until the last copy of the returned token is gone.
    std::shared_ptr<void> pendingWork();
    // After "NO" to the question: the screens over this editor close, so the customer is back at the work.
    void backToTheWork();
    // Counts a close or a loss of the document that drops unsaved work nobody gave up.
    void noteWorkDropped(const char *how);
    // The working document was cleared or taken by another editor: this one closes and leaves the
    // navigator, so no road can show it again. Handed on, the work goes on in the editor that took it.
    void documentLost(DragDropComposer::Taking how);
    // Once the page area is measured: the working document's free elements are fitted to it.
    void fitToPageArea();
    void _checkLogCopPageValue();
    QCoro::Task<> getProductDesign();
    QCoro::Task<> getItemDesign();
    QCoro::Task<> loadProject();
    QCoro::Task<> checkPhotoInError();

    Args m_args;
    bool m_isLoading = true;
    bool m_cataloguesLanded = false;
    // The preview run reads and redraws the editor as it goes.
    friend class ComposerPreviewRun;
    ComposerPreviewRun *m_previewRun = nullptr;
    bool m_isInitialised = false;
    bool m_initScheduled = false;
    bool m_closed = false;
    // The customer answered "SI" to leaving this editor's unsaved work; the answer holds until the
    // editor is shown again.
    bool m_leaveAnswered = false;
    // The work went into a cart line, or on to the editor that continues the book; the document's loss drops nothing.
    bool m_workHandedOn = false;
    // The document's edit count when this editor took it: an editor that closes itself drops work
    // only when the document carries some.
    quint64 m_editsWhenTaken = 0;
    QPointer<QDialog> m_leaveQuestion;
    static inline int s_workDroppedUnasked = 0;
    // The product's margins are known (its design has landed, or will not): until then a page is
    // drawn with the default margin but does not keep it, so a project shown before the design
    // arrives takes the lab's.
    bool m_marginsKnown = false;
    int m_running = 0;
    std::shared_ptr<int> m_queued = std::make_shared<int>(0);
    ComposerAreas m_areas;
    double m_headerHeight = 0;
    ComposerPanel m_panel = ComposerPanel::None;
    ComposerDesign m_design;
    PageFit m_fit;
    FittedSizes m_sizes;
    bool m_lowerLayerStale = true;
    // Page changes asked for: one whose pictures were still read when the next was asked for does not land.
    quint64 m_pageChanges = 0;
    std::shared_ptr<CallBackComposer> m_callBackComposer;
    std::shared_ptr<OptionsComposer> m_optionsComposer;
    std::optional<ProjectComposerModel> m_loadedProject;

    // The parts, children of the editor.
    ComposerSelection *m_selection = nullptr;
    ComposerSaving *m_saving = nullptr;
    ComposerPageCommands *m_commands = nullptr;
    ComposerTransformBox *m_box = nullptr;
    ComposerPageDrops *m_drops = nullptr;
    ComposerInput *m_input = nullptr;
    ComposerStyling *m_styling = nullptr;
    ComposerPanelHost *m_panels = nullptr;
    ComposerCartHandOver *m_cart = nullptr;

    // The views (ComposerChrome), built once at the first frame.
    ComposerChrome *m_chrome = nullptr;
    ComposerAutoComposition *m_autoComposition = nullptr;
    ComposerCanvas *m_canvas = nullptr;
};
