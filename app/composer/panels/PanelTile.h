#pragma once

#include "composer/ComposerMime.h"
#include "theme/AppColors.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class ImagePlaceHolder;

// One catalogue tile of a content panel (a layout, a background, a design
// item): its picture on white with a thin grey border, a double tap that runs
// the panel's own action, and a drag that carries the tile's record to the
// page. Pictures come through the image cache, and only from addresses the
// panels may load (panelimages::allowedAddress).
class PanelTile : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QSize size{90, 90};
        QColor background = Qt::white;
        QColor border = AppColors::color(AppColors::edge);
        // The dragged image: the tile at this opacity.
        double dragOpacity = 0.5;
    };

    PanelTile(const QString &address, composermime::Payload payload, std::function<void()> onDoubleTap, Options options,
              QWidget *parent = nullptr);

    // The address the picture is loaded from; "" when none may be loaded.
    QString shownAddress() const { return m_address; }
    const composermime::Payload &payload() const { return m_payload; }
    // What a drag of this tile carries, with the grabbed point.
    QMimeData *dragData(QPoint hotspot) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_address;
    composermime::Payload m_payload;
    std::function<void()> m_onDoubleTap;
    Options m_options;
    QPoint m_pressAt;
    bool m_pressed = false;
    ImagePlaceHolder *m_image = nullptr;
    QPixmap m_local;
};
