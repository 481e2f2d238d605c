#include "ComposerTestUtil.h"
#include "composer/ComposerGeometryCheck.h"
#include "composer/ComposerPreviewRun.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/models/LayoutOfPage.h"
#include "utils/KvAddress.h"

#include <QHelpEvent>
#include <QRandomGenerator>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// Pages of 950 x 950 units in a 1000 x 1000 area are drawn one unit to one
// pixel, so the elements' numbers are the pixels checked.
class EditorRenderingTest : public ComposerFixture {
protected:
    QTemporaryDir files;
    std::unique_ptr<ComposerCanvas> canvas;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        ComposerImageStore::instance().resetForTests();
        auto page = std::make_shared<ComposerPageModel>();
        page->index = 0;
        page->page_type = 1;
        page->width = 950;
        page->height = 950;
        DragDropComposer::listPagesComposer->push_back(page);
        DragDropComposer::scalePageQuality = 1 / 0.95;
        canvas = std::make_unique<ComposerCanvas>();
        ComposerCanvas::Context c;
        c.fit = PageFit::compute(*page, 1000, 1000, nullptr, nullptr);
        c.areaWidth = 1000;
        c.areaHeight = 1000;
        c.window = QSizeF(1440, 900);
        canvas->setContext(c);
    }
    void TearDown() override
    {
        ComposerCanvas::setPaintShareNs(ComposerCanvas::kDefaultPaintShareNs);
        canvas.reset();
        ComposerImageStore::instance().resetForTests();
        ComposerFixture::TearDown();
    }

    // Red left half, blue right half.
    QString twoColourPhoto(const QString &name, QSize size = QSize(200, 200))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
        const QString path = files.filePath(name + QStringLiteral(".png"));
        image.save(path);
        return path;
    }
    QString picture(const QString &name, const std::function<void(QPainter &)> &draw, QSize size = QSize(100, 100))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            draw(p);
        }
        const QString path = files.filePath(name + QStringLiteral(".png"));
        image.save(path);
        return path;
    }
    KvPhotoComposerPtr addPhoto(QRectF r, qint64 origSide = 4000)
    {
        auto e = std::make_shared<KvPhotoComposer>();
        e->GuIdInComposer = QStringLiteral("photo%1").arg(DragDropComposer::listPhotoComposerInPage->size());
        e->kvPhoto.FullPath_TMB = twoColourPhoto(e->GuIdInComposer);
        e->kvPhoto.WidthPhoto_TMB = 200;
        e->kvPhoto.HeightPhoto_TMB = 200;
        e->kvPhoto.WidthPhoto_ORIG = origSide;
        e->kvPhoto.HeightPhoto_ORIG = origSide;
        e->left = r.left();
        e->top = r.top();
        e->width = r.width();
        e->height = r.height();
        DragDropComposer::listPhotoComposerInPage->push_back(e);
        return e;
    }
    // A photo filling a new layout box of the page.
    KvPhotoComposerPtr addBoxPhoto(const QRect &r)
    {
        auto page = DragDropComposer::listPagesComposer->at(0);
        if (!page->elements)
            page->elements = std::make_shared<LayoutOfPage>();
        if (!page->elements->photos)
            page->elements->photos = std::make_shared<ElmentDimensionList>();
        auto box = std::make_shared<ElmentDimension>();
        std::tie(box->left, box->top, box->width, box->height) = std::tuple(r.left(), r.top(), r.width(), r.height());
        page->elements->photos->push_back(box);
        auto photo = addPhoto(r);
        photo->inLayout = 1;
        box->GuIdInComposer = photo->GuIdInComposer;
        return photo;
    }
    QImage render()
    {
        canvas->rebuildLowerLayer();
        canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));
        return canvas->renderPage().convertToFormat(QImage::Format_RGB32);
    }
    static bool near(QRgb c, QColor want, int tolerance = 40)
    {
        return std::abs(qRed(c) - want.red()) <= tolerance && std::abs(qGreen(c) - want.green()) <= tolerance
            && std::abs(qBlue(c) - want.blue()) <= tolerance;
    }
};

#define EXPECT_PIXEL(image, x, y, colour)                                                                              \
    EXPECT_TRUE(near((image).pixel((x), (y)), (colour)))                                                               \
        << "at " << (x) << "," << (y) << ": " << QColor((image).pixel((x), (y))).name().toStdString()

TEST_F(EditorRenderingTest, PlainShapedAndFramedPhotos)
{
    addPhoto(QRectF(100, 100, 200, 100)); // covers: the middle 200 x 100 of the square thumbnail
    auto shaped = addPhoto(QRectF(400, 100, 100, 100));
    shaped->shapeID = 5;
    shaped->shapePath = picture(QStringLiteral("circle"), [](QPainter &p) {
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(0, 0, 100, 100));
    });
    auto framed = addPhoto(QRectF(600, 100, 100, 100));
    framed->frameID = 7;
    framed->framePath = picture(QStringLiteral("frame"), [](QPainter &p) {
        p.setPen(QPen(Qt::green, 20));
        p.drawRect(QRect(0, 0, 100, 100));
    });

    auto lostShape = addPhoto(QRectF(800, 100, 100, 100));
    lostShape->shapeID = 6;
    lostShape->shapePath = files.filePath(QStringLiteral("missing.png"));

    const QImage image = render();
    EXPECT_PIXEL(image, 850, 150, Qt::white) << "a mask that cannot be had shows nothing of the photo";
    EXPECT_PIXEL(image, 150, 150, Qt::red);
    EXPECT_PIXEL(image, 250, 150, Qt::blue);
    EXPECT_PIXEL(image, 50, 50, Qt::white);
    EXPECT_PIXEL(image, 402, 102, Qt::white) << "outside the circle the page shows";
    EXPECT_PIXEL(image, 420, 150, Qt::red);
    EXPECT_PIXEL(image, 603, 150, Qt::green) << "the frame lies over the photo";
    EXPECT_PIXEL(image, 630, 150, Qt::red);
}

