/*
 * Draws a three-quarter ring that turns once a second. The animation runs from showEvent to
 * hideEvent; its ticks store the angle and ask for a repaint, and paintEvent draws from that
 * angle.
 */
#include "screens/widgets/common/AppLoader.h"

#include "theme/AppColors.h"

#include <QPainter>
#include <QVariantAnimation>

AppLoader::AppLoader(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_spin = new QVariantAnimation(this);
    // 0 and 360 give the same picture, so the endless loop has no visible jump.
    m_spin->setStartValue(0);
    m_spin->setEndValue(360);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toInt();
        update();
    });
}

bool AppLoader::isSpinning() const
{
    return m_spin->state() == QAbstractAnimation::Running;
}

void AppLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void AppLoader::hideEvent(QHideEvent *event)
{
    // Nothing spins while nobody can see it.
    m_spin->stop();
    QWidget::hideEvent(event);
}

void AppLoader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = 36;
    const QRectF r(width() / 2.0 - d / 2.0, height() / 2.0 - d / 2.0, d, d);
    p.setPen(QPen(AppColors::color(AppColors::accent), 4, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, counter-clockwise, so the minus sign makes the
    // ring turn clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}
