/*
 * Shows the row of recent projects: a loader first, then a list with a fixed number of places,
 * each a project card or a placeholder. The constructor starts a coroutine that reads project
 * summaries, turns them into cards and hands them to the model, whose loaded state decides which
 * page of the stack is visible. The delegate paints from the model's roles alone, and the model
 * decodes thumbnails when they are first asked for. A click on a card reads that one project in
 * full and opens it in the editor.
 */
#include "widgets/Project/HomePoject.h"

#include "composer/StaticFunctionComposer.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppLoader.h"
#include "theme/AppColors.h"
#include "theme/KvAssets.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/KvWindowMetrics.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>

namespace {
constexpr QRgb kPlaceholderFill = AppColors::barFill;
constexpr QRgb kPlaceholderBorder = AppColors::outline;
constexpr QRgb kHomePojectPictureFill = AppColors::panelFill;
constexpr QRgb kHomePojectPictureBorder = AppColors::edge;
} // namespace

// --- card record ------------------------------------------------------------

RecentProjectCard RecentProjectCard::from(const KvProjectSummaries::Summary &summary)
{
    // Copies text and paths only; the picture behind `thumbnail` is read later by the model.
    RecentProjectCard card;
    card.name = summary.name;
    card.productDescription = summary.productDescription;
    card.date = summary.date;
    card.folder = summary.folder;
    card.thumbnail = summary.thumbnail;
    return card;
}

QString RecentProjectCard::shortName(const QString &name)
{
    // A name of 20 characters stays whole; one of 21 becomes its first 18 and three dots, so the
    // result never exceeds 21.
    return name.size() > 20 ? name.left(18) + QStringLiteral("...") : name;
}

QString RecentProjectCard::shortDescription(const QString &description)
{
    // The same cut with other limits: 26 characters stay whole, 27 become 24 and three dots.
    return description.size() > 26 ? description.left(24) + QStringLiteral("...") : description;
}

// --- model ------------------------------------------------------------------

int RecentProjectsModel::rowCount(const QModelIndex &parent) const
{
    // No rows until cards are set, then always the full number of places, however few cards there
    // are. A valid parent has no children, as the list is flat.
    return parent.isValid() || !m_loaded ? 0 : kPlaces;
}

QVariant RecentProjectsModel::data(const QModelIndex &index, int role) const
{
    // Also covers the time before loading ends, when rowCount() is 0.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const size_t row = size_t(index.row());
    // With two cards, rows 0 and 1 are cards and any row after them is a placeholder.
    const bool placeholder = row >= m_cards.size();
    // Answered before the placeholder exit, so that cards too give a definite false.
    if (role == IsPlaceholderRole)
        return placeholder;
    if (placeholder)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Qui visualizzerai i tuoi progetti")) : QVariant();
    const RecentProjectCard &c = m_cards[row];
    switch (role) {
    case Qt::DisplayRole:
        return RecentProjectCard::shortName(c.name);
    case DescriptionRole:
        return RecentProjectCard::shortDescription(c.productDescription);
    case DateRole:
        return c.date;
    case FolderRole:
        return c.folder;
    case ThumbnailRole:
        // No path gives an invalid value and the card keeps its plain fill; a path that cannot be
        // read gives a valid value holding a null pixmap, which the delegate draws as a broken
        // image.
        return c.thumbnail.isEmpty() ? QVariant() : QVariant::fromValue(thumbnail(c.thumbnail));
    default:
        return {};
    }
}

