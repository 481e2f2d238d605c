// Paging between pages, the texts rendered on the way, the price quote and
// adding and deleting pages.

#include "composer/ComposerScreen.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviews.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerIcons.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/widgets/IconTextButton.h"
#include "config/ConstantsKv.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "services/EndpointCall.h"
#include "services/models/OrderQuatationDTO.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvFiles.h"
#include "utils/StaticClass.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kComposerScreenPagesFile = QStringLiteral("ComposerScreen");
const QColor kComposerScreenPagesAccent = QColor::fromRgba(0xFFFF6600);
const QColor kDark = QColor(0x42, 0x42, 0x42);

using composerstyle::label;

// The left or right page of a spread: an open book with the page's half
// filled.
QPixmap markerPixmap(composerpages::PageMarker marker)
{
    const qreal dpr = 2.0;
    QPixmap pm(QSize(32, 20) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kDark, 1.2));
    const QRectF left(2, 2, 13.5, 16), right(16.5, 2, 13.5, 16);
    p.setBrush(marker == composerpages::PageMarker::Left ? kComposerScreenPagesAccent : Qt::white);
    p.drawRect(left);
    p.setBrush(marker == composerpages::PageMarker::Right ? kComposerScreenPagesAccent : Qt::white);
    p.drawRect(right);
    return pm;
}

// The first and last page buttons: two chevrons side by side.
QIcon doubleChevron(const QString &direction)
{
    const qreal dpr = 2.0;
    QPixmap pm(QSize(24, 24) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QPixmap one = ComposerIcons::pixmap(direction, 24, kDark, dpr);
    p.drawPixmap(QRectF(-4, 0, 24, 24), one, QRectF(QPointF(0, 0), one.size()));
    p.drawPixmap(QRectF(4, 0, 24, 24), one, QRectF(QPointF(0, 0), one.size()));
    return QIcon(pm);
}

// Keeps the rendered path of the texts in the undo snapshots too: a step
// back must not bring back a text without its picture.
void keepRenderedPaths(const std::vector<std::pair<QString, QString>> &rendered)
{
    for (ProjectComposerModel &snapshot : DragDropComposer::listUndoRedo) {
        if (!snapshot.listTextComposerInPage)
            continue;
        for (const KvTextComposerPtr &t : *snapshot.listTextComposerInPage)
            for (const auto &[guid, path] : rendered)
                if (t && t->GuIdInComposer == guid)
                    t->fullPathPng = path;
    }
}

} // namespace

// --- paging strip -------------------------------------------------------------

