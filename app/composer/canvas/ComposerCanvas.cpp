#include "composer/canvas/ComposerCanvas.h"

#include "composer/ComposerGeometryCheck.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/models/LayoutOfPage.h"
#include "composer/widgets/ImageMask.h"
#include "plugin/kv_box_transform_view/TransformableBox.h"
#include "screens/widgets/common/KvLowQualityDialog.h"
#include "theme/AppColors.h"
#include "theme/KvAssets.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAddress.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvIds.h"
#include "utils/KvPictureRelease.h"

#include <QGraphicsScene>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QBackingStore>
#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyleOptionGraphicsItem>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

// ---------------------------------------------------------------------------

namespace {

// One paint of a canvas view under way: once it has spent its share of the
// frame on making pictures, the pieces still without one wait for the next
// turn (they are drawn from their picture, the same pixels, when it is
// made).
struct CanvasPaintShare {
    QElapsedTimer clock;
    int made = 0;
    bool makesNone = false;
    std::vector<QPointer<ComposerCanvasItem>> deferred;
};

CanvasPaintShare *s_canvasPaintShare = nullptr;
// Pictures made away from a paint wait at most this long to be shown.
constexpr qint64 kShowMadePicturesWithinMs = 16;
qint64 s_canvasPaintShareNs = ComposerCanvas::kDefaultPaintShareNs;

} // namespace

void ComposerCanvas::setPaintShareNs(qint64 ns)
{
    s_canvasPaintShareNs = ns;
}

ComposerCanvasItem::ComposerCanvasItem(QString key, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_key(std::move(key))
{ }

void ComposerCanvasItem::setContent(const QSizeF &size, const QMarginsF &outside, const QByteArray &signature,
                                    Render render)
{
    m_render = std::move(render);
    // A picture still awaited is asked for again: it may have come meanwhile.
    if (size == m_size && outside == m_outside && signature == m_signature && !m_cache.isNull() && m_waits.isEmpty())
        return;
    if (size != m_size || outside != m_outside)
        prepareGeometryChange();
    m_size = size;
    m_outside = outside;
    m_signature = signature;
    dropPicture();
    update();
}

void ComposerCanvasItem::pictureArrived(const QString &address)
{
    if (!m_waits.contains(address))
        return;
    dropPicture();
    update();
}

void ComposerCanvasItem::redraw()
{
    dropPicture();
    update();
}

void ComposerCanvasItem::dropPicture()
{
    if (!m_cache.isNull())
        m_spare = std::move(m_cache);
    m_cache = QPixmap();
}

QRectF ComposerCanvasItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size).marginsAdded(m_outside);
}

bool ComposerCanvasItem::fitsPicture(qreal dpr) const
{
    // A picture this large would take gigabytes and minutes to fill (a page
    // without a size, an element far larger than its page): it is left out,
    // and the editor names its page when it opens.
    const QRectF bounds = boundingRect();
    return bounds.width() * dpr <= geometrycheck::kMaxPictureSide
        && bounds.height() * dpr <= geometrycheck::kMaxPictureSide;
}

bool ComposerCanvasItem::needsPicture(qreal dpr) const
{
    return m_render && !m_size.isEmpty() && (m_cache.isNull() || m_cacheDpr != dpr) && fitsPicture(dpr);
}

// A painter on the item's picture, or on a dry run of it: the same hints and
// the same place, so both resample the same pixels.
void ComposerCanvasItem::setUpPicturePainter(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(-boundingRect().topLeft());
}

void ComposerCanvasItem::makePicture(qreal dpr)
{
    const QRectF bounds = boundingRect();
    const QSize pixels = (bounds.size() * dpr).toSize() + QSize(1, 1);
    QPixmap pm = m_spare.size() == pixels ? std::exchange(m_spare, QPixmap()) : QPixmap(pixels);
    m_spare = QPixmap();
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    setUpPicturePainter(p);
    m_waits.clear();
    m_render(p, m_waits);
    p.end();
    m_cache = pm;
    m_cacheDpr = dpr;
    ++m_renders;
}

void ComposerCanvasItem::listResamplings(qreal dpr, std::vector<scaledparts::Job> &jobs) const
{
    if (!m_render)
        return;
    // The picture's painter on a single pixel: what it draws without
    // resampling costs next to nothing there.
    QImage dry(1, 1, QImage::Format_ARGB32_Premultiplied);
    dry.setDevicePixelRatio(dpr);
    QPainter p(&dry);
    setUpPicturePainter(p);
    const scaledparts::Listing listing(jobs);
    QSet<QString> waits;
    m_render(p, waits);
}

namespace {

void drawPicture(QPainter &painter, const QPointF &at, const QPixmap &picture)
{
    painter.drawPixmap(at, picture);
}

void drawPicture(QPainter &painter, const QPointF &at, const QImage &picture)
{
    painter.drawImage(at, picture);
}

// The picture was made at the device's pixels: where the view only moves
// it, it is put down on whole device pixels as it is. Resampling it at a
// fraction of a pixel would gain nothing visible, and Qt splits that work
// over its shared thread pool while the UI thread waits (seconds of waiting
// across a page when the processor is busy).
template <class Picture> void putDownPicture(QPainter &painter, const QRectF &bounds, qreal dpr, const Picture &picture)
{
    const QTransform &t = painter.worldTransform();
    if (t.type() <= QTransform::TxTranslate) {
        const QPointF device = t.map(bounds.topLeft()) * dpr;
        const QPointF aligned(std::round(device.x()) / dpr, std::round(device.y()) / dpr);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setWorldTransform(QTransform());
        drawPicture(painter, aligned, picture);
        painter.restore();
        return;
    }
    drawPicture(painter, bounds.topLeft(), picture);
}

} // namespace

void ComposerCanvasItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    if (!m_render || m_size.isEmpty())
        return;
    const qreal dpr = painter->device() ? std::max<qreal>(1.0, painter->device()->devicePixelRatioF()) : 1.0;
    const QRectF bounds = boundingRect();
    if (!fitsPicture(dpr))
        return;
    if (m_cache.isNull() || m_cacheDpr != dpr) {
        // Only the window's own frames are drawn in turns: a picture of the
        // widget (a grab, a render) is taken whole.
        const QPaintEngine *engine = painter->paintEngine();
        QBackingStore *store = widget ? widget->backingStore() : nullptr;
        const bool toScreen = engine && store && engine->paintDevice() == store->paintDevice();
        // Each paint makes one picture at least, so the page gets drawn;
        // in a preview run the next turns make them all, so that no step
        // holds the screen for a picture and the page's drawing too.
        if (s_canvasPaintShare && toScreen
            && (s_canvasPaintShare->makesNone
                || (s_canvasPaintShare->made > 0 && s_canvasPaintShare->clock.nsecsElapsed() > s_canvasPaintShareNs))) {
            s_canvasPaintShare->deferred.emplace_back(this);
            return;
        }
        if (s_canvasPaintShare)
            ++s_canvasPaintShare->made;
        makePicture(dpr);
    }
    putDownPicture(*painter, bounds, dpr, m_cache);
}