// Qt's painter splits larger fills and resamplings over its shared thread
// pool and waits for them. A repaint of pictures already drawn (a drag moves
// them by fractions of a pixel and repaints the rectangle around the change)
// must not wait for other threads: with every thread of that pool held by
// other work, the page is still painted, and in the right place.
TEST_F(EditorRenderingTest, RepaintingDrawnElementsWaitsForNoOtherThread)
{
    std::vector<KvPhotoComposerPtr> photos;
    for (int i = 0; i < 6; ++i) {
        KvPhotoComposerPtr photo = addPhoto(QRectF(40.3 + i * 150, 100.6, 120.5, 240.25));
        photo->kvEffectProperties = KvEffectProperties();
        photo->kvEffectProperties->applyShadow = 1;
        photo->kvEffectProperties->boxShadowColor = 0xFF000000;
        photo->kvEffectProperties->boxShadowOpacity = 0.5;
        photos.push_back(photo);
    }
    render();
    for (const KvPhotoComposerPtr &photo : photos)
        photo->left += 0.45;
    canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));

    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore started, gate, painted;
    std::atomic<bool> releasedByWatchdog{false};
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            started.release();
            gate.acquire();
        });
    started.acquire(threads);
    // Should the painting wait for the pool after all, the pool is let go
    // after a while, and the test fails instead of hanging.
    std::thread watchdog([&] {
        if (!painted.tryAcquire(1, 20000))
            releasedByWatchdog = true;
        gate.release(threads);
    });

    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        p.setClipRect(QRect(0, 50, 1000, 400));
        const QRectF page(0, 0, 950, 950);
        canvas->scene()->render(&p, page, page);
    }
    painted.release();
    watchdog.join();
    pool->waitForDone();
    EXPECT_FALSE(releasedByWatchdog);

    // Each photo still shows its red and blue halves where it now stands.
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i) {
        const int left = int(std::lround(40.75 + i * 150));
        EXPECT_PIXEL(shown, left + 20, 200, Qt::red);
        EXPECT_PIXEL(shown, left + 100, 200, Qt::blue);
    }
}

TEST_F(EditorRenderingTest, BorderAndFilter)
{
    auto bordered = addPhoto(QRectF(100, 100, 200, 200));
    bordered->kvEffectProperties = KvEffectProperties();
    bordered->kvEffectProperties->applyBorder = 1;
    bordered->kvEffectProperties->borderColor = 0xFF00FF00;
    bordered->kvEffectProperties->borderWidth = 6;
    auto grey = addPhoto(QRectF(400, 100, 200, 200));
    grey->filterModel = FilterModel{QStringLiteral("Bianco e nero"), QStringLiteral("grays_cale"), std::nullopt};
    auto bright = addPhoto(QRectF(700, 100, 200, 200));
    bright->kvPhoto.brightness = 0.5;

    const QImage image = render();
    EXPECT_PIXEL(image, 103, 200, Qt::green);
    EXPECT_PIXEL(image, 150, 200, Qt::red);
    const QRgb g = image.pixel(450, 200);
    EXPECT_LE(std::abs(qRed(g) - qGreen(g)), 3);
    EXPECT_LE(std::abs(qGreen(g) - qBlue(g)), 3);
    EXPECT_NEAR(qRed(g), 54, 6) << "red through the grey matrix: 0.2126 x 255";
    const QRgb b = image.pixel(750, 200);
    EXPECT_EQ(qRed(b), 255);
    EXPECT_NEAR(qGreen(b), 128, 6) << "brightness 0.5 lifts every channel by half";
}

TEST_F(EditorRenderingTest, ShadowFallsTowardsTheLowerRightAtEveryAngle)
{
    const struct {
        double angle;
        bool right;
    } cases[] = {{0, true}, {M_PI / 2, false}, {M_PI, true}, {M_PI * 1.5, true}};
    for (const auto &c : cases) {
        DragDropComposer::listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
        auto e = addPhoto(QRectF(300, 300, 100, 100));
        e->angle = c.angle;
        e->kvEffectProperties = KvEffectProperties();
        e->kvEffectProperties->applyShadow = 1;
        e->kvEffectProperties->boxShadowColor = 0xFF000000;
        e->kvEffectProperties->boxShadowOpacity = 1.0;
        const QImage image = render();
        EXPECT_LT(qGray(image.pixel(350, 405)), 160) << "below, angle " << c.angle;
        EXPECT_GT(qGray(image.pixel(350, 295)), 240) << "above, angle " << c.angle;
        EXPECT_GT(qGray(image.pixel(295, 350)), 240) << "left, angle " << c.angle;
        if (c.right)
            EXPECT_LT(qGray(image.pixel(405, 350)), 160) << "right, angle " << c.angle;
        else
            EXPECT_GT(qGray(image.pixel(407, 350)), 200) << "right, angle " << c.angle;
    }
    // A design element never shows a shadow.
    DragDropComposer::listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
    auto design = std::make_shared<KvClipartComposer>();
    design->GuIdInComposer = QStringLiteral("design");
    design->left = 300;
    design->top = 300;
    design->width = 100;
    design->height = 100;
    design->itemsDetailDesign.image_url =
        picture(QStringLiteral("square"), [](QPainter &p) { p.fillRect(QRect(0, 0, 100, 100), Qt::red); });
    design->kvEffectProperties = KvEffectProperties();
    design->kvEffectProperties->applyShadow = 1;
    design->kvEffectProperties->boxShadowColor = 0xFF000000;
    DragDropComposer::listKvClipartComposerInPage->push_back(design);
    const QImage image = render();
    EXPECT_PIXEL(image, 350, 350, Qt::red);
    EXPECT_PIXEL(image, 350, 405, Qt::white);
}

TEST_F(EditorRenderingTest, TextWithItsStyle)
{
    auto text = std::make_shared<KvTextComposer>(QStringLiteral("MMMM"));
    text->GuIdInComposer = QStringLiteral("t");
    text->left = 100;
    text->top = 100;
    text->width = 400;
    text->height = 100;
    text->textProperties->font_size = QStringLiteral("60");
    text->textProperties->font_color = QStringLiteral("FF0000FF");
    text->textProperties->bg_color = QStringLiteral("FFFFFF00");
    text->textProperties->font_weight = 1;
    text->textProperties->text_align = 2;
    DragDropComposer::listTextComposerInPage->push_back(text);
    const QImage image = render();
    int blue = 0, yellow = 0;
    for (int x = 100; x < 500; ++x)
        for (int y = 100; y < 200; ++y) {
            blue += near(image.pixel(x, y), Qt::blue, 60);
            yellow += near(image.pixel(x, y), Qt::yellow, 30);
        }
    EXPECT_GT(blue, 500);
    EXPECT_GT(yellow, 200) << "the background colour behind the text";
    EXPECT_PIXEL(image, 105, 120, Qt::white) << "right-aligned: the left of the box stays empty";
}

