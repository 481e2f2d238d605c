/*
 * Shows a product's options as picture tiles and passes the chosen one on. Both public screens
 * share one constructor, whose Kind decides which list is read first and whether prices show.
 * getOptionsValue() fetches the design and fills m_choice, and refresh() rebuilds the grid from
 * it; a tile click changes m_choice and refreshes again. pressCreate() leaves with the choice,
 * pressCancel() without one.
 */
#include "composer/optionScreens/OptionsProductScreen.h"

#include "screens/widgets/product/KvTileGrid.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString OptionsProductScreen::loadingText = QStringLiteral("Caricamento in corso...");

// Uses whatever product and variant are stored at that moment. With no editor option,
// pressCreate() goes on to the photo source.
OptionsProductScreen *OptionsProductScreen::fromRoute()
{
    return new OptionsProductScreen(
        Args{StaticBreadCrumpManager::productVariation, StaticBreadCrumpManager::product, std::nullopt});
}

OptionsProductScreen::OptionsProductScreen(Args args, QWidget *parent)
    : OptionsProductScreen(std::move(args), Kind::Option, parent)
{ }

// The lambda runs while the base's arguments are being made, so the option is already cleared when
// the shared constructor looks at it, and pressCreate() cannot take the branch that returns to an
// editor.
OptionsMandatoryScreen::OptionsMandatoryScreen(Args args, QWidget *parent)
    : OptionsProductScreen(
        [&] {
            // Never opened from the editor: no preselection.
            args.editorOption.reset();
            return std::move(args);
        }(),
        Kind::Mandatory, parent)
{
    // Replaces the name that the base constructor has just set.
    setObjectName(QStringLiteral("OptionsMandatoryScreen"));
}

