#include "composer/parts/ComposerChrome.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerScreen.h"
#include "composer/ComposerPreviewRun.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/parts/ComposerAutoComposition.h"
#include "composer/parts/ComposerCartHandOver.h"
#include "composer/parts/ComposerInput.h"
#include "composer/parts/ComposerPageCommands.h"
#include "composer/parts/ComposerPageDrops.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerSelection.h"
#include "composer/widgets/ComposerLeftBar.h"
#include "composer/widgets/ComposerPagingStrip.h"
#include "composer/widgets/ComposerPriceArea.h"
#include "composer/widgets/ComposerToolbar.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/KvLowQualityDialog.h"
#include "theme/AppColors.h"
#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"
#include "widgets/WaitingPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QColor kChromeGreyText = AppColors::color(AppColors::textMuted);

} // namespace

ComposerChrome::ComposerChrome(ComposerScreen &editor) : QObject(&editor), m_editor(editor)
{ }

void ComposerChrome::build()
{
    buildChrome();
    connectCanvasPointer();
}

void ComposerChrome::refreshShown()
{
    const bool preview = m_editor.previewMode() != PreviewRun::None;
    const bool loading = m_editor.isLoading();
    m_toolbar->setVisible(!loading && !preview);
    m_previewBar->setVisible(preview);
    if (preview)
        m_previewBar->refresh(m_editor.previewRun()->getTextWaitForRenderPage(), m_editor.previewMode());
    m_pagingStrip->setVisible(!preview);
    m_waiting->setVisible(loading);
    m_work->setVisible(!loading);
    m_header->setVisible(!preview);
    if (auto *name = m_editor.findChild<QLabel *>(QStringLiteral("projectName")))
        name->setText(composergeometry::projectNameCaption(m_editor.saving()->projectName()));
}

void ComposerChrome::refreshBars()
{
    refreshToolbar();
    refreshLeftBar();
    refreshPagingStrip();
    m_priceArea->refresh();
}

QWidget *ComposerChrome::buildProductCaption()
{
    auto *box = new QWidget();
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(10);
    auto *product = new QVBoxLayout();
    product->setSpacing(0);
    product->addWidget(composerstyle::label(QStringLiteral("Prodotto"), 16, 600));
    const QString description = m_editor.args().product.typeProductSheet != 0
        ? m_editor.args().productVariation.description.value_or(QString())
        : m_editor.args().product.description.value_or(QString());
    product->addWidget(composerstyle::label(description, 14, 400));
    if (m_editor.args().productOptionsModel
        && !m_editor.args().productOptionsModel->name.value_or(QString()).isEmpty()) {
        auto *optionRow = new QHBoxLayout();
        QLabel *option = composerstyle::label(
            QStringLiteral("(") + *m_editor.args().productOptionsModel->name + QStringLiteral(")"), 12, 400);
        option->setObjectName(QStringLiteral("productOption"));
        optionRow->addWidget(option);
        AppButtonOptions o;
        o.width = 65;
        o.height = 20;
        o.fontSize = 11;
        optionRow->addWidget(new AppButton(
            [this] { m_editor.launch(m_editor.callBackChangeVariants(), "ComposerScreen::callBackChangeVariants"); },
            QStringLiteral("cambia"), o));
        optionRow->addStretch();
        product->addLayout(optionRow);
    }
    product->addStretch();
    row->addLayout(product);
    auto *project = new QVBoxLayout();
    project->setSpacing(0);
    project->addWidget(composerstyle::label(QStringLiteral("Progetto"), 16, 600));
    auto *name = composerstyle::label(QString(), 14, 400);
    name->setWordWrap(true);
    name->setFixedWidth(130);
    name->setMaximumHeight(40);
    project->addWidget(name);
    project->addStretch();
    row->addLayout(project);
    name->setObjectName(QStringLiteral("projectName"));
    return box;
}

