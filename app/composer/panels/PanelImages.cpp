#include "composer/panels/PanelImages.h"

#include "composer/canvas/ComposerIcons.h"

#include "config/ConstantsKv.h"
#include "utils/KvAddress.h"
#include "utils/KvFiles.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace panelimages {

namespace {

QString localPath(const QString &address)
{
    const QUrl url(address);
    if (url.scheme() == QLatin1String("file"))
        return url.toLocalFile();
    // A bare absolute path that exists is a file of this machine; one that
    // does not is a path on the image host.
    if (url.scheme().isEmpty() && QDir::isAbsolutePath(address) && QFileInfo::exists(address))
        return address;
    return {};
}

} // namespace

bool isLocalFile(const QString &address)
{
    return !localPath(address.trimmed()).isEmpty();
}

QString allowedAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (const QString local = localPath(trimmed); !local.isEmpty()) {
        const QString root = ConstantsKv::PathDocumentsStorage;
        return !root.isEmpty() && KvFiles::isInside(root, local) ? local : QString();
    }
    const QUrl url(trimmed);
    if (!url.isValid())
        return {};
    if (url.scheme().isEmpty())
        return url.host().isEmpty() ? trimmed : QString();
    return KvLinks::isPictureAddress(url) ? trimmed : QString();
}

namespace {

void draw(QPainter &p, const QString &n, const QColor &c)
{
    // Drawn in a 24 x 24 box.
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
    auto sheet = [&] {
        QPainterPath page;
        page.moveTo(6, 3);
        page.lineTo(14, 3);
        page.lineTo(19, 8);
        page.lineTo(19, 21);
        page.lineTo(6, 21);
        page.closeSubpath();
        p.drawPath(page);
        line(14, 3, 14, 8);
        line(14, 8, 19, 8);
    };
    if (n == QLatin1String("add-page")) {
        sheet();
        line(12.5, 11, 12.5, 18);
        line(9, 14.5, 16, 14.5);
    } else if (n == QLatin1String("del-page")) {
        sheet();
        line(9, 14.5, 16, 14.5);
    } else if (n == QLatin1String("clear-page")) {
        sheet();
        line(9.5, 11.5, 15.5, 17.5);
        line(15.5, 11.5, 9.5, 17.5);
    } else if (n == QLatin1String("change-layout")) {
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        line(12, 3, 12, 21);
        line(12, 12, 21, 12);
        line(5, 16, 9, 16);
    } else if (n == QLatin1String("shadow") || n == QLatin1String("shadow-off")) {
        p.fillRect(QRectF(7, 7, 14, 14), QColor(c.red(), c.green(), c.blue(), 90));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 14, 14));
        if (n == QLatin1String("shadow-off"))
            line(2, 22, 22, 2);
    } else if (n == QLatin1String("border") || n == QLatin1String("border-off")) {
        p.drawRect(QRectF(3, 3, 18, 18));
        p.fillRect(QRectF(7, 7, 10, 10), c);
        if (n == QLatin1String("border-off"))
            line(2, 22, 22, 2);
    } else if (n == QLatin1String("info")) {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        line(14.5, 14.5, 20, 20);
    } else if (n == QLatin1String("arrow-up")) {
        line(6, 15, 12, 9);
        line(12, 9, 18, 15);
    }
}

} // namespace

QIcon icon(const QString &name, const QColor &color)
{
    // The editor's own icons where it has them.
    static const QHash<QString, QString> shared = {{QStringLiteral("bin"), QStringLiteral("trash")},
                                                   {QStringLiteral("arrow-down"), QStringLiteral("arrow-down")},
                                                   {QStringLiteral("arrow-right"), QStringLiteral("next")},
                                                   {QStringLiteral("back"), QStringLiteral("prev")}};
    if (const auto it = shared.find(name); it != shared.end())
        return ComposerIcons::icon(*it, color);
    QIcon out;
    for (const int size : {24, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p, name, color);
        p.end();
        out.addPixmap(pm);
    }
    return out;
}

} // namespace panelimages
