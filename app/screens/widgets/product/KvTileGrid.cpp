/*
 * Shows tiles in a grid with a set number of columns and fetches their pictures as they are
 * needed. The grid owns a model and a delegate: layoutTiles fits the cells to the width, and the
 * delegate paints each tile from what the model's roles return. Asking for a picture that is not
 * in memory starts a load; when it arrives the model reports the rows changed, and the repaint
 * asks again. The decoded pictures run parallel to the tiles, so both lists must keep the same
 * length and order.
 */
#include "screens/widgets/product/KvTileGrid.h"

#include "generik_widget/KvImageCache.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/KvAsync.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>

KvTileModel::KvTileModel(QObject *parent) : QAbstractListModel(parent)
{ }

// Empty or undecodable bytes give a null pixmap, which data() takes as the sign to turn to the
// image URL.
static QPixmap decodePicture(const QByteArray &bytes)
{
    QPixmap pm;
    if (!bytes.isEmpty())
        pm.loadFromData(bytes);
    return pm;
}

void KvTileModel::setTiles(std::vector<KvTile> tiles)
{
    // A new count resets the whole model. With the same count, rows are compared in place, so one
    // changed tile among ten repaints one row.
    if (tiles.size() != m_tiles.size()) {
        beginResetModel();
        m_tiles = std::move(tiles);
        m_decoded.clear();
        // Pictures are decoded once here rather than at each paint.
        for (const KvTile &t : m_tiles)
            m_decoded.push_back(decodePicture(t.picture));
        endResetModel();
        return;
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i] == m_tiles[i])
            continue;
        // This must run before the tile is moved below, while the old and new bytes can still be
        // compared. A change of title or selection alone keeps the decoded picture.
        if (tiles[i].picture != m_tiles[i].picture)
            m_decoded[i] = decodePicture(tiles[i].picture);
        m_tiles[i] = std::move(tiles[i]);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}

int KvTileModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant KvTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_tiles.size()))
        return {};
    const KvTile &t = m_tiles[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return t.title;
    case TileRole:
        // The pointer leads straight into m_tiles and may dangle after the next setTiles, so use
        // it at once and do not keep it. It has to be read back as const void *, as paint does.
        return QVariant::fromValue(static_cast<const void *>(&t));
    case PixmapRole: {
        // The tile's own bytes win, then the picture in the memory cache; only then is a load
        // started.
        if (!m_decoded[size_t(index.row())].isNull())
            return m_decoded[size_t(index.row())];
        if (t.imageUrl.isEmpty())
            return {};
        if (auto pm = KvImageCache::inMemory(t.imageUrl))
            return *pm;
        requestImage(t.imageUrl);
        return {};
    }
    default:
        return {};
    }
}

void KvTileModel::requestImage(const QString &url) const
{
    if (m_requested.contains(url))
        return;
    // Noted before the load starts, so the repaints that happen meanwhile do not start a second
    // one. Nothing here takes the URL out again, whatever the load brings.
    m_requested.insert(url);
    QPointer<KvTileModel> self(const_cast<KvTileModel *>(this));
    // The pointer and the URL are passed as arguments, not captured: a coroutine keeps copies of
    // its parameters, while captures would die with the temporary lambda at the first suspension.
    kvLaunch(
        [](QPointer<KvTileModel> self, QString url) -> QCoro::Task<> {
            const auto pm = co_await KvImageCache::load(url);
            // The model may have been destroyed during the wait, in which case the QPointer is
            // null.
            if (!self || !pm)
                co_return;
            // Rows are looked up by URL only now, since the tiles may have been replaced during
            // the wait and several may share one picture.
            for (size_t i = 0; i < self->m_tiles.size(); ++i)
                if (self->m_tiles[i].imageUrl == url) {
                    const QModelIndex at = self->index(int(i));
                    Q_EMIT self->dataChanged(at, at);
                }
        }(self, url),
        "KvTileModel::image");
}

KvTileDelegate::KvTileDelegate(const KvTileStyle &style, QObject *parent) : QStyledItemDelegate(parent), m_style(style)
{ }

// The same size for every row, as the grid's setUniformItemSizes requires.
QSize KvTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_size;
}

