#pragma once

#include <QCache>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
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

    // The decoded file; a null image when it cannot be read.
    QImage localImage(const QString &path);
    // The file through the filter's colour matrix and then the brightness and
    // contrast matrix; a null image when the file cannot be read.
    QImage filtered(const QString &path, const QString &filterTag, double brightness, double contrast);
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

    int pendingLoads() const { return m_pending.size(); }
    void resetForTests();

Q_SIGNALS:
    // A remote picture arrived (or failed): views that wait for it redraw.
    void pictureReady(const QString &address);
    void allLoaded();

private:
    ComposerImageStore() = default;
    static QString filteredKey(const QString &path, const QString &filterTag, double brightness, double contrast);

    QCache<QString, QImage> m_local{96 * 1024 * 1024};
    QCache<QString, QImage> m_filtered{192 * 1024 * 1024};
    QHash<QString, QImage> m_remote;
    QSet<QString> m_pending;
    int m_generation = 0;
};
