#pragma once

#include "composer/ComposerGeometry.h"
#include "composer/PreviewRun.h"
#include "composer/canvas/ScaledParts.h"
#include "composer/models/ElmentDimension.h"
#include "composer/models/modelsDesign/LineItem.h"
#include "composer/models/modelsDesign/SubThemeDetails.h"
#include "composer/widgets/KvPositioned.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTransform>

#include <array>
#include <functional>

class LayoutOfPage;
class TransformableBox;
struct TransformableBoxSettings;
class QMimeData;
#include <optional>
#include <vector>

// One drawn piece of the page (an element, a layout box, a background, a
// guide, the margins ...). Its picture is rendered once into a cached pixmap
// and redrawn only when its signature changes or a picture it waited for
// arrives, so a change to one element repaints one element.
class ComposerCanvasItem : public QGraphicsObject {
    Q_OBJECT
public:
    using Render = std::function<void(QPainter &painter, QSet<QString> &waits)>;

    explicit ComposerCanvasItem(QString key, QGraphicsItem *parent = nullptr);

    const QString &key() const { return m_key; }
    KvElementComposerPtr element() const { return m_element; }
    void setElement(KvElementComposerPtr element) { m_element = std::move(element); }

    // Content of `size` drawn at the origin, with room `outside` it for
    // shadows, handles and icons. The same signature keeps the cached picture.
    void setContent(const QSizeF &size, const QMarginsF &outside, const QByteArray &signature, Render render);
    void pictureArrived(const QString &address);
    // Its picture is made again when next painted (what it draws from
    // changed outside its signature).
    void redraw();
    bool isWaiting() const { return !m_waits.isEmpty(); }
    // Its picture is made, or it draws nothing.
    bool isDrawn() const { return !m_cache.isNull() || !m_render || m_size.isEmpty(); }
    // Its picture for a device of `dpr` pixels per unit is still to be made.
    bool needsPicture(qreal dpr) const;
    // Makes that picture now; the item is painted from it.
    void makePicture(qreal dpr);
    // Its picture for a device of `dpr` pixels per unit, or null: none made
    // yet (`pending` set), or it draws nothing.
    QImage picture(qreal dpr, bool &pending) const;
    // Puts `picture` (of an item of `bounds`) down as the item's paint does,
    // on a device of `dpr` pixels per unit.
    static void putDown(QPainter &painter, const QRectF &bounds, qreal dpr, const QImage &picture);
    // Adds the photos that picture would resample on a worker, without
    // making it.
    void listResamplings(qreal dpr, std::vector<scaledparts::Job> &jobs) const;
    int renderCount() const { return m_renders; }
    // The element's own box, without the room outside it.
    QRectF contentRect() const { return QRectF(QPointF(0, 0), m_size); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void dropPicture();
    void setUpPicturePainter(QPainter &p) const;
    bool fitsPicture(qreal dpr) const;

    QString m_key;
    KvElementComposerPtr m_element;
    QSizeF m_size;
    QMarginsF m_outside;
    QByteArray m_signature;
    Render m_render;
    QPixmap m_cache;
    qreal m_cacheDpr = 0;
    // The last picture, kept to be drawn over when the next one is made at
    // its size: fresh memory of a picture's size costs the UI thread more
    // than drawing it, most of all on a busy machine.
    QPixmap m_spare;
    QSet<QString> m_waits;
    int m_renders = 0;
};

// The page canvas: one view over one scene whose units are on-screen page
// pixels, origin at the page's top-left corner. The page item holds the
// layers as bands of z-values, bottom to top: backgrounds, layout photo,
// mask and text boxes, guides (the lower layer); free photos by rank, then
// designs, then texts (the free layer); the transform box; the page's fixed
// designs; the margins; the spine; the drop highlight.
class ComposerCanvas : public QGraphicsView {
    Q_OBJECT
public:
    enum Band : int {
        BackgroundBand = 100,
        PhotoBoxBand = 200,
        MaskBoxBand = 300,
        TextBoxBand = 400,
        GuideBand = 500,
        FreePhotoBand = 1000,
        FreeDesignBand = 20000,
        FreeTextBand = 30000,
        TransformBand = 40000,
        PageDesignBand = 50000,
        MarginBand = 60000,
        SpineBand = 61000,
        HighlightBand = 62000,
    };

