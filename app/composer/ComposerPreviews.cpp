#include "composer/ComposerPreviews.h"

#include "platform/KvWorkerThreads.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvAddress.h"
#include "utils/KvFiles.h"
#include "utils/KvZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QScopeGuard>
#include <QThreadPool>
#include <QUrl>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace composerpreviews {

bool isPagePreview(const QString &path)
{
    const QFileInfo info(path);
    return info.suffix().toUpper() == QLatin1String("PNG") && info.fileName().toLower().contains(QLatin1String("pag_"));
}

bool isPreviewArchive(const QString &path)
{
    return QFileInfo(path).suffix().toUpper() == QLatin1String("XPS");
}

QString previewFolder(const QString &root, const QString &folderProject)
{
    if (root.isEmpty() || !KvFiles::isPlainName(folderProject))
        return {};
    QString base = root;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + folderProject + QStringLiteral("/preview/");
}

QString realPreviewFolder(const QString &root, const QString &folderProject)
{
    const QString folder = previewFolder(root, folderProject);
    const std::optional<QStringList> steps = KvFiles::realStepsBelow(root, folder);
    if (!steps || *steps != QStringList{folderProject, QStringLiteral("preview")} || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

QString archivePath(const QString &root, const QString &folderProject)
{
    const QString folder = previewFolder(root, folderProject);
    return folder.isEmpty() ? QString() : folder + folderProject + QStringLiteral(".xps");
}

QStringList cleanPreviewFolder(const QString &root, const QString &folderProject)
{
    QStringList errors;
    const QString folder = realPreviewFolder(root, folderProject);
    if (folder.isEmpty())
        return errors;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString path = info.absoluteFilePath();
        if (!isPagePreview(path))
            continue;
        if (info.isSymLink() || !info.isFile()) {
            errors << path + QStringLiteral(" - not a file of the preview folder");
            continue;
        }
        QFile file(path);
        if (!file.remove())
            errors << path + QStringLiteral(" - ") + file.errorString();
    }
    return errors;
}

namespace {

bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

void previewPngWrite(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(size));
}

void previewPngFlush(png_structp) { }

[[noreturn]] void previewPngFailed(png_structp png, png_const_charp message)
{
    if (auto *error = static_cast<QString *>(png_get_error_ptr(png)))
        *error = QString::fromUtf8(message);
    png_longjmp(png, 1);
}

void previewPngWarning(png_structp, png_const_charp) { }

// The steps of the PNG writer that can fail: libpng reports a failure by a
// jump back to the step's own start, where nothing is left to destroy.
bool beginPreviewPng(png_structp png, png_infop info, QByteArray &out, const QImage &image, bool opaque)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, previewPngWrite, previewPngFlush);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
                     PNG_RESOLUTION_METER);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_write_info(png, info);
    return true;
}

bool writePreviewPngRows(png_structp png, const uchar *first, qsizetype bytesPerLine, int rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = 0; y < rows; ++y)
        png_write_row(png, first + y * bytesPerLine);
    return true;
}

bool endPreviewPng(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

// Pixels converted in one piece. Qt splits a larger conversion over its
// shared thread pool and waits for the pieces; an encode doing so took that
// pool's lock and filled its queue, and the UI thread, whose own large fills
// and conversions go through the same pool, waited behind it (up to 100 ms
// on a busy machine, the encode's thread being a worker that gets its turns
// last). Below this size Qt converts on the calling thread.
constexpr qsizetype kConvertedOnThisThreadPixels = 65'536;

// One pass per row: every byte predicted from its neighbours (Paeth) and the
// differences run-length coded at zlib's fastest level. Painted pages and
// texts come out about as small as with zlib's default level and adaptive
// filters, in a fraction of the time. The rows are converted a strip at a
// time on this thread, never the whole page at once.
bool encodePreviewPng(const QImage &image, bool opaque, QByteArray &out, QString &error)
{
    const QImage::Format target = opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, previewPngFailed, previewPngWarning);
    if (!png) {
        error = QStringLiteral("png writer not created");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    const auto destroyed = qScopeGuard([&] { png_destroy_write_struct(&png, info ? &info : nullptr); });
    if (!info) {
        error = QStringLiteral("png writer not created");
        return false;
    }
    if (!beginPreviewPng(png, info, out, image, opaque))
        return false;
    const int stripRows = int(std::max<qsizetype>(1, kConvertedOnThisThreadPixels / std::max(1, image.width())));
    for (int y = 0; y < image.height(); y += stripRows) {
        const int rows = std::min(stripRows, image.height() - y);
        QImage rowsOf(image.constScanLine(y), image.width(), rows, image.bytesPerLine(), image.format());
        if (image.colorCount() > 0)
            rowsOf.setColorTable(image.colorTable());
        const QImage strip = rowsOf.convertToFormat(target);
        if (strip.isNull()) {
            error = QStringLiteral("image not converted");
            return false;
        }
        if (!writePreviewPngRows(png, strip.constBits(), strip.bytesPerLine(), rows))
            return false;
    }
    return endPreviewPng(png, info);
}

bool encodePng(const QImage &image, QByteArray &bytes, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("empty image");
        return false;
    }
    // A page is painted on white: its alpha channel would only add a
    // quarter to the bytes to compress and store.
    QString failure;
    if (!encodePreviewPng(image, isOpaque(image), bytes, failure)) {
        if (error)
            *error = failure.isEmpty() ? QStringLiteral("png not encoded") : failure;
        return false;
    }
    return true;
}

