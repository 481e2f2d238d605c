#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

// Remote images for the rows of a list model, through the image cache: what
// is decoded is handed out at once, the rest is fetched once, and the model
// hears which address arrived so it can repaint the rows showing it.
class KvModelImages : public QObject {
    Q_OBJECT
public:
    explicit KvModelImages(QObject *parent = nullptr);

    // The decoded image; none while it loads (its fetch is started once)
    // or when it could not be had.
    std::optional<QPixmap> image(const QString &address);
    bool hasFailed(const QString &address) const { return m_failed.contains(address); }
    // Fetches started and not finished yet.
    int pending() const { return m_pending; }

    // Paints `image` over the whole of `box`, cut to fit, corners rounded.
    static void drawCover(QPainter &p, const QRectF &box, const QPixmap &image, double radius);
    // Paints `image` scaled to the box's height, at its left middle.
    static void drawLeftByHeight(QPainter &p, const QRectF &box, const QPixmap &image, double radius);

Q_SIGNALS:
    void arrived(const QString &address);

private:
    QHash<QString, QPixmap> m_images;
    QSet<QString> m_requested;
    QSet<QString> m_failed;
    int m_pending = 0;
};
