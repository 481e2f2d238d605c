#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

#include <vector>

class ModelItemPreOrder;
class QLabel;

// The pile that stands for a prints line's photos: up to four thumbnails,
// each a rounded square cropped to fill, each one 10 further right and down
// than the one before and lying on top of it.
class MultyPhotos : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBox = 110;

    // `box` scales the whole pile (the cart line shows it at 110).
    explicit MultyPhotos(QStringList paths = {}, int box = kBox, QWidget *parent = nullptr);

    void setPaths(const QStringList &paths);
    QStringList paths() const { return m_paths; }

    // Where the images of a list of `count` paths lie in a 110 box, in
    // drawing order.
    static std::vector<QRect> geometry(qsizetype count);

    // A square thumbnail cropped to fill, corners rounded; null when the file
    // cannot be read. Kept in the pixmap cache.
    static QPixmap squareThumbnail(const QString &path, int side, int radius);

    // A cart line's picture: the pile for a prints line, else its first
    // photo's thumbnail; a crossed-out camera without photos, a broken
    // image when the thumbnail cannot be read.
    static void showLinePicture(QLabel *picture, MultyPhotos *pile, const ModelItemPreOrder &line, int side);

    QSize sizeHint() const override { return {m_box, m_box}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_paths;
    int m_box = kBox;
};