void ComposerCanvasItem::putDown(QPainter &painter, const QRectF &bounds, qreal dpr, const QImage &picture)
{
    putDownPicture(painter, bounds, dpr, picture);
}

QImage ComposerCanvasItem::picture(qreal dpr, bool &pending) const
{
    pending = false;
    if (!m_render || m_size.isEmpty() || !fitsPicture(dpr))
        return {};
    pending = m_cache.isNull() || m_cacheDpr != dpr;
    return pending ? QImage() : m_cache.toImage();
}

// ---------------------------------------------------------------------------

namespace {

// `rect` of `painter`'s units on its device's pixels: every pixel it touches,
// or (`inner`) only those it covers whole. None where the painter turns or
// shears.
std::optional<QRect> onDevicePixels(const QPainter &painter, const QRectF &rect, bool inner = false)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale)
        return std::nullopt;
    const QRectF mapped = device.mapRect(rect);
    if (!inner)
        return mapped.toAlignedRect();
    return QRect(QPoint(int(std::ceil(mapped.left())), int(std::ceil(mapped.top()))),
                 QPoint(int(std::floor(mapped.right())) - 1, int(std::floor(mapped.bottom())) - 1));
}

// Fills `pixels` of the painter's device with `brush`, without
// antialiasing: Qt's painter takes an antialiased fill through its general
// rasteriser, several times the cost of a plain one.
void fillPixels(QPainter &p, const QRegion &pixels, const QBrush &brush)
{
    const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setWorldTransform(QTransform());
    for (const QRect &r : pixels)
        p.fillRect(QRectF(QPointF(r.topLeft()) / ratio, QSizeF(r.size()) / ratio), brush);
    p.restore();
}

// True where `widget` (the view's viewport, painting to the screen or into a
// picture of itself) has filled its area with `brush` before the view
// paints: what would fill it again with the same brush draws nothing new.
// Qt hands large fills to its shared thread pool and waits for them, and on
// a busy machine those waits hold the screen up.
bool filledWith(const QWidget *widget, const QBrush &brush)
{
    if (!widget || !widget->autoFillBackground() || brush.style() != Qt::SolidPattern || !brush.isOpaque())
        return false;
    const QBrush &own = widget->palette().brush(widget->backgroundRole());
    return own.style() == Qt::SolidPattern && own.color() == brush.color();
}

} // namespace

// The page container: white with a 1-pixel black border; its children are
// clipped to it.
class PageRectItem : public QGraphicsItem {
public:
    PageRectItem() { setFlag(ItemClipsChildrenToShape); }
    void setSize(const QSizeF &size)
    {
        // The same size again leaves the screen as it is.
        if (size == m_size)
            return;
        prepareGeometryChange();
        m_size = size;
    }
    // Where the page is drawn onto white (a page preview's blank), its own
    // white is left out.
    void setOnWhite(bool onWhite) { m_onWhite = onWhite; }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(boundingRect());
        return path;
    }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *widget) override
    {
        if (m_onWhite || filledWith(widget, QBrush(Qt::white)))
            return;
        // Every pixel the page touches is filled whole: it lies on the
        // view's white, which leaves out the pixels the page covers whole.
        if (const std::optional<QRect> pixels = onDevicePixels(*p, boundingRect()))
            fillPixels(*p, QRegion(*pixels), QBrush(Qt::white));
        else
            p->fillRect(boundingRect(), Qt::white);
    }

private:
    QSizeF m_size;
    bool m_onWhite = false;
};

