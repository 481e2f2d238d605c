#include "composer/canvas/ElementPainter.h"

#include "composer/ComposerGeometry.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/canvas/ScaledParts.h"
#include "composer/widgets/ImageMask.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QTextOption>
#include <QtMath>

#include <cmath>
#include <cstring>

namespace ElementPainter {

namespace {

constexpr double kOutside = 16;

struct Sig {
    QByteArray bytes;
    void num(double v) { bytes.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void num(qint64 v) { bytes.append(reinterpret_cast<const char *>(&v), sizeof v); }
    void text(const QString &s)
    {
        num(qint64(s.size()));
        bytes.append(reinterpret_cast<const char *>(s.constData()), s.size() * 2);
    }
    void text(const std::optional<QString> &s) { text(s.value_or(QStringLiteral("\x01"))); }
    template <class T> void opt(const std::optional<T> &v)
    {
        num(qint64(v.has_value()));
        if (v)
            num(*v);
    }
};

bool hasCrop(const KvPhoto &p)
{
    return p.AreaCrop && p.FullPathCrop_TMB && !p.FullPathCrop_TMB->isEmpty() && p.AreaCrop->width > 0
        && p.AreaCrop->height > 0;
}

QImage boxBlurAlpha(const QImage &src, int radius)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = qAlpha(row[x]);
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int k = -radius; k <= radius; ++k)
                    if (x + k >= 0 && x + k < w) {
                        sum += line[size_t(x + k)];
                        ++n;
                    }
                row[x] = qRgba(0, 0, 0, sum / std::max(1, n));
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = qAlpha(reinterpret_cast<const QRgb *>(img.constScanLine(y))[x]);
            for (int y = 0; y < h; ++y) {
                int sum = 0, n = 0;
                for (int k = -radius; k <= radius; ++k)
                    if (y + k >= 0 && y + k < h) {
                        sum += line[size_t(y + k)];
                        ++n;
                    }
                reinterpret_cast<QRgb *>(img.scanLine(y))[x] = qRgba(0, 0, 0, sum / std::max(1, n));
            }
        }
    }
    return img;
}

// The blurred box behind an element, as an alpha mask: cached per size,
// coloured when drawn.
QImage shadowMask(const QSize &box)
{
    static QCache<QString, QImage> cache(64 * 1024 * 1024);
    const QString key = QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
    if (QImage *hit = cache.object(key))
        return *hit;
    const int pad = 8;
    QImage img(box + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.fillRect(QRect(QPoint(pad, pad), box), Qt::black);
    }
    img = boxBlurAlpha(img, 1);
    cache.insert(key, new QImage(img), int(img.sizeInBytes()));
    return img;
}

// Draws `source` of `image` into `target` resampled on this thread (or by a
// worker before the picture was made, see ScaledParts.h), and put down at
// its own size; false (nothing drawn) where the painter rotates or the
// picture's form does not allow it. Qt's smooth drawing of a scaled picture
// splits the work over its shared thread pool and waits for it, and on a
// busy machine those waits make most of a page's first paint.
bool drawScaledOnThisThread(QPainter &p, const QImage &image, const QRectF &source, const QRectF &target)
{
    const QTransform device = p.deviceTransform();
    if (device.type() > QTransform::TxScale || !qFuzzyCompare(device.m11(), device.m22()) || device.m11() <= 0
        || !p.testRenderHint(QPainter::SmoothPixmapTransform)
        || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    const QRectF onDevice = device.mapRect(target);
    const QRect pixels(qRound(onDevice.x()), qRound(onDevice.y()), qRound(onDevice.width()),
                       qRound(onDevice.height()));
    const QRect from = QRect(qFloor(source.x()), qFloor(source.y()), qRound(source.width()), qRound(source.height()))
                           .intersected(image.rect());
    if (pixels.isEmpty() || from.isEmpty())
        return false;
    // Without the world transform only the device's own pixel ratio is left
    // between the painter's units and its pixels.
    const qreal deviceRatio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    const scaledparts::Job job{image, from, pixels.size(), deviceRatio};
    // A dry run of the picture: the resampling is listed for a worker, and
    // nothing is drawn.
    if (std::vector<scaledparts::Job> *jobs = scaledparts::listing()) {
        if (scaledparts::worthAWorker(job) && scaledparts::find(job).isNull())
            jobs->push_back(job);
        return true;
    }
    QImage part = scaledparts::find(job);
    if (part.isNull())
        part = scaledparts::resample(job);
    p.save();
    p.setWorldTransform(QTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(pixels.topLeft()) / deviceRatio, part);
    p.restore();
    return true;
}

// Draws a picture made at the painter's device resolution at its own size.
// Qt would resample it when asked to paint smoothly (work it splits over its
// shared thread pool while the UI thread waits, though nothing is scaled):
// where it is not scaled, it is put down as it is.
void drawAtOwnSize(QPainter &p, const QPointF &at, const QImage &image)
{
    const QTransform device = p.deviceTransform();
    const qreal dpr = image.devicePixelRatio();
    const bool oneToOne = device.type() <= QTransform::TxScale && qFuzzyCompare(device.m11(), dpr)
        && qFuzzyCompare(device.m22(), dpr);
    if (!oneToOne || !p.testRenderHint(QPainter::SmoothPixmapTransform)) {
        p.drawImage(at, image);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(at, image);
    p.restore();
}

// The shadow mask in its colour, cached per size and colour: a page of
// photos of one size and one shadow tints it once.
QImage tintedShadow(const QSize &box, const QColor &color)
{
    static QCache<QString, QImage> cache(32 * 1024 * 1024);
    const QString key = QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height())
        + QLatin1Char('#') + QString::number(color.rgba64(), 16);
    if (QImage *hit = cache.object(key))
        return *hit;
    const QImage mask = shadowMask(box);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter t(&tinted);
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, mask);
    }
    cache.insert(key, new QImage(tinted), int(tinted.sizeInBytes()));
    return tinted;
}