// Why a picture may not be written at `path` of the project's preview
// folder, made sure on the way (see writePreviewLater); empty when it may.
// The folder was the project's own when the name was given
// (getFullPathPreview, KvFiles::ownFolderIn): only what may have changed
// since is looked at, the folder's own entry and the picture's, one look
// each. Resolving the whole path for every picture cost more of the
// processor in the kernel's look-ups than the rest of a write.
QString previewPlaceRefused(const QString &root, const QString &folderProject, const QString &path)
{
    const QString folder = previewFolder(root, folderProject);
    const QFileInfo picture(path);
    // Only a plain name right in the folder: nothing else there is ours
    // to replace.
    if (folder.isEmpty() || path != QDir::cleanPath(path) || QDir::cleanPath(picture.path()) != QDir::cleanPath(folder)
        || !KvFiles::isPlainName(picture.fileName()))
        return outsideFolderError(path);
    const QFileInfo standing(QDir::cleanPath(folder));
    if ((standing.isSymLink() || !standing.isDir())
        && KvFiles::ownFolderIn(root, QDir(root).filePath(folderProject), QStringLiteral("preview")).isEmpty())
        return QStringLiteral("cannot create ") + folder;
    // A text's picture keeps its name from run to run: a link standing
    // there would be written through, so it goes first.
    if (picture.isSymLink() && !QFile::remove(path) && QFileInfo(path).isSymLink())
        return QStringLiteral("cannot replace the link ") + path;
    return {};
}

} // namespace

bool writePng(const QString &path, const QImage &image, QString *error)
{
    QByteArray bytes;
    return encodePng(image, bytes, error) && KvFiles::writeAtomic(path, bytes, error);
}

QString outsideFolderError(const QString &path)
{
    return QStringLiteral("path fuori dalla cartella preview: ") + path;
}

namespace {

// The previews' own threads: Qt's painter splits the UI thread's larger fills
// and image conversions over the shared pool and waits for them, so encodes
// running there would hold the next page's painting up. Each job's thread
// takes long turns, so the UI thread goes first when it has a step to take.
QThreadPool *previewWritePool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        // One thread more than the cores, up to three: each write ends
        // waiting for the disk to hold it, and a core would idle meanwhile.
        // With the run's three pending pages, all are encoded at once.
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() + 1, 1, 3));
        // The threads draw texts, so each holds a font cache of its own. A
        // thread still idle when the application is torn down would free
        // that cache after the fonts it points into are gone: the threads
        // end while the application still stands.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { composerpreviews::endWorkers(); });
        return true;
    }();
    (void)configured;
    return &pool;
}

} // namespace

void endWorkers()
{
    previewWritePool()->waitForDone();
}

kvhandover::Later<QString> writePreviewLater(const QString &root, const QString &folderProject, const QString &path,
                                             std::function<QImage()> draw)
{
    return kvhandover::runLater(previewWritePool(), [root, folderProject, path, draw = std::move(draw)]() -> QString {
        KvWorkerThreads::runAsBatchWork();
        QString error;
        try {
            QByteArray bytes;
            if (encodePng(draw(), bytes, &error)) {
                // Made sure right before the write, after the drawing and
                // the encoding: what stands there now is what is replaced.
                error = previewPlaceRefused(root, folderProject, path);
                if (error.isEmpty() && KvFiles::writeAtomic(path, bytes, &error))
                    return {};
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        return error.isEmpty() ? QStringLiteral("not written") : error;
    });
}

kvhandover::Later<QImage> drawLater(std::function<QImage()> draw)
{
    return kvhandover::runLater(previewWritePool(), [draw = std::move(draw)] {
        KvWorkerThreads::runAsBatchWork();
        return draw();
    });
}

kvhandover::Later<std::vector<QImage>> readPreviewsLater(const QStringList &paths, const QSize &box)
{
    // The answers are handed over to the UI thread together.
    const auto read = [box](const QString &path) {
        KvWorkerThreads::runAsBatchWork();
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && box.isValid())
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
        return reader.read();
    };
    return kvhandover::mapLater(previewWritePool(), std::vector<QString>(paths.begin(), paths.end()), read);
}

QStringList pagePreviews(const QString &folder)
{
    QStringList out;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    // Each name is lowered once, not at every comparison: a line's copy
    // lists the folder of a whole book.
    std::vector<std::pair<QString, QString>> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (isPagePreview(info.fileName()) && info.isFile() && !info.isSymLink())
            found.emplace_back(info.fileName().toLower(), info.absoluteFilePath());
    }
    std::sort(found.begin(), found.end());
    out.reserve(qsizetype(found.size()));
    for (auto &[lower, path] : found)
        out << std::move(path);
    return out;
}

