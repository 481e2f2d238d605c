#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerDesign.h"
#include "composer/ComposerGeometry.h"
#include "composer/ComposerPanel.h"
#include "composer/PreviewRun.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/PagingDesc.h"
#include "composer/models/ProjectComposerModel.h"
#include "composer/models/modelsDesign/LineItem.h"
#include "composer/models/modelsDesign/SubThemeDetails.h"
#include "composer/models/modelsDesign/ThemeModel.h"
#include "composer/widgets/KvPositioned.h"
#include "services/models/CompatibleProductsModel.h"
#include "services/models/FashionItem.h"
#include "services/models/OrderQuotationModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductOptionsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CallBackComposer;
class RightCommandPanel;
class ModelItemPreOrder;
class OptionsComposer;
class ComposerCanvas;
class ComposerContentPanels;
class ComposerLeftBar;
class ComposerPagingStrip;
class ComposerPreviewRun;
class ComposerPreviewBar;
class ComposerPriceArea;
class ComposerStyleHost;
class ComposerToolbar;
class QDialog;
class QGraphicsItem;
class QGraphicsObject;
class QKeyEvent;
class QMenu;
class QMimeData;
class WaitingPanel;

// The page editor of one project: loads the product design and the design
// catalogues, restores a stored project, publishes its callback and options
// records, measures its areas at the first frame and shows the current page.
class ComposerScreen : public QWidget {
    Q_OBJECT
public:
    using Args = ComposerArgs;

    explicit ComposerScreen(Args args, QWidget *parent = nullptr);
    ~ComposerScreen() override;

    // --- state other parts read --------------------------------------------
    const Args &args() const { return m_args; }
    bool isLoading() const { return m_isLoading; }
    bool isInitialised() const { return m_isInitialised; }
    ComposerPanel panelCode() const { return m_panel; }
    const ComposerAreas &areas() const { return m_areas; }
    const PageFit &pageFit() const { return m_fit; }
    const QString &projectName() const { return m_projectName; }
    bool autoSave() const { return m_autoSave; }
    const std::optional<ProjectComposerModel> &loadedProject() const { return m_loadedProject; }
    // The product's design and catalogues as loaded so far.
    const ComposerDesign &design() const { return m_design; }
    std::shared_ptr<CallBackComposer> callBackComposer() const { return m_callBackComposer; }
    ComposerCanvas *canvas() const { return m_canvas; }
    // Every pending loader and the automatic composition have finished.
    bool isSettled() const { return m_running == 0; }

    // --- operations -----------------------------------------------------
    void tapPanelManagement(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer = {});
    void callBackStackElementsInPage(const KvElementStack &stack, bool saveListUndoRedo = true);
    void callBackStackElementsPage();
    void callBackOnTapElementInPage(const KvElementComposerPtr &element, bool deselectMultiPhoto = true,
                                    bool invokeRepaint = true);
    void onTapInPage(bool reloadStackElementsPage = true, bool saveListUndoRedo = true);
    void addElementInPage(const KvElementComposerPtr &element, bool invokeRepaint = true);
    // The alignment and sizing commands of the toolbar.
    void alignSelected(composergeometry::AlignCommand command);
    // Moves to another page (the paging strip's action).
    void goToPage(qint64 index);
    // Asks whether to compose automatically, then composes.
    QCoro::Task<> callBackSelfComposition();
    QCoro::Task<> GoSelfComposition();
    // The app header's add-to-cart action; nothing while loading or while a
    // preview run is going on.
    void callBackAddCart();
    QCoro::Task<> addCartFlow();
    // Renders every visible page to a PNG preview, then either packs them
    // and hands the project to the cart, or opens the page overview
    // (ComposerPreviewRun).
    QCoro::Task<> goToMultipleView(bool goToCart);
    // The page change, completed: the texts of the page being left are
    // rendered first, then the new page is shown.
    QCoro::Task<> changePage(qint64 index);
    // Renders the texts of the current page to their PNG files.
    QCoro::Task<> renderText();
    QCoro::Task<> callBackAddCartGo(QString archive);
    // The pre-order line of the open project as it stands.
    QCoro::Task<std::shared_ptr<ModelItemPreOrder>> buildCartLine(QString archive);
    bool _checkComposerData(const ModelItemPreOrder &line);
    // True when every text with content has its rendering; otherwise names
    // the first one that has none and offers to go to its page.
    bool checkText();
    // Saving: the save dialog (name and autosave switch), the save itself,
    // the undo snapshot many edits push, and the steps through it.
    void openSaveDialog();
    QCoro::Task<> onTapSaveProject();
    QCoro::Task<bool> saveProject(bool undo);
    QCoro::Task<> autoSaveProject();
    void saveProjectUndoRedo();
    bool canUndo() const;
    bool canRedo() const;
    void undoRedo(qint64 step);
    // Stops a preview run before its next page.
    void stopPreview();
    PreviewRun previewMode() const;
    // Asks, then removes a layout box of the current page ("photo" or "text";
    // a text box takes its text with it).
    void askDeleteBox(const QString &kind, int index);
    void deleteBox(bool photo, int index);
    // The explanation behind a photo's low-quality badge.
    void showLowQualityDialog();