// Page previews draw the page a band of rows at a time; the bands together
// are the page drawn at once, pixel for pixel, whatever crosses their edges.
TEST_F(EditorRenderingTest, ThePageDrawnInBandsIsThePageDrawnAtOnce)
{
    auto turned = addPhoto(QRectF(120, 90, 300, 260));
    turned->angle = 0.37;
    turned->kvEffectProperties = KvEffectProperties();
    turned->kvEffectProperties->applyShadow = 1;
    turned->kvEffectProperties->boxShadowColor = 0xFF000000;
    auto shaped = addPhoto(QRectF(500, 380, 220, 220));
    shaped->shapeID = 5;
    shaped->shapePath = picture(QStringLiteral("disc"), [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(0, 0, 100, 100));
    });
    auto text = std::make_shared<KvTextComposer>(QStringLiteral("Estate al mare"));
    text->GuIdInComposer = QStringLiteral("caption");
    text->left = 60;
    text->top = 700;
    text->width = 600;
    text->height = 90;
    text->angle = -0.2;
    text->textProperties->font_size = QStringLiteral("50");
    DragDropComposer::listTextComposerInPage->push_back(text);
    canvas->rebuildLowerLayer();
    canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));

    for (const qreal dpr : {1.0, 2.0}) {
        // Pictures still to be made at this ratio: the page cannot be put
        // together away from the view yet.
        EXPECT_FALSE(canvas->pageLayers(dpr)) << "at ratio " << dpr;
        const QImage whole = canvas->renderPage(dpr);
        for (const int rows : {3, 37, 256}) {
            QImage banded = canvas->blankPage(dpr);
            ASSERT_EQ(banded.size(), whole.size());
            for (int top = 0; top < banded.height(); top += rows)
                canvas->renderPageRows(banded, top, std::min(rows, banded.height() - top));
            EXPECT_TRUE(banded == whole) << "bands of " << rows << " rows at ratio " << dpr;
        }
        // The page's pictures put together on another thread, as the
        // preview writer does, are the same pixels.
        const std::optional<ComposerCanvas::PageLayers> layers = canvas->pageLayers(dpr);
        ASSERT_TRUE(layers) << "at ratio " << dpr;
        const QSizeF page(canvas->context().fit.wPage, canvas->context().fit.hPage);
        QImage composed;
        std::thread([&] {
            composed = ComposerCanvas::blankPageOfSize(page, dpr);
            ComposerCanvas::drawPageLayers(composed, *layers);
        }).join();
        EXPECT_TRUE(composed == whole) << "put together at ratio " << dpr;
    }
}

// The preview run reads the photos of the next page on workers: the page
// then draws from what they read, without the files, pixel for pixel as it
// draws reading them itself.
TEST_F(EditorRenderingTest, PicturesPreparedOnWorkersDrawTheSamePage)
{
    auto plain = addPhoto(QRectF(60, 60, 300, 200));
    auto filtered = addPhoto(QRectF(420, 60, 260, 260));
    filtered->filterModel = FilterModel{QStringLiteral("Bianco e nero"), QStringLiteral("grays_cale"), std::nullopt};
    filtered->kvPhoto.brightness = 0.1;
    filtered->kvPhoto.contrast = 1.2;
    auto cropped = addPhoto(QRectF(100, 420, 320, 240));
    cropped->kvPhoto.AreaCrop = KvAreaCrop();
    cropped->kvPhoto.AreaCrop->left = 0.25;
    cropped->kvPhoto.AreaCrop->top = 0;
    cropped->kvPhoto.AreaCrop->width = 0.5;
    cropped->kvPhoto.AreaCrop->height = 0.75;
    cropped->kvPhoto.FullPathCrop_TMB = twoColourPhoto(QStringLiteral("crop"), QSize(100, 150));
    const QImage readWhileDrawing = render();

    ComposerImageStore &store = ComposerImageStore::instance();
    store.resetForTests();
    std::vector<ComposerImageStore::Wanted> wanted;
    for (const KvPhotoComposerPtr &photo : *DragDropComposer::listPhotoComposerInPage) {
        const KvPhoto &k = photo->kvPhoto;
        const QString tag = photo->filterModel ? photo->filterModel->filterTag : QString();
        if (k.FullPathCrop_TMB)
            wanted.push_back({*k.FullPathCrop_TMB, tag, k.brightness, k.contrast});
        wanted.push_back({k.FullPath_TMB, tag, k.brightness, k.contrast});
    }
    wanted.push_back({files.filePath(QStringLiteral("missing.png")), QString(), 0.0, 1.0});
    runTask(store.prepare(wanted));
    for (const KvPhotoComposerPtr &photo : *DragDropComposer::listPhotoComposerInPage) {
        ASSERT_TRUE(QFile::remove(photo->kvPhoto.FullPath_TMB));
        if (photo->kvPhoto.FullPathCrop_TMB) {
            ASSERT_TRUE(QFile::remove(*photo->kvPhoto.FullPathCrop_TMB));
        }
    }
    // A new canvas: nothing drawn before is kept.
    const ComposerCanvas::Context context = canvas->context();
    canvas = std::make_unique<ComposerCanvas>();
    canvas->setContext(context);
    EXPECT_TRUE(render() == readWhileDrawing);
    // A file that could not be read is not kept: drawing tries it again.
    EXPECT_TRUE(store.localImage(files.filePath(QStringLiteral("missing.png"))).isNull());
}