void ComposerScreen::buildPagingStrip()
{
    auto *outer = new QHBoxLayout(m_footer);
    outer->setContentsMargins(0, 0, int(m_areas.rightBarWidth), 0);
    outer->setSpacing(0);
    outer->addStretch();

    m_singlePageLabel = label(QString(), 20, 400, kDark);
    m_singlePageLabel->setObjectName(QStringLiteral("singlePageLabel"));
    outer->addWidget(m_singlePageLabel, 0, Qt::AlignVCenter);

    m_pagingRow = new QWidget(m_footer);
    m_pagingRow->setObjectName(QStringLiteral("pagingStrip"));
    m_pagingRow->setFixedWidth(int(m_areas.centralWidth / 2));
    outer->addWidget(m_pagingRow, 0, Qt::AlignVCenter);
    outer->addStretch();

    auto *row = new QHBoxLayout(m_pagingRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // A small icon button that keeps its place when hidden, so the label
    // does not jump.
    auto iconButton = [this](const QString &icon, const QString &tip, const char *name, int side,
                             std::function<void()> action) {
        IconTextButtonOptions p;
        p.iconData = icon.startsWith(QLatin1String("double-")) ? doubleChevron(icon.mid(7)) : ComposerIcons::icon(icon);
        p.fontColor = kDark;
        p.icoWidth = 20;
        p.minWidth = side;
        p.minHeight = side;
        p.maxWidth = side;
        p.maxHeight = side;
        p.toolTip = tip;
        p.onTap = std::move(action);
        auto *b = new IconTextButton(std::move(p), m_pagingRow);
        b->setObjectName(QString::fromLatin1(name));
        QSizePolicy sp = b->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        b->setSizePolicy(sp);
        return b;
    };
    auto nav = [this, iconButton](const QString &icon, const QString &tip, const char *name,
                                  qint64 composerpages::PagingTargets::*which) {
        return iconButton(icon, tip, name, 24, [this, which] {
            const auto targets = composerpages::pagingTargets(DragDropComposer::indexCurrentPage,
                                                              qint64(DragDropComposer::listPagesComposer->size()));
            goToPage(targets.*which);
        });
    };

    // Navigation.
    auto *navigation = new QHBoxLayout();
    navigation->setSpacing(2);
    m_firstPage = nav(QStringLiteral("double-prev"), QStringLiteral("Prima pagina"), "firstPage",
                      &composerpages::PagingTargets::first);
    m_prevPage = nav(QStringLiteral("prev"), QStringLiteral("Pagina precedente"), "previousPage",
                     &composerpages::PagingTargets::previous);
    m_nextPage = nav(QStringLiteral("next"), QStringLiteral("Pagina successiva"), "nextPage",
                     &composerpages::PagingTargets::next);
    m_lastPage = nav(QStringLiteral("double-next"), QStringLiteral("Ultima pagina"), "lastPage",
                     &composerpages::PagingTargets::last);
    navigation->addWidget(m_firstPage);
    navigation->addWidget(m_prevPage);
    auto *labelColumn = new QVBoxLayout();
    labelColumn->setSpacing(0);
    m_pageMarker = new QLabel(m_pagingRow);
    m_pageMarker->setObjectName(QStringLiteral("pageMarker"));
    m_pageMarker->setFixedHeight(20);
    m_pageMarker->setAlignment(Qt::AlignCenter);
    labelColumn->addWidget(m_pageMarker, 0, Qt::AlignHCenter);
    m_stripPageLabel = label(QString(), 14, 600, kDark);
    m_stripPageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_stripPageLabel->setAlignment(Qt::AlignCenter);
    m_stripPageLabel->setMinimumWidth(90);
    labelColumn->addWidget(m_stripPageLabel, 0, Qt::AlignHCenter);
    navigation->addLayout(labelColumn);
    navigation->addWidget(m_nextPage);
    navigation->addWidget(m_lastPage);
    row->addLayout(navigation);
    row->addStretch();

    // Add and delete.
    auto pageButton = [this, iconButton](const QString &icon, const QString &tip, const char *name,
                                         void (ComposerScreen::*command)()) {
        return iconButton(icon, tip, name, 20, [this, command] { (this->*command)(); });
    };
    m_addPage = pageButton(QStringLiteral("layout"), QStringLiteral("Aggiungi Pagina"), "addPage",
                           &ComposerScreen::callBackAddPage);
    m_delPage = pageButton(QStringLiteral("trash"), QStringLiteral("Elimina Pagina"), "deletePage",
                           &ComposerScreen::callBackDelPage);
    row->addWidget(m_addPage);
    row->addWidget(m_delPage);
    row->addStretch();

    // Go to.
    row->addWidget(label(QStringLiteral("Vai a pagina..."), 12, 400, kDark));
    m_goToBox = new QWidget(m_pagingRow);
    m_goToBox->setObjectName(QStringLiteral("goToPageBox"));
    m_goToBox->setFixedSize(50, 30);
    new QHBoxLayout(m_goToBox);
    m_goToBox->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_goToBox);
}