    // Runs the page fit for the current page now (normally part of refresh).
    void set_W_H_PageComposer();

    // --- selection, transformable box, drops, keys and menus ----------------
    // (ComposerScreenSelection.cpp, ComposerScreenTransform.cpp,
    // ComposerScreenDrops.cpp, ComposerScreenKeys.cpp, ComposerScreenMenus.cpp)
    // An element given back by a panel or menu, with how it changed.
    void callBackUpdateElementInPage(const KvElementComposerPtr &element, ElementUpdate update);
    void callBackRefheshElementProperties(const KvPhotoComposerPtr &photo);
    void callBackDetachPhotoFromLayout(const KvPhotoComposerPtr &photo);
    void callBackSetBackGroundFromKvPhoto(const KvPhoto &photo);
    void callBackSetLayoutInPage(bool repaint = false);
    void callBackCropPhotoInPage(const KvElementComposerPtr &element);
    // Shows the transformable box round the selected free element, or hides it.
    void getTrasformableBox();
    QRectF transformRect() const { return m_transformRect; }
    const std::array<LineItem, 4> &guideLines() const { return m_guideLines; }
    // One step of the box (its rectangle and angle), and the end of a gesture.
    void onTransformChanged(const QRectF &rect, double angle);
    void onTransformEnd();
    // A payload of the panels over the page, leaving it, released on it.
    void onPayloadMoved(const QMimeData &mime, const QPointF &scenePos);
    void onPayloadLeft();
    void onPayloadDropped(const QMimeData &mime, const QPointF &scenePos);
    int valueSelectedBG() const { return m_valueSelected_BG; }
    QPointF lastDropPoint() const { return QPointF(m_dropLeft, m_dropTop); }
    // The editor's keys; true when the event was the editor's.
    bool handleEditorKey(QKeyEvent *event);
    // True while the customer types in an input: keys are not commands then.
    // `receiver` is the widget a key went to, when there is one.
    static bool typingGuard(const QWidget *receiver = nullptr);
    // Whether the editor is the screen the customer is working in.
    bool isTopScreen() const;
    // Pastes the copy buffers into the current page and shows them.
    void pasteCopies();
    // The context menus, as shown for a secondary click (none: no menu).
    QMenu *elementMenu(const KvElementComposerPtr &element, bool commandHeld);
    QMenu *pageMenu();
    // --- styling panels and header bars (ComposerScreenStyle.cpp) ---------
    // The styling panel (text, shadow, borders, properties) and the header
    // bar now shown; null while another panel is shown.
    QWidget *stylePanel() const;
    QWidget *headerBarView() const;
    // The filters dialog for the selected photo; its choice goes into the
    // photo, then an undo snapshot is pushed.
    QCoro::Task<> openFiltersDialog();
    // --- pages: paging strip, page commands, price, overview, format -------
    // The pages the "go to page" drop-down offers.
    std::vector<PagingDesc> getDropListPages() const;
    // Page editing commands; the destructive ones ask first.
    void callBackDeleteElementInPage();
    void callBackClearPage();
    void callBackDelBackGround();
    void callBackDelLayout();
    void callBackBorderAll();
    void callBackShadowAll();
    void callBackChangeLayOut();
    void callBackInsertTextInPage(const KvTextComposerPtr &text);
    void callBackDelPhotoInPanel(const KvPhoto &photo);
    void callBackZommPhotoInPanel(const KvPhoto &photo);
    void callAlert(const QString &text);
    // 1 (after telling the customer) when the current page has a graphic layout.
    std::optional<int> alert_page_wit_fixed_layout();
    // The price of the pages in use; an answer to an older request is dropped.
    QCoro::Task<> doGetQuote();
    const std::optional<OrderQuotationModel> &quotation() const;
    void callBackAddPage();
    void callBackDelPage();
    // Product format, option and garment changes.
    QCoro::Task<> openBackChangeProduct();
    QCoro::Task<> callBackChangeProduct(std::optional<CompatibleProductsModel> chosen);
    QCoro::Task<> callBackChangeVariants();

Q_SIGNALS:
    void loadingFinished();
    void closedOnError();

    // --- content panels (ComposerScreenPanels.cpp) ---------------------------
public:
    // The content panel on show (null while the styling side or nothing
    // shows), the content panels, and the bar right of the page.
    QWidget *contentPanel() const;
    ComposerContentPanels *contentPanels() const { return m_contentPanels; }
    RightCommandPanel *rightCommandPanel() const { return m_rightCommandPanel; }

private:
    void refreshPanels();
    void buildPanels();
    void openPhotoSource();
    void placeCatalogueItem(const ItemsDetailDesign &item);
    void removeShapeOrFrame(ComposerPanel panel, const KvElementComposerPtr &photo);

