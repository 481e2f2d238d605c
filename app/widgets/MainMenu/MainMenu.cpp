/*
 * Draws the bar of catalogue categories as a row of tabs and loads what a tab leads to. At start
 * initMainMenu() checks the connection, fills the model from the shared category list or the
 * server, and opens the first category; a tap reaches the same setCategory(). That hands on the
 * subcategories, or opens the products when there are none. The model's busy flag ties these
 * together: it is set while a category loads, hides icons and hover, and blocks taps. The
 * coroutines watch the menu through a QPointer, since it can be destroyed while they wait.
 */
#include "widgets/MainMenu/MainMenu.h"

#include "catalogs/KvStaticCatalogs.h"
#include "config/ConstantsKv.h"
#include "screens/KvOpen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvAssets.h"
#include "theme/KvFonts.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/NetworkCallUtils.h"
#include "utils/StaticClass.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr QRgb kHover = AppColors::accentHover;
constexpr int kIconSize = 24;
} // namespace

// --- model ------------------------------------------------------------------

int MainMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant MainMenuModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CategoryModel &c = m_categories.at(size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return c.description;
    case IconAssetRole:
        // No icons while a tab loads.
        if (m_busy)
            return {};
        if (auto asset = MainMenu::iconAsset(c.imageUrl))
            return *asset;
        return {};
    case SelectedRole:
        return index.row() == m_selected;
    case BusyRole:
        return m_busy;
    default:
        return {};
    }
}

// The selected row and the busy flag survive the reset, so a caller that wants another selection
// sets it afterwards, as catalogueArrived() does.
void MainMenuModel::setCategories(std::vector<CategoryModel> categories)
{
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
}

void MainMenuModel::setSelected(int row)
{
    if (row == m_selected)
        return;
    m_selected = row;
    // The old and the new tab both change their look, so the whole row is announced. An empty list
    // has no last index to name.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void MainMenuModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

// --- tab --------------------------------------------------------------------

QSize MainMenuTabDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The extra 8 are the margins of 4 on each side that label() and paint() take off again, which
    // leaves a tab of kTabWidth.
    return {kTabWidth + 8, kTabHeight};
}

// Finds the box under the icon circle and the largest font with which the name fits it. With the
// item's top at 0 the circle's centre is at 37 and its edge at 62; the box starts at 67 and ends 2
// above the item's bottom.
MainMenuTabDelegate::Label MainMenuTabDelegate::label(const QRect &itemRect, const QString &name, bool selected)
{
    const QRectF tab = QRectF(itemRect).adjusted(4, 0, -4, 0);
    const double centreY = tab.top() + 12 + 25;
    Label out{QRectF(tab.left() + 2, centreY + 30, tab.width() - 4, tab.bottom() - centreY - 32), QFont()};
    const QFont::Weight weight = selected ? QFont::Bold : QFont::DemiBold;
    // Words are never broken: a long one ("Abbigliamento") takes a smaller
    // size rather than losing its ends to the tab's edges.
    double size = 12;
    for (; size > 8; size -= 0.5) {
        out.font = KvFonts::font(KvFonts::fallbackFamily(), size, weight);
        const QFontMetricsF fm(out.font);
        // The height of 1000 leaves room for the wrapped lines, so the result tells the height
        // really needed; a width beyond the box means that a single word is too long.
        const QRectF needed =
            fm.boundingRect(QRectF(0, 0, out.box.width(), 1000), Qt::AlignHCenter | Qt::TextWordWrap, name);
        if (needed.width() <= out.box.width() && needed.height() <= out.box.height())
            break;
    }
    // Sizes from 12 down to 8.5 are measured. When none fits, the loop ends at 8 without having
    // built that font, so it is built here and used unmeasured.
    out.font = KvFonts::font(KvFonts::fallbackFamily(), size, weight);
    return out;
}

void MainMenuTabDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool selected = index.data(MainMenuModel::SelectedRole).toBool();
    const bool busy = index.data(MainMenuModel::BusyRole).toBool();
    const bool hover = !busy && (option.state & QStyle::State_MouseOver);
    const QRectF tab = QRectF(option.rect).adjusted(4, 0, -4, 0);

    QPainterPath shape;
    if (selected) {
        // Rounded upper corners only: the tab runs into the page below.
        const double r = 12;
        shape.moveTo(tab.left(), tab.bottom() + 1);
        shape.lineTo(tab.left(), tab.top() + r);
        // Qt counts angles counter-clockwise from three o'clock: from 180, a sweep of -90 runs
        // from the left edge up to the top.
        shape.arcTo(QRectF(tab.left(), tab.top(), 2 * r, 2 * r), 180, -90);
        shape.lineTo(tab.right() - r, tab.top());
        shape.arcTo(QRectF(tab.right() - 2 * r, tab.top(), 2 * r, 2 * r), 90, -90);
        shape.lineTo(tab.right(), tab.bottom() + 1);
        shape.closeSubpath();
        p->fillPath(shape, Qt::white);
    } else {
        shape.addRoundedRect(tab.adjusted(0, 0, 0, -8), 12, 12);
        // The accent is also the colour of the band behind, so an idle tab blends into it and only
        // hover or selection stands out.
        p->fillPath(shape, hover ? AppColors::color(kHover) : AppColors::color(AppColors::accent));
    }

    // label() works out the same centre for its text box; change both together, or the name drifts
    // from the circle.
    const QPointF centre(tab.center().x(), tab.top() + 12 + 25);
    p->setPen(selected ? QPen(AppColors::color(AppColors::accent), 1.5) : Qt::NoPen);
    p->setBrush(Qt::white);
    p->drawEllipse(centre, 25, 25);
    const QString asset = index.data(MainMenuModel::IconAssetRole).toString();
    if (!asset.isEmpty()) {
        const QPixmap pm = KvAssets::pixmap(asset);
        if (pm.isNull()) {
            qWarning().noquote() << "errore assetTile: " + asset;
        } else {
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            QRectF icon(0, 0, kIconSize, kIconSize);
            icon.moveCenter(centre);
            p->drawPixmap(icon, pm, QRectF(pm.rect()));
        }
    }

    p->setPen(selected ? QColor(Qt::black) : QColor(Qt::white));
    const QString name = index.data(Qt::DisplayRole).toString();
    const Label text = label(option.rect, name, selected);
    p->setFont(text.font);
    p->drawText(text.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
    p->restore();
}

// --- bar --------------------------------------------------------------------

MainMenu::MainMenu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainMenu"));
    setFixedHeight(kBarHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(0);

    // The bar offers no search: an empty area keeps its place.
    m_search = new QWidget(this);
    m_search->setFixedHeight(40);
    column->addWidget(m_search, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_model = new MainMenuModel(this);
    m_tabs = new QListView(this);
    m_tabs->setObjectName(QStringLiteral("mainMenuTabs"));
    m_tabs->setModel(m_model);
    m_tabs->setItemDelegate(new MainMenuTabDelegate(m_tabs));
    m_tabs->setFlow(QListView::LeftToRight);
    m_tabs->setWrapping(false);
    m_tabs->setUniformItemSizes(true);
    m_tabs->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tabs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tabs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's own selection is off: the highlighted tab comes from the model's SelectedRole.
    m_tabs->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabs->setFrameShape(QFrame::NoFrame);
    m_tabs->setMouseTracking(true);
    m_tabs->viewport()->setAttribute(Qt::WA_Hover);
    m_tabs->viewport()->setCursor(Qt::PointingHandCursor);
    m_tabs->setFixedHeight(MainMenuTabDelegate::kTabHeight);
    // Lets the band drawn by paintEvent() show through between the tabs.
    m_tabs->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_tabs->viewport()->setAutoFillBackground(false);
    connect(m_tabs, &QListView::clicked, this, [this](const QModelIndex &index) { onTapItemMenu(index.row()); });
    column->addWidget(m_tabs);

    // Categories already in the shared list show at once; otherwise the bar stays empty until
    // initMainMenu() or a catalogue change fills it.
    m_model->setCategories(KvStaticCatalogs::KvCategories);
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        if (areas & KvChanges::Catalogue)
            catalogueArrived();
    });
    kvLaunch(initMainMenu(), "MainMenu::initMainMenu");
}

// Fills a bar that is still empty, for example after an offline start, once categories are there.
// A filled bar keeps its tabs and selection, and a load in progress is not disturbed. The check
// for an empty list also makes front() valid below.
void MainMenu::catalogueArrived()
{
    if (m_model->rowCount() > 0 || KvStaticCatalogs::KvCategories.empty() || m_model->busy())
        return;
    m_model->setCategories(KvStaticCatalogs::KvCategories);
    m_model->setSelected(0);
    kvLaunch(setCategory(KvStaticCatalogs::KvCategories.front()), "MainMenu::setCategory");
}

// Works on shared data and locals only, not on the menu's members. An error other than the renewed
// token, or one from the second request, goes to the caller.
QCoro::Task<std::vector<CategoryModel>> MainMenu::fetchTopLevel()
{
    // The client renews an expired application token and reports it as
    // "refreshed_token": the top level is asked once more with the new one.
    std::optional<std::vector<CategoryModel>> top;
    try {
        top = co_await EndpointCall::doGetCategoryList(0);
    } catch (const KvError &e) {
        if (e.message() != QLatin1String("refreshed_token"))
            throw;
    }
    // The optional tells "no answer yet" from an empty answer, which is accepted without asking
    // again.
    if (!top)
        top = co_await EndpointCall::doGetCategoryList(0);
    // Stored before the change is announced, because listeners such as catalogueArrived() read the
    // shared list.
    KvStaticCatalogs::KvCategories = *top;
    KvChanges::markDirty(KvChanges::Catalogue);
    co_await KvStaticCatalogs::SaveKvCategories();
    co_return *top;
}