// The view makes a page's pictures a share of a frame at a time: the first
// paint of a page leaves some for the next turns, and once they are made the
// screen holds the same pixels as a page drawn in one go.
TEST_F(EditorRenderingTest, APageDrawnInTurnsEndsAsThePageDrawnAtOnce)
{
    for (int i = 0; i < 12; ++i) {
        auto photo = addPhoto(QRectF(40 + (i % 4) * 230, 40 + (i / 4) * 300, 200, 260));
        photo->angle = i * 0.05;
    }
    // Shown before the page is built: the paints are the ones asked for here.
    const auto showCanvas = [this] {
        canvas->resize(1000, 1000);
        canvas->show();
        return QTest::qWaitForWindowExposed(canvas.get());
    };
    ASSERT_TRUE(showCanvas());
    const auto undrawn = [this] {
        int n = 0;
        for (const ComposerCanvasItem *item : canvas->canvasItems())
            n += item->isVisible() && !item->isDrawn() ? 1 : 0;
        return n;
    };
    const auto shown = [this] {
        int n = 0;
        for (const ComposerCanvasItem *item : canvas->canvasItems())
            n += item->isVisible() ? 1 : 0;
        return n;
    };
    const auto onScreen = [this] {
        QImage image(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        canvas->viewport()->render(&image);
        return image;
    };

    ComposerCanvas::setPaintShareNs(std::numeric_limits<qint64>::max());
    canvas->rebuildLowerLayer();
    canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    const QImage atOnce = onScreen();
    EXPECT_EQ(undrawn(), 0);

    // The same page again from scratch, one picture a paint.
    const ComposerCanvas::Context context = canvas->context();
    canvas = std::make_unique<ComposerCanvas>();
    canvas->setContext(context);
    ASSERT_TRUE(showCanvas());
    ComposerCanvas::setPaintShareNs(0);
    QSignalSpy drawn(canvas.get(), &ComposerCanvas::pageDrawn);
    canvas->rebuildLowerLayer();
    canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    ASSERT_GE(shown(), 12);
    // One turn of the event loop at a time: with no share at all, a turn
    // makes one picture, and the paint after it one more at most.
    int turns = 0;
    int mostInATurn = 0;
    for (int left = undrawn(); (left > 0 || canvas->isDrawingPage()) && turns < 10'000; ++turns) {
        QCoreApplication::processEvents();
        const int now = undrawn();
        mostInATurn = std::max(mostInATurn, left - now);
        left = now;
    }
    EXPECT_EQ(undrawn(), 0);
    EXPECT_FALSE(canvas->isDrawingPage());
    EXPECT_LE(mostInATurn, 2) << "pictures made in one turn";
    EXPECT_GE(turns, shown() / 2);
    EXPECT_GE(drawn.count(), 1);
    EXPECT_TRUE(onScreen() == atOnce);
    // A picture of the widget is taken whole at once.
    const QImage grabbed = canvas->viewport()->grab().toImage();
    canvas->rebuildFreeLayer({});
    canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    EXPECT_GT(undrawn(), 1);
    EXPECT_TRUE(canvas->viewport()->grab().toImage() == grabbed);
    ComposerCanvas::setPaintShareNs(ComposerCanvas::kDefaultPaintShareNs);

    // In a preview run a paint makes none: the turns after it make them
    // all, and the page is drawn once they are shown.
    ComposerCanvas::Context preview = context;
    preview.previewMode = PreviewRun::Overview;
    // A fresh view of the page in a preview run, shown, built and painted.
    const auto paintedPreview = [&] {
        canvas = std::make_unique<ComposerCanvas>();
        canvas->setContext(preview);
        const bool exposed = showCanvas();
        auto drawnSpy = std::make_unique<QSignalSpy>(canvas.get(), &ComposerCanvas::pageDrawn);
        canvas->rebuildLowerLayer();
        canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));
        canvas->viewport()->repaint();
        return exposed ? std::move(drawnSpy) : nullptr;
    };
    ComposerCanvas::setPaintShareNs(std::numeric_limits<qint64>::max());
    ASSERT_TRUE(paintedPreview());
    const QImage previewAtOnce = onScreen();
    std::unique_ptr<QSignalSpy> previewDrawn = paintedPreview();
    ASSERT_TRUE(previewDrawn);
    EXPECT_EQ(undrawn(), shown()) << "pictures made in the paint";
    EXPECT_TRUE(canvas->isDrawingPage());
    EXPECT_TRUE(previewDrawn->wait(5000));
    EXPECT_EQ(undrawn(), 0);
    EXPECT_FALSE(canvas->isDrawingPage());
    EXPECT_TRUE(onScreen() == previewAtOnce);

    // A view hidden before its turns come (a screen pushed over the editor)
    // makes none of them, and is drawn whole when shown again.
    std::unique_ptr<QSignalSpy> hiddenDrawn = paintedPreview();
    ASSERT_TRUE(hiddenDrawn);
    canvas->hide();
    EXPECT_TRUE(hiddenDrawn->count() > 0 || hiddenDrawn->wait(5000)) << "no one waits for a hidden page";
    EXPECT_EQ(undrawn(), shown());
    EXPECT_FALSE(canvas->isDrawingPage());
    ASSERT_TRUE(showCanvas());
    EXPECT_TRUE(QTest::qWaitFor([&] { return undrawn() == 0 && !canvas->isDrawingPage(); }, 5000));
    EXPECT_TRUE(onScreen() == previewAtOnce);
    ComposerCanvas::setPaintShareNs(ComposerCanvas::kDefaultPaintShareNs);
}

