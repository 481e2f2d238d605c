#pragma once

#include <QObject>
#include <QRectF>
#include <QSize>

#include <optional>

// The state of the crop view: the loaded image's size, the crop rectangle in
// image pixels and the aspect ratio it is held to (none: a free shape).
class KvCropController : public QObject {
    Q_OBJECT
public:
    explicit KvCropController(std::optional<double> aspectRatio = std::nullopt, QObject *parent = nullptr);

    std::optional<double> aspectRatio() const { return m_ratio; }
    // None until the image is loaded.
    std::optional<QSize> imageSize() const { return m_imageSize; }
    QRectF cropRect() const { return m_rect; }

    // The crop as fractions (0 to 1) of the image: left, top, right, bottom.
    QRectF crop() const;

    // A new image starts with the largest centred crop of the held shape.
    void setImageSize(const QSize &size);
    // Kept inside the image; a held shape shrinks the rectangle around its
    // centre to that shape.
    void setCropSize(const QRectF &rect);
    void setAspectRatio(std::optional<double> ratio);

    // Gestures of the view, in image pixels.
    void moveBy(const QPointF &delta);
    // Drags one corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left)
    // to `point`, the opposite corner staying where it is.
    void dragCorner(int corner, const QPointF &point);

Q_SIGNALS:
    void changed();

private:
    QRectF bounds() const;
    QRectF held(QRectF rect) const;

    std::optional<double> m_ratio;
    std::optional<QSize> m_imageSize;
    QRectF m_rect;
};
