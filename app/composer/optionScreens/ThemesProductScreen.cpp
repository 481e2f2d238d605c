/*
 * Loads a product's design and shows its themes as a grid of icons, with a loader in the meantime.
 * The constructor builds both pages and starts getProductDesign(), which fills m_state and calls
 * refresh() to switch pages. From there a tapped theme opens its backgrounds, unless the variant
 * asks to skip the choice, in which case the first theme goes directly to the photo source choice.
 * Failures end in a dialog over the grid page, so the back arrow stays within reach.
 */
#include "composer/optionScreens/ThemesProductScreen.h"

#include "composer/optionScreens/ShopChoices.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/product/KvTileGrid.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "screens/widgets/product/ShopWidgets.h"

#include "services/EndpointCall.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/NetworkCallUtils.h"
#include "utils/StaticClass.h"
#include <QToolButton>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString ThemesProductScreen::title = QStringLiteral("Scegli il tema che preferisci");
const QString ThemesProductScreen::unexpectedTitle = QStringLiteral("Errore imprevisto");
const QString ThemesProductScreen::unexpectedText = QStringLiteral(
    "Si è verificato un errore imprevisto. Prova a selezionare nuovamente il prodotto da voler comporre. Grazie.");

ThemesProductScreen::ThemesProductScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("ThemesProductScreen"));
    auto *column = ShopHandOver::screenColumn(this, HeaderMode::Full);

    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    auto *lc = new QVBoxLayout(loading);
    lc->addSpacing(100);
    auto *spinner = new AppLoader(loading);
    spinner->setFixedSize(200, 200);
    lc->addWidget(spinner, 0, Qt::AlignHCenter);
    lc->addWidget(ShopWidgets::label(QStringLiteral("Caricamento in corso..."), 24, QFont::Normal, loading), 0,
                  Qt::AlignHCenter);
    lc->addStretch(1);
    // The order of adding matters: refresh() selects the pages by number, 0 for this loader and 1
    // for the grid.
    m_body->addWidget(loading);

    auto *ready = new QWidget(m_body);
    auto *rc = new QVBoxLayout(ready);
    rc->setContentsMargins(20, 0, 20, 20);
    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(ShopWidgets::popArrow(this, ready));
    auto *titleLabel = ShopWidgets::label(title, 24, QFont::Medium, ready);
    titleLabel->setObjectName(QStringLiteral("themesTitle"));
    head->addWidget(titleLabel, 1);
    rc->addLayout(head);
    KvTileStyle style;
    style.columns = 4;
    style.spacing = 10;
    style.aspect = 1.3;
    style.textShare = 0;
    style.ground = Qt::white;
    style.radius = 12;
    style.coverPicture = false;
    m_grid = new KvTileGrid(style, ready);
    m_grid->setObjectName(QStringLiteral("themesGrid"));
    connect(m_grid, &KvTileGrid::tileClicked, this, &ThemesProductScreen::tapTheme);
    rc->addWidget(m_grid, 1);
    m_body->addWidget(ready);
    column->addWidget(m_body, 1);

    refresh();
    // A QCoro task starts running at the call, up to its first suspension, so the widgets and the
    // first refresh() must already be in place.
    kvLaunch(getProductDesign(), "ThemesProductScreen::getProductDesign");
}

void ThemesProductScreen::refresh()
{
    m_body->setCurrentIndex(m_state.loading ? 0 : 1);
    std::vector<KvTile> tiles;
    // No themes, whether not loaded yet or absent from the design, gives an empty grid. Tiles
    // follow the order of the themes, which tapTheme() relies on.
    if (m_state.themes)
        for (const ThemeModel &t : *m_state.themes) {
            KvTile tile;
            tile.imageUrl = t.icon.value_or(QString());
            tiles.push_back(tile);
        }
    m_grid->setTiles(std::move(tiles));
}

QCoro::Task<> ThemesProductScreen::getProductDesign()
{
    // The screen can be destroyed while a co_await is pending. Members may be touched after one
    // only once this pointer has been checked.
    QPointer<ThemesProductScreen> self(this);
    try {
        const std::optional<bool> online = co_await NetworkCallUtils::isInternetConnected();
        if (!self)
            co_return;
        // The check has three outcomes: a definite "no" shows the connection message and stops, no
        // answer is treated as an unexpected error, and "yes" goes on to the request.
        if (online.has_value() && !*online) {
            // Nothing was asked; the empty grid keeps the back arrow.
            m_state.loading = false;
            refresh();
            StaticClass::kvMessageDialog(
                this, QStringLiteral("Connessione internet"),
                QStringLiteral("Verifica che ci sia una connessione internet attiva. Grazie."));
            m_state.done = true;
            co_return;
        }
        if (!online.has_value())
            throw KvException(QStringLiteral("connection check without answer"));
        const std::optional<Json> design =
            co_await EndpointCall::doGetProductDesign(m_args.variant.idProduct.value_or(0));
        if (!self)
            co_return;
        // Thrown to reach the handler below, which ends the loading state and shows the general
        // error message.
        if (!design)
            throw KvException(QStringLiteral("no product design"));
        // Without "pages" the variant keeps the minimum it came with. Both ways forward pass on
        // m_args.variant, so this must be set before either is taken.
        if (const auto least = DesignReading::minimumPhotos(*design))
            m_args.variant.numMinPhotos = *least;
        if (auto themes = DesignReading::themes(*design))
            m_state.themes = std::move(themes);
        m_state.loading = false;
        refresh();
        // The value 1 skips the theme choice: the first theme is taken with all its backgrounds.
        // The grid has already been filled, so it is there if the user returns to this screen.
        if (m_args.variant.doNotWizardTema.value_or(0) == 1) {
            ChooseSourceRequest r;
            r.product = m_args.product;
            r.variant = m_args.variant;
            // If the design has no themes list at all, the request goes out with this empty list
            // and no theme set. A list that is present but empty is an error instead.
            r.subThemes = std::vector<SubThemeDetails>();
            if (m_state.themes) {
                if (m_state.themes->empty())
                    throw KvException(QStringLiteral("no theme to skip to"));
                SubThemeSelection all(m_state.themes->front());
                // Zero stands for every background, in the theme's order.
                all.selectAll(0);
                r.theme = m_state.themes->front();
                r.subThemes = all.entries();
            }
            ShopHandOver::openChooseSource(this, std::move(r));
        }
    } catch (...) {
        // The handler takes every exception, including those from reading the design. After the
        // screen is gone the error text is dropped and no member is touched.
        const QString error = kvCurrentErrorText();
        if (self) {
            m_state.loading = false;
            refresh();
            KvDataLog::start(KvDataLog::CodeLogError_GenericCatch, QStringLiteral("Error: ") + error,
                             QStringLiteral("ThemedProductScreen"), QStringLiteral("getProductDesigns"));
            StaticClass::kvMessageDialog(this, unexpectedTitle, unexpectedText);
        }
    }
    // Reached after success and after a handled error alike; the offline branch sets the flag
    // itself because it returns early.
    if (self)
        m_state.done = true;
}

void ThemesProductScreen::tapTheme(int index)
{
    // Also covers a tap before the themes have arrived.
    if (!m_state.themes || index < 0 || index >= int(m_state.themes->size()))
        return;
    const ThemeModel &theme = (*m_state.themes)[size_t(index)];
    // A theme without backgrounds would leave nothing to choose on the next screen, so the tap
    // does nothing.
    if (theme.backgrounds.empty())
        return;
    KvOpen::subThemes(this, m_args.variant, m_args.product, theme);
}