// The view's white and the page's white are drawn over the viewport's own
// fill only where it is not that white already: under another colour both
// still show white.
// Photos large enough for a worker: the view has them resampled there before
// it makes their pictures, keeps the results, and ends with the page it
// draws at once.
TEST_F(EditorRenderingTest, PhotosResampledOnWorkersEndAsThePageDrawnAtOnce)
{
    for (int i = 0; i < 4; ++i) {
        KvPhotoComposerPtr photo = addPhoto(QRectF(40.4 + i * 230, 60.7, 200, 260.5));
        QImage noise(1200, 900, QImage::Format_RGB32);
        QRandomGenerator random(quint32(i + 1));
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xFF000000u);
        photo->kvPhoto.FullPath_TMB = files.filePath(QStringLiteral("noise%1.png").arg(i));
        ASSERT_TRUE(noise.save(photo->kvPhoto.FullPath_TMB));
        photo->kvPhoto.WidthPhoto_TMB = noise.width();
        photo->kvPhoto.HeightPhoto_TMB = noise.height();
    }
    const auto showCanvas = [this] {
        canvas->resize(1000, 1000);
        canvas->show();
        return QTest::qWaitForWindowExposed(canvas.get());
    };
    const auto onScreen = [this] {
        QImage image(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        canvas->viewport()->render(&image);
        return image;
    };
    // The resamplings a dry run of every picture still hands to a worker.
    const auto workersLeft = [this] {
        std::vector<scaledparts::Job> jobs;
        for (const ComposerCanvasItem *item : canvas->canvasItems())
            item->listResamplings(1.0, jobs);
        return jobs.size();
    };
    // A preview run's paints make no picture: the turns after them make all.
    ComposerCanvas::Context context = canvas->context();
    context.previewMode = PreviewRun::Overview;
    canvas->setContext(context);
    ASSERT_TRUE(showCanvas());
    canvas->rebuildLowerLayer();
    canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    // A picture of the widget makes them all at once, here.
    const QImage atOnce = onScreen();
    EXPECT_EQ(workersLeft(), 4u);

    canvas = std::make_unique<ComposerCanvas>();
    canvas->setContext(context);
    ASSERT_TRUE(showCanvas());
    QSignalSpy drawn(canvas.get(), &ComposerCanvas::pageDrawn);
    canvas->rebuildLowerLayer();
    canvas->rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    const auto undrawn = [this] {
        const QList<ComposerCanvasItem *> items = canvas->canvasItems();
        return std::count_if(items.begin(), items.end(),
                             [](const ComposerCanvasItem *item) { return item->isVisible() && !item->isDrawn(); });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return undrawn() == 0 && !canvas->isDrawingPage(); }, 10000));
    EXPECT_GE(drawn.count(), 1);
    // The workers resampled the photos, and their results are kept.
    EXPECT_EQ(workersLeft(), 0u);
    EXPECT_TRUE(onScreen() == atOnce);
}