// Runs during painting, so each path is decoded once and then served from the cache.
QPixmap RecentProjectsModel::thumbnail(const QString &path) const
{
    if (auto it = m_thumbnails.constFind(path); it != m_thumbnails.constEnd())
        return *it;
    // Decoded once, at about the card's size: thumbnails can still be large.
    QImageReader reader(path);
    // Applies the orientation stored in the file, without which some photographs would lie on
    // their side.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Some formats cannot tell their size before decoding; those are read in full.
    if (size.isValid()) {
        // The smallest size that covers 500 x 360, twice the card's 250 x 180. A 4000 x 3000
        // picture becomes 500 x 375.
        const QSize target = size.scaled(QSize(500, 360), Qt::KeepAspectRatioByExpanding);
        // Only ever shrinks: a 400 x 300 picture would have a target 500 wide and is read as it
        // is.
        if (target.width() < size.width())
            reader.setScaledSize(target);
    }
    const QImage image = reader.read();
    const QPixmap pm = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    // A failed read is kept as well, so a missing file is not tried again at each repaint.
    m_thumbnails.insert(path, pm);
    return pm;
}

// A full reset, since the row count can jump from 0 to all the places.
void RecentProjectsModel::setCards(std::vector<RecentProjectCard> cards)
{
    beginResetModel();
    m_cards = std::move(cards);
    if (m_cards.size() > size_t(kPlaces))
        m_cards.resize(size_t(kPlaces));
    // Set even for an empty list, which is how an empty or failed load comes to show placeholders.
    m_loaded = true;
    // A project saved again may have a new picture under the same path.
    m_thumbnails.clear();
    endResetModel();
}

void RecentProjectsModel::setLoading()
{
    beginResetModel();
    // The old cards stay in memory but are out of reach, because rowCount() now gives 0.
    m_loaded = false;
    endResetModel();
}

// --- card -------------------------------------------------------------------

QSize RecentProjectDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {kPlaceWidth, kPlaceHeight};
}

void RecentProjectDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF place(option.rect);
    const bool hover = option.state & QStyle::State_MouseOver;

    if (index.data(RecentProjectsModel::IsPlaceholderRole).toBool()) {
        // The half pixel puts the one-pixel outline on whole pixels; on whole coordinates
        // antialiasing would smear it over two.
        const QRectF box(place.left() + 0.5, place.top() + 9.5, 225, 171);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        p->fillPath(shape, AppColors::color(kPlaceholderFill));
        p->setPen(QPen(AppColors::color(kPlaceholderBorder), 1));
        p->drawPath(shape);
        const QPixmap icon = KvAssets::pixmap(QStringLiteral("assets/images/progetti-icona.png"));
        if (!icon.isNull()) {
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            // Fits the icon into 185 x 112 without distortion: one of 300 x 200 is drawn at 168 x
            // 112.
            const QSizeF s = QSizeF(icon.size()).scaled(QSizeF(box.width() - 40, 112), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), s);
            // Half the scaled height is added so that the icon's upper edge lies 12 below the
            // box's, whatever its height.
            target.moveCenter(QPointF(box.center().x(), box.top() + 12 + s.height() / 2));
            p->drawPixmap(target, icon, QRectF(icon.rect()));
        }
        p->setPen(Qt::black);
        p->setFont(KvFonts::font(KvFonts::fallbackFamily(), 14, QFont::Normal));
        p->drawText(QRectF(box.left(), box.bottom() - 40, box.width(), 30), Qt::AlignCenter,
                    index.data(Qt::DisplayRole).toString());
        // This branch leaves early and has to undo the save() at the top itself.
        p->restore();
        return;
    }

    const QRectF box(place.left() + 0.5, place.top() + 5.5, 250, 180);
    QPainterPath shape;
    shape.addRoundedRect(box, 5, 5);
    p->fillPath(shape, AppColors::color(kHomePojectPictureFill));
    const QVariant thumb = index.data(RecentProjectsModel::ThumbnailRole);
    if (thumb.isValid()) {
        const QPixmap pm = thumb.value<QPixmap>();
        if (pm.isNull()) {
            // The thumbnail file is gone or unreadable: a crossed-out image.
            p->fillPath(shape, Qt::white);
            const QPixmap broken =
                KvGlyphs::pixmap(KvGlyphs::Glyph::BrokenImage, 60, AppColors::color(kPlaceholderBorder));
            QRectF icon(0, 0, 60, 60);
            // The text band starts 110 below the top, so 55 centres the icon in the part that
            // stays free.
            icon.moveCenter(QPointF(box.center().x(), box.top() + 55));
            p->drawPixmap(icon, broken, QRectF(broken.rect()));
        } else {
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->save();
            // Keeps the picture's corners within the card's rounded ones.
            p->setClipPath(shape);
            const QRectF inner = box.adjusted(6, 6, -6, -6);
            // The largest centred piece of the picture with the frame's proportions, so it fills
            // the frame undistorted. For a frame of 238 x 168 and a picture of 500 x 375 that is
            // about 500 x 353, losing some 11 rows at the top and as many at the bottom.
            QSizeF cut = inner.size().scaled(pm.size(), Qt::KeepAspectRatio);
            QRectF from(QPointF(0, 0), cut);
            from.moveCenter(QRectF(pm.rect()).center());
            p->drawPixmap(inner, pm, from);
            p->restore();
        }
    }

    // The band of texts over the lower part of the picture.
    const QRectF band(box.left(), box.top() + 110, box.width(), 70);
    QPainterPath bandShape;
    bandShape.addRoundedRect(band, 5, 5);
    p->save();
    // The band reaches the card's lower edge (110 + 70 = 180), so it is clipped to follow the
    // rounded corners.
    p->setClipPath(shape);
    p->fillRect(band, AppColors::color(AppColors::glaze));
    p->restore();
    p->setPen(Qt::black);
    p->setFont(KvFonts::font(KvFonts::fallbackFamily(), 16, QFont::Bold));
    // The three lines share the band's 70 pixels without overlapping: 4 to 26, 27 to 46 and 47 to
    // 66.
    p->drawText(QRectF(band.left() + 5, band.top() + 4, band.width() - 10, 22), Qt::AlignCenter,
                index.data(Qt::DisplayRole).toString());
    p->setFont(KvFonts::font(KvFonts::fallbackFamily(), 14, QFont::Normal));
    p->drawText(QRectF(band.left() + 5, band.top() + 27, band.width() - 10, 19), Qt::AlignCenter,
                index.data(RecentProjectsModel::DescriptionRole).toString());
    p->drawText(QRectF(band.left() + 5, band.top() + 47, band.width() - 10, 19), Qt::AlignCenter,
                index.data(RecentProjectsModel::DateRole).toString());

    // The outline comes last so that neither the picture nor the band covers it.
    p->setBrush(Qt::NoBrush);
    p->setPen(
        QPen(hover ? AppColors::color(AppColors::accent) : AppColors::color(kHomePojectPictureBorder), hover ? 2 : 1));
    p->drawPath(shape);
    p->restore();
}

// --- row --------------------------------------------------------------------

