/*
 * Lets the customer walk down the catalogue inside one widget. The constructor picks the list to
 * start on and writes the route lists to StaticBreadCrumpManager, from which fromRoute can build a
 * screen again later. A tapped tile runs onTapItemProduct, which either opens a sheet or swaps
 * m_state.shown for a list from the cache or from EndpointCall. The view follows m_state: code
 * changes it first and then calls refresh(), which rebuilds the tiles and picks one of three
 * stacked pages.
 */
#include "screens/ProductsScreen.h"

#include "catalogs/KvStaticCatalogs.h"
#include "screens/KvOpen.h"
#include "screens/widgets/product/KvTileGrid.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvNavigate.h"
#include "widgets/WaitingPanel.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString ProductsScreen::emptyText = QStringLiteral("Nessun prodotto da mostrare in questa categoria.");
const QString ProductsScreen::errorTitle = QStringLiteral("Errore Prodotto");

namespace {
const QString kCategoria = QStringLiteral("Categoria");
// The trail gets this name when the screen starts on a sub-list, and the next one after a tap has
// led to products. They differ in one capital letter, so merging them changes what the trail is
// given.
const QString kSottoCategoriaStart = QStringLiteral("SottoCategoria");
const QString kSottocategoriaTap = QStringLiteral("Sottocategoria");
} // namespace

ProductsScreen *ProductsScreen::fromRoute(bool withSubCategories)
{
    // The lists are copied, not moved, out of the static store, because a later route reads them
    // again. Without withSubCategories the list stays empty, and the constructor then empties the
    // stored sub-list too.
    Args a;
    a.categories = StaticBreadCrumpManager::catalogList;
    a.products = StaticBreadCrumpManager::productsList;
    a.title = StaticBreadCrumpManager::productsTitle;
    if (withSubCategories)
        a.subCategories = StaticBreadCrumpManager::subCatalogList;
    return new ProductsScreen(std::move(a));
}

KvTile ProductsScreen::tileOf(const CategoryModel &item)
{
    KvTile t;
    t.imageUrl = item.imageUrl;
    t.noImageText = QStringLiteral("Foto non disponibile");
    t.title = item.description;
    t.subtitle = item.subDescription;
    // The prefix is added whatever priceText holds: "12,50" gives "a partire da 12,50", and an
    // empty text leaves the prefix alone.
    t.price = QStringLiteral("a partire da ") + item.priceText;
    return t;
}

