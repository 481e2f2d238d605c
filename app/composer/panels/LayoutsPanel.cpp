/*
 * Draws the state of a LayoutsPanelController as family tabs, group headers and a two-column grid
 * of layout tiles. A tap on a tab or header changes the controller at once and queues rebuild(),
 * which compares a key of that state with the last one drawn and returns when they match.
 * Otherwise it throws the tabs and the list away and builds them again from the controller, so no
 * state may be kept in those widgets. A double tap on a tile leaves the panel as layoutChosen,
 * while a drag carries the tile's payload.
 */
#include "composer/panels/LayoutsPanel.h"

#include "composer/panels/PanelImages.h"
#include "composer/panels/PanelTile.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

LayoutsPanel::LayoutsPanel(Args args, QWidget *parent) : QWidget(parent), m_args(args)
{
    setObjectName(QStringLiteral("layoutsPanel"));
    setFixedSize(m_args.width, m_args.height);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Layout"), this);
    title->setFixedHeight(m_args.topHeight);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPixelSize(20);
    title->setFont(f);
    col->addWidget(title);
    m_tabs = new QWidget(this);
    m_tabs->setFixedHeight(50);
    new QHBoxLayout(m_tabs);
    col->addWidget(m_tabs);
    m_scroll = panelcommon::scrollArea(this, true);
    col->addWidget(m_scroll, 1);
}

void LayoutsPanel::refresh(LayoutsPanelController::Kind kind, const std::vector<ListlayoutOfPage> &classic,
                           const std::vector<ListlayoutOfPage> &graphic)
{
    m_controller.setGroups(kind, classic, graphic);
    rebuild();
}

void LayoutsPanel::rebuild()
{
    using Family = LayoutsPanelController::Family;
    const auto &groups = m_controller.currentGroups();
    // Inner pages, classic family, nothing open, both families present and one group A of three
    // layouts give "1|0||11|A:3"; opening A gives "1|0|A|11|A:3", which differs, so the widgets
    // are built again.
    QString key = QString::number(int(m_controller.kind())) + QLatin1Char('|')
        + QString::number(int(m_controller.family())) + QLatin1Char('|') + m_controller.openCaption() + QLatin1Char('|')
        + QString::number(m_controller.hasClassic()) + QString::number(m_controller.hasGraphic());
    for (const ListlayoutOfPage &g : groups)
        key += QLatin1Char('|') + g.caption + QLatin1Char(':') + QString::number(g.layouts_pages.size());
    if (key == m_shownKey)
        return;
    m_shownKey = key;

    // Tabs.
    QLayout *tabRow = m_tabs->layout();
    panelcommon::clear(tabRow);
    m_tabs->setVisible(!m_controller.graphicOnly());
    auto tab = [&](const QString &text, Family family) {
        AppButtonOptions o;
        o.width = 80;
        o.height = 30;
        o.fontSize = 12;
        o.bgColor =
            m_controller.family() == family ? AppColors::color(AppColors::accent) : AppColors::color(AppColors::edge);
        auto *b = new AppButton(
            [this, family] {
                // The state changes now but the widgets later: rebuild() deletes this very button,
                // whose click is still being handled.
                m_controller.chooseFamily(family);
                panelcommon::later(this, [this] { rebuild(); });
            },
            text, o, m_tabs);
        b->setObjectName(family == Family::Classic ? QStringLiteral("tabClassic") : QStringLiteral("tabGraphic"));
        tabRow->addWidget(b);
    };
    if (m_controller.hasClassic())
        tab(QStringLiteral("Classici"), Family::Classic);
    if (m_controller.hasGraphic())
        tab(QStringLiteral("Grafici"), Family::Graphic);

    // Groups.
    delete m_scroll->takeWidget();
    // The old list was deleted with takeWidget(), which had handed its ownership back; setWidget()
    // at the end gives the new one to the scroll area.
    m_list = new QWidget();
    auto *col = new QVBoxLayout(m_list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Rows are 14 px narrower than the panel, whose scroll bar is always shown: a 200 px panel
    // gets 186 px rows.
    const int inner = m_args.width - 14;
    if (groups.empty()) {
        // The design may still be on its way.
        auto *busy = new QProgressBar(m_list);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(inner - 20, 6);
        busy->setObjectName(QStringLiteral("layoutsLoading"));
        col->addSpacing(20);
        col->addWidget(busy, 0, Qt::AlignHCenter);
    }
    for (const ListlayoutOfPage &g : groups) {
        const bool open = m_controller.isOpen(g);
        // The tap handler captures this copy, because `g` belongs to the controller's list, which
        // a refresh may replace before the tap.
        const QString caption = g.caption;
        PanelListRow::Options ro;
        ro.text = caption.toUpper();
        ro.arrow = open ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down");
        ro.rule = AppColors::color(AppColors::guide);
        auto *header = new PanelListRow(
            ro,
            [this, caption] {
                m_controller.tapGroup(caption);
                panelcommon::later(this, [this] { rebuild(); });
            },
            inner, m_list);
        header->setObjectName(QStringLiteral("layoutGroup"));
        header->setProperty("caption", caption);
        col->addWidget(header);
        const std::vector<LayoutOfPagePtr> layouts = open ? m_controller.openLayouts() : std::vector<LayoutOfPagePtr>{};
        if (layouts.empty())
            continue;
        auto *grid = new QWidget(m_list);
        grid->setObjectName(QStringLiteral("layoutGrid"));
        auto *g2 = new QGridLayout(grid);
        g2->setContentsMargins(4, 6, 4, 6);
        g2->setSpacing(6);
        int i = 0;
        for (const LayoutOfPagePtr &layout : layouts) {
            if (!layout)
                continue;
            const LayoutOfPage copy = *layout;
            auto *tile = new PanelTile(
                copy.icon_url.value_or(QString()), copy, [this, copy] { Q_EMIT layoutChosen(copy); }, {}, grid);
            tile->setObjectName(QStringLiteral("layoutTile"));
            // Null layouts are skipped without being counted, so they leave no gap: the third tile
            // shown has i = 2 and lands in row 1, column 0.
            g2->addWidget(tile, i / 2, i % 2);
            ++i;
        }
        col->addWidget(grid);
    }
    col->addStretch();
    m_scroll->setWidget(m_list);
}