    // What the canvas is drawn from, besides the working document.
    struct Context {
        PageFit fit;
        double areaWidth = 0;
        double areaHeight = 0;
        PreviewRun previewMode = PreviewRun::None;
        int valueSelected_BG = 0;
        std::optional<std::vector<SubThemeDetails>> selectedSubThemes;
        qint64 doNotWizardTema = 0;
        std::array<LineItem, 4> guideLines;
        QSizeF window; // for the delete button's 30 % rule
        bool showDeleteButtons = false; // the editor's callback record is set
    };

    explicit ComposerCanvas(QWidget *parent = nullptr);
    ~ComposerCanvas() override;

    void setContext(const Context &context);
    const Context &context() const { return m_context; }
    // The page's size on screen.
    QSizeF pageSize() const { return {m_context.fit.wPage, m_context.fit.hPage}; }

    // The page's backgrounds, layout boxes and guides, updated in place.
    // Keeps the side effects of building them: the page's layout becomes a
    // copy of itself, a page without background draws a random chosen
    // sub-theme once, an empty text box gets a placeholder text element.
    void rebuildLowerLayer();
    // The free elements: items are kept by element identifier and updated,
    // added and removed in place.
    void rebuildFreeLayer(const KvElementStack &stack);
    // No page (a project without pages): nothing but the empty area.
    void clearPage();

    ComposerCanvasItem *itemFor(const QString &key) const;
    QList<ComposerCanvasItem *> canvasItems() const;
    QGraphicsItem *pageItem() const;
    // Where a layout box's delete icon lies, in the box's own coordinates.
    static QRectF boxDeleteIconRect(const QSizeF &box);
    // The page alone, as page previews render it.
    QImage renderPage(qreal dpr = 1.0);
    // The view makes the pictures of the page a share of a frame at a time,
    // so showing a page never holds the screen for long: a paint makes what
    // its share allows, and the pieces whose turn has not come yet are made
    // in the next turns of the event loop, each with the same share, and
    // then painted. True while some are still to come (pageDrawn follows).
    bool isDrawingPage() const { return m_drawingPage; }
    // The share of a frame one paint, or one turn, of the view spends on
    // making pictures (at least one is made each time): under a fifth of a
    // 60 Hz frame, the rest being the view's own drawing and the window's,
    // and room for a busy machine, which stretches them all. Tests change
    // it.
    static constexpr qint64 kDefaultPaintShareNs = 1'000'000;
    static void setPaintShareNs(qint64 ns);
    // The same in parts: the blank page image, then its pixel rows from
    // `top` drawn into it, band by band (into that blank alone: the page's
    // own white is left out of them).
    QImage blankPage(qreal dpr) const;
    // The same for a page of `page` on-screen pixels; touches nothing
    // shared, so a worker may make it ahead of the capture.
    static QImage blankPageOfSize(const QSizeF &page, qreal dpr);
    void renderPageRows(QImage &image, int top, int rows);
    // The page as its capture draws it, in pieces a worker can put
    // together: the pictures of the page's items with their places, in the
    // order the view stacks them.
    struct PageLayer {
        QImage picture; // null: the page's border
        QRectF bounds;
        QTransform transform;
        qreal opacity = 1;
    };
    struct PageLayers {
        QTransform pageTransform;
        QPainterPath clip;
        std::vector<PageLayer> layers;
    };
    // None while a picture of the page is still to be made at `dpr`, or the
    // page shows something only the view draws.
    std::optional<PageLayers> pageLayers(qreal dpr) const;
    // Draws `page` into `blank`, a blank page of its size: the pixels
    // renderPageRows gives.
    static void drawPageLayers(QImage &blank, const PageLayers &page);

Q_SIGNALS:
    // A paint of the view made every picture it needed.
    void pageDrawn();
    // A press on the page where no element, box or handle is.
    void pageTapped();
    // A press on an element (a free one, or the photo or text of a box).
    void elementTapped(const KvElementComposerPtr &element);
    // A press on the delete icon of a layout box ("photo" or "text") and its
    // place in the layout's list of that kind.
    void boxDeleteTapped(const QString &kind, int index);
    // A press on a layout text box.
    void textBoxTapped(const KvElementComposerPtr &text);
    // A press on the low-quality badge of a photo.
    void qualityBadgeTapped(const KvElementComposerPtr &element);

