/*
 * Holds a list of promotions and paints it in two ways, as square picture tiles and as order
 * cards. The model hands out texts and pictures; a picture still absent when a tile is painted is
 * announced later through dataChanged, which makes the view paint that tile again. Both delegates
 * read the full promotion straight from the model and compute their rectangles from the cell in
 * small helpers, which painting and mouse handling share, so the clickable areas match what is
 * drawn. Clicks leave as signals carrying a code, a row or a product id.
 */
#include "screens/widgets/promotion/ItemPromotionScreen.h"

#include "generik_widget/KvModelImages.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/KvHistoryGrid.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvError.h"
#include "widgets/Navigator.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr QRgb kItemPromotionScreenBorder = AppColors::border;
constexpr QRgb kPictureFill = AppColors::sideFill;

QFont font(double size, QFont::Weight weight)
{
    return KvFonts::font(KvFonts::fallbackFamily(), size, weight);
}

// Paints an orange pill with an icon and a text.
void pill(QPainter &p, const QRect &box, KvGlyphs::Glyph glyph, const QString &text)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
    p.fillPath(shape, AppColors::color(AppColors::accent));
    const QFont f = font(14, QFont::Bold);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text);
    // Icon (18), gap (6) and text are centred as one group: in a box 120 wide with a text of 60,
    // the group takes 84 and starts 18 from the left edge.
    const int start = box.left() + (box.width() - (18 + 6 + textWidth)) / 2;
    // The extra half pixel makes up for the whole-number centre of a QRect: for a height of 35 the
    // centre is 17, so the icon runs from 8.5 to 26.5, with 8.5 left on both sides.
    KvGlyphs::paint(p, glyph, QRectF(start, box.center().y() - 9 + 0.5, 18, 18), Qt::white);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(start + 24, box.top(), textWidth + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// A delegate is no widget, so the cursor is set on the viewport of the view being painted. Without
// mouse tracking on that view, Qt delivers moves only while a button is held.
void setHandCursor(const QStyleOptionViewItem &option, bool hand)
{
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        view->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
} // namespace

// --- model ------------------------------------------------------------------

PromotionsModel::PromotionsModel(QObject *parent) : QAbstractListModel(parent), m_images(new KvModelImages(this))
{
    connect(m_images, &KvModelImages::arrived, this, [this](const QString &address) {
        // Several promotions may share one picture address, so the loop goes on after the first
        // match and refreshes each row that uses it.
        for (size_t row = 0; row < m_promotions.size(); ++row)
            if (m_promotions[row].imageUrl.value_or(QString()) == address) {
                const QModelIndex at = index(int(row));
                Q_EMIT dataChanged(at, at, {Qt::DecorationRole});
            }
    });
}

int PromotionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_promotions.size());
}

// The pointer leads into m_promotions and is valid only until the next setPromotions; a row out of
// range gives null, which callers here take as nothing to show.
const PromotionModel *PromotionsModel::promotion(int row) const
{
    return row >= 0 && size_t(row) < m_promotions.size() ? &m_promotions[size_t(row)] : nullptr;
}

QVariant PromotionsModel::data(const QModelIndex &index, int role) const
{
    const PromotionModel *p = index.isValid() ? promotion(index.row()) : nullptr;
    if (!p)
        return {};
    if (role == Qt::DisplayRole)
        return p->description.value_or(QString());
    if (role == Qt::DecorationRole) {
        const QString address = p->imageUrl.value_or(QString());
        if (address.isEmpty())
            return {};
        // With no picture at hand an invalid QVariant is returned, and paint then tells a failed
        // picture from an awaited one by asking the image cache.
        const std::optional<QPixmap> image = m_images->image(address);
        return image ? QVariant::fromValue(*image) : QVariant();
    }
    return {};
}

void PromotionsModel::setPromotions(std::vector<PromotionModel> promotions)
{
    // The reset pair must enclose the swap, so that views drop indexes and selections belonging to
    // the old rows.
    beginResetModel();
    m_promotions = std::move(promotions);
    endResetModel();
}

// --- promotions grid tile ---------------------------------------------------

void ItemPromotionScreen::openProductSheet(QWidget *from, qint64 idProduct, const QString &errorTitle,
                                           const QString &logFile)
{
    try {
        // Throwing here sends the lack of a navigator down the same reporting path as a failure
        // while opening the sheet, and no exception leaves this function for Qt's event handling.
        if (!Navigator::of(from))
            throw KvException(QStringLiteral("no navigator"));
        KvOpen::productSheet(from, idProduct, QStringLiteral("promotion"));
    } catch (...) {
        KvHistoryGrid::reportFailure(from, errorTitle, kvCurrentErrorText(), logFile,
                                     QStringLiteral("onTapItemPromotion"));
    }
}

// The largest square that fits the cell, up to m_side, centred: with a side of 200, a cell of 180
// by 200 gives a tile of 180, placed 10 below the cell's top.
QRect ItemPromotionScreen::tileRect(const QRect &cell) const
{
    const int side = qMin(m_side, qMin(cell.width(), cell.height()));
    return {cell.left() + (cell.width() - side) / 2, cell.top() + (cell.height() - side) / 2, side, side};
}

