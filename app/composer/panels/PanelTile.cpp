/*
 * Shows one picture and turns mouse input into either a queued double-tap action or a drag of the
 * tile's payload. The constructor filters the address, then decodes a local file into m_local,
 * which paintEvent() draws, or leaves any other address to a child ImagePlaceHolder. A refused
 * address leaves an empty tile that can still be dragged and double-tapped.
 */
#include "composer/panels/PanelTile.h"

#include "composer/panels/PanelCommon.h"
#include "composer/panels/PanelImages.h"
#include "generik_widget/ImagePlaceHolder.h"

#include <QApplication>
#include <QDrag>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

PanelTile::PanelTile(const QString &address, composermime::Payload payload, std::function<void()> onDoubleTap,
                     Options options, QWidget *parent)
    : QWidget(parent),
      m_address(panelimages::allowedAddress(address)),
      m_payload(std::move(payload)),
      m_onDoubleTap(std::move(onDoubleTap)),
      m_options(options)
{
    setFixedSize(m_options.size);
    setCursor(Qt::OpenHandCursor);
    if (m_address.isEmpty())
        return;
    if (panelimages::isLocalFile(m_address)) {
        QImageReader reader(m_address);
        const QSize full = reader.size();
        // Scales while reading, with 2 px left free on each side: in a 90 x 90 tile, a 1720 x 860
        // picture is read at 86 x 43.
        if (full.isValid())
            reader.setScaledSize(full.scaled(m_options.size - QSize(4, 4), Qt::KeepAspectRatio));
        m_local = QPixmap::fromImage(reader.read());
        return;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_image = new ImagePlaceHolder(m_address, 0, 0, this);
    // Lets presses, moves and double clicks reach the tile beneath the picture.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_image);
}

QMimeData *PanelTile::dragData(QPoint hotspot) const
{
    return composermime::encode(m_payload, hotspot);
}

void PanelTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_options.background);
    if (!m_local.isNull()) {
        const QSize s = m_local.size();
        p.drawPixmap((width() - s.width()) / 2, (height() - s.height()) / 2, m_local);
    }
    p.setPen(QPen(m_options.border, 1));
    // A 1 px outline is drawn one pixel beyond the rectangle's width and height, so without this
    // the right and bottom edges would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PanelTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position().toPoint();
        m_pressed = true;
    }
    QWidget::mousePressEvent(event);
}

void PanelTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec(), which blocks until the drop, so one press starts at most one drag.
    m_pressed = false;
    // The tile stays in place; a faded copy follows the pointer, held where
    // it was grabbed. A drag that ends nowhere does nothing.
    const QPixmap shot = grab();
    QPixmap faded(shot.size());
    faded.setDevicePixelRatio(shot.devicePixelRatio());
    faded.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the drag.
        QPainter p(&faded);
        p.setOpacity(m_options.dragOpacity);
        p.drawPixmap(0, 0, shot);
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(dragData(m_pressAt));
    drag->setPixmap(faded);
    drag->setHotSpot(m_pressAt);
    drag->exec(Qt::CopyAction);
}

void PanelTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here, and moving on with the button held must not
    // start a drag.
    m_pressed = false;
    // After this event: the action may rebuild the panel that holds the tile.
    if (event->button() == Qt::LeftButton && m_onDoubleTap)
        panelcommon::later(this, m_onDoubleTap);
}
