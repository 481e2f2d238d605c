/*
 * Lays out the editor's frame around the page and turns what its widgets report into signals,
 * leaving the editing to the listeners. build() has to run first: the refresh methods use the
 * widgets it creates. After that refreshShown() decides which parts are visible, and refreshBars()
 * hands the bars the present state of the document, sizes and design, read afresh each time from
 * the dependencies and from DragDropComposer's shared lists. The price takes its own path, through
 * the coroutine doGetQuote().
 */
#include "composer/parts/ComposerChrome.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/parts/ComposerEditorPorts.h"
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
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Read once, when the program's static objects are set up, so a later change of the colour would
// not reach it.
const QColor kChromeGreyText = AppColors::color(AppColors::textMuted);

// The project's name as the header's column shows it, in at most two lines
// of `width`: broken between words where it can be, inside a word that is
// wider than the column, and the second line ended with "…" when the name
// needs a third.
QString inTwoLines(const QString &caption, const QFont &font, int width)
{
    QTextLayout layout(caption, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    int shown = 0;
    // The loop stops after two lines even when text is left over. Each line needs its width set
    // before its start and length are read, because the width decides where it breaks.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 2; line = layout.createLine()) {
        line.setLineWidth(width);
        lastStart = line.textStart();
        shown = line.textStart() + line.textLength();
        lines << caption.mid(lastStart, line.textLength()).trimmed();
    }
    layout.endLayout();
    // Text left over after the second line means a third would be needed. The second line is then
    // made again from its own start to the end of the caption and elided. For a name of 30
    // characters broken as 12 and 10, shown is 22, so everything from character 12 on is shortened
    // to the width.
    if (shown < caption.size() && !lines.isEmpty())
        lines.last() = QFontMetrics(font).elidedText(caption.mid(lastStart).trimmed(), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ComposerChrome::ComposerChrome(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{ }

void ComposerChrome::build()
{
    // The order matters: connectCanvasPointer() returns without connecting anything while there is
    // no canvas.
    buildChrome();
    connectCanvasPointer();
}

void ComposerChrome::refreshShown()
{
    // Loading and a preview run hide different parts. While loading, the header stays and the
    // waiting panel replaces the work area. In a preview run the header, toolbar and page strip
    // go, and the preview bar appears above the work area.
    const bool preview = m_deps.drawing.previewMode() != PreviewRun::None;
    const bool loading = m_deps.loading;
    m_toolbar->setVisible(!loading && !preview);
    m_previewBar->setVisible(preview);
    if (preview)
        m_previewBar->refresh(m_deps.previewProgress(), m_deps.drawing.previewMode());
    m_pagingStrip->setVisible(!preview);
    m_waiting->setVisible(loading);
    m_work->setVisible(!loading);
    m_header->setVisible(!preview);
    // The label is found by its object name, set in buildProductCaption(). If the two names
    // differ, the project's name simply stays blank. Its minimum width is the fixed 130 given
    // there, so the line breaks do not depend on the layout having run.
    if (auto *name = m_deps.screen->findChild<QLabel *>(QStringLiteral("projectName")))
        name->setText(
            inTwoLines(composergeometry::projectNameCaption(m_deps.projectName()), name->font(), name->minimumWidth()));
}

void ComposerChrome::refreshBars()
{
    // A preview run hides the toolbar and the page strip, and refreshes
    // them as it ends; it walks every page of the book meanwhile.
    const bool preview = m_deps.drawing.previewMode() != PreviewRun::None;
    if (!preview)
        refreshToolbar();
    // The left bar is refreshed during a preview run too, and is told of the run by the last
    // argument of its refresh.
    refreshLeftBar();
    if (!preview)
        refreshPagingStrip();
    m_priceArea->refresh();
}

QWidget *ComposerChrome::buildProductCaption()
{
    auto *box = new QWidget();
    // The top margin of 10 gives way first where the header is too short for
    // the columns (a name on two lines, the option's row), so their last line
    // is not cut at the header's lower edge.
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The Maximum policy makes 10 a ceiling: the spacer can shrink down to 0 but never grows,
    // which a fixed contents margin could not do.
    column->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Maximum));
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    column->addLayout(row);
    auto *product = new QVBoxLayout();
    product->setSpacing(0);
    product->addWidget(composerstyle::label(QStringLiteral("Prodotto"), 16, 600));
    // A typeProductSheet other than 0 takes the description from the variation, and 0 takes it
    // from the product. A missing description gives an empty label.
    const QString description = m_deps.args.product.typeProductSheet != 0
        ? m_deps.args.productVariation.description.value_or(QString())
        : m_deps.args.product.description.value_or(QString());
    product->addWidget(composerstyle::label(description, 14, 400));
    // The model is tested before its name is read, and a non-empty name proves that the optional
    // holds a value, so it can be dereferenced below. Without a named option there is no row and
    // no change button.
    if (m_deps.args.productOptionsModel && !m_deps.args.productOptionsModel->name.value_or(QString()).isEmpty()) {
        auto *optionRow = new QHBoxLayout();
        optionRow->setSpacing(4);
        QLabel *option = composerstyle::label(
            QStringLiteral("(") + *m_deps.args.productOptionsModel->name + QStringLiteral(")"), 12, 400);
        option->setObjectName(QStringLiteral("productOption"));
        optionRow->addWidget(option);
        AppButtonOptions o;
        o.width = 65;
        o.height = 20;
        o.fontSize = 11;
        optionRow->addWidget(new AppButton([this] { Q_EMIT variantsChangeRequested(); }, QStringLiteral("cambia"), o));
        optionRow->addStretch();
        product->addLayout(optionRow);
    }
    product->addStretch();
    row->addLayout(product);
    auto *project = new QVBoxLayout();
    project->setSpacing(0);
    project->addWidget(composerstyle::label(QStringLiteral("Progetto"), 16, 600));
    // Left empty here: refreshShown() writes the name, already broken to the fixed width set on
    // the next line.
    auto *name = composerstyle::label(QString(), 14, 400);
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
    const ComposerAreas &a = m_deps.areas;
    // The layout is installed on the screen itself, so build() can run only once: Qt refuses a
    // second layout on a widget that already has one.
    auto *root = new QVBoxLayout(m_deps.screen);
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
    auto *header = new Header(headerArgs, m_deps.screen);
    connect(header, &Header::addToCartRequested, this, &ComposerChrome::addToCartRequested);
    m_header = header;
    root->addWidget(m_header);
    auto *headerLine = composerstyle::divider(1);
    headerLine->setFixedSize(QSize(int(a.screenWidth), 1));
    root->addWidget(headerLine);

    m_toolbar = new ComposerToolbar(int(a.toolbarHeight), a.leftBarWidth, m_deps.screen);
    connectToolbar();
    root->addWidget(m_toolbar);

    // While page previews are rendered: the progress and the stop button in
    // place of the toolbar.
    m_previewBar = new ComposerPreviewBar(int(a.toolbarHeight), m_deps.screen);
    connect(m_previewBar, &ComposerPreviewBar::stopRequested, this, &ComposerChrome::previewStopRequested);
    // Hidden from the start, so it does not stack under the toolbar before the first
    // refreshShown().
    m_previewBar->hide();
    root->addWidget(m_previewBar);

    // Working area, or the waiting panel while loading.
    auto *body = new QWidget(m_deps.screen);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The waiting panel and the work area share this body, and refreshShown() shows one or the
    // other. The panel takes nine tenths of the page area: 800 by 600 would give 720 by 540.
    m_waiting =
        new WaitingPanel(50, 0.9 * a.pageAreaWidth, 0.9 * a.pageAreaHeight,
                         QStringLiteral("Attendi un attimo,\nsto caricando la schermata"), 32, kChromeGreyText, body);
    bodyLayout->addWidget(m_waiting, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_work = new QWidget(body);
    composerstyle::fill(m_work, Qt::white);
    bodyLayout->addWidget(m_work);
    // The stretch factor of 1 gives the body the height the bars above leave free, so it grows
    // when a preview run hides the header.
    root->addWidget(body, 1);
    {
        auto *row = new QHBoxLayout(m_work);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_leftBar = new ComposerLeftBar(int(a.leftBarWidth), int(a.workHeight), m_work);
        // The button says whether its tool is subject to the fixed layout check. The editor is
        // asked only for those tools, and a refusal drops the tap before any signal goes out.
        connect(m_leftBar, &ComposerLeftBar::toolTapped, this, [this](ComposerPanel panel, bool fixedLayoutCheck) {
            if (fixedLayoutCheck && fixedLayoutRefuses())
                return;
            Q_EMIT panelToolTapped(panel);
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
        // The canvas is placed by hand, without a layout, which works because the page area has a
        // fixed size. If that size became variable, the canvas would not follow it.
        m_canvas->setGeometry(0, 0, int(a.pageAreaWidth), int(a.pageAreaHeight));
        connect(m_canvas, &ComposerCanvas::pageTapped, this, &ComposerChrome::pageTapped);
        connect(m_canvas, &ComposerCanvas::elementTapped, this, &ComposerChrome::elementTapped);
        connect(m_canvas, &ComposerCanvas::boxDeleteTapped, this, &ComposerChrome::boxDeleteRequested);
        connect(m_canvas, &ComposerCanvas::textBoxTapped, this, &ComposerChrome::textBoxTapped);
        // Handled here and not passed on: the dialog is the same whichever element carries the
        // badge.
        connect(m_canvas, &ComposerCanvas::qualityBadgeTapped, this,
                [this](const KvElementComposerPtr &) { KvLowQualityDialog::open(m_deps.screen); });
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
        // This stretch and the one closing the row take up the surplus space, so the fixed-size
        // parts stay together at the top left.
        col->addStretch();
        row->addWidget(central, 0, Qt::AlignTop);
        row->addStretch();
    }
}

void ComposerChrome::connectCanvasPointer()
{
    if (!m_canvas)
        return;
    // The chrome's signals carry a reference where the canvas gives a pointer, so a null payload
    // has to be dropped before it is dereferenced.
    connect(m_canvas, &ComposerCanvas::payloadMoved, this, [this](const QMimeData *mime, const QPointF &pos) {
        if (mime)
            Q_EMIT payloadMoved(*mime, pos);
    });
    connect(m_canvas, &ComposerCanvas::payloadLeft, this, &ComposerChrome::payloadLeft);
    connect(m_canvas, &ComposerCanvas::payloadDropped, this, [this](const QMimeData *mime, const QPointF &pos) {
        if (mime)
            Q_EMIT payloadDropped(*mime, pos);
    });
    // A press on the page takes the keys back from any input, so the arrows
    // and Delete act on what was just chosen.
    auto takeKeys = [this] {
        if (m_canvas && !m_canvas->hasFocus())
            m_canvas->setFocus(Qt::MouseFocusReason);
    };
    // These taps were already forwarded in buildChrome(). Qt calls directly connected slots in the
    // order of connection, so the focus is taken after the listeners have handled the tap, even if
    // one of them moved it to an input.
    connect(m_canvas, &ComposerCanvas::pageTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::elementTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::textBoxTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::contextMenuRequested, this,
            [this](const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                   Qt::KeyboardModifiers modifiers) {
                // Of the keyboard modifiers only Ctrl is passed on, as a plain flag.
                Q_EMIT contextMenuRequested(element, overElement, globalPos, modifiers.testFlag(Qt::ControlModifier));
            });
}

void ComposerChrome::refreshLeftBar()
{
    // The offer describes what the product and its design have to choose from, and entriesFor()
    // turns it into the bar's entries. Missing values count as nothing: no photo type gives 0, and
    // a null list of subthemes gives 0 of them.
    ComposerLeftBar::Offer o;
    o.firstPage = DragDropComposer::indexCurrentPage == 0;
    o.photoType = m_deps.args.productVariation.photoType.value_or(0);
    o.variantCover = m_deps.sizes.variantCover;
    o.coverLayouts = !m_deps.design.coverLayouts.empty();
    o.pageLayouts = !m_deps.design.pageLayouts.empty();
    o.coverBackgrounds = !m_deps.design.coverBackgrounds.empty();
    o.subThemes = m_deps.args.selectedSubThemes ? m_deps.args.selectedSubThemes->size() : 0;
    o.themes = !m_deps.design.themes.empty();
    o.quotes = !m_deps.design.quotes.empty();
    o.designs = !m_deps.design.designs.empty();
    m_leftBar->refresh(ComposerLeftBar::entriesFor(o), m_deps.panel, m_deps.drawing.previewMode() != PreviewRun::None);
}

bool ComposerChrome::fixedLayoutRefuses()
{
    return m_deps.fixedLayoutRefuses();
}

void ComposerChrome::connectToolbar()
{
    connect(m_toolbar, &ComposerToolbar::homeRequested, this, [this] { leaveForHome(); });
    connect(m_toolbar, &ComposerToolbar::pageCommandRequested, this, [this](ComposerToolbar::PageCommand command) {
        // Each case returns, so no break is needed. A command added to the enum without a case
        // here would be dropped silently.
        switch (command) {
        case ComposerToolbar::PageCommand::Clear:
            return Q_EMIT clearPageRequested();
        case ComposerToolbar::PageCommand::Add:
            return Q_EMIT addPageRequested();
        case ComposerToolbar::PageCommand::Delete:
            return Q_EMIT deletePageRequested();
        case ComposerToolbar::PageCommand::DeleteBackground:
            return Q_EMIT deleteBackgroundRequested();
        case ComposerToolbar::PageCommand::DeleteLayout:
            return Q_EMIT deleteLayoutRequested();
        }
    });
    connect(m_toolbar, &ComposerToolbar::autoComposeRequested, this, &ComposerChrome::autoComposeRequested);
    connect(m_toolbar, &ComposerToolbar::undoRedoRequested, this, &ComposerChrome::undoRedoRequested);
    connect(m_toolbar, &ComposerToolbar::alignRequested, this, &ComposerChrome::alignRequested);
    connect(m_toolbar, &ComposerToolbar::changeFormatRequested, this, &ComposerChrome::changeFormatRequested);
    // The request goes on only when the editor is neither loading nor in a preview run, the same
    // states in which refreshShown() leaves the toolbar visible.
    connect(m_toolbar, &ComposerToolbar::overviewRequested, this, [this] {
        if (!m_deps.loading && m_deps.drawing.previewMode() == PreviewRun::None)
            Q_EMIT overviewRequested();
    });
    connect(m_toolbar, &ComposerToolbar::saveRequested, this, &ComposerChrome::saveRequested);
}

void ComposerChrome::leaveForHome()
{
    KvNavigate::goHome(m_deps.screen);
}

void ComposerChrome::refreshToolbar()
{
    ComposerToolbar::State state;
    state.saved = DragDropComposer::isProjectSaved;
    state.canUndo = m_deps.canUndo();
    state.canRedo = m_deps.canRedo();
    // A variation that does not set this value counts as 0, which hides the command.
    state.showAutoCompose = m_deps.args.productVariation.doShowAutocompose.value_or(0) != 0;
    // The limit is exclusive: 13 pages leave the command out, 14 show it.
    state.showChangeFormat = DragDropComposer::listPagesComposer->size() > 13;
    m_toolbar->refresh(state);
}

void ComposerChrome::connectPagingStrip()
{
    connect(m_pagingStrip, &ComposerPagingStrip::stepRequested, this, [this](ComposerPagingStrip::Step step) {
        // The targets are worked out at the press from the current index and page count, so they
        // hold even if pages were added or removed since the last refresh.
        const auto targets = composerpages::pagingTargets(DragDropComposer::indexCurrentPage,
                                                          qint64(DragDropComposer::listPagesComposer->size()));
        switch (step) {
        case ComposerPagingStrip::Step::First:
            return Q_EMIT pageRequested(targets.first);
        case ComposerPagingStrip::Step::Previous:
            return Q_EMIT pageRequested(targets.previous);
        case ComposerPagingStrip::Step::Next:
            return Q_EMIT pageRequested(targets.next);
        case ComposerPagingStrip::Step::Last:
            return Q_EMIT pageRequested(targets.last);
        }
    });
    // A page chosen directly leaves by the same signal as the four steps, so listeners have one
    // way to change page. The chrome does not move the current index itself.
    connect(m_pagingStrip, &ComposerPagingStrip::pageRequested, this, &ComposerChrome::pageRequested);
    connect(m_pagingStrip, &ComposerPagingStrip::addPageRequested, this, &ComposerChrome::addPageRequested);
    connect(m_pagingStrip, &ComposerPagingStrip::deletePageRequested, this, &ComposerChrome::deletePageRequested);
}

void ComposerChrome::refreshPagingStrip()
{
    ComposerPagingStrip::State state;
    state.pages = DragDropComposer::listPagesComposer;
    state.current = DragDropComposer::indexCurrentPage;
    state.coverType = m_deps.sizes.variantCoverType;
    state.firstPagePosition = m_deps.design.firstPagePosition;
    const ProductVariationsModel &v = m_deps.args.productVariation;
    // Limits the variation does not set reach the strip as 0.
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
    // The number priced is not simply the size of the page list: the variation's cover enters the
    // count too.
    const qint64 pages =
        composerpages::quotedPageCount(qint64(DragDropComposer::listPagesComposer->size()), m_deps.sizes.variantCover);
    // Nothing is touched after this wait, so no check follows it. Code added below would have to
    // test the area first, and guard against this object being gone as well.
    co_await area->quote(m_deps.args.productVariation.idProduct.value_or(0), pages);
}

const std::optional<OrderQuotationModel> &ComposerChrome::quotation() const
{
    // The method returns a reference, so the empty value needs to outlive the call. A plain local
    // would leave the caller with a dangling reference.
    static const std::optional<OrderQuotationModel> none;
    return m_priceArea ? m_priceArea->quotation() : none;
}