// Without a code the rectangle is empty and contains no point, so a click there counts as a tap on
// the tile. For a tile of 200 at the origin the button starts at 165, 170, which lines up with the
// code strip painted below the description.
QRect ItemPromotionScreen::copyButtonRect(const QRect &cell, const PromotionModel &promotion) const
{
    if (promotion.promotionCode.isEmpty())
        return {};
    const QRect tile = tileRect(cell);
    return {tile.right() - kStrip - 4, tile.bottom() - kStrip + 1, kStrip, kStrip};
}

QSize ItemPromotionScreen::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_side, m_side};
}

void ItemPromotionScreen::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast needs the index to come directly from a PromotionsModel; behind a proxy model
    // nothing would be painted.
    const auto *model = qobject_cast<const PromotionsModel *>(index.model());
    const PromotionModel *promotion = model ? model->promotion(index.row()) : nullptr;
    if (!promotion)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect tile = tileRect(option.rect);
    p->fillRect(tile, AppColors::color(kPictureFill));
    const QVariant picture = index.data(Qt::DecorationRole);
    if (picture.isValid()) {
        const QPixmap pm = picture.value<QPixmap>();
        // The whole picture stays visible: one of 400 by 200 becomes 200 by 100 in a tile of 200,
        // with the fill showing above and below.
        QSizeF shown = QSizeF(pm.size()).scaled(QSizeF(tile.size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), shown);
        target.moveCenter(QRectF(tile).center());
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawPixmap(target, pm, QRectF(pm.rect()));
    } else if (model->images()->hasFailed(promotion->imageUrl.value_or(QString()))) {
        // Shown only after a load has failed; while a picture is awaited the tile keeps its plain
        // fill.
        KvGlyphs::paint(*p, KvGlyphs::Glyph::BrokenImage,
                        QRectF(QRectF(tile).center() - QPointF(24, 24), QSizeF(48, 48)),
                        AppColors::color(AppColors::text));
    }

    // The strips over the tile's bottom edge: description, then the code.
    const bool hasCode = !promotion->promotionCode.isEmpty();
    const QColor translucent = AppColors::color(AppColors::glazeStrong);
    // QRect::bottom() is the last row inside the tile, hence the + 1. A tile of 200 at the origin
    // starts its strips at 140 with a code and at 170 without.
    const int stripsTop = tile.bottom() + 1 - (hasCode ? 2 : 1) * kStrip;
    const QRect description(tile.left(), stripsTop, tile.width(), kStrip);
    p->fillRect(description, translucent);
    p->setPen(Qt::black);
    p->setFont(font(14, QFont::Bold));
    // The 12 taken off the eliding width equals the 6 pixel margins on both sides, so the
    // shortened text fits the box it is centred in.
    p->drawText(description.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                QFontMetrics(p->font()).elidedText(promotion->description.value_or(QString()), Qt::ElideRight,
                                                   description.width() - 12));
    if (hasCode) {
        const QRect code(tile.left(), stripsTop + kStrip, tile.width(), kStrip);
        p->fillRect(code, translucent);
        const QRect button = copyButtonRect(option.rect, *promotion);
        const QString caption = QStringLiteral("Codice Sconto") + QStringLiteral(": ");
        const QFont captionFont = font(13, QFont::Normal);
        const QFont codeFont = font(13, QFont::Bold);
        const int captionWidth = QFontMetrics(captionFont).horizontalAdvance(caption);
        const int codeWidth = QFontMetrics(codeFont).horizontalAdvance(promotion->promotionCode);
        const int room = button.left() - code.left() - 8;
        // Caption and code are centred as one group left of the button, never closer than 6 to the
        // edge. With a room of 157 and widths of 90 and 40, the group starts at 13; a long code
        // makes the difference negative and the 6 applies.
        const int start = code.left() + qMax(6, (room - captionWidth - codeWidth) / 2);
        p->setFont(captionFont);
        p->setPen(Qt::black);
        p->drawText(QRect(start, code.top(), captionWidth, kStrip), Qt::AlignLeft | Qt::AlignVCenter, caption);
        p->setFont(codeFont);
        p->setPen(AppColors::color(AppColors::accent));
        // The code gets what is left before the button, less a gap of 2. The box and the eliding
        // use the same width, and qMax keeps it from going negative when the caption alone fills
        // the strip.
        p->drawText(QRect(start + captionWidth, code.top(), qMax(0, button.left() - start - captionWidth - 2), kStrip),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(codeFont).elidedText(promotion->promotionCode, Qt::ElideRight,
                                                      qMax(0, button.left() - start - captionWidth - 2)));
        KvGlyphs::paint(*p, KvGlyphs::Glyph::Copy, QRectF(button).adjusted(6, 6, -6, -6), Qt::black);
    }
    if (option.state & QStyle::State_MouseOver) {
        QColor wash = AppColors::color(AppColors::accent);
        wash.setAlpha(24);
        p->fillRect(tile, wash);
        p->setPen(QPen(AppColors::color(AppColors::accent), 2));
        // A pen 2 wide is centred on its line, so moving the rectangle in by 1 keeps the whole
        // frame inside the tile.
        p->drawRect(QRectF(tile).adjusted(1, 1, -1, -1));
    }
    p->restore();
}

