/*
 * Presents the controller's rows as a scrolling list and turns pointer gestures on it into signals
 * or a drag. The model holds rows, use counts and the dragged identifier; the delegate reads them
 * back by row number when it measures and paints. The view finds what is under the pointer with
 * the same rectangle functions the delegate paints with, so moving a button in one of them moves
 * both its picture and its click area. A press is remembered in m_pressed, and a later move,
 * release or double click uses it up.
 */
#include "composer/panels/PhotoTray.h"

#include "composer/ComposerMime.h"
#include "composer/panels/PanelImages.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QApplication>
#include <QDrag>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

// Photos compare by pointer, so a row that holds a new record of the same photo counts as changed.
bool sameRow(const PhotosPanelController::Row &a, const PhotosPanelController::Row &b)
{
    return a.label == b.label && a.firstRow == b.firstRow && a.left == b.left && a.right == b.right;
}

// What a row's tiles show besides the thumbnail: the use counts and the
// error veil.
bool sameLook(const PhotosPanelController::Row &row, const PhotosPanelController::UseCounts &before,
              const PhotosPanelController::UseCounts &after)
{
    // value() gives 0 for an identifier missing from the hash, so a first placement is seen as 0
    // against 1. Label rows have two null pointers and compare as unchanged.
    for (const KvPhotoPtr &p : {row.left, row.right})
        if (p && before.value(p->Photo_Guid) != after.value(p->Photo_Guid))
            return false;
    return true;
}

} // namespace

PhotoTrayModel::PhotoTrayModel(QObject *parent) : QAbstractListModel(parent)
{ }

int PhotoTrayModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PhotoTrayModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which rowAt gives null and the answer is an empty QVariant.
    const PhotosPanelController::Row *row = rowAt(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (row->isLabel())
            return row->label;
        QStringList names;
        for (const KvPhotoPtr &p : {row->left, row->right})
            if (p)
                names << p->Photo_Guid;
        return names.join(QLatin1Char(' '));
    }
    return {};
}

void PhotoTrayModel::setRows(std::vector<PhotosPanelController::Row> rows, PhotosPanelController::UseCounts uses)
{
    // The sizes are compared first because this form of std::equal reads as many elements of
    // m_rows as the new list has.
    const bool sameRows = rows.size() == m_rows.size() && std::equal(rows.begin(), rows.end(), m_rows.begin(), sameRow);
    if (!sameRows) {
        beginResetModel();
        m_rows = std::move(rows);
        // Rows and counts change inside the same reset, so a view reading the model after it finds
        // a matching pair.
        m_uses = std::move(uses);
        endResetModel();
        return;
    }
    // Only the rows whose counts changed are repainted (one placement
    // touches one or two rows, not the whole grid); the error veil follows
    // the count, and a repaint shows the flag as it is now.
    PhotosPanelController::UseCounts before = std::move(m_uses);
    // The new counts must be in place before dataChanged goes out, because the repaint reads them
    // through useCount. The rows passed in are dropped here; the held ones point to the same
    // photos.
    m_uses = std::move(uses);
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (!sameLook(m_rows[size_t(r)], before, m_uses))
            Q_EMIT dataChanged(index(r), index(r));
}

