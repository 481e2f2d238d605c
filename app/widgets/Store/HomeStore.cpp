/*
 * Shows categories as a grid of picture tiles and, on a click, finds what the chosen category
 * holds and opens the products screen with it. The model keeps the categories beside one running
 * flag per row, the delegate paints a tile from the model's roles and pictures, and the widget
 * derives the cell size from the window. A click enters onTapTile, which sets the row's flag and
 * launches onTapItemStore as a coroutine. That searches the cached lists first and calls
 * EndpointCall only when both lack the id. The widget can be destroyed during a request, so a
 * QPointer is tested before it is used again.
 */
#include "widgets/Store/HomeStore.h"

#include "catalogs/KvStaticCatalogs.h"
#include "generik_widget/KvModelImages.h"
#include "screens/KvOpen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/KvWindowMetrics.h"

#include <QDebug>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr QRgb kHomeStoreBorder = AppColors::outline;
// Border colour of a tile whose category has no image address; such a tile keeps it under the
// mouse too.
constexpr QRgb kNoImage = AppColors::alertRed;
} // namespace

// --- model ------------------------------------------------------------------

StoreTilesModel::StoreTilesModel(QObject *parent) : QAbstractListModel(parent), m_images(new KvModelImages(this))
{
    // Several rows may share one address, so the loop goes on after a match. The dataChanged
    // signal makes the view paint those tiles again, now with their picture.
    connect(m_images, &KvModelImages::arrived, this, [this](const QString &address) {
        for (int row = 0; row < rowCount(); ++row)
            if (m_categories[size_t(row)].imageUrl == address)
                Q_EMIT dataChanged(index(row), index(row));
    });
}

int StoreTilesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: the rows themselves have no children.
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant StoreTilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CategoryModel &c = m_categories[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return c.description;
    case SubDescriptionRole:
        return c.subDescription;
    case ImageUrlRole:
        return c.imageUrl;
    case TappedRole:
        return isTapped(index.row());
    default:
        return {};
    }
}

void StoreTilesModel::setCategories(std::vector<CategoryModel> categories)
{
    // Both vectors change within one reset and end up equally long. The row checks compare with
    // m_categories only, so a shorter m_tapped would be read past its end.
    beginResetModel();
    m_categories = std::move(categories);
    m_tapped.assign(m_categories.size(), false);
    endResetModel();
}

// Tests and sets in one call. A row out of range also gives false, so after true the caller may
// index categories() with that row.
bool StoreTilesModel::markTapped(int row)
{
    if (row < 0 || row >= rowCount() || m_tapped[size_t(row)])
        return false;
    m_tapped[size_t(row)] = true;
    return true;
}

void StoreTilesModel::clearTapped(int row)
{
    // The list may have been replaced by a shorter one while the row's action ran, so the row is
    // checked again here.
    if (row >= 0 && row < rowCount())
        m_tapped[size_t(row)] = false;
}

bool StoreTilesModel::isTapped(int row) const
{
    return row >= 0 && row < rowCount() && m_tapped[size_t(row)];
}

// --- tile -------------------------------------------------------------------

void StoreTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The pictures come from the model itself, not through a role, so an index of another model,
    // such as a proxy, paints nothing.
    auto *model = qobject_cast<const StoreTilesModel *>(index.model());
    if (!model)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The gap is taken from the right and bottom of the cell only. The half pixels centre a
    // one-pixel border on whole pixels: a cell of 284 x 221 gives a tile of 273 x 210.
    const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -HomeStore::kGap - 0.5, -HomeStore::kGap - 0.5);
    QPainterPath shape;
    shape.addRoundedRect(tile, 5, 5);
    const QString url = index.data(StoreTilesModel::ImageUrlRole).toString();
    const bool hover = option.state & QStyle::State_MouseOver;
    if (!url.isEmpty()) {
        // White shows until the picture is there; the model's arrived handler then has the tile
        // painted again.
        p->fillPath(shape, Qt::white);
        if (auto pm = model->images()->image(url)) {
            // Stretched to fill the tile.
            p->save();
            p->setClipPath(shape);
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawPixmap(tile, *pm, QRectF(pm->rect()));
            p->restore();
        }
    }

    // Two bands at the bottom: the name, and under it the short description.
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString sub = index.data(StoreTilesModel::SubDescriptionRole).toString();
    // Without a short description the lower band has no height and the name moves down to the
    // tile's edge. In a tile 210 high the name takes 152 to 186 and the description 186 to 210, or
    // the name alone 176 to 210.
    const double subHeight = sub.isEmpty() ? 0 : 24;
    const QRectF subBand(tile.left(), tile.bottom() - subHeight, tile.width(), subHeight);
    const QRectF titleBand(tile.left(), subBand.top() - 34, tile.width(), 34);
    p->save();
    p->setClipPath(shape);
    p->fillRect(titleBand.united(subBand), AppColors::color(AppColors::glazeBand));
    p->restore();
    p->setPen(Qt::black);
    p->setFont(KvFonts::font(KvFonts::fallbackFamily(), 20, QFont::Normal));
    p->drawText(titleBand.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                p->fontMetrics().elidedText(title, Qt::ElideRight, int(titleBand.width() - 16)));
    if (!sub.isEmpty()) {
        p->setFont(KvFonts::font(KvFonts::fallbackFamily(), 14, QFont::Normal));
        p->drawText(subBand.adjusted(8, 0, -8, -2), Qt::AlignCenter,
                    p->fontMetrics().elidedText(sub, Qt::ElideRight, int(subBand.width() - 16)));
    }

    // The outline comes last so that neither the picture nor the bands cover it.
    p->setBrush(Qt::NoBrush);
    if (url.isEmpty())
        p->setPen(QPen(AppColors::color(kNoImage), 1));
    else
        p->setPen(
            QPen(hover ? AppColors::color(AppColors::accent) : AppColors::color(kHomeStoreBorder), hover ? 2 : 1));
    p->drawPath(shape);
    p->restore();
}