void ComposerScreen::refreshPagingStrip()
{
    if (!m_pagingRow)
        return;
    const ComposerPageList &pages = *DragDropComposer::listPagesComposer;
    const qint64 n = qint64(pages.size());
    const qint64 i = DragDropComposer::indexCurrentPage;
    const QString label = composerpages::pageLabel(pages, i);
    m_singlePageLabel->setVisible(n == 1);
    m_singlePageLabel->setText(label.isEmpty() && n == 1 ? pages.front()->pagingDesc().description : label);
    m_pagingRow->setVisible(n > 1);
    if (n <= 1)
        return;
    m_firstPage->setVisible(i != 0);
    m_prevPage->setVisible(i != 0);
    m_nextPage->setVisible(i != n - 1);
    m_lastPage->setVisible(i != n - 1);
    // A page without a description of its own is named as the drop-down
    // names it, so the strip never shows an empty label.
    const ComposerPagePtr page = DragDropComposer::currentPage();
    m_stripPageLabel->setText(label.trimmed().isEmpty() && page ? page->pagingDesc().description : label.trimmed());
    const composerpages::PageMarker marker =
        composerpages::pageMarker(label, m_variantCoverType, m_firstPagePosition, i);
    m_pageMarker->setProperty("marker",
                              marker == composerpages::PageMarker::Left        ? QStringLiteral("left")
                                  : marker == composerpages::PageMarker::Right ? QStringLiteral("right")
                                                                               : QString());
    if (marker == composerpages::PageMarker::None)
        m_pageMarker->clear();
    else
        m_pageMarker->setPixmap(markerPixmap(marker));
    const ProductVariationsModel &v = m_args.productVariation;
    m_addPage->setVisible(composerpages::canOfferAddPage(v.minSheets.value_or(0), v.maxSheets.value_or(0)));
    m_delPage->setVisible(composerpages::canOfferDeletePage(v.minSheets.value_or(0), v.cover.value_or(0), n));

    // The drop-down is made again only when its pages changed.
    const std::vector<PagingDesc> entries = getDropListPages();
    QStringList keys;
    for (const PagingDesc &d : entries)
        keys << QString::number(d.index) + QLatin1Char('|') + d.description;
    if (keys == m_goToEntries && m_goToBox->findChild<AppInputDropDown *>())
        return;
    m_goToEntries = keys;
    delete m_goToBox->findChild<AppInputDropDown *>();
    AppInputDropDownOptions o;
    o.menuWidth = 210;
    o.size = QStringLiteral("Md");
    auto *drop = AppInputDropDown::create<PagingDesc>(
        entries, [this](const PagingDesc &d) { goToPage(d.index); }, QStringLiteral("description"), o, m_goToBox);
    drop->setObjectName(QStringLiteral("goToPage"));
    m_goToBox->layout()->addWidget(drop);
}

std::vector<PagingDesc> ComposerScreen::getDropListPages() const
{
    return composerpages::dropListPages(*DragDropComposer::listPagesComposer);
}

// --- the page change ------------------------------------------------------------

void ComposerScreen::goToPage(qint64 index)
{
    launch(changePage(index), "ComposerScreen::changePage");
}

void ComposerScreen::switchPanelForPage()
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (!page)
        return;
    if (page->page_type == 0 && m_panelCode == 3)
        tapPanelManagement(2);
    else if (page->page_type == 1 && m_panelCode == 2)
        tapPanelManagement(3);
}

QCoro::Task<> ComposerScreen::changePage(qint64 target)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - goToPage()"));
    QPointer<ComposerScreen> self(this);
    const qint64 leaving = DragDropComposer::indexCurrentPage;
    const qint64 landing = composerpages::landingPage(*DragDropComposer::listPagesComposer, leaving, target);
    if (landing == leaving && !DragDropComposer::listPagesComposer->empty()) {
        // Staying on the page shown is no page change: its texts are
        // rendered, its history and selection stay.
        co_await renderTextOfPage(leaving);
        if (self && !self->m_closed && m_autoSave)
            launch(autoSaveProject(), "ComposerScreen::autoSaveProject");
        co_return;
    }
    StaticFunctionComposer::removeAllSelectedAndMultiselected();
    DragDropComposer::clearListUndoRedo();

    // The new page shows at once: the texts of the page being left are
    // painted from the model, so they need no view, and a click made while
    // they are rendered lands on the page the customer sees and stays.
    DragDropComposer::resetTextPool();
    DragDropComposer::indexCurrentPage = landing;
    m_lowerLayerStale = true;
    switchPanelForPage();
    // Clears the selection; the history of the new page starts with the page
    // as it arrives.
    onTapInPage(true, true);
    KvChanges::markDirty(KvChanges::Page | KvChanges::Undo);

    co_await renderTextOfPage(leaving);
    if (!self || self->m_closed)
        co_return;
    if (m_autoSave)
        launch(autoSaveProject(), "ComposerScreen::autoSaveProject");
}