void drawLoading(QPainter &p, const QRectF &r)
{
    p.fillRect(r, AppColors::color(AppColors::panelFill));
}

// The geometry's shadow settings when it shows a shadow.
const KvEffectProperties *shownShadow(const KvElementComposer &g)
{
    const std::optional<KvEffectProperties> &fx = g.kvEffectProperties;
    return fx && fx->applyShadow.value_or(0) == 1 && fx->boxShadowColor ? &*fx : nullptr;
}

} // namespace

QMarginsF outside(const KvElementComposer &geometry, const PhotoOptions &options)
{
    // Whole pixels: a layer at a fraction of a pixel would be resampled.
    const double margin = shownShadow(geometry) ? std::ceil(kOutside * std::clamp(options.shadowScale, 1.0, 16.0)) : kOutside;
    return QMarginsF(margin, margin, margin, margin);
}

QRectF qualityBadgeRect()
{
    return QRectF(5, 5, 32, 32);
}

QRectF deleteButtonRect(const QSizeF &size)
{
    return QRectF(size.width() - 5 - 22, 5, 22, 22);
}

bool deleteButtonVisible(const KvElementComposer &e, const QSizeF &window)
{
    return !(e.width < 0.3 * window.width() && e.height < 0.3 * window.height());
}

void drawCover(QPainter &p, const QImage &image, const QRectF &target)
{
    if (image.isNull() || target.isEmpty())
        return;
    const QSizeF src = image.deviceIndependentSize();
    const double scale = std::max(target.width() / src.width(), target.height() / src.height());
    const QSizeF part(target.width() / scale, target.height() / scale);
    const QRectF from(QPointF((src.width() - part.width()) / 2, (src.height() - part.height()) / 2), part);
    const QRectF source(from.topLeft() * image.devicePixelRatio(), from.size() * image.devicePixelRatio());
    if (!drawScaledOnThisThread(p, image, source, target))
        p.drawImage(target, image, source);
}

void drawContain(QPainter &p, const QImage &image, const QRectF &target)
{
    if (image.isNull() || target.isEmpty())
        return;
    const QSizeF src = image.deviceIndependentSize();
    const double scale = std::min(target.width() / src.width(), target.height() / src.height());
    const QSizeF size = src * scale;
    p.drawImage(QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
}

void paintShadow(QPainter &p, const KvElementComposer &g, double scale)
{
    const KvEffectProperties *fx = shownShadow(g);
    if (!fx)
        return;
    QColor color = QColor::fromRgba(QRgb(quint32(*fx->boxShadowColor)));
    color.setAlphaF(std::clamp(fx->boxShadowOpacity.value_or(1.0), 0.0, 1.0));
    const QPointF offset = composergeometry::shadowOffset(g.angle);
    const double s = std::isfinite(scale) && scale > 0 ? std::clamp(scale, 1.0 / 16, 16.0) : 1.0;
    if (std::abs(s - 1.0) < 1e-3) {
        const QSize box(std::max(1, int(std::lround(g.width))), std::max(1, int(std::lround(g.height))));
        // On whole pixels, so that it is not resampled.
        drawAtOwnSize(p, QPointF(std::round(offset.x()) - 8, std::round(offset.y()) - 8), tintedShadow(box, color));
        return;
    }
    // Made for the element's size on the reference page, then brought to
    // this page's scale: offset, blur and margin all follow the page.
    const QSize box(std::max(1, int(std::lround(g.width / s))), std::max(1, int(std::lround(g.height / s))));
    const QImage tinted = tintedShadow(box, color);
    const QRectF target((offset - QPointF(8, 8)) * s, QSizeF(g.width + 16 * s, g.height + 16 * s));
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!drawScaledOnThisThread(p, tinted, QRectF(tinted.rect()), target))
        p.drawImage(target, tinted);
    p.restore();
}

