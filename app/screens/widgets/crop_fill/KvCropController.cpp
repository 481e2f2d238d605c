/*
 * Keeps the crop rectangle in image pixels and passes every change of it through one rule: inside
 * the image and, when a ratio is set, of that shape. A new image, a new rectangle or a new ratio
 * goes through `held`, while the two gestures keep the rule with their own arithmetic. The image
 * size comes first: until it is set, `bounds` is empty, `held` returns its input unchanged and
 * corner drags are ignored.
 */
#include "screens/widgets/crop_fill/KvCropController.h"

#include <algorithm>

namespace {

constexpr double kMinSide = 8;

} // namespace

KvCropController::KvCropController(std::optional<double> aspectRatio, QObject *parent)
    : QObject(parent), m_ratio(aspectRatio)
{ }

QRectF KvCropController::bounds() const
{
    return m_imageSize ? QRectF(QPointF(0, 0), QSizeF(*m_imageSize)) : QRectF();
}

QRectF KvCropController::crop() const
{
    // With no image or an empty rectangle the answer is the whole image. Otherwise, on a 1000 x
    // 800 image, a crop from (100, 200) to (600, 600) gives 0.1, 0.25, 0.6, 0.75.
    const QRectF b = bounds();
    if (b.isEmpty() || m_rect.isEmpty())
        return QRectF(0, 0, 1, 1);
    return QRectF(QPointF(m_rect.left() / b.width(), m_rect.top() / b.height()),
                  QPointF(m_rect.right() / b.width(), m_rect.bottom() / b.height()));
}

QRectF KvCropController::held(QRectF rect) const
{
    const QRectF b = bounds();
    if (b.isEmpty())
        return rect;
    rect = rect.normalized().intersected(b);
    // A rectangle wholly outside the image falls back to the full image.
    if (rect.isEmpty())
        rect = b;
    if (m_ratio && *m_ratio > 0) {
        const QPointF centre = rect.center();
        double w = rect.width();
        double h = rect.height();
        // The side that is too long is cut, so the result never leaves the rectangle it came from:
        // 4000 x 3000 held to 1.5 becomes 4000 x 2666.7.
        if (w / h > *m_ratio)
            w = h * *m_ratio;
        else
            h = w / *m_ratio;
        rect = QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
    }
    return rect;
}

void KvCropController::setImageSize(const QSize &size)
{
    m_imageSize = size;
    m_rect = held(bounds());
    Q_EMIT changed();
}

void KvCropController::setCropSize(const QRectF &rect)
{
    m_rect = held(rect);
    Q_EMIT changed();
}

void KvCropController::setAspectRatio(std::optional<double> ratio)
{
    m_ratio = ratio;
    // Starts from the current crop, so a change of shape can shrink it but not grow it.
    m_rect = held(m_rect.isEmpty() ? bounds() : m_rect);
    Q_EMIT changed();
}

void KvCropController::moveBy(const QPointF &delta)
{
    const QRectF b = bounds();
    QRectF moved = m_rect.translated(delta);
    // The position is clamped, not the size: a crop pushed against an edge stops there whole.
    moved.moveLeft(std::clamp(moved.left(), b.left(), b.right() - moved.width()));
    moved.moveTop(std::clamp(moved.top(), b.top(), b.bottom() - moved.height()));
    m_rect = moved;
    Q_EMIT changed();
}

void KvCropController::dragCorner(int corner, const QPointF &point)
{
    const QRectF b = bounds();
    if (b.isEmpty())
        return;
    const QPointF anchor = corner == 0 ? m_rect.bottomRight()
        : corner == 1                  ? m_rect.bottomLeft()
        : corner == 2                  ? m_rect.topLeft()
                                       : m_rect.topRight();
    const QPointF p(std::clamp(point.x(), b.left(), b.right()), std::clamp(point.y(), b.top(), b.bottom()));
    double w = std::max(kMinSide, std::abs(p.x() - anchor.x()));
    double h = std::max(kMinSide, std::abs(p.y() - anchor.y()));
    if (m_ratio && *m_ratio > 0) {
        // The shorter side grows to the shape: 300 x 100 at 1.5 becomes 300 x 200. With only 150
        // pixels of room below, the scale further down is 0.75 and the result 225 x 150.
        if (w / h > *m_ratio)
            h = w / *m_ratio;
        else
            w = h * *m_ratio;
    }
    // The corner fixes the side of the anchor on which the crop lies, so it does not flip when the
    // pointer crosses the anchor.
    const double sx = (corner == 1 || corner == 2) ? 1 : -1;
    const double sy = (corner == 2 || corner == 3) ? 1 : -1;
    // Held shapes that would leave the image shrink back inside it.
    const double roomX = sx > 0 ? b.right() - anchor.x() : anchor.x() - b.left();
    const double roomY = sy > 0 ? b.bottom() - anchor.y() : anchor.y() - b.top();
    const double scale = std::min({1.0, roomX / w, roomY / h});
    w *= scale;
    h *= scale;
    m_rect = QRectF(anchor, QPointF(anchor.x() + sx * w, anchor.y() + sy * h)).normalized();
    Q_EMIT changed();
}
