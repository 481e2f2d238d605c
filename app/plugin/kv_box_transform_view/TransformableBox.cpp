/*
 * Draws the border and arranges the content, its drag area and the eight handles around the
 * rectangle held by the controller. Pointer gestures arrive through the callbacks set in
 * wireDrag() and wireResize(), go to the controller, and the result is reported to the owner. The
 * box doesn't lay itself out again after a step: that happens when the owner calls setSettings(),
 * which passes changed values to the controller and then runs layoutFromController().
 * m_acceptingGesture is shared by the content and all handles.
 */
#include "plugin/kv_box_transform_view/TransformableBox.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QPainter>
#include <QtMath>

namespace {

// Clips the content to the inside of the border.
class ContentFrame : public QGraphicsItem {
public:
    explicit ContentFrame(QGraphicsItem *parent) : QGraphicsItem(parent)
    {
        // The shape defaults to the bounding rectangle, so setSize() also decides where the
        // content is cut off.
        setFlag(ItemClipsChildrenToShape);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    void setSize(const QSizeF &s)
    {
        prepareGeometryChange();
        m_size = s;
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { }

private:
    QSizeF m_size;
};

// The pan detector over the content; a secondary click asks for the menu.
class ContentPanArea : public KvPanArea {
public:
    using KvPanArea::KvPanArea;
    std::function<void(const QPoint &)> onContextMenu;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override
    {
        if (onContextMenu) {
            onContextMenu(event->screenPos());
            event->accept();
        } else {
            event->ignore();
        }
    }
};

constexpr HandlePosition::Value kCornerOrder[4] = {HandlePosition::topLeft, HandlePosition::topRight,
                                                   HandlePosition::bottomLeft, HandlePosition::bottomRight};
constexpr HandlePosition::Value kSideOrder[4] = {HandlePosition::top, HandlePosition::bottom, HandlePosition::left,
                                                 HandlePosition::right};

} // namespace

TransformableBox::TransformableBox(const TransformableBoxSettings &settings, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_settings(settings)
{
    // Parented to the box, which deletes it. It has to exist before layoutFromController() reads
    // the rectangle and angle from it.
    m_controller = new TransformableBoxController(settings.rect, settings.clampingRect, settings.chooseResizeMode,
                                                  settings.angle, this);
    setAcceptedMouseButtons(Qt::NoButton);

    // Stacking follows creation order: content, then corners, then sides, so
    // a handle always wins over the content where they overlap.
    m_contentFrame = new ContentFrame(this);
    auto *pan = new ContentPanArea(this);
    m_contentArea = pan;
    wireDrag(m_contentArea);
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = new CornerHandleWidget(kCornerOrder[i], this);
        wireResize(m_corners[i]);
    }
    for (int i = 0; i < 4; ++i) {
        m_sides[i] = new SideHandleWidget(kSideOrder[i], this);
        // The top handle drives the same drag as the content; the controller decides from the
        // press position whether it moves or rotates.
        if (kSideOrder[i] == HandlePosition::top)
            wireDrag(m_sides[i]);
        else
            wireResize(m_sides[i]);
    }
    layoutFromController();
}

TransformableBox::~TransformableBox() = default;

// Returns null for a position that is neither a corner nor a side.
HandleAreaBase *TransformableBox::handleArea(HandlePosition handle) const
{
    for (auto *c : m_corners)
        if (c->handlePosition() == handle)
            return c;
    for (auto *s : m_sides)
        if (s->handlePosition() == handle)
            return s;
    return nullptr;
}

void TransformableBox::setSettings(const TransformableBoxSettings &next)
{
    // The new values are compared with the last settings, not with the controller's state. An
    // owner that hands back an unchanged rect therefore doesn't reset the rectangle a gesture has
    // reached, as long as the clamping rectangle stays the same too.
    const TransformableBoxSettings previous = m_settings;
    m_settings = next;
    if (next.rect != previous.rect)
        m_controller->setRect(next.rect);
    if (next.angle != previous.angle)
        m_controller->setAngle(next.angle);
    // Operations cannot be compared; taking the new one is the same as
    // taking it only when it differs.
    m_controller->setChooseResizeMode(next.chooseResizeMode);
    if (next.clampingRect != previous.clampingRect) {
        // This call already refits position and then size; the extra position pass below works on
        // the rectangle the size step left.
        m_controller->setClampingRect(next.clampingRect);
        m_controller->recalculatePosition();
    }
    layoutFromController();
}

void TransformableBox::layoutFromController()
{
    const QRectF rect = m_controller->rect();
    const double s = m_settings.handleSize;
    const double w = rect.width();
    const double h = rect.height();

    prepareGeometryChange();
    m_boxSize = QSizeF(w, h);
    // The item reaches half a handle beyond the box on each side, so the box starts at (s/2, s/2)
    // in item coordinates. For rect (100, 50, 200, 80) and s 24 the item sits at (88, 38) and
    // turns about (112, 52), which is (200, 90) in the parent: the centre of rect. Rotation thus
    // leaves the box's centre in place.
    setPos(rect.left() - s / 2, rect.top() - s / 2);
    setTransformOriginPoint((w + s) / 2, (h + s) / 2);
    setRotation(qRadiansToDegrees(m_controller->angle()));

    // With s 24 the content starts at (16, 16), and a box of 200 by 80 leaves it 192 by 72. The
    // drag area gets the same rectangle.
    const QPointF contentPos(s / 2 + kBorderWidth, s / 2 + kBorderWidth);
    const QSizeF contentSize(qMax(0.0, w - 2 * kBorderWidth), qMax(0.0, h - 2 * kBorderWidth));
    static_cast<ContentFrame *>(m_contentFrame)->setSize(contentSize);
    m_contentFrame->setPos(contentPos);
    // An owner may hand back the item it gave last time; only a replaced
    // item is deleted.
    QGraphicsItem *next = m_settings.buildContent ? m_settings.buildContent(rect, m_controller->flip()) : nullptr;
    if (m_content != next)
        delete m_content;
    m_content = next;
    if (m_content)
        m_content->setParentItem(m_contentFrame);
    m_contentArea->setPos(contentPos);
    m_contentArea->setAreaSize(contentSize);
    static_cast<ContentPanArea *>(m_contentArea)->onContextMenu = m_settings.onContextMenu;

    // A handle that is enabled but not visible still takes the pointer, just without a look; one
    // that is visible but not enabled is drawn and lets the pointer through. Only a handle in
    // neither set is hidden altogether.
    auto placed = [this](HandlePosition p) {
        return m_settings.enabledHandles.contains(p) || m_settings.visibleHandles.contains(p);
    };
    auto setupHandle = [&](HandleAreaBase *area, const QPointF &pos, const QSizeF &size,
                           const HandleAreaBase::LookBuilder &look) {
        const HandlePosition p = area->handlePosition();
        area->setVisible(placed(p));
        area->setPos(pos);
        area->setup(s, size, look, m_settings.enabledHandles.contains(p), m_settings.visibleHandles.contains(p));
    };
    for (auto *c : m_corners) {
        QPointF pos;
        switch (c->handlePosition()) {
        case HandlePosition::topLeft:
            pos = {0, 0};
            break;
        case HandlePosition::topRight:
            // Each square is centred on its box corner: with w 200 and s 24 this one covers x 200
            // to 224, and its middle, 212, is the box's right edge in item coordinates.
            pos = {w, 0};
            break;
        case HandlePosition::bottomLeft:
            pos = {0, h};
            break;
        default:
            pos = {w, h};
            break;
        }
        setupHandle(c, pos, QSizeF(s, s), m_settings.buildCornerHandle);
    }
    for (auto *side : m_sides) {
        switch (side->handlePosition()) {
        case HandlePosition::top:
            // Side areas fill the gap between two corners: w 200 and s 24 leave a length of 176.
            // It turns negative in a box smaller than a handle, and setAreaSize() makes that 0.
            setupHandle(side, {s, 0}, QSizeF(w - s, s), m_settings.buildSideHandle);
            break;
        case HandlePosition::bottom:
            setupHandle(side, {s, h}, QSizeF(w - s, s), m_settings.buildSideHandle);
            break;
        case HandlePosition::left:
            setupHandle(side, {0, s}, QSizeF(s, h - s), m_settings.buildSideHandle);
            break;
        default:
            setupHandle(side, {w, s}, QSizeF(s, h - s), m_settings.buildSideHandle);
            break;
        }
    }
    update();
}

QRectF TransformableBox::boundingRect() const
{
    const double s = m_settings.handleSize;
    return QRectF(0, 0, m_boxSize.width() + s, m_boxSize.height() + s);
}

void TransformableBox::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double s = m_settings.handleSize;
    const QRectF box(s / 2, s / 2, m_boxSize.width(), m_boxSize.height());
    // The border lies inside the box, so the pen runs half a width in.
    const double half = kBorderWidth / 2;
    painter->setPen(QPen(QColor::fromRgba(kBorderColor), kBorderWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    // A pen of width 4 running 2 inside the edge covers 0 to 4, ending where the content begins.
    painter->drawRect(box.adjusted(half, half, -half, -half));
}

void TransformableBox::wireDrag(KvPanArea *area)
{
    KvPanArea::Callbacks cb;
    cb.start = [this](const QPointF &p) {
        m_acceptingGesture = true;
        m_controller->onDragStart(p);
    };
    cb.update = [this](const KvPointerStep &step) {
        if (!m_acceptingGesture)
            return;
        const UIMoveResult result = m_controller->onDragUpdate(step.localPosition);
        // The angle is read after the controller's step, so a rotation reports its new value.
        if (m_settings.onChanged)
            m_settings.onChanged(result, step, m_controller->angle());
    };
    cb.end = [this](const KvPointerEnd &end) {
        if (!m_acceptingGesture)
            return;
        m_acceptingGesture = false;
        m_controller->onDragEnd();
        if (m_settings.onDragEnd)
            m_settings.onDragEnd(end);
    };
    // The owner's onDragEnd isn't called for a lost gesture, though it has had the steps through
    // onChanged. The controller must still be told, because its own onDragEnd() clears the
    // rotating flag.
    cb.cancel = [this]() {
        if (!m_acceptingGesture)
            return;
        m_acceptingGesture = false;
        m_controller->onDragEnd();
    };
    area->setCallbacks(std::move(cb));
}

void TransformableBox::wireResize(HandleAreaBase *area)
{
    const HandlePosition handle = area->handlePosition();
    KvPanArea::Callbacks cb;
    cb.start = [this](const QPointF &p) {
        m_acceptingGesture = true;
        m_controller->onResizeStart(p);
    };
    // The handle is captured because a pointer step doesn't say which area it came from.
    cb.update = [this, handle](const KvPointerStep &step) {
        if (!m_acceptingGesture)
            return;
        const UIResizeResult result = m_controller->onResizeUpdate(step.localPosition, handle);
        if (m_settings.onChanged)
            m_settings.onChanged(result, step, m_controller->angle());
    };
    cb.end = [this, handle](const KvPointerEnd &end) {
        if (!m_acceptingGesture)
            return;
        m_acceptingGesture = false;
        m_controller->onResizeEnd();
        if (m_settings.onResizeEnd)
            m_settings.onResizeEnd(handle, end);
    };
    cb.cancel = [this]() {
        if (!m_acceptingGesture)
            return;
        m_acceptingGesture = false;
        m_controller->onResizeEnd();
    };
    area->setCallbacks(std::move(cb));
}
