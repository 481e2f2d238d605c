/*
 * Shows the photos of a cart line, either as an overlapping pile or as a single picture in a
 * label. showLinePicture chooses between the two widgets; the pile only receives paths there and
 * fetches its images later, in paintEvent, which takes the places from geometry. Both ways get
 * their images from squareThumbnail and so share the global pixmap cache.
 */
#include "screens/widgets/preorder/MultyPhotos.h"

#include "screens/widgets/preorder/KvCartRules.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

MultyPhotos::MultyPhotos(QStringList paths, int box, QWidget *parent)
    : QWidget(parent), m_paths(std::move(paths)), m_box(box)
{
    setFixedSize(m_box, m_box);
    // Clicks pass through the pile to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MultyPhotos::setPaths(const QStringList &paths)
{
    if (paths == m_paths)
        return;
    m_paths = paths;
    update();
}

std::vector<QRect> MultyPhotos::geometry(qsizetype count)
{
    std::vector<QRect> out;
    if (count <= 0)
        return out;
    // The sides shrink as the pile grows so that it stays within 110: two images end at 10 + 90 =
    // 100, three at 20 + 80 = 100, four at 30 + 80 = 110.
    const int side = count == 1 ? 100 : count == 2 ? 90 : 80;
    for (int k = 0; k < std::min<qsizetype>(count, 4); ++k)
        out.emplace_back(k * 10, k * 10, side, side);
    return out;
}

QPixmap MultyPhotos::squareThumbnail(const QString &path, int side, int radius)
{
    if (path.isEmpty() || side <= 0)
        return {};
    const QString key = QStringLiteral("kvcart|%1|%2|%3").arg(path).arg(side).arg(radius);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Twice the asked side, matched by the pixel ratio of 2 set below: side 80 gives 160 pixels
    // that still lay out as 80.
    const int pixels = side * 2;
    if (size.isValid() && size.width() > 0 && size.height() > 0) {
        // Decode no more than the square needs: thumbnails are small, but a
        // line may point at a full-size photo.
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding));
    }
    QImage image = reader.read();
    // A failed read is not cached, so the file is tried again at the next call.
    if (image.isNull())
        return {};
    // This settles the size when the reader could not tell it beforehand. A 4000 x 3000 photo for
    // side 80 becomes 213 x 160, and the crop then starts at x = 26.
    image = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((image.width() - pixels) / 2, (image.height() - pixels) / 2, pixels, pixels);
    image = image.copy(crop);
    QPixmap out(pixels, pixels);
    out.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is cached and returned.
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, pixels, pixels), radius * 2.0, radius * 2.0);
        p.setClipPath(clip);
        p.drawImage(0, 0, image);
    }
    out.setDevicePixelRatio(2.0);
    QPixmapCache::insert(key, out);
    return out;
}

void MultyPhotos::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is in units of the 110 box, so a box of 55 paints at half scale but asks
    // for the same cached thumbnails.
    const double scale = double(m_box) / kBox;
    p.scale(scale, scale);
    const auto rects = geometry(m_paths.size());
    for (size_t k = 0; k < rects.size(); ++k) {
        const QRect r = rects[k];
        const QPixmap image = squareThumbnail(m_paths[qsizetype(k)], r.width(), 10);
        // A thin white edge sets each photo apart from the one beneath.
        p.setPen(QPen(Qt::white, 2));
        // The shaded square is painted first and stays visible when the thumbnail is null.
        p.setBrush(AppColors::color(AppColors::shade));
        p.drawRoundedRect(QRectF(r).adjusted(-1, -1, 1, 1), 10, 10);
        if (!image.isNull())
            p.drawPixmap(r, image);
    }
}

void MultyPhotos::showLinePicture(QLabel *picture, MultyPhotos *pile, const ModelItemPreOrder &line, int side)
{
    const bool prints = KvCartRules::isPrints(line);
    pile->setVisible(prints);
    picture->setVisible(!prints);
    if (prints) {
        QStringList paths;
        if (line.kv_photos)
            for (const auto &photo : *line.kv_photos)
                paths << (photo ? photo->FullPath_TMB : QString());
        pile->setPaths(paths);
        return;
    }
    const KvPhotoPtr first = line.kv_photos && !line.kv_photos->empty() ? line.kv_photos->front() : nullptr;
    QPixmap shown;
    if (first)
        shown = squareThumbnail(first->FullPath_TMB, side, 10);
    if (shown.isNull()) {
        // Side 100 gives a glyph of 40, drawn 30 in from each edge.
        const int glyph = side * 2 / 5;
        QPixmap square(QSize(side, side) * 2);
        square.setDevicePixelRatio(2.0);
        square.fill(Qt::white);
        QPainter p(&square);
        p.drawPixmap((side - glyph) / 2, (side - glyph) / 2,
                     KvGlyphs::pixmap(first ? KvGlyphs::Glyph::OrderBrokenImage : KvGlyphs::Glyph::OrderNoPhoto, glyph,
                                      AppColors::color(AppColors::iconMuted)));
        shown = square;
    }
    picture->setPixmap(shown);
}