QCoro::Task<> ComposerScreen::renderText()
{
    co_await renderTextOfPage(DragDropComposer::indexCurrentPage);
}

QCoro::Task<> ComposerScreen::renderTextOfPage(qint64 pageIndex)
{
    QPointer<ComposerScreen> self(this);
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - renderText()"));
    const QString folder = m_args.folderProject;
    std::vector<KvTextComposerPtr> texts;
    for (const KvTextComposerPtr &t : *DragDropComposer::listTextComposerInPage)
        if (t && t->indexPageContained == pageIndex && !t->text.isEmpty() && t->text != KvTextComposer::placeholder
            && t->width > 0 && t->height > 0)
            texts.push_back(t);
    // On-screen pixels per page unit of the page, as the canvas draws its
    // layout boxes.
    QSizeF scale(1, 1);
    if (pageIndex >= 0 && pageIndex < qint64(DragDropComposer::listPagesComposer->size())) {
        const ComposerPageModel &page = *DragDropComposer::listPagesComposer->at(size_t(pageIndex));
        const PageFit fit = PageFit::compute(page, m_areas.pageAreaWidth, m_areas.pageAreaHeight,
                                             DragDropComposer::marginCutPage, DragDropComposer::marginCutCover);
        scale = QSizeF(fit.wPage / double(std::max<qint64>(1, page.width.value_or(1))),
                       fit.hPage / double(std::max<qint64>(1, page.height.value_or(1))));
    }
    std::vector<std::pair<QString, QString>> rendered;
    for (const KvTextComposerPtr &text : texts) {
        // The identifier becomes part of a file name: only a plain one may.
        if (!composerpages::isPlainIdentifier(text->GuIdInComposer)) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"),
                                          QStringLiteral("identificativo del testo non valido: ")
                                              + text->GuIdInComposer.left(64));
            continue;
        }
        QString path;
        const std::optional<QString> textId = text->GuIdInComposer;
        try {
            path = co_await AppLocalStorage::getFullPathPreview(pageIndex, folder, textId);
        } catch (const std::exception &e) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"),
                                          QString::fromUtf8(e.what()));
        }
        if (!self || self->m_closed)
            co_return;
        if (path.isEmpty()) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"),
                                          QStringLiteral("AppLocalStorage.getFullPathPreview() torna path VUOTO"));
            continue;
        }
        const QString previews = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, folder);
        if (previews.isEmpty() || !KvFiles::isInside(previews, path)) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"),
                                          QStringLiteral("path fuori dalla cartella preview: ") + path);
            continue;
        }
        // Texts are painted from the model at eight times their size on the
        // page as drawn, sharp enough for print. A text in a layout box holds
        // the box in page units: it is drawn, and so rendered, at the box's
        // on-screen size (page units would make pictures of hundreds of
        // megabytes).
        const qreal ratio = 8.0;
        QSizeF size(text->width, text->height);
        if (text->inLayout == 1)
            size = QSizeF(text->width * scale.width(), text->height * scale.height());
        if (size.isEmpty() || !std::isfinite(size.width()) || !std::isfinite(size.height()))
            continue;
        QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            ElementPainter::paintText(p, *text, size);
        }
        if (composerpreviews::writePng(path, image)) {
            text->fullPathPng = path;
            rendered.emplace_back(text->GuIdInComposer, path);
        }
        co_await KvDelay::wait(100);
        if (!self || self->m_closed)
            co_return;
    }
    keepRenderedPaths(rendered);
}

