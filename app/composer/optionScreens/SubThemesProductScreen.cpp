/*
 * Lets the user choose which backgrounds of one theme to use, then hands them to the photo source
 * choice with the product and variant. Taps and the select-all button change only m_selection;
 * refresh() then redraws the tiles, the button text and the enabled state from it. The selection
 * is therefore the single source of truth, and each change to it must be followed by refresh().
 */
#include "composer/optionScreens/SubThemesProductScreen.h"

#include "screens/widgets/product/KvTileGrid.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "screens/widgets/product/ShopWidgets.h"

#include "theme/AppColors.h"
#include "widgets/Navigator.h"
#include <QToolButton>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

// m_selection copies the theme from m_args, not from the moved-from args. This relies on m_args
// being declared before m_selection in the class.
SubThemesProductScreen::SubThemesProductScreen(Args args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args)), m_selection(m_args.theme)
{
    setObjectName(QStringLiteral("SubThemesProductScreen"));
    auto *column = ShopHandOver::screenColumn(this, HeaderMode::Full, AppColors::color(AppColors::paneFill));

    auto *head = new QHBoxLayout;
    head->setContentsMargins(20, 0, 20, 0);
    head->setSpacing(14);
    head->addWidget(ShopWidgets::popArrow(this, this));
    auto *title = ShopWidgets::label(QStringLiteral("Seleziona gli sfondi per il tema:") + QLatin1Char(' ')
                                         + m_args.theme.name.value_or(QString()),
                                     24, QFont::Medium, this);
    title->setObjectName(QStringLiteral("subThemesTitle"));
    head->addWidget(title, 1);
    column->addLayout(head);

    KvTileStyle style;
    style.columns = 6;
    style.spacing = 5;
    style.aspect = 1.3;
    style.textShare = 0;
    style.radius = 6;
    style.selectedVeil = true;
    style.checkSize = 28;
    style.ground = AppColors::color(AppColors::band);
    m_grid = new KvTileGrid(style, this);
    m_grid->setObjectName(QStringLiteral("subThemesGrid"));
    connect(m_grid, &KvTileGrid::tileClicked, this, &SubThemesProductScreen::tapBackground);
    auto *gridBox = new QHBoxLayout;
    gridBox->setContentsMargins(20, 0, 20, 0);
    gridBox->addWidget(m_grid);
    column->addLayout(gridBox, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 0, 20, 20);
    // Created without text, since refresh() writes the label that fits the selection.
    m_selectAll = new ShopPillButton(QString(), 240, 44, 18, false, this);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll->setColours(Qt::white, Qt::black, AppColors::color(AppColors::iconMuted));
    connect(m_selectAll, &QPushButton::clicked, this, &SubThemesProductScreen::pressSelectAll);
    bottom->addWidget(m_selectAll);
    bottom->addStretch(1);
    m_prosegui = new ShopPillButton(QStringLiteral("prosegui"), 200, 44, 18, true, this);
    m_prosegui->setObjectName(QStringLiteral("proseguiButton"));
    connect(m_prosegui, &QPushButton::clicked, this, &SubThemesProductScreen::prosegui);
    bottom->addWidget(m_prosegui);
    column->addLayout(bottom);

    // Has to come last, because refresh() uses the grid and both buttons. A theme with three
    // backgrounds starts with all three chosen.
    selectAllSubThems(5);
}

void SubThemesProductScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again. The flag limits the automatic step
    // to the first time, so a user coming back is not sent straight on again.
    if (m_firstShown)
        return;
    m_firstShown = true;
    // After the first frame: a single background needs no choice.
    QPointer<SubThemesProductScreen> self(this);
    // By the time the timer fires the screen may be hidden or its selection changed, so both are
    // checked then and not when the timer is set.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible() && self->m_selection.entries().size() == 1)
            self->prosegui();
    });
}

void SubThemesProductScreen::selectAllSubThems(qint64 count)
{
    m_selection.selectAll(count);
    refresh();
}

void SubThemesProductScreen::tapBackground(int index)
{
    // A background chosen again goes to the end of the selection, and that order is the one handed
    // on.
    m_selection.toggle(index, !m_selection.isSelected(index));
    refresh();
}

void SubThemesProductScreen::pressSelectAll()
{
    // A partial selection is completed, not cleared: with 3 of 8 chosen, the first press selects
    // all 8 in theme order and the second clears them.
    if (m_selection.allSelected())
        m_selection.clear();
    else
        m_selection.selectAll(0);
    refresh();
}

void SubThemesProductScreen::prosegui()
{
    // The button is disabled for an empty selection, but this method is public and can be called
    // without it.
    if (m_selection.entries().empty())
        return;
    ChooseSourceRequest r;
    r.product = m_args.product;
    r.variant = m_args.variant;
    r.theme = m_args.theme;
    r.subThemes = m_selection.entries();
    ShopHandOver::openChooseSource(this, std::move(r));
}

void SubThemesProductScreen::refresh()
{
    // Tile i has to stand for background i, because tapBackground() uses the clicked tile's index
    // directly as the background index.
    std::vector<KvTile> tiles;
    const auto &backgrounds = m_args.theme.backgrounds;
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        KvTile t;
        t.imageUrl = backgrounds[i].background.value_or(QString());
        t.selected = m_selection.isSelected(qint64(i));
        tiles.push_back(t);
    }
    m_grid->setTiles(std::move(tiles));
    const bool all = m_selection.allSelected();
    m_selectAll->setText(all ? QStringLiteral("✕  Deseleziona Tutti") : QStringLiteral("✓  Seleziona Tutti"));
    m_prosegui->setEnabled(!m_selection.entries().empty());
}