HomePoject::HomePoject(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homePoject"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setFixedHeight(RecentProjectDelegate::kPlaceHeight);
    m_loader = new AppLoader(m_stack);
    // The loader must be added first: refresh() relies on it being page 0 and the list page 1.
    m_stack->addWidget(m_loader);

    m_model = new RecentProjectsModel(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("recentProjects"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RecentProjectDelegate(m_list));
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, entered() would come only while a mouse button is held, and the cursor
    // would not change on a plain hover.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    // Exactly as wide as all the places together, so nothing needs scrolling although both bars
    // are off.
    m_list->setFixedWidth(RecentProjectDelegate::kPlaceWidth * RecentProjectsModel::kPlaces);
    // Placeholders have no folder to open, so clicks on them do nothing.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.data(RecentProjectsModel::IsPlaceholderRole).toBool())
            return;
        kvLaunch(editProject(index.data(RecentProjectsModel::FolderRole).toString()), "HomePoject::editProject");
    });
    connect(m_list, &QListView::entered, this, [this](const QModelIndex &index) {
        const bool card = index.isValid() && !index.data(RecentProjectsModel::IsPlaceholderRole).toBool();
        m_list->viewport()->setCursor(card ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    // The stack stretches its page over the full width, so the list sits in a page of its own with
    // equal stretches on both sides to stay centred.
    auto *centre = new QWidget(m_stack);
    auto *centreRow = new QHBoxLayout(centre);
    centreRow->setContentsMargins(0, 0, 0, 0);
    centreRow->addStretch(1);
    centreRow->addWidget(m_list);
    centreRow->addStretch(1);
    m_stack->addWidget(centre);
    row->addWidget(m_stack);

    // Shows the loader before the loading is started; the constructor does not wait for its end.
    refresh();
    kvLaunch(loadAllProject(), "HomePoject::loadAllProject");
}

void HomePoject::refresh()
{
    m_stack->setCurrentIndex(m_model->isLoaded() ? 1 : 0);
}

// The row can be destroyed during any of the waits, so after them its members are reached only
// through `self`, once that has been checked.
QCoro::Task<> HomePoject::loadAllProject()
{
    QPointer<HomePoject> self(this);
    // Brings the loader back when this is run again over cards already shown.
    m_model->setLoading();
    refresh();
    std::vector<RecentProjectCard> cards;
    QString failure;
    bool failed = false;
    try {
        // The cards need no whole project: a click reads the one it opens.
        std::optional<std::vector<KvProjectSummaries::Summary>> summaries;
        try {
            summaries = co_await KvProjectSummaries::load();
        } catch (...) {
            // The whole read below reports why, and fails as well.
        }
        // Reached both when the summaries threw and when there were none. Whole projects are then
        // read and reduced to the same summaries, so the rest need not know which way was taken.
        if (!summaries) {
            const std::vector<ProjectComposerModel> projects = co_await StaticFunctionComposer::LoadAllProject(true);
            summaries.emplace();
            for (const ProjectComposerModel &p : projects)
                summaries->push_back(KvProjectSummaries::Summary::of(p));
        }
        // Takes the first summaries in the order given and stops when the places are full.
        for (const KvProjectSummaries::Summary &summary : *summaries) {
            if (cards.size() == size_t(RecentProjectsModel::kPlaces))
                break;
            cards.push_back(RecentProjectCard::from(summary));
        }
        // With no cards there is no delay and the placeholders show at once.
        if (!cards.empty())
            co_await KvDelay::wait(1000);
    } catch (...) {
        // A flag of its own, so that a failure whose text is empty is still reported.
        failed = true;
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    // After a failure the places show empty rather than a spinner forever.
    self->m_model->setCards(std::move(cards));
    self->refresh();
    if (failed)
        StaticClass::kvFailureDialog(self, QStringLiteral("Errore"), failure);
    // Sent after success and failure alike, but not when the row is gone.
    Q_EMIT self->loaded();
}

// The folder is taken by value because the caller passes a temporary; a reference would dangle
// after the first suspension.
QCoro::Task<> HomePoject::editProject(QString folder)
{
    QPointer<HomePoject> self(this);
    std::optional<StaticFunctionComposer::OpenedProject> opened = co_await StaticFunctionComposer::OpenProject(folder);
    if (!self)
        co_return;
    // Nothing could be opened for this folder: the customer is told and stays on the home screen.
    if (!opened) {
        StaticClass::kvMessageDialog(self, QStringLiteral("ATTENZIONE!!!"),
                                     QStringLiteral("NON HAI IL PROGETTO SALVATO"));
        co_return;
    }
    KvOpen::editor(self, ComposerArgs::fromStoredProject(std::move(opened->project), std::move(opened->asStored)));
}

void HomePoject::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on showing, when the row has its place in a window to measure. A window 1280 wide gives
    // a row of 1216.
    setFixedWidth(qRound(KvWindowMetrics::windowSize(this).width() * 0.95));
}
