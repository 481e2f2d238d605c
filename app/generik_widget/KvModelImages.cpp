/*
 * Answers a model's request for a picture from its own table, then from the shared memory cache,
 * and otherwise starts a fetch and returns none. When the fetch ends, the result is recorded and
 * arrived() is emitted, on success and failure alike, so the model can ask again. The static
 * painters need no instance.
 */
#include "generik_widget/KvModelImages.h"

#include "generik_widget/KvImageCache.h"
#include "utils/KvAsync.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

KvModelImages::KvModelImages(QObject *parent) : QObject(parent)
{ }

std::optional<QPixmap> KvModelImages::image(const QString &address)
{
    if (address.isEmpty())
        return std::nullopt;
    if (auto it = m_images.constFind(address); it != m_images.constEnd())
        return *it;
    if (auto pm = KvImageCache::inMemory(address)) {
        m_images.insert(address, *pm);
        return *pm;
    }
    // Entries are never taken out, so repaints during a fetch don't start another, nor is a failed
    // address fetched again.
    if (m_requested.contains(address))
        return std::nullopt;
    m_requested.insert(address);
    ++m_pending;
    QPointer<KvModelImages> self(this);
    kvLaunch(
        [](QPointer<KvModelImages> self, QString address) -> QCoro::Task<> {
            std::optional<QPixmap> pm = co_await KvImageCache::load(address);
            if (!self)
                co_return;
            // Count and tables are updated before the signal, so a slot calling image() already
            // finds the result.
            --self->m_pending;
            if (pm)
                self->m_images.insert(address, *pm);
            else
                self->m_failed.insert(address);
            Q_EMIT self->arrived(address);
        }(self, address),
        "KvModelImages::image");
    return std::nullopt;
}

void KvModelImages::drawCover(QPainter &p, const QRectF &box, const QPixmap &image, double radius)
{
    if (image.isNull() || box.isEmpty())
        return;
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.setClipPath(clip);
    // Physical pixels, because drawPixmap() takes its source rectangle in them. For a 400x400
    // image and a 100x50 box the cut is 400x200, starting at y = 100.
    const QSizeF source = image.size();
    QSizeF cut = box.size().scaled(source, Qt::KeepAspectRatio);
    QRectF from(QPointF(0, 0), cut);
    from.moveCenter(QRectF(QPointF(0, 0), source).center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(box, image, from);
    p.restore();
}

void KvModelImages::drawLeftByHeight(QPainter &p, const QRectF &box, const QPixmap &image, double radius)
{
    if (image.isNull() || box.isEmpty())
        return;
    const QSizeF source = image.deviceIndependentSize();
    // A 200x100 image in a box 50 high is 100 wide; in a box only 60 wide, drawCover() crops its
    // sides.
    const double width = qMin(box.width(), source.width() * box.height() / qMax(1.0, source.height()));
    const QRectF target(box.left(), box.top(), width, box.height());
    drawCover(p, target, image, radius);
}