const PhotosPanelController::Row *PhotoTrayModel::rowAt(int row) const
{
    // The pointer leads into m_rows and is valid until the next setRows that replaces the rows, so
    // use it at once and do not store it.
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

void PhotoTrayModel::setDragging(const QString &guid)
{
    // The row of the photo is not looked up; the whole range is announced instead. With no rows
    // there is no valid range to announce, so the signal is skipped.
    m_dragging = guid;
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

// --- geometry ---------------------------------------------------------------

QRect phototray::tileRect(const QRect &row, int column)
{
    // Centres the pair of tiles. In a row 200 wide the spare is 200 - 180 - 6 = 14, so column 0
    // starts at 7 and column 1 at 7 + 96 = 103. A row narrower than 186 starts at its left edge
    // instead of at a negative offset. The 4 pixels on top are half of the 8 that kPhotoRowHeight
    // adds to the tile.
    const int left = row.left() + std::max(0, (row.width() - 2 * kTile - kGap) / 2);
    return QRect(left + column * (kTile + kGap), row.top() + 4, kTile, kTile);
}

QRect phototray::infoRect(const QRect &tile)
{
    // QRect::right() is left + width - 1. For a tile at 0 that is 89, so the button covers 65 to
    // 86 and leaves 3 pixels free at the edge, the same on the bottom side.
    return QRect(tile.right() - kButton - 2, tile.bottom() - kButton - 2, kButton, kButton);
}

QRect phototray::badgeRect(const QRect &tile)
{
    // The top offset is 3, not 2, because top() is the first pixel itself; this gives the same 3
    // free pixels as on the right.
    return QRect(tile.right() - kButton - 2, tile.top() + 3, kButton, kButton);
}

// --- thumbnails ---------------------------------------------------------------

QImage PhotoThumbnails::thumbnail(const QString &path, QSize box)
{
    // The box is part of the key, so a screen with another pixel ratio gets its own decoded copy:
    // at ratio 2 a tile asks for "path@168x168".
    const QString key =
        path + QLatin1Char('@') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
    if (QImage *hit = m_cache.object(key))
        return *hit;
    QImageReader reader(path);
    // The picture is kept as its pixels are stored, without the orientation from its metadata, so
    // size() and the scaled size below speak of the same width and height.
    reader.setAutoTransform(false);
    // An invalid size means the reader could not tell it, and read() is then tried unscaled. The 1
    // by 1 minimum is for extreme shapes: 10000x50 fitted into 84x84 would get a height of 0.
    const QSize full = reader.size();
    // Decoded straight at the shown size (JPEG scales while decoding).
    if (full.isValid())
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // Counts attempts that reached the reader, failed ones included; cache hits return earlier.
    ++m_decoded;
    auto *stored = new QImage(std::move(image));
    // The cost is in bytes, against the cache's limit of 48 MiB. A null image has 0 bytes and is
    // entered with cost 1.
    const qint64 cost = std::max<qint64>(1, stored->sizeInBytes());
    // The copy is taken before insert, which takes ownership and may delete the object at once if
    // its cost is above the limit. Do not touch stored after that call.
    const QImage out = *stored;
    m_cache.insert(key, stored, cost);
    return out;
}

// --- delegate ----------------------------------------------------------------

PhotoTrayDelegate::PhotoTrayDelegate(PhotoTrayModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{ }

QSize PhotoTrayDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PhotosPanelController::Row *row = m_model->rowAt(index.row());
    // An option without a width falls back to the two tiles and their gap, 186.
    const int width = option.rect.width() > 0 ? option.rect.width() : 2 * phototray::kTile + phototray::kGap;
    // The first label is 30 high, later ones 30 + 20 = 50; paint leaves the same 20 pixels free.
    if (row && row->isLabel())
        return QSize(width, phototray::kLabelHeight + (row->firstRow ? 0 : phototray::kLabelTopMargin));
    return QSize(width, phototray::kPhotoRowHeight);
}

void PhotoTrayDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PhotosPanelController::Row *row = m_model->rowAt(index.row());
    if (!row)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row->isLabel()) {
        // setTop moves the top edge alone, so a label row of 50 gets a band of 30 at its bottom
        // and the gap above stays unpainted.
        QRect band = option.rect;
        if (!row->firstRow)
            band.setTop(band.top() + phototray::kLabelTopMargin);
        painter->fillRect(band, AppColors::color(AppColors::band));
        QFont f = option.font;
        f.setBold(true);
        f.setPixelSize(13);
        painter->setFont(f);
        painter->setPen(AppColors::color(AppColors::text));
        painter->drawText(band.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, row->label);
    } else {
        const QString &dragging = m_model->dragging();
        if (row->left)
            paintTile(*painter, phototray::tileRect(option.rect, 0), *row->left, row->left->Photo_Guid != dragging);
        if (row->right)
            paintTile(*painter, phototray::tileRect(option.rect, 1), *row->right, row->right->Photo_Guid != dragging);
    }
    painter->restore();
}