void paintQualityBadge(QPainter &p)
{
    const QRectF area = qualityBadgeRect();
    const QRectF disc(area.center() - QPointF(8, 8), QSizeF(16, 16));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::alertRed));
    p.drawEllipse(disc);
    p.drawPixmap(disc.adjusted(3, 3, -3, -3).toRect(),
                 KvGlyphs::editorPixmap(QStringLiteral("thumb-down"), 10, Qt::white, 2));
    p.restore();
}

namespace {

// The photo's picture in a box of `size` at the origin: its cropped
// thumbnail, else the crop cut from its thumbnail, else the thumbnail
// covering the box, else the broken-picture sign. With `layerPixels` (the
// device pixels of the box) the pictures are decoded no larger than needed.
void drawPhotoPicture(QPainter &lp, const KvPhotoComposer &photo, const QSizeF &size, const QSizeF &layerPixels)
{
    ComposerImageStore &store = ComposerImageStore::instance();
    const KvPhoto &kp = photo.kvPhoto;
    const QString tag = photo.filterModel ? photo.filterModel->filterTag : QString();
    const QRectF box(QPointF(0, 0), size);
    if (hasCrop(kp)) {
        const QImage cropped = store.filtered(*kp.FullPathCrop_TMB, tag, kp.brightness, kp.contrast, layerPixels);
        if (!cropped.isNull()) {
            lp.drawImage(box, cropped);
            return;
        }
    }
    const bool cut = kp.AreaCrop && kp.AreaCrop->width > 0 && kp.AreaCrop->height > 0;
    // A crop cut from the thumbnail covers the layer with a part of it.
    const QSizeF cover = cut && !layerPixels.isEmpty()
        ? QSizeF(layerPixels.width() / std::min(1.0, kp.AreaCrop->width),
                 layerPixels.height() / std::min(1.0, kp.AreaCrop->height))
        : layerPixels;
    const QImage thumb = store.filtered(kp.FullPath_TMB, tag, kp.brightness, kp.contrast, cover);
    if (thumb.isNull()) {
        const qreal dpr = lp.device() ? lp.device()->devicePixelRatioF() : 1.0;
        const QRectF square(0, 0, size.width(), size.width());
        lp.fillRect(square, Qt::black);
        const double s = std::min(48.0, size.width() / 2);
        lp.drawPixmap(QRectF(square.center() - QPointF(s / 2, s / 2), QSizeF(s, s)).toRect(),
                      KvGlyphs::editorPixmap(QStringLiteral("broken-image"), int(s), Qt::red, dpr));
    } else if (cut) {
        // The cropped thumbnail is missing: cut the crop from the thumbnail.
        const QSizeF t = thumb.deviceIndependentSize();
        const QRectF from(kp.AreaCrop->left * t.width(), kp.AreaCrop->top * t.height(),
                          kp.AreaCrop->width * t.width(), kp.AreaCrop->height * t.height());
        lp.drawImage(box, thumb, from);
    } else {
        drawCover(lp, thumb, box);
    }
}

} // namespace