// Only a text starting with "~" names a bundled asset: "~/img/a.png" gives "img/a.png", while "~"
// and "~/" give nothing.
std::optional<QString> MainMenu::iconAsset(const QString &imageText)
{
    if (!imageText.startsWith(QLatin1Char('~')))
        return std::nullopt;
    QString path = imageText.mid(1);
    if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void MainMenu::refreshTabs()
{
    m_tabs->viewport()->update();
}

// Emits started() whether the load succeeded, failed or found no connection, unless the menu is
// gone by then.
QCoro::Task<> MainMenu::initMainMenu()
{
    QPointer<MainMenu> self(this);
    QString failure;
    bool failed = false;
    try {
        const std::optional<bool> online = co_await NetworkCallUtils::isInternetConnected();
        if (!self)
            co_return;
        // An unknown state (no value) counts as offline too.
        if (online != true) {
            KvMessageDialogOptions ok;
            ok.onlyOk = true;
            ok.callBack = [self] {
                // The count is shared by all menus and rises before the test: from 0, the first
                // two confirmations give 1 and 2 and go home again, the third gives 3 and stays.
                ++ConstantsKv::offlineRetryCount;
                if (ConstantsKv::offlineRetryCount < 3 && self)
                    KvNavigate::goHome(self);
            };
            StaticClass::kvMessageDialog(self, offlineTitle, offlineText, ok);
            self->m_started = true;
            Q_EMIT self->started();
            co_return;
        }
        if (KvStaticCatalogs::KvCategories.empty()) {
            QCoro::Task<std::vector<CategoryModel>> fetching = fetchTopLevel();
            const std::vector<CategoryModel> top = co_await std::move(fetching);
            if (self)
                self->m_model->setCategories(top);
        } else {
            co_await KvDelay::wait(500);
        }
        // Needed after both waits above, the fetch and the delay: the menu may have been destroyed
        // meanwhile.
        if (!self)
            co_return;
        if (!KvStaticCatalogs::KvCategories.empty()) {
            const CategoryModel first = KvStaticCatalogs::KvCategories.front();
            // setCategory() shows its own load failures and does not pass them on, so they are not
            // reported a second time below.
            co_await self->setCategory(first);
        }
    } catch (...) {
        failure = kvCurrentErrorText();
        failed = true;
    }
    if (!self)
        co_return;
    // Without the bar the catalogue cannot be reached from here: say so
    // rather than show a home without it.
    if (failed) {
        qWarning().noquote() << "ecc: " + KvDataLog::redact(failure);
        StaticClass::kvFailureDialog(self, QStringLiteral("Errore"), failure);
    }
    self->m_started = true;
    Q_EMIT self->started();
}

// Takes the category by value: the copy lives as long as the coroutine, even if the list it came
// from is replaced during a wait.
QCoro::Task<> MainMenu::setCategory(CategoryModel category)
{
    QPointer<MainMenu> self(this);
    // Set before the first wait, so that a second tap is already refused.
    m_model->setBusy(true);
    QString failure;
    bool failed = false;
    try {
        if (category.tag == QLatin1String("GO_HOME")) {
            Q_EMIT goHomeChosen();
        } else {
            std::vector<CategoryModel> candidates;
            bool cached = false;
            // A category found here is not asked for again, even when it has no subcategories: it
            // goes straight to its products. Only an id missing from the list costs a request.
            for (const CategoryModel &c : KvStaticCatalogs::KvCategories)
                if (c.id == category.id) {
                    candidates = c.categories;
                    cached = true;
                    break;
                }
            if (!cached)
                candidates = co_await EndpointCall::doGetCategoryList(category.id);
            if (!self)
                co_return;
            if (!candidates.empty()) {
                Q_EMIT self->categoriesChosen(candidates);
            } else {
                std::vector<CategoryModel> products = co_await EndpointCall::doGetProductList(category.id);
                if (!self)
                    co_return;
                if (!products.empty())
                    KvOpen::productsScreen(self, ProductsScreenArgs{{}, products, category.description, {}});
            }
        }
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    // Covers the paths that skip the checks above: a failed request, and a receiver of a signal
    // that destroyed the menu.
    if (!self)
        co_return;
    // Cleared however the load ended: tabs must not stay dead after a failure.
    self->m_model->setBusy(false);
    if (failed)
        StaticClass::kvFailureDialog(self, QStringLiteral("Errore"), failure);
}

void MainMenu::onTapItemMenu(int index)
{
    // A tap during a load is dropped, not queued.
    if (m_model->busy() || index < 0 || index >= m_model->rowCount())
        return;
    // Read from the model, whose rows are the tabs on screen; the shared list may have changed
    // since they were filled.
    const CategoryModel category = m_model->categories().at(size_t(index));
    kvLaunch(setCategory(category), "MainMenu::setCategory");
    m_model->setSelected(index);
}

void MainMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    band.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(band, AppColors::color(AppColors::accent));
}

void MainMenu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Measured on show, when the menu normally sits in its window: a width of 1280 gives 512.
    m_search->setFixedWidth(qRound(KvWindowMetrics::windowSize(this).width() * 0.4));
}