OptionsProductScreen::OptionsProductScreen(Args args, Kind kind, QWidget *parent)
    : QWidget(parent), m_args(std::move(args)), m_kind(kind)
{
    setObjectName(QStringLiteral("OptionsProductScreen"));
    auto *column = ShopHandOver::screenColumn(this, HeaderMode::LogoAndContact);
    column->setSpacing(12);
    auto *title = ShopWidgets::label(m_args.product.description.value_or(QString()), 24, QFont::Bold, this);
    title->setObjectName(QStringLiteral("optionsTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    // The waiting text must be added before the grid, because refresh() selects page 0 while
    // loading and page 1 afterwards.
    m_body = new QStackedWidget(this);
    m_body->setMinimumHeight(420);
    auto *waiting =
        ShopWidgets::label(loadingText, 30, QFont::Normal, m_body, AppColors::color(AppColors::placeholder));
    waiting->setObjectName(QStringLiteral("optionsLoading"));
    waiting->setAlignment(Qt::AlignCenter);
    m_body->addWidget(waiting);
    KvTileStyle style;
    style.columns = 4;
    style.spacing = 8;
    style.fixedHeight = 260;
    style.ground = Qt::white;
    style.radius = 15;
    style.centredTexts = true;
    style.coverPicture = false;
    // Only the mandatory kind sets a price style, since refresh() fills in prices for that kind
    // alone; its larger text share goes with the extra line.
    if (m_kind == Kind::Option) {
        style.textShare = 0.2;
        style.titleSize = 18;
        style.titleWeight = QFont::Normal;
    } else {
        style.textShare = 0.28;
        style.titleSize = 14;
        style.titleWeight = QFont::Normal;
        style.priceSize = 18;
        style.priceWeight = QFont::Normal;
    }
    m_grid = new KvTileGrid(style, m_body);
    m_grid->setObjectName(QStringLiteral("optionsGrid"));
    connect(m_grid, &KvTileGrid::tileClicked, this, &OptionsProductScreen::tapOption);
    m_body->addWidget(m_grid);
    auto *bodyRow = new QHBoxLayout;
    bodyRow->addStretch(1);
    bodyRow->addWidget(m_body, 8);
    bodyRow->addStretch(1);
    column->addLayout(bodyRow, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(30, 0, 40, 24);
    m_cancel = new ShopPillButton(QStringLiteral("Annulla"), 200, 40, 16, false, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setColours(AppColors::color(AppColors::edge), Qt::white, Qt::transparent);
    connect(m_cancel, &QPushButton::clicked, this, &OptionsProductScreen::pressCancel);
    bottom->addWidget(m_cancel);
    bottom->addStretch(1);
    m_create = new ShopPillButton(QStringLiteral("Crea ora"), 250, 44, 16, true, this);
    m_create->setObjectName(QStringLiteral("createButton"));
    connect(m_create, &QPushButton::clicked, this, &OptionsProductScreen::pressCreate);
    bottom->addWidget(m_create);
    column->addLayout(bottom);

    kvLaunch(getOptionsValue(), "OptionsProductScreen::getOptionsValue");
    // The editor's option is chosen before the list arrives.
    if (m_args.editorOption)
        m_choice.preselect(*m_args.editorOption);
    refresh();
}

// The mandatory kind tries its own list first and falls back to the options only when optionList()
// gives no value. A mandatory list with zero entries does have a value, so the options are then
// not read.
QCoro::Task<> OptionsProductScreen::getOptionsValue()
{
    QPointer<OptionsProductScreen> self(this);
    std::optional<QString> failure;
    try {
        const std::optional<Json> design =
            co_await EndpointCall::doGetProductDesign(m_args.variant.idProduct.value_or(0));
        if (!self)
            co_return;
        if (!design)
            throw KvError(QString());
        std::optional<std::vector<ProductOptionsModel>> list;
        if (m_kind == Kind::Mandatory)
            list = DesignReading::optionList(*design, "mandatory_products");
        // Only a design without a mandatory list offers its options here; an
        // empty mandatory list is an empty grid.
        if (!list)
            list = DesignReading::optionList(*design, "options");
        // A design without a list shows an empty grid.
        if (list)
            m_choice.setList(std::move(*list));
    } catch (...) {
        // Kept for later, so that the dialog opens after refresh() has left the waiting page.
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    // The wait is over either way; "Annulla" still leads back.
    m_loading = false;
    refresh();
    if (failure)
        StaticClass::kvFailureDialog(this, ShopHandOver::failureTitle, *failure);
}

// Tiles are made in the order of the choice list, so a tile's index is also its position there,
// which tapOption() depends on. The create button is enabled only while something is selected.
void OptionsProductScreen::refresh()
{
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    std::vector<KvTile> tiles;
    for (const ProductOptionsModel &o : m_choice.list()) {
        KvTile t;
        t.picture = o.picture;
        t.title = o.name.value_or(QString());
        if (m_kind == Kind::Mandatory)
            t.price = o.priceText;
        t.selected = o.selected;
        tiles.push_back(t);
    }
    m_grid->setTiles(std::move(tiles));
    m_create->setEnabled(m_choice.selection().has_value());
}

void OptionsProductScreen::tapOption(int index)
{
    // Tested before the cast, which would turn -1 into the largest size_t.
    if (index < 0)
        return;
    m_choice.tap(size_t(index));
    refresh();
}

// The selection is tested here too, as the method can be called without the button. For the editor
// the result is a QVariant holding a ProductOptionsModel, and without a Navigator nothing happens.
void OptionsProductScreen::pressCreate()
{
    if (!m_choice.selection())
        return;
    if (m_args.editorOption) {
        if (Navigator *nav = Navigator::of(this))
            nav->pop(QVariant::fromValue(*m_choice.selection()));
        return;
    }
    ChooseSourceRequest r;
    r.product = m_args.product;
    r.variant = m_args.variant;
    r.option = *m_choice.selection();
    ShopHandOver::openChooseSource(this, std::move(r));
}

// Pops without a result, unlike pressCreate(), and does not wait for loading to end.
void OptionsProductScreen::pressCancel()
{
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}