void ComposerChrome::buildChrome()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - build()"));
    const ComposerAreas &a = m_editor.areas();
    auto *root = new QVBoxLayout(&m_editor);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // App header: the editor's mode (add to cart only), the product caption
    // on the left and the price area on the right.
    m_priceArea = new ComposerPriceArea();
    Header::Args headerArgs;
    headerArgs.logoGoesHome = true;
    headerArgs.showProjects = true;
    headerArgs.showAccount = true;
    headerArgs.mode = HeaderMode::Editor;
    headerArgs.extraLeft = buildProductCaption();
    headerArgs.extraRight = m_priceArea;
    auto *header = new Header(headerArgs, &m_editor);
    connect(header, &Header::addToCartRequested, this, [this] { m_editor.cartHandOver()->callBackAddCart(); });
    m_header = header;
    root->addWidget(m_header);
    auto *headerLine = composerstyle::divider(1);
    headerLine->setFixedSize(QSize(int(a.screenWidth), 1));
    root->addWidget(headerLine);

    m_toolbar = new ComposerToolbar(int(a.toolbarHeight), a.leftBarWidth, &m_editor);
    connectToolbar();
    root->addWidget(m_toolbar);

    // While page previews are rendered: the progress and the stop button in
    // place of the toolbar.
    m_previewBar = new ComposerPreviewBar(int(a.toolbarHeight), &m_editor);
    connect(m_previewBar, &ComposerPreviewBar::stopRequested, this, [this] { m_editor.stopPreview(); });
    m_previewBar->hide();
    root->addWidget(m_previewBar);

    // Working area, or the waiting panel while loading.
    auto *body = new QWidget(&m_editor);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_waiting =
        new WaitingPanel(50, 0.9 * a.pageAreaWidth, 0.9 * a.pageAreaHeight,
                         QStringLiteral("Attendi un attimo,\nsto caricando la schermata"), 32, kChromeGreyText, body);
    bodyLayout->addWidget(m_waiting, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_work = new QWidget(body);
    composerstyle::fill(m_work, Qt::white);
    bodyLayout->addWidget(m_work);
    root->addWidget(body, 1);
    {
        auto *row = new QHBoxLayout(m_work);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_leftBar = new ComposerLeftBar(int(a.leftBarWidth), int(a.workHeight), m_work);
        connect(m_leftBar, &ComposerLeftBar::toolTapped, this, [this](ComposerPanel panel, bool fixedLayoutCheck) {
            if (fixedLayoutCheck && fixedLayoutRefuses())
                return;
            m_editor.selection()->onTapInPage(true, true);
            m_editor.tapPanelManagement(panel);
        });
        row->addWidget(m_leftBar, 0, Qt::AlignTop);

        m_leftPanel = new QWidget(m_work);
        m_leftPanel->setFixedSize(int(a.leftPanelWidth), int(a.workHeight));
        composerstyle::fill(m_leftPanel, AppColors::color(AppColors::sideFill));
        row->addWidget(m_leftPanel, 0, Qt::AlignTop);

        auto *central = new QWidget(m_work);
        central->setFixedWidth(int(a.centralWidth));
        auto *col = new QVBoxLayout(central);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        m_headerBar = new QWidget(central);
        m_headerBar->setFixedSize(int(a.centralWidth), int(a.headerBarHeight));
        composerstyle::fill(m_headerBar, AppColors::color(AppColors::barLight));
        col->addWidget(m_headerBar);
        auto *pageRow = new QHBoxLayout();
        pageRow->setSpacing(0);
        m_pageArea = new QWidget(central);
        m_pageArea->setFixedSize(int(a.pageAreaWidth), int(a.pageAreaHeight));
        composerstyle::fill(m_pageArea, Qt::white);
        m_canvas = new ComposerCanvas(m_pageArea);
        m_canvas->setBackgroundBrush(Qt::white);
        m_canvas->setGeometry(0, 0, int(a.pageAreaWidth), int(a.pageAreaHeight));
        connect(m_canvas, &ComposerCanvas::pageTapped, this, [this] { m_editor.selection()->onTapInPage(true, true); });
        connect(m_canvas, &ComposerCanvas::elementTapped, this, [this](const KvElementComposerPtr &element) {
            m_editor.selection()->callBackOnTapElementInPage(element, true, true);
        });
        connect(m_canvas, &ComposerCanvas::boxDeleteTapped, this,
                [this](const QString &kind, int index) { m_editor.pageCommands()->askDeleteBox(kind, index); });
        connect(m_canvas, &ComposerCanvas::textBoxTapped, this, [this](const KvElementComposerPtr &text) {
            // The text panel's controller takes the text with the panels' work.
            m_editor.tapPanelManagement(ComposerPanel::Text);
            m_editor.selection()->callBackOnTapElementInPage(text, true, true);
        });
        connect(m_canvas, &ComposerCanvas::qualityBadgeTapped, this,
                [this](const KvElementComposerPtr &) { KvLowQualityDialog::open(&m_editor); });
        pageRow->addWidget(m_pageArea);
        m_rightBar = new QWidget(central);
        m_rightBar->setFixedSize(int(a.rightBarWidth), int(a.pageAreaHeight));
        composerstyle::fill(m_rightBar, Qt::white);
        pageRow->addWidget(m_rightBar);
        col->addLayout(pageRow);
        m_pagingStrip =
            new ComposerPagingStrip(int(a.centralWidth), int(a.footerHeight), int(a.rightBarWidth), central);
        connectPagingStrip();
        col->addWidget(m_pagingStrip);
        col->addStretch();
        row->addWidget(central, 0, Qt::AlignTop);
        row->addStretch();
    }
}