TEST_F(EditorRenderingTest, TheViewAndThePageStayWhiteOverAnyViewportColour)
{
    for (const QColor &base : {QColor(Qt::white), QColor(0x80, 0x80, 0x80)}) {
        canvas = std::make_unique<ComposerCanvas>();
        ComposerCanvas::Context c;
        c.fit = PageFit::compute(*DragDropComposer::listPagesComposer->front(), 1000, 1000, nullptr, nullptr);
        c.areaWidth = 1000;
        c.areaHeight = 1000;
        // The page alone, without the editor's marks on it.
        c.previewMode = PreviewRun::Overview;
        canvas->setContext(c);
        QPalette palette = canvas->viewport()->palette();
        palette.setColor(QPalette::Base, base);
        canvas->viewport()->setPalette(palette);
        canvas->resize(1000, 1000);
        canvas->rebuildLowerLayer();
        QImage shown(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        canvas->viewport()->render(&shown);
        const QRectF page = canvas->mapFromScene(QRectF(0, 0, c.fit.wPage, c.fit.hPage)).boundingRect();
        EXPECT_EQ(shown.pixel(page.topLeft().toPoint() + QPoint(20, 20)), qRgb(255, 255, 255))
            << "the page over " << qPrintable(base.name());
        EXPECT_EQ(shown.pixel(shown.width() - 2, shown.height() - 2), qRgb(255, 255, 255))
            << "the view beside the page over " << qPrintable(base.name());
    }
}

TEST_F(EditorRenderingTest, LowResolutionBadgeComesAndGoes)
{
    auto low = addPhoto(QRectF(100, 100, 300, 300), 50);
    auto fine = addPhoto(QRectF(500, 100, 300, 300), 4000);
    QImage image = render();
    EXPECT_EQ(low->checkQuality, 1);
    EXPECT_EQ(fine->checkQuality, 0);
    EXPECT_PIXEL(image, 100 + 14, 100 + 21, QColor(0xFF, 0, 0));
    auto whiteInDisc = [](const QImage &img, int left, int top) {
        int n = 0;
        for (int x = left + 13; x < left + 29; ++x)
            for (int y = top + 13; y < top + 29; ++y)
                n += qGray(img.pixel(x, y)) > 230;
        return n;
    };
    EXPECT_GT(whiteInDisc(image, 100, 100), 10) << "the thumb in the disc";
    EXPECT_PIXEL(image, 500 + 14, 100 + 21, Qt::red) << "no badge: the photo itself (its red half)";
    EXPECT_PIXEL(image, 500 + 19, 100 + 21, Qt::red);
    low->kvPhoto.WidthPhoto_ORIG = 4000;
    low->kvPhoto.HeightPhoto_ORIG = 4000;
    image = render();
    EXPECT_EQ(low->checkQuality, 0);
    EXPECT_PIXEL(image, 100 + 14, 100 + 21, Qt::red);
    EXPECT_EQ(whiteInDisc(image, 100, 100), 0);
}

TEST_F(EditorRenderingTest, LayoutBoxesMarginsAndSpine)
{
    auto page = DragDropComposer::listPagesComposer->at(0);
    page->page_type = 0;
    page->margin_cut = std::make_shared<MarginCut>(QStringLiteral("white"), 850, 850, 1, 255, 100);
    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->photos = std::make_shared<ElmentDimensionList>();
    page->elements->texts = std::make_shared<ElmentDimensionList>();
    auto box = [](int l, int t, int w, int h) {
        auto b = std::make_shared<ElmentDimension>();
        b->left = l;
        b->top = t;
        b->width = w;
        b->height = h;
        return b;
    };
    auto filled = box(100, 100, 200, 200);
    auto empty = box(500, 100, 200, 200);
    page->elements->photos->push_back(filled);
    page->elements->photos->push_back(empty);
    page->elements->texts->push_back(box(100, 600, 300, 100));
    auto inBox = addPhoto(QRectF(100, 100, 200, 200));
    inBox->inLayout = 1;
    filled->GuIdInComposer = inBox->GuIdInComposer;
    ComposerCanvas::Context c = canvas->context();
    c.fit = PageFit::compute(*page, 1000, 1000, nullptr, nullptr);
    canvas->setContext(c);

    const QImage image = render();
    EXPECT_PIXEL(image, 150, 200, Qt::red);
    EXPECT_PIXEL(image, 600, 250, QColor(0xF0, 0xF0, 0xF0)) << "an empty box is light grey";
    EXPECT_EQ(DragDropComposer::listTextComposerInPage->size(), 1u) << "an empty text box gets a placeholder text";
    EXPECT_EQ(DragDropComposer::listTextComposerInPage->front()->text, KvTextComposer::placeholder);
    EXPECT_PIXEL(image, 20, 475, Qt::white) << "margin band";
    EXPECT_PIXEL(image, 51, 475, QColor(0xFF, 0, 0)) << "cut line";
    EXPECT_PIXEL(image, 425, 475, QColor(0x66, 0x66, 0x66)) << "spine edge";
    EXPECT_PIXEL(image, 524, 475, QColor(0x66, 0x66, 0x66)) << "spine edge";
}

// A page preview holds the page alone: the delete buttons and icons, the
// selection and multi-selection marks and the background's highlight the
// editor draws are left out, the photos and texts stay.
TEST_F(EditorRenderingTest, APreviewRunDrawsNoEditingControls)
{
    auto page = DragDropComposer::listPagesComposer->at(0);
    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->photos = std::make_shared<ElmentDimensionList>();
    page->elements->texts = std::make_shared<ElmentDimensionList>();
    auto box = [](int l, int t, int w, int h) {
        auto b = std::make_shared<ElmentDimension>();
        std::tie(b->left, b->top, b->width, b->height) = std::tuple(l, t, w, h);
        return b;
    };
    page->elements->texts->push_back(box(600, 60, 300, 100));
    page->elements->photos->push_back(box(100, 100, 200, 200)); // empty: its red cross
    auto selected = addBoxPhoto(QRect(350, 100, 200, 200));
    DragDropComposer::selectedElementComposer = selected;
    // A free photo large enough for its delete button (30 % of the window's
    // width), marked as one of several selected.
    auto free = addPhoto(QRectF(100, 450, 500, 400));
    free->isMultiSelected = 1;
    ASSERT_TRUE(ElementPainter::deleteButtonVisible(*free, canvas->context().window));

    const auto renderIn = [&](PreviewRun mode) {
        ComposerCanvas::Context c = canvas->context();
        c.previewMode = mode;
        c.showDeleteButtons = true;
        c.valueSelected_BG = 1; // the left half's background highlighted
        canvas->setContext(c);
        return render();
    };
    const QImage editing = renderIn(PreviewRun::None);
    const QPoint freeBin(100 + 500 - 16, 450 + 16); // over the photo's blue half
    const QRectF textBin = ComposerCanvas::boxDeleteIconRect(QSizeF(300, 100)).translated(600, 60);
    const QRectF boxCross = ComposerCanvas::boxDeleteIconRect(QSizeF(200, 200)).translated(100, 100);
    const QPoint boxOutline(351, 200), boxDot(355, 105), multiMark(450, 452), freeBody(450, 700);
    const QPoint highlight(50, 400);
    // Where the editor draws its controls (so the places below are right).
    EXPECT_FALSE(near(editing.pixel(freeBin), Qt::blue, 20));
    EXPECT_FALSE(near(editing.pixel(boxOutline), Qt::red, 20));
    EXPECT_FALSE(near(editing.pixel(multiMark), Qt::blue, 20));
    EXPECT_FALSE(near(editing.pixel(freeBody), Qt::blue, 20)) << "a multi-selected photo is veiled";
    EXPECT_FALSE(near(editing.pixel(highlight), Qt::white, 5));
    const auto notAllWhite = [](const QImage &image, const QRectF &r) {
        for (int x = int(r.left()); x < int(r.right()); ++x)
            for (int y = int(r.top()); y < int(r.bottom()); ++y)
                if (!near(image.pixel(x, y), Qt::white, 20)) // the text box's faint frame is no control
                    return true;
        return false;
    };
    EXPECT_TRUE(notAllWhite(editing, textBin));
    EXPECT_TRUE(notAllWhite(editing, boxCross));

    for (PreviewRun mode : {PreviewRun::Overview, PreviewRun::Cart}) {
        const QImage preview = renderIn(mode);
        EXPECT_PIXEL(preview, freeBin.x(), freeBin.y(), Qt::blue);
        EXPECT_PIXEL(preview, boxOutline.x(), boxOutline.y(), Qt::red);
        EXPECT_PIXEL(preview, boxDot.x(), boxDot.y(), Qt::red);
        EXPECT_PIXEL(preview, multiMark.x(), multiMark.y(), Qt::blue);
        EXPECT_PIXEL(preview, freeBody.x(), freeBody.y(), Qt::blue) << "the photo at its own opacity";
        EXPECT_PIXEL(preview, highlight.x(), highlight.y(), Qt::white);
        EXPECT_FALSE(notAllWhite(preview, textBin)) << "no bin beside the text box";
        EXPECT_FALSE(notAllWhite(preview, boxCross)) << "no cross beside the empty box";
        // The content stays: the text box's text and the empty box's grey.
        EXPECT_PIXEL(preview, 110, 290, QColor(0xF0, 0xF0, 0xF0));
        EXPECT_TRUE(notAllWhite(preview, QRectF(610, 70, 280, 80))) << "the placeholder text";
    }
    // Back to editing, the controls come back.
    EXPECT_TRUE(renderIn(PreviewRun::None) == editing);
}

// A page without a size or an element a hundred times larger than its page
// would need pictures of gigabytes filled pixel by pixel: they are left out,
// the rest of the page is painted, and the check at opening names the page.
TEST_F(EditorRenderingTest, GeometryFarBeyondThePageIsLeftOutAndNamed)
{
    auto renders = [&](const QString &key) {
        for (QGraphicsItem *item : canvas->scene()->items())
            if (auto *c = dynamic_cast<ComposerCanvasItem *>(item); c && c->key() == key)
                return c->renderCount();
        return -1;
    };
    auto page = DragDropComposer::listPagesComposer->at(0);
    const KvPhotoComposerPtr huge = addPhoto(QRectF(10, 10, 95000, 95000));
    const KvPhotoComposerPtr normal = addPhoto(QRectF(100, 100, 200, 200));
    const QStringList names = {QStringLiteral("pag. 0")};
    EXPECT_EQ(geometrycheck::pagesWithBadGeometry(QSizeF(1440, 900), 1.0), names);

    QImage image = render();
    EXPECT_EQ(image.size(), QSize(950, 950));
    EXPECT_PIXEL(image, 150, 200, Qt::red);
    EXPECT_PIXEL(image, 250, 200, Qt::blue);
    EXPECT_PIXEL(image, 500, 600, Qt::white) << "the huge photo is left out";
    EXPECT_EQ(renders(QStringLiteral("el:") + huge->GuIdInComposer), 0);
    EXPECT_EQ(renders(QStringLiteral("el:") + normal->GuIdInComposer), 1);

    // Sizeless: a layout box in page units is drawn at the scale of a page one
    // unit wide.
    DragDropComposer::listPhotoComposerInPage->clear();
    page->width.reset();
    page->height.reset();
    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->photos = std::make_shared<ElmentDimensionList>();
    auto box = std::make_shared<ElmentDimension>();
    box->left = 10;
    box->top = 10;
    box->width = 3000;
    box->height = 2000;
    page->elements->photos->push_back(box);
    EXPECT_EQ(geometrycheck::pagesWithBadGeometry(QSizeF(1440, 900), 1.0), names);
    ComposerCanvas::Context c = canvas->context();
    c.fit = PageFit::compute(*page, 1000, 1000, nullptr, nullptr);
    canvas->setContext(c);
    image = render();
    EXPECT_EQ(renders(QStringLiteral("photo:0")), 0);

    page->width = 950;
    page->height = 950;
    EXPECT_TRUE(geometrycheck::pagesWithBadGeometry(QSizeF(1440, 900), 1.0).isEmpty());
}

TEST_F(EditorRenderingTest, TapsReachTheEditor)
{
    auto low = addPhoto(QRectF(100, 100, 300, 300), 50);
    render();
    canvas->resize(1000, 1000);
    canvas->show();
    QList<QString> events;
    QObject::connect(canvas.get(), &ComposerCanvas::pageTapped, [&] { events << QStringLiteral("page"); });
    QObject::connect(canvas.get(), &ComposerCanvas::elementTapped,
                     [&](const KvElementComposerPtr &e) { events << e->GuIdInComposer; });
    QObject::connect(canvas.get(), &ComposerCanvas::qualityBadgeTapped,
                     [&](const KvElementComposerPtr &) { events << QStringLiteral("badge"); });
    const QPoint offset(25, 25); // the page is centred in the area
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, offset + QPoint(250, 250));
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, offset + QPoint(100 + 21, 100 + 21));
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, offset + QPoint(600, 600));
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); // outside the page
    EXPECT_EQ(events, (QList<QString>{low->GuIdInComposer, QStringLiteral("badge"), QStringLiteral("page")}));
    // The badge names itself under the pointer; the rest of the photo does not.
    const QPoint badge = offset + QPoint(100 + 21, 100 + 21);
    EXPECT_EQ(canvas->toolTipAt(badge), QStringLiteral("Foto di bassa qualità"));
    EXPECT_TRUE(canvas->toolTipAt(offset + QPoint(250, 250)).isEmpty());
    QHelpEvent help(QEvent::ToolTip, badge, canvas->viewport()->mapToGlobal(badge));
    QCoreApplication::sendEvent(canvas->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Foto di bassa qualità"));
    QToolTip::hideText();

    // Layout boxes: the delete icon of an empty photo box (none on a graphic
    // layout) and of a text box, and the text box itself.
    auto page = DragDropComposer::listPagesComposer->at(0);
    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->photos = std::make_shared<ElmentDimensionList>();
    page->elements->texts = std::make_shared<ElmentDimensionList>();
    auto box = [](int l, int t) {
        auto b = std::make_shared<ElmentDimension>();
        b->left = l;
        b->top = t;
        b->width = 200;
        b->height = 100;
        return b;
    };
    page->elements->photos->push_back(box(500, 100));
    page->elements->texts->push_back(box(500, 400));
    render();
    QObject::connect(canvas.get(), &ComposerCanvas::boxDeleteTapped,
                     [&](const QString &kind, int index) { events << kind + QString::number(index); });
    QObject::connect(canvas.get(), &ComposerCanvas::textBoxTapped,
                     [&](const KvElementComposerPtr &) { events << QStringLiteral("textBox"); });
    events.clear();
    const QPoint photoIcon = offset + QPoint(500 + 200 + 2, 100 - 2);
    const QPoint textIcon = offset + QPoint(500 + 200 + 2, 400 - 2);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, photoIcon);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, textIcon);
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, offset + QPoint(600, 450));
    EXPECT_EQ(events, (QList<QString>{QStringLiteral("photo0"), QStringLiteral("text0"), QStringLiteral("textBox")}));
    page->elements->element_template_disabled = 1;
    render();
    events.clear();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, photoIcon);
    EXPECT_FALSE(events.contains(QStringLiteral("photo0"))) << "no delete icon on a graphic layout";
}

} // namespace

