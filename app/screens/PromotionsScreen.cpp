/*
 * Builds a header, a breadcrumb and a grid from the promotions handed in, and records the list in
 * StaticBreadCrumpManager so that fromRoute() can build the screen again. Tile signals come from
 * the delegate: copyRequested ends in copyCode(), while tapped goes through onTapItem() to the
 * product sheet or home. The grid's sizes are not left to the layout: applySizes() computes them
 * at the end of construction and again on each resize.
 */
#include "screens/PromotionsScreen.h"

#include "platform/KvPlatform.h"
#include "screens/widgets/common/KvHistoryGrid.h"
#include "screens/widgets/promotion/ItemPromotionScreen.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvShortMessage.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

PromotionsScreen::PromotionsScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("promotionsScreen"));
    m_state.promotions = m_args.promotions;
    // Kept so the route can build this screen again.
    StaticBreadCrumpManager::promotionList = m_state.promotions;

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_model = new PromotionsModel(this);
    m_delegate = new ItemPromotionScreen(this);
    m_grid = KvHistoryGrid::cardGrid(m_model, m_delegate, QStringLiteral("promotionsGrid"), this);
    // Without promotions the screen stays empty: no header, nothing else.
    if (m_state.promotions.empty()) {
        // Returning here leaves m_header null and the tile signals unconnected, so header() can
        // give null and applySizes() has to test for the empty list itself.
        m_grid->hide();
        column->addStretch(1);
        return;
    }
    m_header =
        new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);
    column->addWidget(new BreadCrumpKv({QStringLiteral("Promozioni"), KvRoutes::promotionsScreen}, this));
    column->addSpacing(20);
    column->addWidget(m_grid, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    m_model->setPromotions(m_state.promotions);
    connect(m_delegate, &ItemPromotionScreen::copyRequested, this, &PromotionsScreen::copyCode);
    connect(m_delegate, &ItemPromotionScreen::tapped, this, &PromotionsScreen::onTapItem);
    applySizes();
}

PromotionsScreen *PromotionsScreen::fromRoute()
{
    // The new screen has no parent, so the caller takes charge of it. The stored list is copied
    // and stays in place for the next call.
    return new PromotionsScreen({QString(), StaticBreadCrumpManager::promotionList});
}

void PromotionsScreen::applySizes()
{
    if (m_state.promotions.empty())
        return;
    const QSize window = KvWindowMetrics::windowSize(this);
    m_grid->setFixedSize(window.width(), qRound(window.height() * 0.8));
    // Leaves room for the scroll bar beside five cells. At 1280 wide with a 16 pixel bar, 1262
    // remain: a cell is 252, its tile 242, and five cells need 1260.
    const int usable = window.width() - m_grid->verticalScrollBar()->sizeHint().width() - 2;
    // qMax keeps the cell, and the tile below, at 1 or more in a very narrow window.
    const int cell = qMax(1, usable / kColumns);
    m_delegate->setTileSide(qMax(1, cell - 10));
    m_grid->setGridSize(QSize(cell, cell));
}

void PromotionsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

void PromotionsScreen::copyCode(const QString &code)
{
    KvPlatform::clipboard().setText(code);
    KvShortMessage::showMessage(this, QStringLiteral("Copiato"));
}

void PromotionsScreen::onTapItem(int row)
{
    const PromotionModel *promotion = m_model->promotion(row);
    if (!promotion)
        return;
    // A promotion without a product counts as id 0, and every id below 1 leads home.
    const qint64 id = promotion->idProduct.value_or(0);
    if (id < 1) {
        KvNavigate::goHome(this);
        return;
    }
    onTapItemPromotion(id);
}

void PromotionsScreen::onTapItemPromotion(qint64 id)
{
    ItemPromotionScreen::openProductSheet(this, id, QStringLiteral("Errore Promozione"),
                                          QStringLiteral("PromotionsScreen"));
}
