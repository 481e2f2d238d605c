/*
 * Shows one picture, with its state deciding what is painted and what size is asked for. An empty
 * address stays Empty, and a picture already decoded in memory makes the widget Loaded within the
 * constructor. Otherwise the animation runs while a coroutine waits for the cache, then ends in
 * Loaded or Failed through setState(), which drops the animation, renews the layout and tells
 * listeners.
 */
#include "generik_widget/ImagePlaceHolder.h"

#include "generik_widget/KvImageCache.h"
#include "theme/KvAssets.h"
#include "utils/KvAsync.h"

#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>

ImagePlaceHolder::ImagePlaceHolder(const QString &url, double topLeftRadius, double topRightRadius, QWidget *parent)
    : QWidget(parent), m_url(url), m_topLeft(topLeftRadius), m_topRight(topRightRadius)
{
    setMinimumHeight(kMinHeight);
    if (m_url.isEmpty())
        return;
    // Taking the picture here avoids a flash of the animation. The state is set directly, as
    // nobody can be connected to stateChanged yet.
    if (auto pm = KvImageCache::inMemory(m_url)) {
        m_image = *pm;
        m_state = State::Loaded;
        return;
    }
    startLoading();
}

QSize ImagePlaceHolder::sizeHint() const
{
    // Logical size, so a high-density picture isn't laid out too large; an 80x20 picture asks for
    // 80x30.
    if (m_state == State::Loaded && !m_image.isNull())
        return m_image.deviceIndependentSize().toSize().expandedTo(QSize(0, kMinHeight));
    return {100, qMax(45, kMinHeight)};
}

void ImagePlaceHolder::setState(State state)
{
    m_state = state;
    // The pointer is cleared at once because paintEvent() tests it, while deleteLater() leaves the
    // object alive until control is back in the event loop.
    if (state != State::Loading && m_loader) {
        m_loader->stop();
        m_loader->deleteLater();
        m_loader = nullptr;
    }
    updateGeometry();
    update();
    Q_EMIT stateChanged(state);
}

void ImagePlaceHolder::startLoading()
{
    m_state = State::Loading;
    m_loader = new QMovie(KvAssets::resolve(QString::fromLatin1(kLoaderAsset)), QByteArray(), this);
    connect(m_loader, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
    m_loader->start();

    QPointer<ImagePlaceHolder> self(this);
    const QString url = m_url;
    // The lambda captures nothing: its arguments are copied into the coroutine's frame, which
    // outlives the lambda object. The guarded pointer turns null if the widget is destroyed during
    // the wait.
    kvLaunch(
        [](QPointer<ImagePlaceHolder> self, QString url) -> QCoro::Task<> {
            auto pm = co_await KvImageCache::load(url);
            if (!self)
                co_return;
            if (pm) {
                // Set before the state, since sizeHint() and stateChanged listeners may read it.
                self->m_image = *pm;
                self->setState(State::Loaded);
            } else {
                self->setState(State::Failed);
            }
        }(self, url),
        "ImagePlaceHolder::load");
}

void ImagePlaceHolder::setCovering(bool covering)
{
    m_covering = covering;
    update();
}

void ImagePlaceHolder::paintEvent(QPaintEvent *)
{
    if (m_state == State::Empty)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // Rounded top corners, square bottom corners.
    const QRectF r = rect();
    // Half the shorter side is the limit, so the two arcs can't overlap: in a 100x30 view a radius
    // of 20 becomes 15.
    const double tl = qMin(m_topLeft, qMin(r.width(), r.height()) / 2);
    const double tr = qMin(m_topRight, qMin(r.width(), r.height()) / 2);
    QPainterPath clip;
    clip.moveTo(r.left(), r.bottom());
    clip.lineTo(r.left(), r.top() + tl);
    clip.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    clip.lineTo(r.right() - tr, r.top());
    clip.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    clip.lineTo(r.right(), r.bottom());
    clip.closeSubpath();
    p.setClipPath(clip);

    auto drawFitted = [&](const QPixmap &pm, QSizeF box, Qt::AspectRatioMode mode = Qt::KeepAspectRatio) {
        if (pm.isNull())
            return;
        QSizeF s = pm.deviceIndependentSize();
        // A 200x100 picture in a 100x100 view becomes 100x50 when fitted; when covering it stays
        // 200x100 and the clip cuts 50 from each side.
        s.scale(box.boundedTo(r.size()), mode);
        QRectF target(QPointF(0, 0), s);
        target.moveCenter(r.center());
        p.drawPixmap(target, pm, QRectF(pm.rect()));
    };

    switch (m_state) {
    case State::Loading:
        if (m_loader)
            drawFitted(m_loader->currentPixmap(), QSizeF(100, 45));
        break;
    case State::Loaded:
        drawFitted(m_image, r.size(), m_covering ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        break;
    case State::Failed: {
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        const int side = qMin(24, qMin(width(), height()));
        QRect target(0, 0, side, side);
        target.moveCenter(rect().center());
        icon.paint(&p, target);
        break;
    }
    case State::Empty:
        break;
    }
}