TEST_F(EditorRenderingTest, OnlyRealWebAddressesAreFetchedFromTheNetwork)
{
    const struct {
        const char *address;
        bool remote;
    } cases[] = {
        {"https://img.lab.example/bg/1.jpg", true},
        {"HTTP://127.0.0.1:8080/a.png", true},
        {"http_beach.png", false},
        {"httpfolder/beach.png", false},
        {"http:/no-host.png", false},
        {"https://", false},
        {"/Users/me/http://x/a.png", false},
        {"ftp://img.lab.example/a.png", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvLinks::isRemoteAddress(QString::fromUtf8(c.address)), c.remote) << c.address;

    // A local file whose relative path starts with "http" is read from disk
    // at once, with no load left pending.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(docs.path()));
    QDir().mkpath(QStringLiteral("httpfolder"));
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QStringLiteral("httpfolder/beach.png")));
    ComposerImageStore &store = ComposerImageStore::instance();
    const std::optional<QImage> picture = store.picture(QStringLiteral("httpfolder/beach.png"));
    QDir::setCurrent(previous);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->size(), QSize(40, 20));
    EXPECT_EQ(store.pendingLoads(), 0);
}

// A JPEG is decoded no larger than it is drawn (libjpeg's own 1/2, 1/4 or
// 1/8 decode that still covers the box); a larger decode already held is
// drawn from as it is, and one asked for whole is whole.
TEST_F(EditorRenderingTest, JpegsAreDecodedAtTheSizeTheyAreDrawn)
{
    const QString path = files.filePath(QStringLiteral("thumb.jpg"));
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path, "JPG", 90));
    ComposerImageStore &store = ComposerImageStore::instance();
    struct Case {
        QSizeF cover;
        QSize expected;
    };
    const Case cases[] = {
        {QSizeF(100, 75), QSize(100, 75)}, // 1/8
        {QSizeF(100.5, 75), QSize(200, 150)}, // 1/8 falls short by a part of a pixel: 1/4
        {QSizeF(90, 160), QSize(400, 300)}, // a portrait box covered by the landscape picture: 1/2
        {QSizeF(500, 100), QSize(800, 600)}, // wider than half: whole
        {QSizeF(), QSize(800, 600)}, // no size: whole
    };
    for (const Case &c : cases) {
        store.resetForTests();
        EXPECT_EQ(store.localImage(path, c.cover).size(), c.expected) << c.cover.width() << " x " << c.cover.height();
        EXPECT_EQ(store.filtered(path, QStringLiteral("sepia"), 0.1, 1.0, c.cover).size(), c.expected)
            << c.cover.width() << " x " << c.cover.height();
    }
    // Held whole: drawn from, whatever the box.
    store.resetForTests();
    ASSERT_EQ(store.localImage(path).size(), QSize(800, 600));
    EXPECT_EQ(store.localImage(path, QSizeF(100, 75)).size(), QSize(800, 600));
    // Held at 1/8, a larger box gets its own decode, and the small one stays.
    store.resetForTests();
    ASSERT_EQ(store.filtered(path, QStringLiteral("sepia"), 0, 1, QSizeF(100, 75)).size(), QSize(100, 75));
    EXPECT_EQ(store.filtered(path, QStringLiteral("sepia"), 0, 1, QSizeF(300, 200)).size(), QSize(400, 300));
    EXPECT_EQ(store.filtered(path, QStringLiteral("sepia"), 0, 1, QSizeF(50, 30)).size(), QSize(100, 75));
    // A file that is not a JPEG is read whole.
    const QString png = files.filePath(QStringLiteral("thumb.png"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    EXPECT_EQ(store.localImage(png, QSizeF(100, 75)).size(), QSize(800, 600));
}

// The editor draws a JPEG photo from its drawn-size decode, whose pixels
// differ from the whole decode scaled down; a page preview must keep the
// pixels it always had, even when the editor drew the page just before (its
// pictures held by the canvas and the store).
TEST_F(EditorRenderingTest, PagePreviewsDrawPhotosFromTheWholeDecode)
{
    QImage detail(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256));
    const QString path = files.filePath(QStringLiteral("detail.jpg"));
    ASSERT_TRUE(detail.save(path, "JPG", 90));
    auto photo = addPhoto(QRectF(100, 100, 100, 75));
    photo->kvPhoto.FullPath_TMB = path;
    auto filtered = addPhoto(QRectF(300, 100, 200, 150));
    filtered->kvPhoto.FullPath_TMB = path;
    filtered->filterModel = FilterModel{QStringLiteral("Seppia"), QStringLiteral("sepia"), std::nullopt};
    // And one in a layout box.
    addBoxPhoto(QRect(100, 400, 150, 100))->kvPhoto.FullPath_TMB = path;
    const QImage editor = render();

    // The run starts on the page shown: its pieces are not placed again.
    ComposerCanvas::Context context = canvas->context();
    context.previewMode = PreviewRun::Overview;
    canvas->setContext(context);
    const QImage previewAfterEditor = canvas->renderPage().convertToFormat(QImage::Format_RGB32);

    ComposerImageStore::instance().resetForTests();
    canvas = std::make_unique<ComposerCanvas>();
    canvas->setContext(context);
    const QImage preview = render();
    EXPECT_TRUE(previewAfterEditor == preview);
    EXPECT_FALSE(editor == preview) << "the drawn-size decode was not drawn, or draws the same pixels";
}