// Works from the given rectangle alone, not from a row, which lets startPhotoDrag paint the same
// tile into a pixmap at 0, 0.
void PhotoTrayDelegate::paintTile(QPainter &p, const QRect &tile, const KvPhoto &photo, bool badges) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(tile), 6, 6);
    p.fillPath(clip, Qt::white);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The box is in device pixels: a tile of 90 less 6 is 84, and 168 at a pixel ratio of 2.
    const QSize box = (tile.size() - QSize(6, 6)) * dpr;
    const QImage thumb = photo.FullPath_TMB.isEmpty() ? QImage() : m_thumbnails.thumbnail(photo.FullPath_TMB, box);
    if (!thumb.isNull()) {
        const QSizeF shown = QSizeF(thumb.size()) / dpr;
        // The image is shown at its size divided by the ratio, one image pixel to one device
        // pixel. QRect::center() rounds down, to 44 for a tile from 0 to 89, so 1 is added to
        // reach the true middle, 45; an 84 wide picture then starts at 3.
        const QRectF target(tile.center().x() + 1 - shown.width() / 2, tile.center().y() + 1 - shown.height() / 2,
                            shown.width(), shown.height());
        p.drawImage(target, thumb);
    } else {
        const QIcon broken =
            KvGlyphs::editorIcon(QStringLiteral("broken-image"), AppColors::color(AppColors::iconMuted));
        broken.paint(&p, QRect(tile.center() - QPoint(18, 18), QSize(36, 36)));
    }
    p.setPen(QPen(AppColors::color(AppColors::hairline), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
    const int uses = m_model->useCount(photo.Photo_Guid);
    // The count takes part in the test, so a photo taken off its last page loses the veil at the
    // next repaint even if its flag is still set.
    if (photo.in_Error != 0 && uses > 0) {
        // The last upload error over the photo.
        p.save();
        // The fill is a plain rectangle, so it is clipped to the rounded corners; the restore
        // lifts the clip before the text and the buttons are drawn.
        p.setClipPath(clip);
        p.fillRect(tile, AppColors::color(AppColors::photoErrorVeil));
        p.restore();
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(tile.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, photo.info_LastError);
    }
    if (badges) {
        // Sets pen and brush on each call because the texts drawn in between leave the pen white.
        auto circle = [&](const QRect &r, const QColor &fill) {
            p.setPen(QPen(AppColors::color(AppColors::hairline), 1));
            p.setBrush(fill);
            p.drawEllipse(r);
        };
        const QRect info = phototray::infoRect(tile);
        circle(info, Qt::white);
        KvGlyphs::panelIcon(QStringLiteral("info")).paint(&p, info.adjusted(4, 4, -4, -4));
        const QRect badge = phototray::badgeRect(tile);
        // The same corner shows the count or the bin. mouseReleaseEvent tests the same count
        // before it emits deleteTapped, so the two conditions must stay in step.
        if (uses > 0) {
            circle(badge, AppColors::color(AppColors::accent));
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(11);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, QString::number(uses));
        } else {
            circle(badge, Qt::white);
            KvGlyphs::panelIcon(QStringLiteral("bin")).paint(&p, badge.adjusted(4, 4, -4, -4));
        }
    }
    p.restore();
}

// --- view ------------------------------------------------------------------

PhotoTrayView::PhotoTrayView(PhotoTrayModel *model, QWidget *parent)
    : QListView(parent), m_model(model), m_delegate(new PhotoTrayDelegate(model, this))
{
    setModel(model);
    // The view does not take ownership of a delegate; this one is deleted as the view's child.
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The built-in item drag would take a whole row; mouseMoveEvent starts one for a single tile.
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A permanent scroll bar keeps the row width, and so the centring of the tiles, the same for
    // short and long lists.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row heights differ (30, 50 and 98), so the list must ask sizeHint for each row.
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

KvPhotoPtr PhotoTrayView::photoAt(QPoint pos, Part *part, QRect *tileOut) const
{
    // Set first, so that the early returns below report None. tileOut is written on a hit alone.
    if (part)
        *part = Part::None;
    const QModelIndex index = indexAt(pos);
    const PhotosPanelController::Row *row = m_model->rowAt(index.row());
    if (!row || row->isLabel())
        return {};
    const QRect rowRect = visualRect(index);
    for (int column = 0; column < 2; ++column) {
        const KvPhotoPtr &photo = column == 0 ? row->left : row->right;
        const QRect tile = phototray::tileRect(rowRect, column);
        if (!photo || !tile.contains(pos))
            continue;
        if (tileOut)
            *tileOut = tile;
        // Both buttons lie inside the tile, so they are tested before the answer falls back to
        // Tile. They do not overlap: in a tile at 0 the badge spans 3 to 24 downwards and the info
        // button 65 to 86.
        if (part)
            *part = phototray::infoRect(tile).contains(pos) ? Part::Info
                : phototray::badgeRect(tile).contains(pos)  ? Part::Badge
                                                            : Part::Tile;
        return photo;
    }
    return {};
}

void PhotoTrayView::mousePressEvent(QMouseEvent *event)
{
    // Cleared for any button, so a right press during a left one cancels the pending tap or drag.
    m_pressed.reset();
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
        m_pressed = photoAt(m_pressAt, &m_pressedPart);
    }
    QListView::mousePressEvent(event);
}

