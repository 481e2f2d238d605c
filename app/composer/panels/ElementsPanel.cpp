/*
 * Draws a catalogue as folding categories under a top row that holds either a title or a removal
 * button. refresh stores what it is given and rebuild draws it, asking the controller which
 * category is open for the current panel code. A tap on a header changes the controller and hands
 * a rebuild to panelcommon::later. Chosen items and removals leave as signals, so no page or photo
 * is changed here.
 */
#include "composer/panels/ElementsPanel.h"

#include "composer/panels/PanelImages.h"
#include "composer/panels/PanelTile.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ElementsPanel::ElementsPanel(Args args, QWidget *parent) : QWidget(parent), m_args(args)
{
    setObjectName(QStringLiteral("elementsPanel"));
    setFixedSize(m_args.width, m_args.height);
    // A plain child widget leaves its background to its parent; the white fill keeps what lies
    // beneath from showing through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_top = new QWidget(this);
    new QHBoxLayout(m_top);
    m_top->layout()->setContentsMargins(10, 10, 10, 10);
    col->addWidget(m_top);
    m_scroll = panelcommon::scrollArea(this, false);
    col->addWidget(m_scroll, 1);
}

void ElementsPanel::refresh(ComposerPanel code, bool tint, const ItemMasterList &catalogue,
                            const KvElementComposerPtr &selected)
{
    // The code must be set before the rebuild, since the controller looks up the open category by
    // it. The other inputs are kept as members because a header tap rebuilds without a new
    // refresh.
    m_controller.setCode(code);
    m_tint = tint;
    m_catalogue = catalogue;
    m_selected = selected;
    rebuild();
}

void ElementsPanel::rebuild()
{
    const ComposerPanel code = m_controller.code();
    const QString removal = ElementsPanelController::removalCaption(code, m_selected);
    // The selected element's id belongs in the key because the removal button captures that
    // element: without it, the button would go on acting on the photo selected before. Each
    // category adds its id and item count, so category 7 with 12 items adds "|7:12". The tint is
    // left out, as the content panels derive it from the code.
    QString key = QString::number(qint64(code)) + QLatin1Char('|') + QString::number(m_controller.openCategoryId())
        + QLatin1Char('|') + removal + QLatin1Char('|') + (m_selected ? m_selected->GuIdInComposer : QString());
    for (const ItemsMasterDesign &c : m_catalogue)
        key +=
            QLatin1Char('|') + QString::number(c.id.value_or(0)) + QLatin1Char(':') + QString::number(c.items.size());
    if (key == m_shownKey)
        return;
    m_shownKey = key;

    QLayout *top = m_top->layout();
    panelcommon::clear(top);
    const QString title = ElementsPanelController::title(code);
    m_top->setVisible(!title.isEmpty() || !removal.isEmpty());
    // The two branches do not compete: titles exist for quotes and designs, removal captions for
    // shapes and frames. The row is reused from one panel to the next, so both branches set its
    // height and margins.
    if (!title.isEmpty()) {
        m_top->setFixedHeight(m_args.topHeight);
        top->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(title, m_top);
        label->setObjectName(QStringLiteral("elementsTitle"));
        QFont f = label->font();
        f.setPixelSize(20);
        f.setWeight(QFont::Normal);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::text)));
        label->setAlignment(Qt::AlignCenter);
        top->addWidget(label);
    } else if (!removal.isEmpty()) {
        m_top->setFixedHeight(m_args.topHeight + 10);
        top->setContentsMargins(10, 10, 10, 10);
        AppButtonOptions o;
        o.width = 0.8 * m_args.width;
        o.height = 30;
        o.fontSize = 12;
        o.borderColor = AppColors::color(AppColors::outline);
        o.borderWidth = 1;
        o.bgColor = AppColors::color(AppColors::barFill);
        o.textColor = AppColors::color(AppColors::outline);
        const KvElementComposerPtr photo = m_selected;
        auto *b = new AppButton(
            [this, code, photo] {
                // The signal is not sent straight from the click, because its receiver may refresh
                // this panel and so replace the button still handling it.
                panelcommon::later(this, [this, code, photo] { Q_EMIT removeRequested(code, photo); });
            },
            removal, o, m_top);
        b->setObjectName(QStringLiteral("removeShapeFrame"));
        top->addWidget(b);
        top->setAlignment(b, Qt::AlignCenter);
    }

    delete m_scroll->takeWidget();
    auto *content = new QWidget();
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(5, 0, 8, 5);
    col->setSpacing(0);
    const int inner = m_args.width - 20;
    for (const ItemsMasterDesign &category : m_catalogue) {
        const bool open = m_controller.isOpen(category);
        // A missing id becomes 0, the value for "none open", so such a category never unfolds;
        // tapping its header only closes the one that is open.
        const qint64 id = category.id.value_or(0);
        PanelListRow::Options ro;
        ro.text = category.name.value_or(QString()).toUpper();
        ro.arrow = open ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down");
        ro.leftMargin = 4;
        if (!open)
            ro.rule = AppColors::color(AppColors::guide);
        auto *header = new PanelListRow(
            ro,
            [this, id] {
                m_controller.tapCategory(id);
                // The rebuild deletes the tapped header, so it is not run from inside the header's
                // own callback.
                panelcommon::later(this, [this] { rebuild(); });
            },
            inner, content);
        header->setObjectName(QStringLiteral("elementCategory"));
        header->setProperty("categoryId", id);
        col->addWidget(header);
        // An empty grid would still take up 12 pixels for its upper and lower margins, so an open
        // category without items gets none.
        if (!open || category.items.empty())
            continue;
        auto *grid = new QWidget(content);
        grid->setObjectName(QStringLiteral("elementGrid"));
        auto *g = new QGridLayout(grid);
        g->setContentsMargins(0, 6, 0, 6);
        g->setSpacing(6);
        int i = 0;
        for (const ItemsDetailDesign &item : category.items) {
            PanelTile::Options to;
            to.background = m_tint ? AppColors::color(AppColors::edge) : QColor(Qt::transparent);
            to.border = AppColors::color(AppColors::guide);
            auto *tile = new PanelTile(
                item.image_url.value_or(QString()), item, [this, item] { Q_EMIT itemChosen(item); }, to, grid);
            tile->setObjectName(QStringLiteral("elementTile"));
            // Tiles go in two columns: the fifth item, index 4, lands in row 2, column 0.
            g->addWidget(tile, i / 2, i % 2);
            ++i;
        }
        col->addWidget(grid);
    }
    // The stretch takes up spare height, so a short catalogue stays at the top instead of
    // spreading out.
    col->addStretch();
    m_scroll->setWidget(content);
}
