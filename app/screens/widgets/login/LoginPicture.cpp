/*
 * Paints an account figure with a plus badge into a pixmap and shows it in a square label of fixed
 * size. The constructor calls the static draw() once at ratio 2, so the 96 pixel label holds 192
 * device pixels.
 */
#include "screens/widgets/login/LoginPicture.h"

#include "theme/AppColors.h"

#include <QPainter>
#include <QPainterPath>

LoginPicture::LoginPicture(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("loginPicture"));
    setFixedSize(kHeight, kHeight);
    setPixmap(draw(kHeight, 2.0));
}

QPixmap LoginPicture::draw(int height, qreal devicePixelRatio)
{
    QPixmap pm(QSize(height, height) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 96 x 96 grid.
    p.scale(height / 96.0, height / 96.0);
    const QColor orange = AppColors::color(AppColors::accent);

    // A pale disc holding the figure, which it cuts at the bottom.
    QPainterPath disc;
    disc.addEllipse(QRectF(4, 4, 80, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::accentPale));
    p.drawPath(disc);
    p.save();
    // The lower corners of the shoulders, such as (16, 84), lie outside the disc and are cut off
    // by this clip. It must be undone before the badge is drawn, which reaches 90 while the disc
    // ends at 84.
    p.setClipPath(disc);
    p.setBrush(orange);
    p.drawEllipse(QPointF(44, 34), 14, 14);
    QPainterPath shoulders;
    shoulders.moveTo(16, 84);
    shoulders.cubicTo(16, 62, 28, 54, 44, 54);
    shoulders.cubicTo(60, 54, 72, 62, 72, 84);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.restore();
    p.setPen(QPen(orange, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, 80, 80));

    // The "+" of a new account, on an orange badge ringed in white.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(orange);
    p.drawEllipse(QPointF(74, 74), 16, 16);
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(74, 66), QPointF(74, 82));
    p.drawLine(QPointF(66, 74), QPointF(82, 74));
    return pm;
}