void PhotoTrayView::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: 3 across and 4 down count as 7. The drag may begin on
    // any part of the tile, its buttons included.
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        QRect tile;
        Part part = Part::None;
        // Looked up again at the press point, not at the pointer, since the rows may have changed
        // since the press and the tile rectangle is needed too.
        const KvPhotoPtr photo = photoAt(m_pressAt, &part, &tile);
        // Must be cleared before the drag, which blocks; otherwise a later release could still
        // count as a tap.
        m_pressed.reset();
        if (photo)
            startPhotoDrag(photo, tile, m_pressAt);
        return;
    }
    QListView::mouseMoveEvent(event);
}

void PhotoTrayView::mouseReleaseEvent(QMouseEvent *event)
{
    const KvPhotoPtr pressed = m_pressed;
    m_pressed.reset();
    if (pressed && event->button() == Qt::LeftButton) {
        Part part = Part::None;
        const KvPhotoPtr photo = photoAt(event->position().toPoint(), &part);
        // A tap needs the same record and the same part at press and release. If a refresh put a
        // new record in the tile meanwhile, the tap is dropped.
        if (photo == pressed && part == m_pressedPart) {
            // Handlers get their own copy: a refresh may replace the row.
            const KvPhoto copy = *photo;
            if (part == Part::Info)
                Q_EMIT infoTapped(copy);
            else if (part == Part::Badge && m_model->useCount(copy.Photo_Guid) == 0)
                Q_EMIT deleteTapped(copy);
        }
    }
    QListView::mouseReleaseEvent(event);
}

void PhotoTrayView::mouseDoubleClickEvent(QMouseEvent *event)
{
    Part part = Part::None;
    const KvPhotoPtr photo =
        event->button() == Qt::LeftButton ? photoAt(event->position().toPoint(), &part) : KvPhotoPtr();
    m_pressed.reset();
    // Double clicks on the two buttons go to the base class, so tapping one quickly does not place
    // the photo.
    if (photo && part == Part::Tile) {
        const KvPhoto copy = *photo;
        Q_EMIT photoDoubleTapped(copy);
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void PhotoTrayView::startPhotoDrag(const KvPhotoPtr &photo, const QRect &tile, QPoint pressAt)
{
    // The press point inside the tile: a press at 30, 40 on a tile at 7, 4 gives 23, 36. It
    // travels in the mime data as well as on the drag.
    const QPoint hotspot = pressAt - tile.topLeft();
    const qreal dpr = devicePixelRatioF();
    // Allocated in device pixels and then given the ratio, so paintTile can go on working in the
    // tile's logical size.
    QPixmap image(tile.size() * dpr);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the drag.
        QPainter p(&image);
        p.setOpacity(0.5);
        m_delegate->paintTile(p, QRect(QPoint(0, 0), tile.size()), *photo, false);
    }
    // Set before exec, which returns once the drag has ended, and cleared after it whether the
    // photo was dropped or not.
    m_model->setDragging(photo->Photo_Guid);
    auto *drag = new QDrag(this);
    // The drag carries a copy of the record; the tray keeps its own.
    drag->setMimeData(composermime::encode(photo->clone(), hotspot));
    drag->setPixmap(image);
    drag->setHotSpot(hotspot);
    drag->exec(Qt::CopyAction);
    m_model->setDragging(QString());
}
