#include "composer/canvas/ElementPainter.h"
#include "composer/canvas/ScaledParts.h"
#include "support/KvTestUtil.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QImage noise(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// A photo drawn to cover a box at a fraction of a pixel, as a picture of a
// photo box draws it, on a device of `ratio` pixels per unit.
QImage covered(const QImage &photo, qreal ratio)
{
    QImage device(QSize(320, 240) * ratio, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(ratio);
    device.fill(Qt::transparent);
    QPainter p(&device);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    ElementPainter::drawCover(p, photo, QRectF(10.3, 5.6, 250.5, 171.25));
    return device;
}

// A resampling a worker did before the picture gives the pixels the picture
// would have made itself; a dry run lists it and draws nothing.
TEST(ScaledPartsTest, AResamplingDoneAheadDrawsTheSamePixels)
{
    struct Case {
        QImage photo;
        qreal ratio;
        size_t jobs; // handed to a worker
        QImage drawnHere;
    };
    // One photo drawn on two devices: a result kept for one is not the
    // other's.
    const QImage large = noise(QSize(1600, 1200), 1);
    std::vector<Case> cases = {
        {large, 1.0, 1, {}},
        {large, 2.0, 1, {}},
        {noise(QSize(900, 300), 2), 1.0, 1, {}}, // wider than the box: its middle is read
        {noise(QSize(200, 150), 3), 1.0, 0, {}}, // smaller than a worker is worth
    };
    // All drawn before anything is kept.
    for (Case &c : cases)
        c.drawnHere = covered(c.photo, c.ratio);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.photo.width() << "x" << c.photo.height() << " at " << c.ratio);
        std::vector<scaledparts::Job> jobs;
        QImage dry(QSize(320, 240) * c.ratio, QImage::Format_ARGB32_Premultiplied);
        dry.setDevicePixelRatio(c.ratio);
        dry.fill(Qt::transparent);
        {
            const scaledparts::Listing listing(jobs);
            QPainter p(&dry);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            ElementPainter::drawCover(p, c.photo, QRectF(10.3, 5.6, 250.5, 171.25));
        }
        ASSERT_EQ(jobs.size(), c.jobs);
        EXPECT_EQ(dry.pixel(dry.width() / 2, dry.height() / 2), 0u) << "the dry run drew";
        if (jobs.empty())
            continue;

        const std::vector<QImage> resampled = runLater(scaledparts::resampleLater(jobs));
        ASSERT_EQ(resampled.size(), 1u);
        scaledparts::keep(jobs[0], resampled[0]);
        EXPECT_FALSE(scaledparts::find(jobs[0]).isNull());
        EXPECT_TRUE(covered(c.photo, c.ratio) == c.drawnHere);
    }
}

} // namespace