void ComposerChrome::connectCanvasPointer()
{
    if (!m_canvas)
        return;
    connect(m_canvas, &ComposerCanvas::payloadMoved, this, [this](const QMimeData *mime, const QPointF &pos) {
        if (mime)
            m_editor.drops()->onPayloadMoved(*mime, pos);
    });
    connect(m_canvas, &ComposerCanvas::payloadLeft, this, [this] { m_editor.drops()->onPayloadLeft(); });
    connect(m_canvas, &ComposerCanvas::payloadDropped, this, [this](const QMimeData *mime, const QPointF &pos) {
        if (mime)
            m_editor.drops()->onPayloadDropped(*mime, pos);
    });
    // A press on the page takes the keys back from any input, so the arrows
    // and Delete act on what was just chosen.
    auto takeKeys = [this] {
        if (m_canvas && !m_canvas->hasFocus())
            m_canvas->setFocus(Qt::MouseFocusReason);
    };
    connect(m_canvas, &ComposerCanvas::pageTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::elementTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::textBoxTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::contextMenuRequested, this,
            [this](const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                   Qt::KeyboardModifiers modifiers) {
                m_editor.input()->showContextMenu(element, overElement, globalPos,
                                                  modifiers.testFlag(Qt::ControlModifier));
            });
}

void ComposerChrome::refreshLeftBar()
{
    ComposerLeftBar::Offer o;
    o.firstPage = DragDropComposer::indexCurrentPage == 0;
    o.photoType = m_editor.args().productVariation.photoType.value_or(0);
    o.variantCover = m_editor.sizes().variantCover;
    o.coverLayouts = !m_editor.design().coverLayouts.empty();
    o.pageLayouts = !m_editor.design().pageLayouts.empty();
    o.coverBackgrounds = !m_editor.design().coverBackgrounds.empty();
    o.subThemes = m_editor.args().selectedSubThemes ? m_editor.args().selectedSubThemes->size() : 0;
    o.themes = !m_editor.design().themes.empty();
    o.quotes = !m_editor.design().quotes.empty();
    o.designs = !m_editor.design().designs.empty();
    m_leftBar->refresh(ComposerLeftBar::entriesFor(o), m_editor.panelCode(),
                       m_editor.previewMode() != PreviewRun::None);
}

bool ComposerChrome::fixedLayoutRefuses()
{
    return m_editor.pageCommands()->alert_page_wit_fixed_layout().has_value();
}

void ComposerChrome::connectToolbar()
{
    connect(m_toolbar, &ComposerToolbar::homeRequested, this, [this] { leaveForHome(); });
    connect(m_toolbar, &ComposerToolbar::pageCommandRequested, this, [this](ComposerToolbar::PageCommand command) {
        switch (command) {
        case ComposerToolbar::PageCommand::Clear:
            return m_editor.pageCommands()->callBackClearPage();
        case ComposerToolbar::PageCommand::Add:
            return m_editor.pageCommands()->callBackAddPage();
        case ComposerToolbar::PageCommand::Delete:
            return m_editor.pageCommands()->callBackDelPage();
        case ComposerToolbar::PageCommand::DeleteBackground:
            return m_editor.pageCommands()->callBackDelBackGround();
        case ComposerToolbar::PageCommand::DeleteLayout:
            return m_editor.pageCommands()->callBackDelLayout();
        }
    });
    connect(m_toolbar, &ComposerToolbar::autoComposeRequested, this, [this] {
        m_editor.launch(m_editor.autoComposition()->callBackSelfComposition(),
                        "ComposerAutoComposition::callBackSelfComposition");
    });
    connect(m_toolbar, &ComposerToolbar::undoRedoRequested, this,
            [this](int step) { m_editor.saving()->undoRedo(step); });
    connect(m_toolbar, &ComposerToolbar::alignRequested, this,
            [this](composergeometry::AlignCommand command) { m_editor.selection()->alignSelected(command); });
    connect(m_toolbar, &ComposerToolbar::changeFormatRequested, this,
            [this] { m_editor.launch(m_editor.openBackChangeProduct(), "ComposerScreen::openBackChangeProduct"); });
    connect(m_toolbar, &ComposerToolbar::overviewRequested, this, [this] {
        if (!m_editor.isLoading() && m_editor.previewMode() == PreviewRun::None)
            m_editor.launch(m_editor.goToMultipleView(false), "ComposerScreen::goToMultipleView");
    });
    connect(m_toolbar, &ComposerToolbar::saveRequested, this, [this] { m_editor.saving()->openSaveDialog(); });
}