// Only a left release inside the tile is consumed; false for the rest leaves the event to the
// view, moves included, which merely update the cursor here.
bool ItemPromotionScreen::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const auto *promotions = qobject_cast<const PromotionsModel *>(model);
    const PromotionModel *promotion = promotions ? promotions->promotion(index.row()) : nullptr;
    if (!promotion)
        return false;
    if (event->type() == QEvent::MouseMove) {
        setHandCursor(option, tileRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint()));
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *release = static_cast<QMouseEvent *>(event);
    const QPoint pos = release->position().toPoint();
    if (release->button() != Qt::LeftButton || !tileRect(option.rect).contains(pos))
        return false;
    // The copy button lies inside the tile, so it has to be tested before the general tap.
    if (copyButtonRect(option.rect, *promotion).contains(pos))
        Q_EMIT copyRequested(promotion->promotionCode);
    else
        Q_EMIT tapped(index.row());
    return true;
}

// --- active promotion card --------------------------------------------------

QRect ItemActivePromotionScreen::cardRect(const QRect &cell) const
{
    // Taking 4 off leaves a margin of 2 on each side: a tile and cell of 275 by 165 give a card of
    // 271 by 161. Larger cells stop at 275 by 300.
    const int width = qMin(275, qMin(m_tile.width(), cell.width()) - 4);
    const int height = qMin(300, qMin(m_tile.height(), cell.height()) - 4);
    return {cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2, width, height};
}

QRect ItemActivePromotionScreen::orderButtonRect(const QRect &cell) const
{
    const QRect card = cardRect(cell);
    // Anchored to the card's lower right corner: the card of 271 by 161 at 2, 2 puts the button at
    // 132, 115.
    return {card.right() - 20 - 120, card.bottom() - 12 - 35, 120, 35};
}

QSize ItemActivePromotionScreen::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tile;
}

void ItemActivePromotionScreen::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const PromotionsModel *>(index.model());
    const PromotionModel *promotion = model ? model->promotion(index.row()) : nullptr;
    if (!promotion)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the outline 1 wide covers whole pixels and stays inside the card.
    const QRectF card = QRectF(cardRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    p->fillPath(shape, Qt::white);
    p->setPen(QPen(AppColors::color(kItemPromotionScreenBorder), 1));
    p->drawPath(shape);

    const QRect button = orderButtonRect(option.rect);
    const double left = card.left() + 16;
    // The description at the top, as many lines as fit above the rest.
    const QFont descriptionFont = font(15, QFont::Bold);
    p->setFont(descriptionFont);
    p->setPen(Qt::black);
    const double bottomRows = promotion->expirationDate.isEmpty() ? 0 : 26;
    // The height ends 10 above the button, or 36 when a date row needs its 26. With the button at
    // 115 and the card's top at 2.5, that leaves 88.5 or 62.5; qMax stops a very low card from
    // giving a negative height.
    const QRectF description(left, card.top() + 14, qMin(230.0, card.width() - 32),
                             qMax(0.0, button.top() - 10 - bottomRows - card.top() - 14));
    p->drawText(description, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                promotion->description.value_or(QString()));

    const QFont normal = font(13, QFont::Normal);
    if (!promotion->expirationDate.isEmpty()) {
        p->setFont(normal);
        p->setPen(AppColors::color(AppColors::text));
        p->drawText(QRectF(left, button.top() - 8 - 22, card.width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Scadenza: ") + promotion->expirationDate);
    }
    if (!promotion->priceText.isEmpty()) {
        p->setFont(font(14, QFont::Bold));
        p->setPen(AppColors::color(AppColors::accent));
        // The price shares the button's row, so it is cut 4 before the button: with left at 18.5
        // and the button at 132, the width is 109.5 rather than 130.
        const double width = qMin(130.0, button.left() - left - 4);
        p->drawText(QRectF(left, button.top(), width, button.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(p->font()).elidedText(QStringLiteral("Prezzo: ") + promotion->priceText,
                                                        Qt::ElideRight, width));
    }
    pill(*p, button, KvGlyphs::Glyph::CartOutline, QStringLiteral("ORDINA"));
    p->restore();
}

bool ItemActivePromotionScreen::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *promotions = qobject_cast<const PromotionsModel *>(model);
    const PromotionModel *promotion = promotions ? promotions->promotion(index.row()) : nullptr;
    if (!promotion)
        return false;
    if (event->type() == QEvent::MouseMove) {
        setHandCursor(option,
                      orderButtonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint()));
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *release = static_cast<QMouseEvent *>(event);
    if (release->button() != Qt::LeftButton || !orderButtonRect(option.rect).contains(release->position().toPoint()))
        return false;
    // The signal fires even without a product id, so receivers must be ready for 0.
    Q_EMIT orderRequested(promotion->idProduct.value_or(0));
    return true;
}
