#pragma once

#include <QColor>
#include <QGraphicsItem>

#include <optional>

#include "plugin/kv_box_transform/BoxEnums.h"

// Fill, border and corner radius of a handle's square.
struct HandleDecoration {
    QColor fill;
    QColor borderColor;
    double borderWidth = 0.0;
    double radius = 0.0;
};

// The ready-made handle look, centred on its own origin: a decorated square
// of the given size, except the top handle, which is always the rotate button.
class DefaultCornerHandle : public QGraphicsItem {
public:
    DefaultCornerHandle(HandlePosition handle, std::optional<HandleDecoration> decoration, double size,
                        QGraphicsItem *parent = nullptr);

    HandlePosition handle() const { return m_handle; }
    double drawnSize() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static constexpr double kRotateButtonSize = 20.0;

private:
    void paintRotateButton(QPainter *painter) const;

    HandlePosition m_handle;
    std::optional<HandleDecoration> m_decoration;
    double m_size;
};