void ComposerChrome::leaveForHome()
{
    if (DragDropComposer::isProjectSaved) {
        KvNavigate::goHome(&m_editor);
        return;
    }
    KvMessageDialogOptions o;
    o.callBack = [self = QPointer<ComposerScreen>(&m_editor)] {
        DragDropComposer::isProjectSaved = true;
        if (self)
            KvNavigate::goHome(self);
    };
    StaticClass::kvMessageDialog(
        &m_editor, QStringLiteral("Progetto non salvato."),
        QStringLiteral(
            "Stai per lasciare questa schermata, senza aver salvato il progetto.\r\nVuoi tornare nella Home?"),
        o);
}

void ComposerChrome::refreshToolbar()
{
    ComposerToolbar::State state;
    state.saved = DragDropComposer::isProjectSaved;
    state.canUndo = ComposerSaving::canUndo();
    state.canRedo = ComposerSaving::canRedo();
    state.showAutoCompose = m_editor.args().productVariation.doShowAutocompose.value_or(0) != 0;
    state.showChangeFormat = DragDropComposer::listPagesComposer->size() > 13;
    m_toolbar->refresh(state);
}

void ComposerChrome::connectPagingStrip()
{
    connect(m_pagingStrip, &ComposerPagingStrip::stepRequested, this, [this](ComposerPagingStrip::Step step) {
        const auto targets = composerpages::pagingTargets(DragDropComposer::indexCurrentPage,
                                                          qint64(DragDropComposer::listPagesComposer->size()));
        switch (step) {
        case ComposerPagingStrip::Step::First:
            return m_editor.goToPage(targets.first);
        case ComposerPagingStrip::Step::Previous:
            return m_editor.goToPage(targets.previous);
        case ComposerPagingStrip::Step::Next:
            return m_editor.goToPage(targets.next);
        case ComposerPagingStrip::Step::Last:
            return m_editor.goToPage(targets.last);
        }
    });
    connect(m_pagingStrip, &ComposerPagingStrip::pageRequested, this,
            [this](qint64 index) { m_editor.goToPage(index); });
    connect(m_pagingStrip, &ComposerPagingStrip::addPageRequested, this,
            [this] { m_editor.pageCommands()->callBackAddPage(); });
    connect(m_pagingStrip, &ComposerPagingStrip::deletePageRequested, this,
            [this] { m_editor.pageCommands()->callBackDelPage(); });
}

void ComposerChrome::refreshPagingStrip()
{
    ComposerPagingStrip::State state;
    state.pages = DragDropComposer::listPagesComposer;
    state.current = DragDropComposer::indexCurrentPage;
    state.coverType = m_editor.sizes().variantCoverType;
    state.firstPagePosition = m_editor.design().firstPagePosition;
    const ProductVariationsModel &v = m_editor.args().productVariation;
    state.minSheets = v.minSheets.value_or(0);
    state.maxSheets = v.maxSheets.value_or(0);
    state.cover = v.cover.value_or(0);
    m_pagingStrip->refresh(state);
}

QCoro::Task<> ComposerChrome::doGetQuote()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - doGetQuote()"));
    // Without pages there is nothing to price yet (the design is still on
    // its way); the price is asked when it arrives.
    if (DragDropComposer::listPagesComposer->empty() || !m_priceArea)
        co_return;
    const QPointer<ComposerPriceArea> area = m_priceArea;
    const qint64 pages = composerpages::quotedPageCount(qint64(DragDropComposer::listPagesComposer->size()),
                                                        m_editor.sizes().variantCover);
    co_await area->quote(m_editor.args().productVariation.idProduct.value_or(0), pages);
}

const std::optional<OrderQuotationModel> &ComposerChrome::quotation() const
{
    static const std::optional<OrderQuotationModel> none;
    return m_priceArea ? m_priceArea->quotation() : none;
}