QSize StoreTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The constructor passes the list view as the delegate's parent, so the hint follows each
    // setGridSize call in applySize.
    if (auto *view = qobject_cast<const QListView *>(parent()))
        return view->gridSize();
    return QStyledItemDelegate::sizeHint(option, index);
}

// --- grid -------------------------------------------------------------------

HomeStore::HomeStore(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeStore"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new StoreTilesModel(this);
    m_grid = new QListView(this);
    m_grid->setObjectName(QStringLiteral("storeGrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new StoreTileDelegate(m_grid));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setSpacing(0);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Always shown, so the width that applySize subtracts for it is taken up whatever the number
    // of tiles.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reports mouse moves without a pressed button, which the hover border in paint relies on.
    m_grid->setMouseTracking(true);
    m_grid->viewport()->setAttribute(Qt::WA_Hover);
    m_grid->viewport()->setCursor(Qt::PointingHandCursor);
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) { onTapTile(index.row()); });
    column->addWidget(m_grid);
    applySize();
}

void HomeStore::setCategories(std::vector<CategoryModel> categories)
{
    m_model->setCategories(std::move(categories));
    m_grid->scrollToTop();
}

void HomeStore::applySize()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    const double header = StaticClass::getHeightHeaderKV(this);
    const int width = qRound(window.width() * 0.9);
    // The height never falls below 200, even when the header and the 190 reserved pixels use up a
    // low window.
    const int height = qMax(200, qRound((window.height() - header - 190) * 0.8));
    setFixedSize(width, height);
    const int usable = width - m_grid->verticalScrollBar()->sizeHint().width() - 2;
    // Integer division rounds down, so above the floor of 40 four cells fit in a line and the last
    // does not wrap. With 1136 usable pixels a cell is 284 wide, its tile 274, and the cell height
    // is 211 + 10 = 221.
    const int cellWidth = qMax(40, usable / kColumns);
    const int tileWidth = cellWidth - kGap;
    const int cellHeight = qRound(tileWidth / 1.3) + kGap;
    m_grid->setGridSize(QSize(cellWidth, cellHeight));
    m_grid->setIconSize(QSize(tileWidth, cellHeight - kGap));
    m_grid->doItemsLayout();
}

void HomeStore::onTapTile(int row)
{
    // A tile's action runs once at a time; the flag goes when it ends.
    if (!m_model->markTapped(row))
        return;
    // Copied, because setCategories may replace the model's list while the action is waiting.
    const CategoryModel c = m_model->categories()[size_t(row)];
    QPointer<HomeStore> self(this);
    // The lambda captures nothing and gets its values as parameters, which are kept in the
    // coroutine's frame. Captures would live in the temporary lambda object, which is gone once
    // this statement ends, while the coroutine may still be suspended.
    kvLaunch(
        [](QPointer<HomeStore> self, qint64 id, QString title, int row) -> QCoro::Task<> {
            if (!self)
                co_return;
            co_await self->onTapItemStore(id, title);
            if (self)
                self->m_model->clearTapped(row);
        }(self, c.id, c.description, row),
        "HomeStore::onTapItemStore");
}

QCoro::Task<> HomeStore::onTapItemStore(qint64 id, QString title)
{
    QPointer<HomeStore> self(this);
    ProductsScreenArgs args;
    args.title = title;
    QString failure;
    bool failed = false;
    try {
        // Sub-categories take precedence over products. The found lists are copied into args with
        // no co_await in between, so no other coroutine of this thread can run between lookup and
        // copy.
        const StaticProductList *catalog = KvStaticCatalogs::findCatalog(id);
        const StaticProductList *products = catalog ? nullptr : KvStaticCatalogs::findProducts(id);
        if (catalog) {
            args.categories = catalog->productList;
        } else if (products) {
            args.products = products->productList;
        } else {
            std::vector<CategoryModel> subs = co_await EndpointCall::doGetCategoryList(id);
            // Only a list with entries is cached. An empty answer means the id has no
            // sub-categories, and its products are requested instead; if those are empty too, the
            // screen opens with none and the next tap asks again.
            if (!subs.empty()) {
                KvStaticCatalogs::KvCatalogsAll.push_back(StaticProductList{id, subs});
                // Saving is launched, not awaited, so the screen does not wait for it.
                kvLaunch(KvStaticCatalogs::SaveKvCatalogsAll(), "KvStaticCatalogs::SaveKvCatalogsAll");
                args.categories = std::move(subs);
            } else {
                std::vector<CategoryModel> list = co_await EndpointCall::doGetProductList(id);
                if (!list.empty()) {
                    KvStaticCatalogs::KvProductsAll.push_back(StaticProductList{id, list});
                    kvLaunch(KvStaticCatalogs::SaveKvProductAll(), "KvStaticCatalogs::SaveKvProductAll");
                }
                args.products = std::move(list);
            }
        }
    } catch (...) {
        // Only the text is kept here; the dialog needs the widget, which is tested after the try
        // block.
        failed = true;
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    if (failed) {
        qWarning().noquote() << "ECCEZIONE onTapItemStore: " + failure;
        StaticClass::kvMessageDialog(self, failureTitle,
                                     QStringLiteral("Al momento non è possibile ordinare questo prodotto.\r\n\r\n")
                                         + StaticClass::kvFailureText(failure));
        co_return;
    }
    KvOpen::productsScreen(self, args);
}

void HomeStore::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // At construction the widget may not be in its final window yet, so the size is worked out
    // again at each show.
    applySize();
}
