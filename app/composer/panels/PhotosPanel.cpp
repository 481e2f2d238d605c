/*
 * Stacks the add button, the two drop-downs, the grid and the count, and passes the grid's signals
 * on as its own. A choice in a drop-down travels in a circle: it is stored through the
 * controller's statics, choiceChanged tells the owner, and the owner's call to refresh brings
 * drop-downs, rows and count up to date. The drop-downs are replaced when the stored choice
 * differs from the one shown; the other widgets are built once.
 */
#include "composer/panels/PhotosPanel.h"

#include "composer/panels/PhotoTray.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "theme/AppColors.h"

#include <QLabel>
#include <QVBoxLayout>

PhotosPanel::PhotosPanel(Args args, QWidget *parent) : QWidget(parent), m_args(args)
{
    setObjectName(QStringLiteral("photosPanel"));
    setFixedSize(m_args.width, m_args.height);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 4);
    col->setSpacing(0);

    auto *top = new QWidget(this);
    top->setFixedSize(m_args.width, m_args.topHeight);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    AppButtonOptions o;
    o.width = 0.8 * m_args.width;
    o.height = 32;
    o.fontSize = 13;
    m_add = new AppButton([this] { Q_EMIT addPhotosRequested(); }, QStringLiteral("Aggiungi foto"), o, top);
    m_add->setObjectName(QStringLiteral("addPhotos"));
    topRow->addWidget(m_add, 0, Qt::AlignCenter);
    col->addWidget(top);

    // Left empty here: the drop-downs are first created by refresh, so the panel is complete after
    // its first refresh.
    m_choices = new QVBoxLayout();
    m_choices->setContentsMargins(6, 0, 6, 0);
    m_choices->setSpacing(4);
    col->addLayout(m_choices);
    col->addSpacing(10);

    m_model = new PhotoTrayModel(this);
    m_grid = new PhotoTrayView(m_model, this);
    m_grid->setObjectName(QStringLiteral("photoGrid"));
    // The stretch of 1 gives the grid whatever height the fixed parts leave.
    col->addWidget(m_grid, 1);
    connect(m_grid, &PhotoTrayView::photoDoubleTapped, this, &PhotosPanel::placeRequested);
    connect(m_grid, &PhotoTrayView::infoTapped, this, &PhotosPanel::infoRequested);
    connect(m_grid, &PhotoTrayView::deleteTapped, this, &PhotosPanel::deleteRequested);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("photoCount"));
    QFont f = m_count->font();
    f.setBold(true);
    f.setPixelSize(13);
    m_count->setFont(f);
    m_count->setContentsMargins(0, 6, 0, 0);
    col->addWidget(m_count);
}

void PhotosPanel::rebuildDropDowns()
{
    const SortOptions order = PhotosPanelController::chosenOrder();
    const SortOptions filter = PhotosPanelController::chosenFilter();
    // The shown ids start at -1 while the lists' ids start at 0, so the first call gets past this
    // test. A change in one choice rebuilds both drop-downs.
    if (order.id == m_shownOrder && filter.id == m_shownFilter)
        return;
    m_shownOrder = order.id;
    m_shownFilter = filter.id;
    // Both are null on the first call, which delete accepts. Later, a deleted widget leaves the
    // layout by itself, and the pair is added again in the same order below.
    delete m_order;
    delete m_filter;
    AppInputDropDownOptions oo;
    oo.selectedValue = order.toJson();
    // The 12 are the side margins of m_choices, 6 on each side.
    oo.menuWidth = m_args.width - 12;
    oo.size = QStringLiteral("sm");
    // A choice is applied after the drop-down's own signal has returned: the
    // refresh it causes replaces the drop-down.
    auto later = [this](auto apply) {
        panelcommon::later(this, [this, apply] {
            apply();
            Q_EMIT choiceChanged();
        });
    };
    // The callback outlives this function, so it holds its own copy of later, and it passes on the
    // id rather than the reference to the option, which the delayed call could not rely on.
    m_order = AppInputDropDown::create<SortOptions>(
        PhotosPanelController::sortOrders(),
        [later](const SortOptions &o) { later([id = o.id] { PhotosPanelController::chooseOrder(id); }); },
        QStringLiteral("description"), oo, this);
    m_order->setObjectName(QStringLiteral("photoOrder"));
    AppInputDropDownOptions fo = oo;
    fo.selectedValue = filter.toJson();
    fo.bgColor = AppColors::color(AppColors::lineLight);
    m_filter = AppInputDropDown::create<SortOptions>(
        PhotosPanelController::useFilters(),
        [later](const SortOptions &o) { later([id = o.id] { PhotosPanelController::chooseFilter(id); }); },
        QStringLiteral("description"), fo, this);
    m_filter->setObjectName(QStringLiteral("photoFilter"));
    m_choices->addWidget(m_order);
    m_choices->addWidget(m_filter);
}

void PhotosPanel::refresh(const KvPhotoList &tray, const KvPhotoComposerList &elements)
{
    rebuildDropDowns();
    m_controller.refresh(tray, elements);
    // Must follow the controller's refresh, which computes the rows and counts handed over here.
    m_model->setRows(m_controller.gridRows(), m_controller.uses());
    // The number is that of the whole tray: with 40 photos of which the filter shows 12, it reads
    // 40.
    m_count->setText(QStringLiteral("  Numero foto: ") + QString::number(m_controller.trayCount()));
}
