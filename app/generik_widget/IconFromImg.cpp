/*
 * Shows an image asset scaled to fit a fixed square label, left blank when the asset gives no
 * pixmap.
 */
#include "generik_widget/IconFromImg.h"

#include "theme/KvAssets.h"

IconFromImg::IconFromImg(const QString &assetPath, QWidget *parent) : QLabel(parent), m_path(assetPath)
{
    setFixedSize(kSize, kSize);
    setAlignment(Qt::AlignCenter);
    const QPixmap pm = KvAssets::pixmap(assetPath);
    if (!pm.isNull())
        setPixmap(pm.scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