    // --- pointer targets, the transformable box, drops and menus ----------
    // (ComposerCanvasTargets.cpp)
public:
    // What lies under a point of the page, innermost first: the
    // transformable box, an element's view (a free one, the photo filling a
    // layout box, a layout text), an empty layout photo box, or the page.
    struct Target {
        enum Kind { Page, TransformBox, Element, PhotoBox };
        Kind kind = Page;
        KvElementComposerPtr element; // Element
        ElmentDimensionPtr box; // PhotoBox
    };
    Target targetAt(const QPointF &scenePos) const;

    // The box round the selected free element: made on first use and kept,
    // so a gesture never loses the item under the pointer.
    void showTransformBox(const TransformableBoxSettings &settings);
    void hideTransformBox();
    TransformableBox *transformBox() const { return m_transformBox; }

    // The tooltip over a point of the view: the low-quality badge's, else
    // none.
    QString toolTipAt(const QPoint &viewportPos) const;

Q_SIGNALS:
    // A secondary click: over an element's view (`element` none over the
    // transformable box) or over the page, with the keys held.
    void contextMenuRequested(const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                              Qt::KeyboardModifiers modifiers);
    // A payload of ours moving over the page, leaving it, and released.
    void payloadMoved(const QMimeData *mime, const QPointF &scenePos);
    void payloadLeft();
    void payloadDropped(const QMimeData *mime, const QPointF &scenePos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ComposerCanvasItem *ensureItem(QHash<QString, ComposerCanvasItem *> &items, const QString &key);
    void dropStale(QHash<QString, ComposerCanvasItem *> &items, const QSet<QString> &keep);
    void updatePageChrome();
    // The pieces of the lower layer, bottom to top.
    struct LowerPass;
    ComposerCanvasItem *lowerItem(LowerPass &pass, const QString &key, double z);
    void followSelectionWithGuides(double w, double h);
    void placeBackgrounds(LowerPass &pass, const LayoutOfPage &layout);
    void placePhotoBox(LowerPass &pass, int index, const ElmentDimensionPtr &box, bool graphic);
    void placeMaskBox(LowerPass &pass, int index, const ElmentDimensionPtr &box);
    void placeTextBox(LowerPass &pass, int index, const ElmentDimensionPtr &box);
    void placeGuides(LowerPass &pass);
    void placePageDesign(LowerPass &pass, int index, const ElmentDimensionPtr &box);
    void onPictureReady(const QString &address);
    // Makes the pictures a paint left for later, a share at a time.
    void makeLeftPictures();
    bool resampleLeftAhead(qreal dpr);
    QCoro::Task<> keepResampled(std::vector<scaledparts::Job> jobs);

    Context m_context;
    QGraphicsScene *m_scene = nullptr;
    class PageRectItem *m_page = nullptr;
    QHash<QString, ComposerCanvasItem *> m_lower;
    QHash<QString, ComposerCanvasItem *> m_free;
    // The free elements the free layer was last built from.
    KvElementStack m_freeStack;
    QHash<QString, ComposerCanvasItem *> m_chrome;
    TransformableBox *m_transformBox = nullptr;
    bool m_drawingPage = false;
    // The pieces a paint left without a picture, in the order it met them.
    std::vector<QPointer<ComposerCanvasItem>> m_leftToMake;
    // Pictures made since the last paint that the screen does not show yet,
    // and since when the oldest of them waits.
    std::vector<QPointer<ComposerCanvasItem>> m_madeUnshown;
    QElapsedTimer m_unshownSince;
    bool m_makingDue = false;
    // Workers resample the photos of the pictures left; they are made once
    // that is done.
    bool m_resampling = false;
    bool m_resampled = false;
    bool isInTransformBox(const QGraphicsItem *item) const;
};
