#pragma once

#include "utils/KvPictureRelease.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The one image store of the page editor: photo thumbnails read from disk
// once, filtered thumbnails cached by (path, filter, brightness, contrast),
// and remote pictures (layout backgrounds, designs, shapes, frames) through
// the common image cache, with a count of loads still running so page
// previews can wait until every picture is there.
class ComposerImageStore : public QObject {
    Q_OBJECT
public:
    static ComposerImageStore &instance();

    // The decoded file; a null image when it cannot be read. With
    // `coverPixels` (the device pixels the picture is drawn to cover), a JPEG
    // may come decoded at a fraction of its size (libjpeg's own 1/2, 1/4 or
    // 1/8 decode, far cheaper than the whole file) that still covers them;
    // a larger decode already held is returned as it is.
    QImage localImage(const QString &path, const QSizeF &coverPixels = {});
    // The file through the filter's colour matrix and then the brightness and
    // contrast matrix; a null image when the file cannot be read.
    // `coverPixels` as above.
    QImage filtered(const QString &path, const QString &filterTag, double brightness, double contrast,
                    const QSizeF &coverPixels = {});
    // A real web address (http or https with a host) is fetched (once) from
    // the network; any other text is a local file, "http" in front or not. No value while the fetch runs; a null image
    // when it failed.
    std::optional<QImage> picture(const QString &address);

    // A photo as a page draws it: its file, colour filter, brightness and
    // contrast.
    struct Wanted {
        QString path;
        QString filterTag;
        double brightness = 0;
        double contrast = 1;
    };
    // Decodes and filters on workers the photos not held yet, and keeps
    // them: a page shown afterwards draws without reading a file on the UI
    // thread. Completes when they are held (those that cannot be read stay
    // out, and are tried again when drawn).
    QCoro::Task<> prepare(std::vector<Wanted> wanted);
    // Encodes and decodes a small JPEG in memory on the threads `prepare`
    // reads on: the image format's plugin is loaded there ahead of the first
    // page, whose photos would otherwise wait for it, or be read on the UI
    // thread meanwhile.
    QCoro::Task<> readyDecoders();

    int pendingLoads() const { return m_pending.size(); }
    void resetForTests();

Q_SIGNALS:
    // A remote picture arrived (or failed): views that wait for it redraw.
    void pictureReady(const QString &address);
    void allLoaded();

private:
    ComposerImageStore() = default;
    static QString filteredKey(const QString &path, const QString &filterTag, double brightness, double contrast);
    // What the header of a local file says, read once per file.
    struct FileHeader {
        QSize stored; // as the file holds it, before its orientation is applied
        bool turned = false; // drawn a quarter turn from how it is stored
        bool jpeg = false;
    };
    // Reads what the file's header says; touches nothing shared, so a worker
    // may read it ahead of the page that draws the file.
    static FileHeader readHeader(const QString &path);
    // The largest of 1, 2, 4 and 8 the file's sides may be divided by at
    // decoding so that it still covers `coverPixels`.
    int decodeDivisor(const QString &path, const QSizeF &coverPixels);
    // The decode held with the divisor `divisor` or a smaller one (a larger
    // picture), and the divisor it has; or a fresh decode with `divisor`.
    std::pair<QImage, int> heldOrDecoded(const QString &path, int divisor);

    // Decoded and filtered pictures. Most are made on workers and are let go
    // aside (kvpictures::Kept); those the UI thread made, it lets go itself.
    QCache<QString, kvpictures::Kept> m_local{96 * 1024 * 1024};
    QCache<QString, kvpictures::Kept> m_filtered{192 * 1024 * 1024};
    QHash<QString, QImage> m_remote;
    QHash<QString, FileHeader> m_headers;
    QSet<QString> m_pending;
    int m_generation = 0;
};