QString packArchive(const QString &folder, const QString &archive, KvZip::Sync sync)
{
    if (archive.isEmpty())
        return {};
    if (QFileInfo::exists(archive))
        QFile::remove(archive);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    std::vector<KvZip::FileEntry> entries;
    for (const QString &path : pagePreviews(folder))
        entries.push_back({path, QFileInfo(path).fileName()});
    // Without page previews the archive is still made, empty.
    KvZip::zipFiles(entries, archive, sync);
    return QFileInfo::exists(archive) ? archive : QString();
}

qint64 cartPageCount(const ComposerPageList &pages)
{
    const qint64 count = qint64(pages.size());
    const bool cover = std::any_of(pages.begin(), pages.end(),
                                   [](const ComposerPagePtr &p) { return p && p->page_type == KvPageType::Cover; });
    return cover ? count - 1 : count;
}

KvPhotoListPtr cartPhotos(const KvPhotoComposerList &elements, const QString &archive)
{
    auto out = std::make_shared<KvPhotoList>();
    for (const KvPhotoComposerPtr &e : elements) {
        if (!e)
            continue;
        e->kvPhoto.filterModel = e->filterModel;
        e->kvPhoto.guidInComposer = e->GuIdInComposer;
        out->push_back(std::make_shared<KvPhoto>(e->kvPhoto));
    }
    if (!archive.isEmpty()) {
        auto photo = std::make_shared<KvPhoto>();
        photo->FullPath_ORIG = archive;
        out->push_back(photo);
    }
    return out;
}

bool isBackgroundKnown(const KvPhotoComposerList &elements, const QString &backgroundLower)
{
    // The lab's own backgrounds: its web addresses, and whatever its image
    // host serves (a lab whose pictures live elsewhere than "www").
    if (backgroundLower.contains(QLatin1String("https://www"))
        || backgroundLower.contains(QLatin1String("#no_background"))
        || KvLinks::isImageHostAddress(QUrl(backgroundLower)))
        return true;
    return std::any_of(elements.begin(), elements.end(), [&](const KvPhotoComposerPtr &e) {
        return e && e->kvPhoto.FullPath_TMB.toLower() == backgroundLower && e->isBackground == 1;
    });
}

std::optional<BackgroundFault> checkBackgrounds(const ComposerPageList &pages, const KvPhotoComposerList &elements)
{
    std::optional<BackgroundFault> fault;
    for (const ComposerPagePtr &page : pages) {
        if (!page || !page->elements)
            continue;
        const QString background = page->elements->element_background.value_or(QString());
        if (background.isEmpty() || isBackgroundKnown(elements, background.toLower()))
            continue;
        QString label = page->page_info_desc;
        if (label.isEmpty())
            label = page->page_type == KvPageType::Cover ? QStringLiteral("Copertina")
                                                         : QString::number(page->index.value_or(0));
        fault =
            BackgroundFault{page->index.value_or(0),
                            QStringLiteral("Controllare la foto usata come sfondo che si trova in:\r\n") + label
                                + QStringLiteral("\r\n\r\nProva a rimuoverla ed a inserirla nuovamente.\r\nGrazie")};
    }
    return fault;
}

KvTextComposerPtr firstTextWithoutRendering(const KvTextComposerList &texts)
{
    for (const KvTextComposerPtr &t : texts) {
        if (!t || t->text.isEmpty() || t->text == KvTextComposer::placeholder)
            continue;
        if (!t->fullPathPng || t->fullPathPng->isEmpty() || !QFileInfo::exists(*t->fullPathPng))
            return t;
    }
    return nullptr;
}

} // namespace composerpreviews