ProductsScreen::ProductsScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("ProductsScreen"));

    m_column = ShopHandOver::screenColumn(this, HeaderMode::Full);
    m_column->setSpacing(8);

    // Set-up: the trail, the list shown first and the stored route values.
    m_crumbs = new BreadCrumpKv({kCategoria, KvRoutes::productsScreen}, this);
    m_state.shown = m_args.categories;
    // Products are the starting list only when there are no categories. With 5 categories and 8
    // products the grid starts on the 5 and a tap goes one level down; with 0 and 8 it starts on
    // the products and a tap opens a sheet.
    if (m_state.shown.empty()) {
        m_state.showingProducts = true;
        m_state.shown = m_args.products;
    }
    StaticBreadCrumpManager::catalogList = m_args.categories;
    StaticBreadCrumpManager::productsList = m_args.products;
    StaticBreadCrumpManager::productsTitle = m_args.title;
    // A sub-list overrides the choice above, and its entries count as products, so a tap opens a
    // sheet. The first trail can be deleted at once because it is not in the layout yet.
    if (!m_args.subCategories.empty()) {
        delete m_crumbs;
        m_crumbs = new BreadCrumpKv({kSottoCategoriaStart, KvRoutes::productsScreenSub}, this);
        m_state.shown = m_args.subCategories;
        m_state.showingProducts = true;
        m_state.openedOnSubList = true;
    }
    // The sub-list this screen shows (none for a list opened afresh): the
    // product sheet's way back rebuilds this very list by its route.
    StaticBreadCrumpManager::subCatalogList = m_args.subCategories;
    m_column->addWidget(m_crumbs);

    m_title = new QLabel(m_args.title, this);
    m_title->setObjectName(QStringLiteral("productsTitle"));
    m_title->setFont(KvFonts::font(KvFonts::fallbackFamily(), 18, QFont::Medium));
    m_title->setStyleSheet(QStringLiteral("color: black;"));
    m_title->setContentsMargins(24, 0, 24, 0);
    m_column->addWidget(m_title);

    m_body = new QStackedWidget(this);
    KvTileStyle style;
    style.columns = 6;
    style.spacing = 10;
    style.fixedHeight = 260;
    // Room for a sub-description on two lines, as a narrow window wraps it.
    style.textShare = 0.37;
    style.barAlwaysShown = false;
    m_grid = new KvTileGrid(style, m_body);
    m_grid->setObjectName(QStringLiteral("productsGrid"));
    // The row indexes m_state.shown directly, which works because refresh() builds the tiles in
    // the same order. The loading test drops further taps while one is being answered.
    connect(m_grid, &KvTileGrid::tileClicked, this, [this](int row) {
        if (row >= 0 && row < int(m_state.shown.size()) && !m_state.loading)
            kvLaunch(onTapItemProduct(m_state.shown[size_t(row)]), "ProductsScreen::onTapItemProduct");
    });
    m_waiting = new WaitingPanel(50, 900, 420, QStringLiteral("Attendi qualche secondo,\nsto caricando i prodotti."),
                                 32, AppColors::color(AppColors::placeholder), m_body);
    m_empty = new QLabel(emptyText, m_body);
    m_empty->setObjectName(QStringLiteral("productsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(KvFonts::font(KvFonts::fallbackFamily(), 20, QFont::Normal));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::color(AppColors::placeholder))));
    m_body->addWidget(m_grid);
    m_body->addWidget(m_waiting);
    m_body->addWidget(m_empty);
    auto *bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(24, 0, 24, 16);
    bodyRow->addWidget(m_body);
    m_column->addLayout(bodyRow, 1);
    refresh();
}

void ProductsScreen::replaceBreadcrumb(const QString &name, const QString &route)
{
    auto *row = new BreadCrumpKv({name, route}, this);
    // The new row takes the old one's place in the column; adding it instead would put it below
    // the body. m_crumbs must follow, as the next replacement looks it up in the layout.
    m_column->replaceWidget(m_crumbs, row);
    m_crumbs->deleteLater();
    m_crumbs = row;
}

void ProductsScreen::refresh()
{
    // Tiles are rebuilt while loading too, so the grid matches the list whichever page is on top.
    // Loading is tested before emptiness, so an empty list still being fetched shows the waiting
    // panel.
    std::vector<KvTile> tiles;
    tiles.reserve(m_state.shown.size());
    for (const CategoryModel &item : m_state.shown)
        tiles.push_back(tileOf(item));
    m_grid->setTiles(std::move(tiles));
    // An empty level keeps the header and the trail, so there is a way out.
    if (m_state.loading)
        m_body->setCurrentWidget(m_waiting);
    else if (m_state.shown.empty())
        m_body->setCurrentWidget(m_empty);
    else
        m_body->setCurrentWidget(m_grid);
}

QCoro::Task<> ProductsScreen::onTapItemProduct(CategoryModel item)
{
    // The screen can be closed while a request runs, so self is tested after each co_await before
    // a member is touched. The item is a by-value parameter and survives a change of the shown
    // list.
    QPointer<ProductsScreen> self(this);
    m_state.loading = true;
    refresh();
    try {
        const qint64 id = item.id;
        // An entry with typeProductSheet 1 opens its sheet even when it sits among categories.
        if (m_state.showingProducts || item.typeProductSheet == 1) {
            KvOpen::productSheet(this, id, QStringLiteral("category"));
            // The tile stays busy until the customer comes back to a fresh
            // list; coming back by the back arrow shows the grid again.
            m_state.loading = false;
            refresh();
            co_return;
        }
        std::vector<CategoryModel> list;
        if (const StaticProductList *cached = KvStaticCatalogs::findCatalog(id)) {
            list = cached->productList;
        } else {
            std::vector<CategoryModel> fetched = co_await EndpointCall::doGetCategoryList(id);
            if (!self)
                co_return;
            // An empty answer is not cached, so the next tap on this category asks again. The
            // cache takes its copy before fetched is moved into list, and the save is not waited
            // for.
            if (!fetched.empty()) {
                KvStaticCatalogs::KvCatalogsAll.push_back(StaticProductList{id, fetched});
                kvLaunch(KvStaticCatalogs::SaveKvCatalogsAll(), "SaveKvCatalogsAll");
            }
            list = std::move(fetched);
        }
        // showingProducts stays false here, so the next tap goes down another level. A category
        // with 4 sub-categories shows those 4; one with none falls through to the request for its
        // products.
        if (!list.empty()) {
            m_state.loading = false;
            m_state.shown = std::move(list);
            refresh();
            co_return;
        }
        std::vector<CategoryModel> products = co_await EndpointCall::doGetProductList(id);
        if (!self)
            co_return;
        m_state.showingProducts = true;
        m_state.loading = false;
        // Copied here and moved on the next line; in the opposite order the grid would get a
        // moved-from list.
        m_state.shown = products;
        StaticBreadCrumpManager::subCatalogList = std::move(products);
        if (!m_state.openedOnSubList)
            replaceBreadcrumb(kSottocategoriaTap, KvRoutes::productsScreenSub);
        refresh();
    } catch (...) {
        const QString error = kvCurrentErrorText();
        if (!self)
            co_return;
        StaticClass::kvFailureDialog(this, errorTitle, error);
        KvDataLog::start(KvDataLog::CodeLogError_Database,
                         QStringLiteral("onTapItemProduct - Error: ") + error + QStringLiteral(" - stk: "),
                         QStringLiteral("ProductsScreen"), QStringLiteral("onTapItemProduct"));
        m_state.loading = false;
        // After a failure the empty page replaces the level that was tapped.
        m_state.shown.clear();
        refresh();
    }
}