void paintPhotoBody(QPainter &p, KvPhotoComposer &photo, const QSizeF &size, const PhotoOptions &options,
                    QSet<QString> &waits)
{
    ComposerImageStore &store = ComposerImageStore::instance();
    const QRectF box(QPointF(0, 0), size);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;

    const QSize layerPixels(std::max(1, int(std::ceil(size.width() * dpr))),
                            std::max(1, int(std::ceil(size.height() * dpr))));
    // The layer of the last photo drawn on this thread is drawn over when it
    // has this size (fresh memory of a photo's size costs more than drawing
    // it, most of all on a busy machine); it is given back below.
    thread_local QImage spareLayer;
    QImage layer = spareLayer.size() == layerPixels && spareLayer.format() == QImage::Format_ARGB32_Premultiplied
        ? std::exchange(spareLayer, QImage())
        : QImage(layerPixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    // A dry run only lists the photo's resampling: the layer's pixels are
    // never looked at.
    if (!scaledparts::listing())
        layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::SmoothPixmapTransform);
        // The pictures are decoded no larger than the layer needs them, when
        // the drawing allows it.
        drawPhotoPicture(lp, photo, size, options.drawnSizeDecode ? QSizeF(layerPixels) : QSizeF());
        const qint64 s = photo.shapeID, f = photo.frameID, l = photo.inLayout;
        const bool plain = (s == 0 && f == 0) || (s >= 1 && l == 1) || options.inLayoutBox;
        if (!plain && (s <= 0 || l != 0)) {
            const QString framePath = photo.framePath.value_or(QString());
            const std::optional<QImage> frame = store.picture(framePath);
            if (!frame) {
                waits.insert(framePath);
            } else if (frame->isNull()) {
                lp.drawPixmap(QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)).toRect(),
                              KvGlyphs::editorPixmap(QStringLiteral("broken-image"), 24, Qt::red, dpr));
            } else {
                lp.drawImage(box, *frame);
            }
        } else if (!plain) {
            const QString shapePath = photo.shapePath.value_or(QString());
            const std::optional<QImage> shape = store.picture(shapePath);
            if (!shape)
                waits.insert(shapePath);
            lp.end();
            if (!scaledparts::listing())
                layer = ImageMask::apply(layer, shape.value_or(QImage()), size, dpr);
        }
    }

    const bool multi = options.editingMarks && photo.isMultiSelected == 1 && photo.isSelected == 0;
    p.save();
    p.setOpacity(p.opacity() * std::clamp(photo.opacity, 0.0, 1.0) * (multi ? 0.4 : 1.0));
    // At its own size (the layer was painted within `box`): stretching it by
    // the fraction of a pixel it was rounded up would resample it.
    drawAtOwnSize(p, QPointF(0, 0), layer);
    p.restore();
    spareLayer = std::move(layer);

    if (photo.checkQuality.value_or(0) == 1)
        paintQualityBadge(p);

    if (multi) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::color(AppColors::selectionBlue), 4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(2, 2, -2, -2));
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::color(AppColors::selectionBlue));
        const double w = size.width(), h = size.height();
        const QPointF dots[] = {{-9, -9},     {w / 2 - 8, -11},    {w - 10, -9},     {w - 8, h / 2 - 8},
                                {-9, h - 10}, {w / 2 - 10, h - 6}, {w - 10, h - 10}, {-9, h / 2 - 8}};
        for (const QPointF &d : dots)
            p.drawEllipse(QRectF(d, QSizeF(10, 10)));
        p.restore();
    }

    if (photo.kvEffectProperties && photo.kvEffectProperties->applyBorder.value_or(0) == 1
        && photo.kvEffectProperties->borderColor) {
        const double bw = photo.kvEffectProperties->borderWidth.value_or(0);
        if (bw > 0) {
            const QColor color = QColor::fromRgba(QRgb(quint32(*photo.kvEffectProperties->borderColor)));
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            QPainterPath ring;
            ring.addRect(box);
            ring.addRect(box.adjusted(bw, bw, -bw, -bw));
            ring.setFillRule(Qt::OddEvenFill);
            p.drawPath(ring);
            p.restore();
        }
    }

    if (options.showDelete) {
        const QRectF r = deleteButtonRect(size);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::color(AppColors::binVeil));
        p.drawEllipse(r);
        p.drawPixmap(QRectF(r.center() - QPointF(7, 7), QSizeF(14, 14)).toRect(),
                     KvGlyphs::editorPixmap(QStringLiteral("trash"), 14, AppColors::color(AppColors::greyButton), dpr));
        p.restore();
    }
}

void paintText(QPainter &p, KvTextComposer &text, const QSizeF &size)
{
    if (!text.textProperties)
        text.textProperties = std::make_shared<TextProperties>();
    paintText(p, DragDropComposer::getTextWithProperties(*text.textProperties), text.text, size);
}