// The 1-pixel black border lies over everything the page holds.
namespace {

class PageBorderItem : public QGraphicsItem {
public:
    explicit PageBorderItem(QGraphicsItem *parent) : QGraphicsItem(parent)
    {
        setZValue(1e6);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    void setSize(const QSizeF &size)
    {
        // The same size again leaves the screen as it is.
        if (size == m_size)
            return;
        prepareGeometryChange();
        m_size = size;
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override { drawPageBorder(*p, m_size); }
    static void drawPageBorder(QPainter &p, const QSizeF &size)
    {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    }

private:
    QSizeF m_size;
};

PageBorderItem *s_unusedBorder = nullptr; // keeps the type's vtable emitted once

QByteArray sigOf(std::initializer_list<double> numbers, std::initializer_list<QString> texts = {})
{
    QByteArray b;
    for (double n : numbers)
        b.append(reinterpret_cast<const char *>(&n), sizeof n);
    for (const QString &t : texts) {
        b.append(t.toUtf8());
        b.append('\0');
    }
    return b;
}

// The editor draws the photos from thumbnails decoded at the size they are
// drawn; a preview run draws them from the whole decode, so the stored page
// previews keep their pixels.
bool drawsAtDrawnSize(const ComposerCanvas::Context &context)
{
    return context.previewMode == PreviewRun::None;
}

// The editing controls on the page (delete buttons and icons, selection and
// multi-selection marks, the background's highlight, guides) are the
// editor's: a preview run captures the page alone.
bool drawsControls(const ComposerCanvas::Context &context)
{
    return context.previewMode == PreviewRun::None;
}

bool isBlank(const std::optional<QString> &s)
{
    return !s || s->isEmpty();
}

} // namespace

ComposerCanvas::ComposerCanvas(QWidget *parent) : QGraphicsView(parent)
{
    (void)s_unusedBorder;
    m_scene = new QGraphicsScene(this);
    setScene(m_scene);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(Qt::white);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // One rectangle around all that changed: under a clip of several
    // rectangles Qt's painter draws every picture through its generic path,
    // split over its shared thread pool while the UI thread waits (the waits
    // that made a drag stutter on a busy machine).
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setCacheMode(QGraphicsView::CacheNone);
    m_page = new PageRectItem();
    m_scene->addItem(m_page);
    auto *border = new PageBorderItem(m_page);
    border->setData(0, QStringLiteral("border"));
    connect(&ComposerImageStore::instance(), &ComposerImageStore::pictureReady, this, &ComposerCanvas::onPictureReady);
}

ComposerCanvas::~ComposerCanvas() = default;

void ComposerCanvas::drawBackground(QPainter *painter, const QRectF &rect)
{
    const std::optional<QRect> exposed = onDevicePixels(*painter, rect);
    if (backgroundBrush().style() != Qt::SolidPattern || !backgroundBrush().isOpaque() || !exposed) {
        QGraphicsView::drawBackground(painter, rect);
        return;
    }
    if (filledWith(viewport(), backgroundBrush()))
        return;
    // The page fills its own pixels: the pixels it covers whole are not
    // filled twice.
    QRegion pixels(*exposed);
    if (m_page->isVisible())
        if (const std::optional<QRect> page = onDevicePixels(*painter, m_page->sceneBoundingRect(), true))
            pixels -= *page;
    fillPixels(*painter, pixels, backgroundBrush());
}

void ComposerCanvas::paintEvent(QPaintEvent *event)
{
    CanvasPaintShare share;
    share.clock.start();
    share.makesNone = m_context.previewMode != PreviewRun::None;
    CanvasPaintShare *const outer = std::exchange(s_canvasPaintShare, &share);
    QGraphicsView::paintEvent(event);
    s_canvasPaintShare = outer;
    for (QPointer<ComposerCanvasItem> &item : share.deferred)
        if (std::find(m_leftToMake.begin(), m_leftToMake.end(), item) == m_leftToMake.end())
            m_leftToMake.push_back(std::move(item));
    m_drawingPage = !m_leftToMake.empty();
    if (!m_drawingPage) {
        Q_EMIT pageDrawn();
        return;
    }
    // The next turns make the rest; asking from inside this paint would
    // only merge into it.
    if (!std::exchange(m_makingDue, true))
        QTimer::singleShot(0, this, &ComposerCanvas::makeLeftPictures);
}

void ComposerCanvas::makeLeftPictures()
{
    m_makingDue = false;
    // A view hidden meanwhile (another screen over the editor) makes them
    // when it is painted again.
    if (!isVisible()) {
        m_leftToMake.clear();
        m_madeUnshown.clear();
        m_drawingPage = false;
        Q_EMIT pageDrawn();
        return;
    }
    // The pictures wait for the photos workers resample for them.
    if (m_resampling)
        return;
    const qreal dpr = std::max<qreal>(1.0, viewport()->devicePixelRatioF());
    // The turn after the workers' makes pictures whatever it finds: a part
    // the cache let go meanwhile is resampled here rather than asked again.
    if (!std::exchange(m_resampled, false) && resampleLeftAhead(dpr))
        return;
    // Made away from a paint: the view then only puts the pictures down,
    // where a paint per share would draw the whole area they cover again.
    QElapsedTimer clock;
    clock.start();
    int made = 0;
    auto next = m_leftToMake.begin();
    for (; next != m_leftToMake.end(); ++next) {
        ComposerCanvasItem *item = next->data();
        if (!item || !item->isVisible() || !item->needsPicture(dpr))
            continue;
        if (made > 0 && clock.nsecsElapsed() > s_canvasPaintShareNs)
            break;
        item->makePicture(dpr);
        if (m_madeUnshown.empty())
            m_unshownSince.start();
        m_madeUnshown.emplace_back(item);
        ++made;
    }
    m_leftToMake.erase(m_leftToMake.begin(), next);
    // The screen is drawn again once for the pictures of several turns: a
    // paint per turn would put the whole area they cover down each time.
    // It still shows them within a frame when the turns run long.
    if (m_leftToMake.empty() || m_unshownSince.elapsed() >= kShowMadePicturesWithinMs) {
        for (const QPointer<ComposerCanvasItem> &shown : std::exchange(m_madeUnshown, {}))
            if (shown)
                shown->update();
    }
    if (!m_leftToMake.empty()) {
        m_makingDue = true;
        QTimer::singleShot(0, this, &ComposerCanvas::makeLeftPictures);
        return;
    }
    // Nothing left to paint from a new picture: the page stands drawn.
    if (made == 0) {
        m_drawingPage = false;
        Q_EMIT pageDrawn();
    }
}

// Resampling a photo is most of its picture's making: the photos of the
// pictures left are resampled on workers first, and the pictures then only
// put them down, a few to a turn. False where none needs a worker.
bool ComposerCanvas::resampleLeftAhead(qreal dpr)
{
    std::vector<scaledparts::Job> jobs;
    for (const QPointer<ComposerCanvasItem> &item : m_leftToMake)
        if (item && item->isVisible() && item->needsPicture(dpr)
            && !std::dynamic_pointer_cast<KvTextComposer>(item->element()))
            item->listResamplings(dpr, jobs);
    if (jobs.empty())
        return false;
    m_resampling = true;
    kvLaunch(keepResampled(std::move(jobs)), "ComposerCanvas::keepResampled");
    return true;
}

QCoro::Task<> ComposerCanvas::keepResampled(std::vector<scaledparts::Job> jobs)
{
    QPointer<ComposerCanvas> self(this);
    // Named, not a temporary inside co_await (GCC 12).
    kvhandover::Later<std::vector<QImage>> resampling = scaledparts::resampleLater(jobs);
    std::vector<QImage> parts = co_await resampling.take();
    for (size_t i = 0; i < jobs.size() && i < parts.size(); ++i)
        scaledparts::keep(jobs[i], parts[i]);
    // Made on workers: what the cache did not keep is let go aside.
    for (QImage &part : parts)
        kvpictures::releaseAside(std::move(part));
    if (!self)
        co_return;
    m_resampling = false;
    m_resampled = true;
    makeLeftPictures();
}

void ComposerCanvas::onPictureReady(const QString &address)
{
    for (auto *hash : {&m_lower, &m_free, &m_chrome})
        for (ComposerCanvasItem *item : std::as_const(*hash))
            item->pictureArrived(address);
}

ComposerCanvasItem *ComposerCanvas::ensureItem(QHash<QString, ComposerCanvasItem *> &items, const QString &key)
{
    ComposerCanvasItem *&item = items[key];
    if (!item)
        item = new ComposerCanvasItem(key, m_page);
    return item;
}

void ComposerCanvas::dropStale(QHash<QString, ComposerCanvasItem *> &items, const QSet<QString> &keep)
{
    for (auto it = items.begin(); it != items.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        // An item the pointer is holding stays until its gesture ends.
        if (it.value()->isUnderMouse() && m_scene->mouseGrabberItem() == it.value()) {
            it.value()->hide();
            ++it;
            continue;
        }
        delete it.value();
        it = items.erase(it);
    }
}

ComposerCanvasItem *ComposerCanvas::itemFor(const QString &key) const
{
    if (auto *i = m_free.value(key))
        return i;
    if (auto *i = m_lower.value(key))
        return i;
    return m_chrome.value(key);
}

QList<ComposerCanvasItem *> ComposerCanvas::canvasItems() const
{
    QList<ComposerCanvasItem *> out;
    for (auto *hash : {&m_lower, &m_free, &m_chrome})
        for (ComposerCanvasItem *item : std::as_const(*hash))
            out << item;
    return out;
}

void ComposerCanvas::setContext(const Context &context)
{
    // The photos' pictures come from other decodes: those already made are
    // made again (a page shown before a preview run starts is captured by
    // it without being built again).
    const bool decodeChanged = drawsAtDrawnSize(m_context) != drawsAtDrawnSize(context);
    const bool controlsChanged = drawsControls(m_context) != drawsControls(context);
    m_context = context;
    if (decodeChanged)
        for (auto *hash : {&m_lower, &m_free})
            for (ComposerCanvasItem *item : std::as_const(*hash))
                item->redraw();
    const PageFit &f = context.fit;
    const bool preview = context.previewMode != PreviewRun::None;
    const double offX = preview ? 0 : f.pageOffsetX;
    const double offY = preview ? 0 : f.pageOffsetY;
    const double areaW = preview ? f.wPage : context.areaWidth;
    const double areaH = preview ? f.hPage : context.areaHeight;
    const QRectF sceneRect(-offX, -offY, areaW, areaH);
    if (m_scene->sceneRect() != sceneRect)
        m_scene->setSceneRect(sceneRect);
    m_page->setSize(QSizeF(f.wPage, f.hPage));
    for (QGraphicsItem *child : m_page->childItems())
        if (child->data(0).toString() == QLatin1String("border"))
            static_cast<PageBorderItem *>(child)->setSize(QSizeF(f.wPage, f.hPage));
    m_page->show();
    updatePageChrome();
    // The controls are part of each piece's picture: the page on screen when
    // a preview run starts (or ends) is built again with (or without) them,
    // as a page shown anew would be, so its preview holds the page alone.
    if (controlsChanged && !m_lower.isEmpty())
        rebuildLowerLayer();
    if (controlsChanged && !m_free.isEmpty())
        rebuildFreeLayer(KvElementStack(m_freeStack));
}

void ComposerCanvas::clearPage()
{
    m_freeStack.clear();
    for (auto *hash : {&m_lower, &m_free, &m_chrome}) {
        qDeleteAll(*hash);
        hash->clear();
    }
}

void ComposerCanvas::updatePageChrome()
{
    const PageFit f = m_context.fit;
    const double w = f.wPage, h = f.hPage;
    QSet<QString> keep;

    if (m_context.previewMode == PreviewRun::None && (f.marginBandWidth != 0 || f.marginBandHeight != 0)) {
        keep << QStringLiteral("margin");
        ComposerCanvasItem *item = ensureItem(m_chrome, QStringLiteral("margin"));
        item->setZValue(MarginBand);
        item->setAcceptedMouseButtons(Qt::NoButton);
        item->setPos(1, 1);
        const double bw = f.marginBandWidth, bh = f.marginBandHeight, op = f.marginBandOpacity;
        const QSizeF size(std::max(0.0, w - 2), std::max(0.0, h - 2));
        item->setContent(size, {}, sigOf({size.width(), size.height(), bw, bh, op}),
                         [size, bw, bh, op](QPainter &p, QSet<QString> &) {
                             p.setRenderHint(QPainter::Antialiasing, false);
                             QColor white(Qt::white);
                             white.setAlphaF(std::clamp(op, 0.0, 1.0));
                             QPainterPath bands;
                             bands.addRect(QRectF(QPointF(0, 0), size));
                             const QRectF inner(bw, bh, size.width() - 2 * bw, size.height() - 2 * bh);
                             bands.addRect(inner);
                             bands.setFillRule(Qt::OddEvenFill);
                             p.fillPath(bands, white);
                             p.setBrush(Qt::NoBrush);
                             p.setPen(QPen(AppColors::color(AppColors::alertRed), 1));
                             p.drawRect(inner.adjusted(0.5, 0.5, -0.5, -0.5));
                             p.setPen(QPen(AppColors::color(AppColors::safeLine), 1));
                             p.drawRect(inner.adjusted(4.5, 4.5, -4.5, -4.5));
                         });
    }
    if (m_context.previewMode == PreviewRun::None && f.spineWidth > 0) {
        keep << QStringLiteral("spine");
        ComposerCanvasItem *item = ensureItem(m_chrome, QStringLiteral("spine"));
        item->setZValue(SpineBand);
        item->setAcceptedMouseButtons(Qt::NoButton);
        const double sw = f.spineWidth;
        item->setPos((w - sw) / 2, 0);
        item->setContent(QSizeF(sw, h), {}, sigOf({sw, h}), [sw, h](QPainter &p, QSet<QString> &) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(QPen(AppColors::color(AppColors::outline), 1));
            p.drawLine(QPointF(0.5, 0), QPointF(0.5, h));
            p.drawLine(QPointF(sw - 0.5, 0), QPointF(sw - 0.5, h));
        });
    }
    const int bg = m_context.valueSelected_BG;
    if (bg >= 1 && bg <= 3 && drawsControls(m_context)) {
        keep << QStringLiteral("highlight");
        ComposerCanvasItem *item = ensureItem(m_chrome, QStringLiteral("highlight"));
        item->setZValue(HighlightBand);
        item->setAcceptedMouseButtons(Qt::NoButton);
        const double left = bg == 3 ? w / 2 : 0;
        const double width = bg == 2 ? w : w / 2;
        item->setPos(left, 0);
        item->setContent(QSizeF(width, h), {}, sigOf({width, h}), [width, h](QPainter &p, QSet<QString> &) {
            QColor c = AppColors::color(AppColors::barFill);
            c.setAlphaF(0.8);
            p.fillRect(QRectF(0, 0, width, h), c);
        });
    }
    dropStale(m_chrome, keep);
}

// --- the lower layer ------------------------------------------------------------

namespace {

// How a layout photo box is drawn.
struct PhotoBoxLook {
    KvPhotoComposerPtr photo;
    QSizeF size;
    bool selected = false;
    bool shaped = false;
    bool png = false;
    bool showDelete = false;
    bool drawnSizeDecode = false;
    double shadowScale = 1.0;
    bool controls = true;
};

// An empty box: the "drag a photo here" picture, or a drawn hint when the
// asset is missing.
void paintEmptyBoxHint(QPainter &p, const QRectF &rect)
{
    const QSizeF size = rect.size();
    const QPixmap hint = KvAssets::pixmap(QStringLiteral("assets/images/trascina-foto.png"));
    const double side = std::min(size.width() * 0.8, size.height() * 0.8);
    if (!hint.isNull()) {
        ElementPainter::drawContain(p, hint.toImage(),
                                    QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        return;
    }
    const double icon = std::clamp(side * 0.35, 16.0, 64.0);
    p.drawPixmap(
        QRectF(rect.center() - QPointF(icon / 2, icon * 0.75), QSizeF(icon, icon)).toRect(),
        KvGlyphs::editorPixmap(QStringLiteral("photos"), int(icon), AppColors::color(AppColors::iconFaint), 2));
    QFont font = p.font();
    font.setPixelSize(int(std::clamp(side * 0.07, 10.0, 16.0)));
    p.setFont(font);
    p.setPen(AppColors::color(AppColors::iconMuted));
    p.drawText(QRectF(0, rect.center().y() + icon * 0.35, size.width(), icon), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Trascina qui la foto"));
}

// A photo cut by a shape: the photo is drawn apart, then masked.
void paintShapedPhoto(QPainter &p, KvPhotoComposer &photo, const QSizeF &size, bool drawnSizeDecode, bool controls,
                      QSet<QString> &waits)
{
    const qreal dpr = p.device()->devicePixelRatioF();
    QImage body(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                QImage::Format_ARGB32_Premultiplied);
    body.setDevicePixelRatio(dpr);
    body.fill(Qt::transparent);
    {
        QPainter bp(&body);
        bp.setRenderHint(QPainter::SmoothPixmapTransform);
        const qint64 quality = photo.checkQuality.value_or(0);
        photo.checkQuality = 0; // the badge lies above the mask
        ElementPainter::PhotoOptions options{true, false, drawnSizeDecode};
        options.editingMarks = controls;
        ElementPainter::paintPhotoBody(bp, photo, size, options, waits);
        photo.checkQuality = quality;
    }
    const QString shapePath = photo.shapePath.value_or(QString());
    const std::optional<QImage> mask = ComposerImageStore::instance().picture(shapePath);
    if (!mask)
        waits.insert(shapePath);
    p.drawImage(QRectF(QPointF(0, 0), size), ImageMask::apply(body, mask.value_or(QImage()), size, dpr));
    if (photo.checkQuality.value_or(0) == 1)
        ElementPainter::paintQualityBadge(p);
}

void paintBoxPhoto(QPainter &p, const PhotoBoxLook &look, QSet<QString> &waits)
{
    KvElementComposer geometry = DragDropComposer::_extract_data_KvElementComposer(*look.photo);
    geometry.width = look.size.width();
    geometry.height = look.size.height();
    ElementPainter::paintShadow(p, geometry, look.shadowScale);
    ElementPainter::PhotoOptions options{true, false, look.drawnSizeDecode};
    options.editingMarks = look.controls;
    if (look.shaped)
        paintShapedPhoto(p, *look.photo, look.size, look.drawnSizeDecode, look.controls, waits);
    else
        ElementPainter::paintPhotoBody(p, *look.photo, look.size, options, waits);
}

// The orange outline with its eight handles.
void paintSelectedBox(QPainter &p, const QSizeF &size)
{
    const QColor accent = AppColors::color(AppColors::accent);
    p.setPen(QPen(accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(QPointF(0, 0), size).adjusted(1, 1, -1, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    const double bw = size.width(), bh = size.height();
    for (const QPointF &d :
         {QPointF(0, 0), QPointF(bw / 2, 0), QPointF(bw - 10, 0), QPointF(bw - 10, bh / 2), QPointF(0, bh - 10),
          QPointF(bw / 2, bh - 10), QPointF(bw - 10, bh - 10), QPointF(0, bh / 2)})
        p.drawEllipse(QRectF(d, QSizeF(10, 10)));
}

// The red round cross of an empty box that may be deleted.
void paintBoxDeleteIcon(QPainter &p, const QSizeF &size)
{
    const QRectF icon = ComposerCanvas::boxDeleteIconRect(size);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::alertRed));
    p.drawEllipse(icon);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(icon.center() + QPointF(-3, -3), icon.center() + QPointF(3, 3));
    p.drawLine(icon.center() + QPointF(3, -3), icon.center() + QPointF(-3, 3));
}

void paintPhotoBox(QPainter &p, const PhotoBoxLook &look, QSet<QString> &waits)
{
    const QRectF rect(QPointF(0, 0), look.size);
    if (!look.shaped && !look.png)
        p.fillRect(rect, AppColors::color(AppColors::panelFill));
    if (look.photo)
        paintBoxPhoto(p, look, waits);
    else
        paintEmptyBoxHint(p, rect);
    if (look.selected)
        paintSelectedBox(p, look.size);
    else if (look.shaped)
        p.setPen(QPen(Qt::transparent, 1));
    if (look.showDelete)
        paintBoxDeleteIcon(p, look.size);
}

void paintTextBox(QPainter &p, KvTextComposer &text, const QSizeF &size, bool controls)
{
    const QRectF rect(QPointF(0, 0), size);
    TextProperties &props = *text.textProperties;
    const qint64 align = props.text_align.value_or(1);
    const DragDropComposer::TextStyle style = DragDropComposer::getTextWithProperties(props);
    const Qt::Alignment a = (align == 0       ? Qt::AlignLeft
                                 : align == 2 ? Qt::AlignRight
                                              : Qt::AlignHCenter)
        | Qt::AlignVCenter;
    QTextOption option(a);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ElementPainter::drawStyledText(p, style, text.text, rect, option);
    p.setPen(QPen(AppColors::color(AppColors::barFill), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (!controls)
        return;
    const QRectF bin = ComposerCanvas::boxDeleteIconRect(size);
    p.drawPixmap(bin.toRect(),
                 KvGlyphs::editorPixmap(QStringLiteral("trash"), 15, AppColors::color(AppColors::inkDim), 2));
}

// Draws a picture over the whole item, or waits for it.
void paintPicture(QPainter &p, const QString &url, const QSizeF &size, QSet<QString> &waits)
{
    const std::optional<QImage> picture = ComposerImageStore::instance().picture(url);
    if (!picture)
        waits.insert(url);
    else
        p.drawImage(QRectF(QPointF(0, 0), size), *picture);
}

// A page without any background draws one of the chosen sub-themes' at
// random, unless the product opts out of the theme wizard.
void drawSubThemeBackground(LayoutOfPage &layout, const std::optional<std::vector<SubThemeDetails>> &subThemes,
                            qint64 doNotWizardTema)
{
    if (!subThemes || subThemes->empty())
        return;
    const auto index = QRandomGenerator::securelySeeded().bounded(int(subThemes->size()));
    if (!isBlank(layout.element_background) || !isBlank(layout.element_background_sx)
        || !isBlank(layout.element_background_dx) || doNotWizardTema != 0)
        return;
    const SubThemeDetails &chosen = subThemes->at(size_t(index));
    layout.element_background =
        chosen.themeBackground ? chosen.themeBackground->background.value_or(QString()) : QString();
    layout.element_background_sx = QString();
    layout.element_background_dx = QString();
}

bool isComplete(const ElmentDimensionPtr &b)
{
    return b && b->top && b->left && b->width && b->height;
}

// An empty text box gets a placeholder text, so it can be tapped and typed in.
KvTextComposerPtr textForBox(ElmentDimension &box)
{
    if (!box.GuIdInComposer.isEmpty())
        if (KvTextComposerPtr text = DragDropComposer::getKvTextLayout(box.GuIdInComposer))
            return text;
    auto text = std::make_shared<KvTextComposer>(KvTextComposer::placeholder);
    text->inLayout = 1;
    text->indexPageContained = DragDropComposer::indexCurrentPage;
    text->GuIdInComposer = KvIds::uuidV1();
    text->width = double(box.width.value_or(0));
    text->height = double(box.height.value_or(0));
    text->top = double(box.top.value_or(0));
    text->left = double(box.left.value_or(0));
    if (box.textProperties)
        text->textProperties = box.textProperties;
    box.GuIdInComposer = text->GuIdInComposer;
    DragDropComposer::listTextComposerInPage->push_back(text);
    return text;
}

} // namespace

// Where the lower layer is being drawn: the items kept, and page units to
// on-screen pixels.
struct ComposerCanvas::LowerPass {
    QSet<QString> keep;
    double w = 0;
    double h = 0;
    double sx = 1;
    double sy = 1;

    QRectF boxRect(const ElmentDimension &b) const
    {
        return QRectF(double(b.left.value_or(0)) * sx, double(b.top.value_or(0)) * sy, double(b.width.value_or(0)) * sx,
                      double(b.height.value_or(0)) * sy);
    }
};

ComposerCanvasItem *ComposerCanvas::lowerItem(LowerPass &pass, const QString &key, double z)
{
    pass.keep << key;
    ComposerCanvasItem *item = ensureItem(m_lower, key);
    item->setZValue(z);
    return item;
}

void ComposerCanvas::rebuildLowerLayer()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - getElementsPage()"));
    const ComposerPagePtr page = DragDropComposer::currentPage();
    LowerPass pass;
    if (!page || !page->elements) {
        dropStale(m_lower, pass.keep);
        return;
    }
    page->elements = std::make_shared<LayoutOfPage>(page->elements->clone());
    LayoutOfPage &layout = *page->elements;
    drawSubThemeBackground(layout, m_context.selectedSubThemes, m_context.doNotWizardTema);

    pass.w = m_context.fit.wPage;
    pass.h = m_context.fit.hPage;
    pass.sx = pass.w / double(std::max<qint64>(1, page->width.value_or(1)));
    pass.sy = pass.h / double(std::max<qint64>(1, page->height.value_or(1)));

    followSelectionWithGuides(pass.w, pass.h);
    placeBackgrounds(pass, layout);
    const bool graphic = layout.element_template_disabled.value_or(0) == 1;
    if (layout.photos)
        for (int i = 0; i < int(layout.photos->size()); ++i)
            placePhotoBox(pass, i, layout.photos->at(size_t(i)), graphic);
    if (layout.masks)
        for (int i = 0; i < int(layout.masks->size()); ++i)
            placeMaskBox(pass, i, layout.masks->at(size_t(i)));
    if (layout.texts)
        for (int i = 0; i < int(layout.texts->size()); ++i)
            placeTextBox(pass, i, layout.texts->at(size_t(i)));
    placeGuides(pass);
    for (int i = 0; i < int(page->designs.size()); ++i)
        placePageDesign(pass, i, page->designs.at(size_t(i)));
    dropStale(m_lower, pass.keep);
}

void ComposerCanvas::followSelectionWithGuides(double w, double h)
{
    KvElementComposer sel;
    if (DragDropComposer::selectedElementComposer)
        sel = *DragDropComposer::selectedElementComposer;
    auto &g = m_context.guideLines;
    g[0].setLineItem(sel.left, 0, 1, h);
    g[1].setLineItem(0, sel.top, w, 1);
    g[2].setLineItem(sel.left + sel.width, 0, 1, h);
    g[3].setLineItem(0, sel.top + sel.height, w, 1);
}

void ComposerCanvas::placeBackgrounds(LowerPass &pass, const LayoutOfPage &layout)
{
    struct Row {
        const char *key;
        const std::optional<QString> &path;
        double left;
        double width;
        const std::optional<double> &opacity;
    };
    const double w = pass.w;
    const Row rows[] = {
        {"bg:sx", layout.element_background_sx, 0, w / 2, layout.opacity_background_sx},
        {"bg:full", layout.element_background, 0, w, layout.opacity_background},
        {"bg:dx", layout.element_background_dx, w / 2, w / 2, layout.opacity_background_dx},
    };
    int z = BackgroundBand;
    for (const Row &row : rows) {
        const int band = z++;
        const QString address = row.path.value_or(QString());
        if (address.isEmpty() || address == QLatin1String("#no_background"))
            continue;
        ComposerCanvasItem *item = lowerItem(pass, QLatin1String(row.key), band);
        const bool remote = KvLinks::isRemoteAddress(address);
        // A local file always covers the whole page, whatever half it was given for.
        const QSizeF size(remote ? row.width : w, pass.h);
        const double op = row.opacity.value_or(1.0);
        item->setPos(remote ? row.left : 0, 0);
        item->setContent(size, {}, sigOf({size.width(), size.height(), op}, {address}),
                         [address, size, op, remote](QPainter &p, QSet<QString> &waits) {
                             const std::optional<QImage> image = ComposerImageStore::instance().picture(address);
                             if (!image) {
                                 waits.insert(address);
                                 return;
                             }
                             p.setOpacity(std::clamp(op, 0.0, 1.0));
                             if (remote)
                                 p.drawImage(QRectF(QPointF(0, 0), size), *image);
                             else
                                 ElementPainter::drawCover(p, *image, QRectF(QPointF(0, 0), size));
                         });
    }
}

void ComposerCanvas::placePhotoBox(LowerPass &pass, int index, const ElmentDimensionPtr &box, bool graphic)
{
    if (!isComplete(box))
        return;
    ComposerCanvasItem *item =
        lowerItem(pass, QStringLiteral("photo:%1").arg(index), double(PhotoBoxBand) + double(index) * 0.001);
    const QRectF r = pass.boxRect(*box);
    item->setPos(r.topLeft());
    PhotoBoxLook look;
    look.photo =
        box->GuIdInComposer.isEmpty() ? KvPhotoComposerPtr() : DragDropComposer::getKvPhotoLayout(box->GuIdInComposer);
    const KvPhotoComposerPtr &photo = look.photo;
    item->setElement(photo);
    const auto selected = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer);
    look.controls = drawsControls(m_context);
    look.selected = look.controls && photo && selected && selected->GuIdInComposer == box->GuIdInComposer;
    if (photo)
        DragDropComposer::doNeedToshowWarning(*photo);
    look.shaped = photo && photo->inLayout == 1 && photo->shapeID > 0;
    look.png = photo && photo->kvPhoto.FullPath_ORIG.toUpper().endsWith(QLatin1String(".PNG"));
    look.size = r.size();
    look.showDelete = look.controls && !photo && !graphic;
    look.drawnSizeDecode = drawsAtDrawnSize(m_context);
    look.shadowScale = composergeometry::shadowScale(m_context.fit);
    item->setProperty("deleteIcon", look.showDelete);
    QByteArray sig = sigOf({look.size.width(), look.size.height(), double(look.selected), double(look.showDelete),
                            double(look.shaped), double(look.png)});
    ElementPainter::PhotoOptions options{true, false, look.drawnSizeDecode, look.shadowScale};
    options.editingMarks = look.controls;
    QMarginsF outside = ElementPainter::outside(KvElementComposer(), options);
    if (photo) {
        KvElementComposer geometry = DragDropComposer::_extract_data_KvElementComposer(*photo);
        geometry.width = look.size.width();
        geometry.height = look.size.height();
        sig += ElementPainter::signature(*photo, geometry, options);
        outside = ElementPainter::outside(geometry, options);
    }
    // The decode is the canvas's at the time of drawing: it may change
    // without the box being placed again.
    item->setContent(look.size, outside, sig, [look, this](QPainter &p, QSet<QString> &waits) {
        PhotoBoxLook drawn = look;
        drawn.drawnSizeDecode = drawsAtDrawnSize(m_context);
        paintPhotoBox(p, drawn, waits);
    });
}

// Mask boxes are not interactive.
void ComposerCanvas::placeMaskBox(LowerPass &pass, int index, const ElmentDimensionPtr &box)
{
    if (!isComplete(box))
        return;
    ComposerCanvasItem *item =
        lowerItem(pass, QStringLiteral("mask:%1").arg(index), double(MaskBoxBand) + double(index) * 0.001);
    item->setAcceptedMouseButtons(Qt::NoButton);
    const QRectF r = pass.boxRect(*box);
    item->setPos(r.topLeft());
    QString thumb;
    if (!box->GuIdInComposer.isEmpty())
        if (const KvPhotoComposerPtr photo = DragDropComposer::getKvPhotoLayout(box->GuIdInComposer))
            thumb = photo->kvPhoto.FullPath_TMB;
    const QString url = box->image_url.value_or(QString());
    const QSizeF size = r.size();
    const bool hasGuid = !box->GuIdInComposer.isEmpty();
    item->setContent(size, {}, sigOf({size.width(), size.height(), double(hasGuid)}, {thumb, url}),
                     [thumb, url, size, hasGuid](QPainter &p, QSet<QString> &waits) {
                         if (hasGuid)
                             ElementPainter::drawContain(p, ComposerImageStore::instance().localImage(thumb),
                                                         QRectF(QPointF(0, 0), size));
                         if (!url.isEmpty())
                             paintPicture(p, url, size, waits);
                     });
}

void ComposerCanvas::placeTextBox(LowerPass &pass, int index, const ElmentDimensionPtr &box)
{
    if (!isComplete(box))
        return;
    const KvTextComposerPtr text = textForBox(*box);
    DragDropComposer::textPoolKey(text->GuIdInComposer);
    ComposerCanvasItem *item =
        lowerItem(pass, QStringLiteral("text:%1").arg(index), double(TextBoxBand) + double(index) * 0.001);
    item->setElement(text);
    const QRectF r = pass.boxRect(*box);
    item->setPos(r.topLeft());
    const QSizeF size = r.size();
    KvElementComposer geometry;
    geometry.width = size.width();
    geometry.height = size.height();
    ElementPainter::PhotoOptions options;
    options.editingMarks = drawsControls(m_context);
    const bool controls = options.editingMarks;
    item->setContent(size, QMarginsF(16, 16, 16, 16), ElementPainter::signature(*text, geometry, options),
                     [text, size, controls](QPainter &p, QSet<QString> &) { paintTextBox(p, *text, size, controls); });
}

void ComposerCanvas::placeGuides(LowerPass &pass)
{
    for (int i = 0; i < 4; ++i) {
        const LineItem &line = m_context.guideLines[size_t(i)];
        ComposerCanvasItem *item = lowerItem(pass, QStringLiteral("guide:%1").arg(i), GuideBand + i);
        item->setAcceptedMouseButtons(Qt::NoButton);
        item->setPos(line.left, line.top);
        item->setVisible(line.opacity > 0 && drawsControls(m_context));
        const QColor color = line.color;
        const double op = line.opacity, bw = line.borderWidth;
        const QSizeF size(std::max(1.0, line.width), std::max(1.0, line.height));
        item->setContent(size, {}, sigOf({size.width(), size.height(), op, bw, double(color.rgba())}),
                         [size, color, op](QPainter &p, QSet<QString> &) {
                             p.setOpacity(std::clamp(op, 0.0, 1.0));
                             p.fillRect(QRectF(QPointF(0, 0), size), color);
                         });
    }
}

// The page's fixed designs.
void ComposerCanvas::placePageDesign(LowerPass &pass, int index, const ElmentDimensionPtr &box)
{
    if (!isComplete(box) || isBlank(box->image_url))
        return;
    ComposerCanvasItem *item =
        lowerItem(pass, QStringLiteral("design:%1").arg(index), double(PageDesignBand) + double(index) * 0.001);
    item->setAcceptedMouseButtons(Qt::NoButton);
    const QRectF r = pass.boxRect(*box);
    item->setPos(r.topLeft());
    const QString url = *box->image_url;
    const QSizeF size = r.size();
    item->setContent(size, {}, sigOf({size.width(), size.height()}, {url}),
                     [url, size](QPainter &p, QSet<QString> &waits) { paintPicture(p, url, size, waits); });
}

void ComposerCanvas::rebuildFreeLayer(const KvElementStack &stack)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - callBackStackElementsInPage()"));
    m_freeStack = stack;
    QSet<QString> keep;
    int photoRank = 0, designRank = 0, textRank = 0;
    const bool canDelete = m_context.showDeleteButtons && drawsControls(m_context);
    for (const KvPositioned &entry : stack) {
        if (!entry.element)
            continue;
        KvElementComposer &element = *entry.element;
        const QString key = QStringLiteral("el:") + element.GuIdInComposer;
        keep << key;
        ComposerCanvasItem *item = ensureItem(m_free, key);
        item->setElement(entry.element);
        int z = 0;
        if (auto photo = dynamic_cast<KvPhotoComposer *>(&element)) {
            DragDropComposer::doNeedToshowWarning(*photo);
            z = FreePhotoBand + photoRank++;
        } else if (dynamic_cast<KvClipartComposer *>(&element)) {
            z = FreeDesignBand + designRank++;
        } else {
            DragDropComposer::textPoolKey(element.GuIdInComposer);
            z = FreeTextBand + textRank++;
        }
        // The selected element is drawn by the transformable box's band; while
        // the box shows it, the box draws it.
        item->setZValue(entry.isEmpty ? TransformBand : z);
        item->setVisible(!(entry.isEmpty && m_transformBox && m_transformBox->isVisible()));
        const KvElementComposer geometry = DragDropComposer::_extract_data_KvElementComposer(element);
        const QSizeF size(std::max(0.0, geometry.width), std::max(0.0, geometry.height));
        ElementPainter::PhotoOptions options{
            false, canDelete && ElementPainter::deleteButtonVisible(element, m_context.window),
            drawsAtDrawnSize(m_context), composergeometry::shadowScale(m_context.fit)};
        options.editingMarks = drawsControls(m_context);
        item->setPos(geometry.left, geometry.top);
        item->setTransformOriginPoint(size.width() / 2, size.height() / 2);
        item->setRotation(composergeometry::finiteOr(geometry.angle * 57.29577951308232, 0));
        const KvElementComposerPtr held = entry.element;
        item->setContent(size, ElementPainter::outside(geometry, options), ElementPainter::signature(element, geometry, options),
                         [held, geometry, options, this](QPainter &p, QSet<QString> &waits) {
                             // The decode as for the photo boxes.
                             ElementPainter::PhotoOptions drawn = options;
                             drawn.drawnSizeDecode = drawsAtDrawnSize(m_context);
                             ElementPainter::paintElement(p, *held, geometry, drawn, waits);
                         });
    }
    dropStale(m_free, keep);
}

QImage ComposerCanvas::renderPage(qreal dpr)
{
    QImage image = blankPage(dpr);
    renderPageRows(image, 0, image.height());
    return image;
}

QImage ComposerCanvas::blankPage(qreal dpr) const
{
    return blankPageOfSize(QSizeF(m_context.fit.wPage, m_context.fit.hPage), dpr);
}

QImage ComposerCanvas::blankPageOfSize(const QSizeF &page, qreal dpr)
{
    QImage image((page * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    return image;
}

void ComposerCanvas::renderPageRows(QImage &image, int top, int rows)
{
    const qreal dpr = image.devicePixelRatio();
    // Whole pixel rows of the image: a band drawn apart is the same pixels
    // as the page drawn at once.
    const QRectF band(0, top / dpr, image.width() / dpr, rows / dpr);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.setClipRect(band);
    // The rows are drawn into a blank page, which is white.
    m_page->setOnWhite(true);
    m_scene->render(&p, band, band);
    m_page->setOnWhite(false);
}

std::optional<ComposerCanvas::PageLayers> ComposerCanvas::pageLayers(qreal dpr) const
{
    PageLayers page;
    page.pageTransform = m_page->sceneTransform();
    page.clip = m_page->shape();
    const QRectF pageRect = m_page->sceneBoundingRect();
    // Bottom to top, as the view draws them; what lies off the page is
    // clipped away by it.
    for (QGraphicsItem *item : m_scene->items(Qt::AscendingOrder)) {
        if (item == m_page || !item->isVisible() || !item->sceneBoundingRect().intersects(pageRect))
            continue;
        if (item->parentItem() != m_page)
            return std::nullopt;
        PageLayer layer{{}, item->boundingRect(), item->sceneTransform(), item->effectiveOpacity()};
        if (auto *piece = dynamic_cast<const ComposerCanvasItem *>(item)) {
            bool pending = false;
            layer.picture = piece->picture(dpr, pending);
            if (pending)
                return std::nullopt;
            if (layer.picture.isNull())
                continue;
        } else if (!dynamic_cast<const PageBorderItem *>(item)) {
            return std::nullopt;
        }
        page.layers.push_back(std::move(layer));
    }
    return page;
}

void ComposerCanvas::drawPageLayers(QImage &blank, const PageLayers &page)
{
    const qreal dpr = blank.devicePixelRatio();
    const QRectF whole(0, 0, blank.width() / dpr, blank.height() / dpr);
    // The painter as the view's capture sets it up: its hints, its clip to
    // the page's pixels, the page's clip of its children.
    QPainter p(&blank);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.setClipRect(whole);
    p.setWorldTransform(page.pageTransform);
    // The painter keeps working data in the path it clips to: a path of this
    // thread's own, not the one the UI thread made, whose memory only the UI
    // thread touches (see kvhandover).
    QPainterPath clip;
    clip.setFillRule(page.clip.fillRule());
    clip.addPath(page.clip);
    p.setClipPath(clip, Qt::IntersectClip);
    for (const PageLayer &layer : page.layers) {
        p.save();
        p.setWorldTransform(layer.transform);
        p.setOpacity(layer.opacity);
        if (layer.picture.isNull())
            PageBorderItem::drawPageBorder(p, layer.bounds.size());
        else
            ComposerCanvasItem::putDown(p, layer.bounds, dpr, layer.picture);
        p.restore();
    }
}

QGraphicsItem *ComposerCanvas::pageItem() const
{
    return m_page;
}

QString ComposerCanvas::toolTipAt(const QPoint &viewportPos) const
{
    // The element a press would reach, as in mousePressEvent.
    for (QGraphicsItem *hit : items(viewportPos)) {
        if (!hit->isVisible())
            continue;
        if (isInTransformBox(hit))
            return {};
        auto *item = dynamic_cast<ComposerCanvasItem *>(hit);
        if (!item || !(item->acceptedMouseButtons() & Qt::LeftButton) || !item->element())
            continue;
        const QPointF local = item->mapFromScene(mapToScene(viewportPos));
        const QSizeF size = item->boundingRect().marginsRemoved(QMarginsF(16, 16, 16, 16)).size();
        if (!QRectF(QPointF(0, 0), size).contains(local))
            continue;
        auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(item->element());
        if (photo && photo->checkQuality.value_or(0) == 1 && ElementPainter::qualityBadgeRect().contains(local))
            return KvLowQualityDialog::badgeTip;
        return {};
    }
    return {};
}

bool ComposerCanvas::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

void ComposerCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF scenePos = mapToScene(event->position().toPoint());
    for (QGraphicsItem *hit : items(event->position().toPoint())) {
        if (!hit->isVisible())
            continue;
        // The transformable box takes its own gestures through the scene.
        if (isInTransformBox(hit)) {
            QGraphicsView::mousePressEvent(event);
            return;
        }
        auto *item = dynamic_cast<ComposerCanvasItem *>(hit);
        if (!item || !(item->acceptedMouseButtons() & Qt::LeftButton))
            continue;
        const QPointF local = item->mapFromScene(scenePos);
        const QSizeF size = item->boundingRect().marginsRemoved(QMarginsF(16, 16, 16, 16)).size();
        const bool photoBox = item->key().startsWith(QLatin1String("photo:"));
        const bool textBox = item->key().startsWith(QLatin1String("text:"));
        if (photoBox || textBox) {
            const int index = item->key().section(QLatin1Char(':'), 1).toInt();
            const bool hasIcon = textBox || item->property("deleteIcon").toBool();
            if (hasIcon && boxDeleteIconRect(size).contains(local)) {
                Q_EMIT boxDeleteTapped(textBox ? QStringLiteral("text") : QStringLiteral("photo"), index);
                return;
            }
            if (textBox && QRectF(QPointF(0, 0), size).contains(local) && item->element()) {
                Q_EMIT textBoxTapped(item->element());
                return;
            }
        }
        if (!item->element())
            continue;
        // Only the box itself takes the press, not the room around it.
        if (!QRectF(QPointF(0, 0), size).contains(local))
            continue;
        auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(item->element());
        if (photo && photo->checkQuality.value_or(0) == 1 && ElementPainter::qualityBadgeRect().contains(local)) {
            Q_EMIT qualityBadgeTapped(item->element());
            return;
        }
        Q_EMIT elementTapped(item->element());
        return;
    }
    if (QRectF(QPointF(0, 0), QSizeF(m_context.fit.wPage, m_context.fit.hPage)).contains(scenePos))
        Q_EMIT pageTapped();
}

QRectF ComposerCanvas::boxDeleteIconRect(const QSizeF &box)
{
    return QRectF(box.width() - 15 + 10, -10, 15, 15);
}