    ComposerContentPanels *m_contentPanels = nullptr;
    RightCommandPanel *m_rightCommandPanel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepareTransformBox(const KvElementComposerPtr &element);
    void feedStylePanels();
    void repaintKeepingSelection(const KvElementComposerPtr &selected, bool saveListUndoRedo = true,
                                 bool countsAsChange = true);
    QCoro::Task<> onTapInPageTask(bool reloadStackElementsPage, bool saveListUndoRedo, bool countsAsChange = true);
    // Draws the current page again, elements included, as the document
    // stands: no change to the project, no undo snapshot.
    void redrawPage();
    // Once the page area is measured: the working document's free elements
    // are fitted to it.
    void fitToPageArea();
    void installKeyboard();
    void showContextMenu(const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                         bool commandHeld);
    void connectCanvasPointer();

    QRectF m_transformRect;
    KvElementComposerPtr m_boxElement;
    QPointer<QGraphicsObject> m_boxContent;
    QHash<int, QGraphicsItem *> m_handleLooks;
    double m_dropTop = 0;
    double m_dropLeft = 0;
    quint64 m_selectionGeneration = 0;
    QObject *m_keyFilter = nullptr;

    void initState();
    void initComposer();
    void buildChrome();
    void refresh();
    void connectToolbar();
    void leaveForHome();
    void refreshToolbar();
    void refreshLeftBar();
    void refreshCanvas(bool rebuildLower);
    void _checkLogCopPageValue();
    void closeOnError();
    bool fixedLayoutRefuses();
    QWidget *buildProductCaption();

    QCoro::Task<> getProductDesign();
    QCoro::Task<> getItemDesign();
    QCoro::Task<> loadProject();
    QCoro::Task<> checkPhotoInError();
    void launch(QCoro::Task<> task, const char *what);

    Args m_args;
    bool m_isLoading = true;
    bool m_autoSave = false;
    // The preview run reads and redraws the editor as it goes.
    friend class ComposerPreviewRun;
    ComposerPreviewRun *m_previewRun = nullptr;
    bool m_saving = false;
    QPointer<QDialog> m_saveDialog;
    bool m_isInitialised = false;
    bool m_initScheduled = false;
    bool m_closed = false;
    int m_running = 0;
    ComposerAreas m_areas;
    double m_headerHeight = 0;
    std::array<LineItem, 4> m_guideLines;
    ComposerPanel m_panel = ComposerPanel::None;
    ComposerDesign m_design;
    PageFit m_fit;
    // The cover and inner page sizes on screen as last fitted; saved with
    // the project and handed to the cart.
    double m_wCopComposer = 0;
    double m_hCopComposer = 0;
    double m_wPageComposer = 0;
    double m_hPageComposer = 0;
    qint64 m_variantCoverType = 0;
    qint64 m_variantCover = 0;
    bool m_lowerLayerStale = true;
    int m_valueSelected_BG = 0;
    std::shared_ptr<CallBackComposer> m_callBackComposer;
    std::shared_ptr<OptionsComposer> m_optionsComposer;
    std::optional<ProjectComposerModel> m_loadedProject;
    QString m_projectName;

    // Persistent views.
    QWidget *m_header = nullptr;
    ComposerToolbar *m_toolbar = nullptr;
    QWidget *m_work = nullptr;
    WaitingPanel *m_waiting = nullptr;
    ComposerLeftBar *m_leftBar = nullptr;
    QWidget *m_leftPanel = nullptr;
    QWidget *m_headerBar = nullptr;
    QWidget *m_pageArea = nullptr;
    ComposerCanvas *m_canvas = nullptr;
    QWidget *m_rightBar = nullptr;
    ComposerPagingStrip *m_pagingStrip = nullptr;
    ComposerPreviewBar *m_previewBar = nullptr;

    // Styling panels and header bars (ComposerScreenStyle.cpp).
    void initStyle();
    void refreshStyle();
    // Runs what a styling panel code asks before it shows; false when the
    // request was handled here (the filters dialog).
    bool styleBeforePanel(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer);
    ComposerStyleHost *m_styleHost = nullptr;
    bool m_filtersOpen = false;
    // Pages: the paging strip, the price area and the price quote.
    void connectPagingStrip();
    void refreshPagingStrip();
    void switchPanelForPage();
    void removeLayoutOfCurrentPage();
    void effectOnAllCommand(bool border, bool remove, const QString &title, const QString &text);
    void stackCallbackRepaint(const KvElementComposerPtr &selected, bool saveUndo = true);
    ComposerPriceArea *m_priceArea = nullptr;
};