void paintText(QPainter &p, const DragDropComposer::TextStyle &style, const QString &text, const QSizeF &size)
{
    QTextOption option(style.alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    drawStyledText(p, style, text, QRectF(QPointF(0, 0), size), option);
}

void drawStyledText(QPainter &p, const DragDropComposer::TextStyle &style, const QString &text, const QRectF &box,
                    const QTextOption &option)
{
    // Fonts take whole pixels: a size of 14.4 drawn at 14 would be 3 % off
    // the share of the page it was placed at. Laid out at eight times the
    // size and drawn scaled down, the text keeps its size to a fraction of a
    // percent whatever the page's scale.
    constexpr double k = 8.0;
    QFont font = style.font;
    font.setPixelSize(std::max(1, int(std::lround(style.pixelSize * k))));
    const QRectF large(box.topLeft() * k, box.size() * k);
    p.save();
    p.scale(1.0 / k, 1.0 / k);
    p.setFont(font);
    p.setPen(style.color);
    if (style.background.alpha() > 0)
        p.fillRect(p.boundingRect(large, text, option), style.background);
    p.drawText(large, text, option);
    p.restore();
}

QByteArray signature(const KvElementComposer &e, const KvElementComposer &g, const PhotoOptions &options)
{
    Sig s;
    s.num(g.width);
    s.num(g.height);
    s.num(g.angle);
    s.num(e.opacity);
    s.num(e.isSelected);
    s.num(e.isMultiSelected);
    s.num(qint64(options.editingMarks) * 8 + qint64(options.drawnSizeDecode) * 4 + qint64(options.showDelete) * 2
          + qint64(options.inLayoutBox));
    s.num(options.shadowScale);
    if (g.kvEffectProperties) {
        const KvEffectProperties &fx = *g.kvEffectProperties;
        s.opt(fx.borderWidth);
        s.opt(fx.borderColor);
        s.opt(fx.boxShadowColor);
        s.opt(fx.boxShadowOpacity);
        s.opt(fx.applyShadow);
        s.opt(fx.applyBorder);
    } else {
        s.num(qint64(-1));
    }
    if (auto photo = dynamic_cast<const KvPhotoComposer *>(&e)) {
        const KvPhoto &k = photo->kvPhoto;
        s.num(qint64(1));
        s.text(k.FullPath_TMB);
        s.text(k.FullPathCrop_TMB);
        s.num(k.brightness);
        s.num(k.contrast);
        if (k.AreaCrop) {
            s.num(k.AreaCrop->left);
            s.num(k.AreaCrop->top);
            s.num(k.AreaCrop->width);
            s.num(k.AreaCrop->height);
        }
        s.text(photo->filterModel ? photo->filterModel->filterTag : QString());
        s.text(photo->shapePath);
        s.num(photo->shapeID);
        s.text(photo->framePath);
        s.num(photo->frameID);
        s.num(photo->inLayout);
        s.num(photo->checkQuality.value_or(0));
    } else if (auto text = dynamic_cast<const KvTextComposer *>(&e)) {
        s.num(qint64(2));
        s.text(text->text);
        if (text->textProperties) {
            const TextProperties &t = *text->textProperties;
            s.text(t.font_size);
            s.text(t.font_family);
            s.text(t.font_color);
            s.text(t.bg_color);
            s.opt(t.font_weight);
            s.opt(t.font_style);
            s.opt(t.text_decoration);
            s.opt(t.text_align);
        }
    } else if (auto design = dynamic_cast<const KvClipartComposer *>(&e)) {
        s.num(qint64(3));
        s.text(design->itemsDetailDesign.image_url);
    }
    return s.bytes;
}

void paintElement(QPainter &p, KvElementComposer &e, const KvElementComposer &g, const PhotoOptions &options,
                  QSet<QString> &waits)
{
    const QSizeF size(std::max(0.0, g.width), std::max(0.0, g.height));
    paintShadow(p, g, options.shadowScale);
    if (auto photo = dynamic_cast<KvPhotoComposer *>(&e)) {
        paintPhotoBody(p, *photo, size, options, waits);
    } else if (auto text = dynamic_cast<KvTextComposer *>(&e)) {
        paintText(p, *text, size);
    } else if (auto design = dynamic_cast<KvClipartComposer *>(&e)) {
        const QString url = design->itemsDetailDesign.image_url.value_or(QString());
        const std::optional<QImage> picture = ComposerImageStore::instance().picture(url);
        if (!picture) {
            waits.insert(url);
            drawLoading(p, QRectF(QPointF(0, 0), size));
        } else {
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            drawContain(p, *picture, QRectF(QPointF(0, 0), size));
            p.restore();
        }
    }
}

} // namespace ElementPainter