namespace {

QCoro::Task<> countedSignalWait(QTimer *sender, std::chrono::milliseconds bound, std::optional<bool> *came,
                                int *resumed)
{
    QCoro::Task<bool> waiting = previewrunwait::signalWithin(sender, &QTimer::timeout, bound);
    const bool arrived = co_await std::move(waiting);
    *came = arrived;
    ++*resumed;
}

} // namespace

// The preview run waits for a signal (the page drawn, the pictures loaded)
// with a bound; it is resumed once, in a later turn, whichever comes first.
// A signal in the same turn as the bound's end (a busy machine lets both
// fall due at once) must not resume it a second time, its frame gone.
TEST(PreviewRunWaitTest, ASignalWithABoundResumesTheWaitOnce)
{
    struct Case {
        const char *name;
        bool emitted;
        std::chrono::milliseconds bound;
        bool came;
    };
    const Case cases[] = {
        {"signal and bound in the same turn", true, std::chrono::milliseconds(0), true},
        {"signal first", true, std::chrono::milliseconds(60'000), true},
        {"bound first", false, std::chrono::milliseconds(1), false},
    };
    for (const Case &c : cases) {
        QTimer sender;
        sender.setSingleShot(true);
        if (c.emitted)
            sender.start(0); // due before the bound's timer, started after it
        std::optional<bool> came;
        int resumed = 0;
        QCoro::Task<> waiting = countedSignalWait(&sender, c.bound, &came, &resumed);
        EXPECT_EQ(resumed, 0) << c.name << ": resumed inside the call";
        ASSERT_TRUE(QTest::qWaitFor([&] { return resumed > 0; }, 5000)) << c.name;
        // Turns after it: nothing resumes it again.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(resumed, 1) << c.name;
        EXPECT_EQ(came, std::optional<bool>(c.came)) << c.name;
    }
}