static void drawCheck(QPainter *p, QPointF centre, double size)
{
    const QColor orange = AppColors::color(AppColors::accent);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::white);
    p->drawEllipse(centre, size / 2, size / 2);
    // The accent disc has a radius 2 smaller than the white one, which leaves a white ring around
    // it.
    p->setBrush(orange);
    p->drawEllipse(centre, size / 2 - 2, size / 2 - 2);
    // The tick's stroke is a tenth of the size but at least 2: size 30 gives 3, size 12 gives 2.
    QPen pen(Qt::white, qMax(2.0, size / 10));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const double s = size / 2;
    QPainterPath tick;
    tick.moveTo(centre + QPointF(-s * 0.45, 0));
    tick.lineTo(centre + QPointF(-s * 0.1, s * 0.35));
    tick.lineTo(centre + QPointF(s * 0.5, -s * 0.35));
    p->drawPath(tick);
}

// Paints from the bottom up: ground, picture, veil, texts, border, check mark. The border comes
// after the picture so that a covering picture cannot hide it.
void KvTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *tile = static_cast<const KvTile *>(index.data(KvTileModel::TileRole).value<const void *>());
    if (!tile)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hover = option.state & QStyle::State_MouseOver;
    const QColor orange = AppColors::color(AppColors::accent);

    QPainterPath frame;
    frame.addRoundedRect(r, m_style.radius, m_style.radius);
    p->fillPath(frame, m_style.ground);

    const bool hasTexts = m_style.textShare > 0;
    // With a share of 0.3, a frame 200 high gives 60 to the texts and 140 to the picture.
    const double textHeight = hasTexts ? r.height() * m_style.textShare : 0;
    const QRectF imageArea(r.left(), r.top(), r.width(), r.height() - textHeight);

    // The picture, clipped to the tile's rounded top.
    p->save();
    // The inner save and restore confine this clip to the picture, so texts, border and check mark
    // are drawn without it.
    p->setClipPath(frame);
    const QPixmap pm = index.data(KvTileModel::PixmapRole).value<QPixmap>();
    if (!pm.isNull()) {
        // The logical size serves only for the proportions; the source rectangle passed to
        // drawPixmap is in real pixels, hence pm.size() there.
        const QSizeF src = pm.deviceIndependentSize();
        QSizeF drawn =
            src.scaled(imageArea.size(), m_style.coverPicture ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        const QRectF target(imageArea.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        // A covering picture sticks out of its area: 200 x 100 in a 100 x 100 area starts 50 too
        // far left. Intersecting cuts that off and keeps the rounded corners.
        p->setClipRect(imageArea, Qt::IntersectClip);
        p->drawPixmap(target, pm, QRectF(QPointF(0, 0), pm.size()));
    } else if (!tile->noImageText.isEmpty()) {
        p->fillRect(imageArea, Qt::white);
        p->setPen(orange);
        p->setFont(KvFonts::font(KvFonts::fallbackFamily(), 14, QFont::Medium));
        p->drawText(imageArea, Qt::AlignCenter | Qt::TextWordWrap, tile->noImageText);
    }
    // The veil is painted within the clip too, so it follows the rounded corners.
    if (tile->selected && m_style.selectedVeil)
        p->fillRect(imageArea, AppColors::color(AppColors::glazeFaint));
    p->restore();

    if (hasTexts) {
        // Leaves 10 free at each side and 6 above and below, which is why the height loses 12.
        const QRectF textArea(r.left() + 10, imageArea.bottom() + 6, r.width() - 20, textHeight - 12);
        const Qt::Alignment align = (m_style.centredTexts ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
        p->setPen(Qt::black);
        for (const KvTileText &t : layoutTileTexts(*tile, m_style, textArea)) {
            p->setFont(t.font);
            p->drawText(t.rect, align | (t.wrapped ? Qt::TextWordWrap : Qt::Alignment()), t.shown);
        }
    }

    const bool selected = tile->selected;
    const double borderWidth = selected ? 3 : 1;
    QColor border = m_style.border;
    if (selected || hover)
        border = orange;
    p->setPen(QPen(border, borderWidth));
    p->setBrush(Qt::NoBrush);
    // A pen straddles its path, so the frame is drawn in by half the width: 1.5 for the border of
    // 3, whose outer edge then falls on r.
    p->drawRoundedRect(r.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2), m_style.radius,
                       m_style.radius);
    if (selected && m_style.checkSize > 0) {
        // The mark takes at most a third of the tile's height: with a checkSize of 28 and a height
        // of 60 it is 20, centred 16 in from the corner.
        const double s = qMin<double>(m_style.checkSize, r.height() / 3);
        drawCheck(p, r.topLeft() + QPointF(s / 2 + 6, s / 2 + 6), s);
    }
    p->restore();
}

std::vector<KvTileText> layoutTileTexts(const KvTile &tile, const KvTileStyle &style, const QRectF &area)
{
    const auto fontOf = [](double size, QFont::Weight weight) {
        return KvFonts::font(KvFonts::fallbackFamily(), size, weight);
    };
    const QFont titleFont = fontOf(style.titleSize, style.titleWeight);
    const QFont subtitleFont = fontOf(style.subtitleSize, QFont::Normal);
    const QFont priceFont = fontOf(style.priceSize, style.priceWeight);
    constexpr double gap = 4;
    // An empty text reserves nothing; any other reserves one line and the gap after it.
    const auto heightOf = [](const QString &text, const QFont &f) {
        return text.isEmpty() ? 0.0 : QFontMetricsF(f).height() + gap;
    };
    const Qt::Alignment align = style.centredTexts ? Qt::AlignHCenter : Qt::AlignLeft;
    std::vector<KvTileText> out;
    double y = area.top();
    // A text wraps onto the lines the tile has room for, the lines below it
    // kept; only what still does not fit is cut short.
    auto line = [&](const QString &text, const QFont &f, double below) {
        if (text.isEmpty())
            return;
        const QFontMetricsF fm(f);
        // With 100 of height and two lines of 20 + 4 to follow, the title has 100 - 48 = 52 of
        // room: two lines of 20 fit, three do not.
        const double room = area.bottom() - below - y;
        // The huge height lets the text wrap freely, so the result tells how much it would need.
        const QRectF wrapped = fm.boundingRect(QRectF(area.left(), y, area.width(), 1e6), align | Qt::TextWordWrap, text);
        const bool fits = fm.horizontalAdvance(text) <= area.width();
        // A wrapped width beyond the area means a single word is too long for a line; wrapping
        // cannot help, so the text is cut short instead.
        if (!fits && wrapped.width() <= area.width() && wrapped.height() <= room) {
            out.push_back({text, f, QRectF(area.left(), y, area.width(), wrapped.height()), true});
            y += wrapped.height() + gap;
            return;
        }
        // Texts that fit on one line come here as well, and elidedText returns them unchanged.
        out.push_back({fm.elidedText(text, Qt::ElideRight, area.width()), f,
                       QRectF(area.left(), y, area.width(), fm.height()), false});
        y += fm.height() + gap;
    };
    // The order matters: each call moves y down for the next and has to leave room for those still
    // to come.
    line(tile.title, titleFont, heightOf(tile.subtitle, subtitleFont) + heightOf(tile.price, priceFont));
    line(tile.subtitle, subtitleFont, heightOf(tile.price, priceFont));
    line(tile.price, priceFont, 0);
    return out;
}

KvTileGrid::KvTileGrid(const KvTileStyle &style, QWidget *parent) : QListView(parent), m_style(style)
{
    m_model = new KvTileModel(this);
    m_delegate = new KvTileDelegate(style, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    // A tile's selected look comes from KvTile::selected, not from the view's own selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tracking and hover events make the view repaint the tile under the mouse, which paint shows
    // with the accent border.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar's width is kept free whether it shows or not (layoutTiles), so
    // the tiles never move when it comes.
    setVerticalScrollBarPolicy(style.barAlwaysShown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex &i) { Q_EMIT tileClicked(i.row()); });
    // Comes last because it needs the delegate and the scroll bar policy in place.
    layoutTiles();
}

QRect KvTileGrid::tileRect(int row) const
{
    // In viewport coordinates, so the result shifts as the view scrolls; a row outside the model
    // gives an empty rectangle.
    return visualRect(m_model->index(row));
}

void KvTileGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    layoutTiles();
}

void KvTileGrid::layoutTiles()
{
    const int cols = qMax(1, m_style.columns);
    const int scroll = verticalScrollBar()->sizeHint().width();
    // At least 40 per column keeps the cells usable while the widget is still very narrow.
    const int available = qMax(cols * 40, width() - scroll - 2);
    const int cellW = available / cols;
    // With 980 available, 4 columns and a spacing of 15, a cell is 245 wide and its tile 230; an
    // aspect of 2 makes the tile 115 high and the cell 130.
    const int tileW = qMax(20, cellW - m_style.spacing);
    // The aspect is width over height; zero or less selects the fixed height.
    const int tileH = m_style.aspect > 0 ? int(tileW / m_style.aspect) : m_style.fixedHeight;
    m_tileSize = QSize(tileW, tileH);
    m_delegate->setTileSize(m_tileSize);
    // The gap is already part of the grid cell, so the view adds none of its own.
    setSpacing(0);
    setGridSize(QSize(cellW, tileH + m_style.spacing));
    // Places the tiles at once, so tileRect answers for the new layout straight away.
    doItemsLayout();
}