// --- price -------------------------------------------------------------------------

QWidget *ComposerScreen::buildPriceArea()
{
    auto *price = new QWidget();
    price->setObjectName(QStringLiteral("priceArea"));
    auto *col = new QVBoxLayout(price);
    col->setContentsMargins(0, 0, 0, 10);
    col->addStretch();
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(label(QStringLiteral("Importo: "), 16, 600, QColor(0x79, 0x79, 0x79)));
    m_priceFull = label(QString(), 16, 600, QColor(0x79, 0x79, 0x79));
    m_priceFull->setObjectName(QStringLiteral("priceFull"));
    QFont struck = m_priceFull->font();
    struck.setStrikeOut(true);
    m_priceFull->setFont(struck);
    row->addWidget(m_priceFull);
    row->addSpacing(5);
    m_priceShown = label(QString(), 16, 700, kComposerScreenPagesAccent);
    m_priceShown->setObjectName(QStringLiteral("priceShown"));
    row->addWidget(m_priceShown);
    row->addStretch();
    col->addLayout(row);
    return price;
}

void ComposerScreen::refreshPriceArea()
{
    if (!m_priceShown)
        return;
    const bool discounted = m_quotation && m_quotation->discount.has_value();
    m_priceFull->setVisible(discounted);
    m_priceFull->setText(discounted ? m_quotation->productPrice.value_or(QString()) : QString());
    if (!m_quotation)
        m_priceShown->clear();
    else
        m_priceShown->setText(m_quotation->productPriceDiscount.value_or(QStringLiteral("da verificare")));
}

QCoro::Task<> ComposerScreen::doGetQuote()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - doGetQuote()"));
    QPointer<ComposerScreen> self(this);
    // Without pages there is nothing to price yet (the design is still on
    // its way); the price is asked when it arrives.
    if (DragDropComposer::listPagesComposer->empty())
        co_return;
    // Requests are numbered: a reply to an older one never overwrites the
    // price of a newer page count.
    const quint64 generation = ++m_quoteGeneration;
    OrderQuoteDetails line;
    line.idProduct = QString::number(m_args.productVariation.idProduct.value_or(0));
    line.numberOfCopies = QStringLiteral("1");
    line.numberOfPages = QString::number(
        composerpages::quotedPageCount(qint64(DragDropComposer::listPagesComposer->size()), m_variantCover));
    OrderQuatationDTO dto;
    dto.quoteDetails.push_back(line);
    std::optional<OrderQuotationModel> reply;
    try {
        reply = co_await EndpointCall::doGetOrderQuatation(dto, false);
    } catch (const std::exception &e) {
        qDebug().noquote() << "doGetQuote:" << e.what();
    }
    if (!self || self->m_closed || generation != m_quoteGeneration)
        co_return;
    m_quotation = reply;
    refreshPriceArea();
}

// --- add and delete pages --------------------------------------------------------------

void ComposerScreen::callBackAddPage()
{
    StaticFunctionComposer::AddPage(this, [self = QPointer<ComposerScreen>(this)] {
        if (self) {
            self->m_lowerLayerStale = true;
            self->onTapInPage(true, true);
        }
    });
    launch(doGetQuote(), "ComposerScreen::doGetQuote");
}

void ComposerScreen::callBackDelPage()
{
    KvMessageDialogOptions o;
    o.callBack = [self = QPointer<ComposerScreen>(this)] {
        if (!self)
            return;
        StaticFunctionComposer::DeletePage(self, [self] {
            if (self) {
                self->m_lowerLayerStale = true;
                self->onTapInPage(true, true);
            }
        });
        self->launch(self->doGetQuote(), "ComposerScreen::doGetQuote");
    };
    StaticClass::kvMessageDialog(this, QStringLiteral("Elimina pagina"),
                                 QStringLiteral("Vuoi eliminare questa pagina?"), o);
}
