/*
 * Builds the switch row and the scrolled body of the backgrounds panel from the current state.
 * open replaces the state, then refresh ties it to the controller and rebuilds. Taps change only
 * the state or the controller and hand the refresh to panelcommon::later, because rebuilding
 * deletes the very widgets whose callbacks are running. A rebuild is skipped while a key made from
 * the shown data stays the same.
 */
#include "composer/panels/BackgroundsPanel.h"

#include "composer/panels/PanelImages.h"
#include "composer/panels/PanelTile.h"
#include "composer/widgets/IconTextButton.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

BackgroundsPanel::BackgroundsPanel(Args args, std::shared_ptr<BackgroundPanelController> controller, QWidget *parent)
    : QWidget(parent), m_args(args), m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("backgroundsPanel"));
    setFixedSize(m_args.width, m_args.height);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_top = new QWidget(this);
    m_top->setFixedHeight(m_args.topHeight);
    new QHBoxLayout(m_top);
    col->addWidget(m_top);
    m_scroll = panelcommon::scrollArea(this, false);
    col->addWidget(m_scroll, 1);
}

BackgroundsPanel::~BackgroundsPanel()
{
    // The controller outlives this panel; its hook must not reach the
    // panel's state any more.
    if (m_controller)
        m_controller->onChange = nullptr;
}

void BackgroundsPanel::open(std::optional<std::vector<ThemeBackground>> backgrounds,
                            std::optional<std::vector<ThemeModel>> themes)
{
    m_state = std::make_unique<BackgroundsPanelState>(std::move(backgrounds), std::move(themes));
    // An empty key forces the rebuild even when the new lists would give the same key as the old
    // ones.
    m_shownKey.clear();
    refresh();
}

void BackgroundsPanel::refresh()
{
    if (!m_state)
        return;
    QPointer<BackgroundsPanel> self(this);
    // The hook is set at each refresh because open may have put another state in place. The weak
    // pointer is tested when the controller changes and again when the queued call runs, as the
    // panel may have gone in between.
    m_state->build(*m_controller, [self] {
        if (self)
            panelcommon::later(self, [self] {
                if (self)
                    self->refresh();
            });
    });
    rebuild();
}

void BackgroundsPanel::rebuild()
{
    BackgroundsPanelState &s = *m_state;
    const bool grid = s.showsGrid(*m_controller);
    // Own backgrounds a and b with the switch on the own theme give "1010|a|b"; the list of all
    // themes gives "0000|a|b". The themes themselves are not part of the key, so new ones must
    // come in through open, which clears it.
    QString key = QString::number(grid) + QString::number(s.themeOpened)
        + QString::number(m_controller->showOwnThemeOnly) + QString::number(s.noOwnTheme) + s.openThemeName;
    for (const ThemeBackground &b : s.shownBackgrounds)
        key += QLatin1Char('|') + b.background.value_or(QString());
    if (key == m_shownKey)
        return;
    m_shownKey = key;

    QLayout *topRow = m_top->layout();
    panelcommon::clear(topRow);
    if (s.offersSwitch()) {
        AppButtonOptions o;
        o.width = 0.8 * m_args.width;
        o.height = 30;
        o.fontSize = 12;
        // The button borrows the controller, which the panel's shared pointer keeps alive.
        BackgroundPanelController *controller = m_controller.get();
        auto *b = new AppButton([controller] { controller->SetMyModeTheme(!controller->showOwnThemeOnly); },
                                BackgroundsPanelState::switchText(*m_controller), o, m_top);
        b->setObjectName(QStringLiteral("themeSwitch"));
        topRow->addWidget(b);
        topRow->setAlignment(b, Qt::AlignCenter);
    }

    // takeWidget hands the old body to the caller, so it is deleted here together with its rows
    // and tiles; on the first build it is null.
    delete m_scroll->takeWidget();
    auto *content = new QWidget();
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(4);
    const int inner = m_args.width - 20;
    if (grid) {
        if (s.themeOpened) {
            IconTextButtonOptions o;
            o.inVertical = false;
            o.iconData = KvGlyphs::panelIcon(QStringLiteral("back"));
            o.text = QStringLiteral(" ") + s.openThemeName;
            o.fontColor = AppColors::color(AppColors::text);
            o.fontSize = 13;
            o.icoWidth = 18;
            QPointer<BackgroundsPanel> self(this);
            o.onTap = [self] {
                if (!self)
                    return;
                // Themes are opened from the list, so with the switch unchanged the next refresh
                // shows the list again.
                self->m_state->leaveTheme();
                panelcommon::later(self, [self] {
                    if (self)
                        self->refresh();
                });
            };
            auto *back = new IconTextButton(std::move(o), content);
            back->setObjectName(QStringLiteral("themeBack"));
            col->addWidget(back, 0, Qt::AlignLeft);
        }
        auto *tiles = new QWidget(content);
        auto *g = new QGridLayout(tiles);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(5);
        int i = 0;
        for (const ThemeBackground &b : s.shownBackgrounds) {
            PanelTile::Options to;
            to.dragOpacity = 1.0;
            // The callback holds its own copy of the background, since the state's list may be
            // replaced while the tile exists.
            auto *tile = new PanelTile(
                b.background.value_or(QString()), b, [this, b] { Q_EMIT backgroundChosen(b); }, to, tiles);
            tile->setObjectName(QStringLiteral("backgroundTile"));
            // Two tiles to a row: index 3 lands in row 1, column 1.
            g->addWidget(tile, i / 2, i % 2);
            ++i;
        }
        col->addWidget(tiles);
    } else if (s.themes()) {
        // Reached only with the switch on all themes and none open. Without a theme list, as for
        // the cover, the body stays empty.
        for (const ThemeModel &theme : *s.themes()) {
            QPointer<BackgroundsPanel> self(this);
            PanelListRow::Options ro;
            ro.text = theme.name.value_or(QString());
            ro.arrow = QStringLiteral("arrow-right");
            ro.rule = AppColors::color(AppColors::frame);
            ro.leftMargin = 8;
            auto *row = new PanelListRow(
                ro,
                [self, theme] {
                    if (!self)
                        return;
                    self->m_state->openTheme(theme);
                    panelcommon::later(self, [self] {
                        if (self)
                            self->refresh();
                    });
                },
                inner, content);
            row->setObjectName(QStringLiteral("themeRow"));
            col->addWidget(row);
        }
    }
    col->addStretch();
    // The scroll area takes ownership of the body, which is why it was made without a parent.
    m_scroll->setWidget(content);
}
