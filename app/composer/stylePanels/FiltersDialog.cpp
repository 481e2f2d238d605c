/*
 * Lets the user try colour filters on the selected photo and closes with the chosen one. The
 * constructor takes the photo from the editor's selection, build() makes the widgets, and
 * createListFilterTMB() adds one tile per filter and starts computePreviews() on a worker thread;
 * its images come back to the UI thread in showPreviews(). The filter list, the tiles and both
 * preview lists share one index, with "No Filtro" at 0. A choice is only remembered until
 * "Applica" copies it into the result, and the photo itself changes in applyResult(), apart from
 * the dialog. Without a selected photo only a message and the cancel button are built.
 */
#include "composer/stylePanels/FiltersDialog.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "platform/KvWindowInputHold.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "utils/KvFilter.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

const QColor kFiltersDialogOrange = AppColors::color(AppColors::accent);
const QColor kGrey = AppColors::color(AppColors::outline);

QLabel *title(const QString &text, QWidget *parent)
{
    QLabel *l = stylepanels::caption(text, 20, 700, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kFiltersDialogOrange);
    l->setPalette(pal);
    return l;
}

// The tile as the strip shows it, its corners cut round (done here, off the
// UI thread, so that the strip paints it without a clip).
QImage withRoundedCorners(const QImage &image)
{
    // The tiles arrive as RGB32, which has no alpha, so the cut corners need a new image with an
    // alpha channel, cleared to transparent before the clipped drawing.
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(image.size())), 8, 8);
    p.setClipPath(clip);
    p.drawImage(0, 0, image);
    // Ends the painting before the image is returned, so that no active painter is left on it.
    p.end();
    return out;
}

} // namespace

// One tile of the strip: the filtered thumbnail with the filter's name below,
// in an orange frame while it is the chosen one.
class FilterTile : public QAbstractButton {
public:
    FilterTile(QString name, int stripHeight, QWidget *parent)
        : QAbstractButton(parent), m_name(std::move(name)), m_stripHeight(stripHeight)
    {
        setCursor(Qt::PointingHandCursor);
        // A square stands in until the picture arrives: a strip height of 121 gives 108 by 108.
        // setImage() then sets the final width.
        setFixedSize(int(stripHeight * 0.9), int(stripHeight * 0.9));
        setToolTip(m_name);
    }

    // Widens the tile to suit the picture. With a strip height of 121 and a picture of 111 by 74,
    // h is 94 and w is 141, so the tile becomes 153 by 108. A portrait picture gives w = h = 94
    // and the tile keeps its minimum width of 108. A null image is measured as a square.
    void setImage(const QImage &image)
    {
        m_image = image;
        const int h = int(m_stripHeight * 0.78);
        const int w =
            image.isNull() || image.height() == 0 ? h : std::max(h, int(double(image.width()) * h / image.height()));
        setFixedSize(std::max(int(m_stripHeight * 0.9), w + 12), int(m_stripHeight * 0.9));
        update();
    }
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool isChosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The frame is moved inwards by half its width, because a pen draws on both sides of its
        // line and the outer half would be cut off at the widget's edge.
        const double bw = m_chosen ? 4 : 1;
        p.setPen(QPen(m_chosen ? kFiltersDialogOrange : kGrey, bw));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
        // Before the previews arrive, or when they could not be made, the tile is an empty frame;
        // the name is left out too and can be read in the tooltip.
        if (m_image.isNull())
            return;
        // This must stay the same formula as tileHeight in createListFilterTMB(). At a strip
        // height of 121 both give 74, so the picture matches exactly and takes the direct branch
        // below; if they differ, it is scaled at each paint.
        const int h = int(m_stripHeight * 0.78) - 20;
        const int w = m_image.height() ? int(double(m_image.width()) * h / m_image.height()) : h;
        const QRectF target((width() - w) / 2.0, 6, w, h);
        if (m_image.size() == QSize(w, h)) {
            // Made at this size with its corners rounded: put down as it is,
            // with no clip and no resampling (either would have Qt split the
            // drawing over its shared thread pool and wait for it).
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // Centring can give a half pixel, for instance (108 - 49) / 2 = 29.5, and a picture
            // put down there would have to be resampled, so x is rounded.
            p.drawImage(QPointF(std::round(target.x()), target.y()), m_image);
        } else {
            QPainterPath clip;
            clip.addRoundedRect(target, 8, 8);
            p.save();
            p.setClipPath(clip);
            p.drawImage(target, m_image);
            p.restore();
        }
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(AppColors::color(AppColors::textStrong));
        p.drawText(QRectF(0, target.bottom() + 2, width(), height() - target.bottom() - 4), Qt::AlignCenter, m_name);
    }

private:
    QString m_name;
    int m_stripHeight;
    QImage m_image;
    bool m_chosen = false;
};

// Returns both lists in the order of `tags`, or both empty when the file cannot be read or a size
// is not positive. It uses nothing but its arguments, so the worker needs no access to the dialog
// or the photo.
FiltersDialog::Previews FiltersDialog::computePreviews(const QString &path, const QStringList &tags, int tileHeight,
                                                       QSize largeBox)
{
    Previews out;
    QImageReader reader(path);
    // Applies the orientation stored in the file; without it a photo taken with the camera turned
    // would show on its side.
    reader.setAutoTransform(true);
    QImage source = reader.read();
    if (source.isNull() || tileHeight <= 0 || largeBox.isEmpty())
        return out;
    source = source.convertToFormat(QImage::Format_RGB32);
    // Reading and scaling happen once, before the loop, so each tag costs only two copies of small
    // images. The large one keeps its proportions inside the box: 3000 by 2000 in a box of 448 by
    // 280 becomes 420 by 280.
    const QImage tile = source.scaledToHeight(tileHeight, Qt::SmoothTransformation);
    const QImage large = source.scaled(largeBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (const QString &tag : tags) {
        const KvFilter::Matrix m = KvFilter::toMatrix(KvFilter::GetFilterMatrix(tag));
        // The filter works in place, so each tag starts from a copy of its own; otherwise the
        // filters would add up from one tag to the next.
        QImage t = tile.copy();
        QImage l = large.copy();
        // One thread each: the dialog's work already runs off the UI thread.
        KvFilter::applyColorMatrixFilter(t, m, 1);
        KvFilter::applyColorMatrixFilter(l, m, 1);
        out.tiles.push_back(withRoundedCorners(t));
        out.large.push_back(std::move(l));
    }
    return out;
}

bool FiltersDialog::applyResult(KvPhotoComposer &photo, const std::optional<FilterModel> &result)
{
    if (!result)
        return false;
    // "NO" is the tag of the dialog's first entry. It is not stored as a filter but clears the
    // photo's filterModel.
    if (result->filterTag == QLatin1String("NO"))
        photo.filterModel.reset();
    else
        photo.filterModel = *result;
    return true;
}

FiltersDialog::FiltersDialog(QString thumbnailPath, QWidget *parent)
    : QDialog(parent), m_thumbnailPath(std::move(thumbnailPath))
{
    setObjectName(QStringLiteral("filtersDialog"));
    setWindowTitle(QStringLiteral("Filtri"));
    // Holds the window's input itself: modal to Qt, it would make Qt drop
    // the window's close box while it shows.
    kvHoldWindowWhileShown(this);
    const QWidget *win = parent ? parent->window() : nullptr;
    const QSize windowSize = win ? win->size() : QSize(1280, 800);
    // The dialog takes 70% of the parent's window, or of 1280 by 800 without a parent, which gives
    // 896 by 560. m_size has to be set before build(), which derives the preview and strip sizes
    // from it.
    m_size = QSize(int(windowSize.width() * 0.7), int(windowSize.height() * 0.7));
    setFixedSize(m_size);
    // The photo is taken once, here, and held for the dialog's life. It must come before build(),
    // which picks its layout by it, and createListFilterTMB() must follow build() because it needs
    // the strip and the large label.
    m_photo = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer);
    build();
    createListFilterTMB();
}

FiltersDialog::~FiltersDialog() = default;

void FiltersDialog::build()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 12);
    AppButtonOptions cancelOptions;
    cancelOptions.width = 100;
    cancelOptions.height = 34;
    cancelOptions.fontSize = 14;
    cancelOptions.bgColor = AppColors::color(AppColors::neutralButton);
    auto *cancel = new AppButton([this] { reject(); }, QStringLiteral("Annulla"), cancelOptions, this);
    cancel->setObjectName(QStringLiteral("filtersCancel"));
    // Stored before the branch below, so that cancelButton() answers in both layouts.
    m_cancel = cancel;
    // In this layout m_large, m_strip and m_apply stay null, so code that uses them has to check
    // for the photo or the pointer first.
    if (!m_photo) {
        stylepanels::fillBackground(this, Qt::white);
        col->addWidget(title(QStringLiteral("Funzionalità filtri"), this));
        QLabel *text = stylepanels::caption(
            QStringLiteral("Per applicare i filtri, devi selezionare una foto nella pagina del composer"), 26, 400,
            this);
        text->setWordWrap(true);
        text->setFixedWidth(int(m_size.width() * 0.6));
        text->setMinimumHeight(100);
        col->addWidget(text, 1, Qt::AlignCenter);
        col->addWidget(cancel, 0, Qt::AlignRight);
        return;
    }
    stylepanels::fillBackground(this, AppColors::color(AppColors::panelFill));
    col->addWidget(title(QStringLiteral("Filtri"), this));
    auto *area = new QWidget(this);
    stylepanels::fillBackground(area, Qt::white);
    auto *areaCol = new QVBoxLayout(area);
    areaCol->setContentsMargins(0, 10, 0, 0);
    m_large = new QLabel(area);
    m_large->setObjectName(QStringLiteral("filtersLargePreview"));
    m_large->setAlignment(Qt::AlignCenter);
    m_large->setFixedSize(int(m_size.width() * 0.5), int(m_size.height() * 0.5));
    areaCol->addWidget(m_large, 0, Qt::AlignHCenter);
    areaCol->addSpacing(15);
    m_strip = new QScrollArea(area);
    m_strip->setObjectName(QStringLiteral("filtersStrip"));
    m_strip->setFixedHeight(int(m_size.height() * 0.25));
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setStyleSheet(
        QStringLiteral("QScrollArea { border: 1px solid %1; background: white; }"
                       "QScrollBar:horizontal { height: 15px; background: %2; border-radius: 5px; }"
                       "QScrollBar::handle:horizontal { background: %3; border-radius: 5px; min-width: 30px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }")
            .arg(AppColors::css(AppColors::outline), AppColors::css(AppColors::shade),
                 AppColors::css(AppColors::scrollHandle)));
    auto *tiles = new QWidget(m_strip);
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 2, 5, 2);
    row->setSpacing(5);
    // The stretch stays the last item of the row: the tiles are inserted in front of it, which
    // keeps them packed to the left.
    row->addStretch();
    m_strip->setWidget(tiles);
    areaCol->addWidget(m_strip);
    col->addWidget(area, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(cancel);
    AppButtonOptions applyOptions = cancelOptions;
    applyOptions.bgColor = kFiltersDialogOrange;
    auto *apply = new AppButton(
        [this] {
            // The result is set before accept(), since accept() tells its listeners that the
            // dialog has closed and they may read result() at once. Without a choice m_chosen is
            // empty and so is the result.
            m_result = m_chosen;
            accept();
        },
        QStringLiteral("Applica"), applyOptions, this);
    apply->setObjectName(QStringLiteral("filtersApply"));
    m_apply = apply;
    buttons->addWidget(apply);
    col->addLayout(buttons);
}

void FiltersDialog::createListFilterTMB()
{
    m_previewPath = m_thumbnailPath;
    if (!m_photo)
        return;
    const QString path = m_photo->kvPhoto.FullPath_TMB;
    QList<FilterModel> list;
    // The unfiltered entry goes first because largePreview() falls back to index 0 while nothing
    // is chosen.
    list << FilterModel{QStringLiteral("No Filtro"), QStringLiteral("NO"), path};
    for (FilterModel f : KvFilter::GetFilterList()) {
        f.fullpathFiltered = path;
        list << f;
    }
    m_filters = list;
    auto *row = static_cast<QHBoxLayout *>(m_strip->widget()->layout());
    // Takes off the 15 pixels of the scroll bar, as set in the style sheet, and 4 for the row's
    // margins of 2 above and below. In a dialog 560 high the strip is 140, which leaves 121.
    const int stripHeight = m_strip->height() - 15 - 4;
    QStringList tags;
    for (int i = 0; i < m_filters.size(); ++i) {
        auto *tile = new FilterTile(m_filters[i].filterName, stripHeight, m_strip->widget());
        // `i` is captured by value and is the tile's index in m_filters, m_tiles and the previews
        // alike.
        connect(tile, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        row->insertWidget(i, tile);
        m_tiles << tile;
        tags << m_filters[i].filterTag;
    }
    // The scroll area does not resize its content by itself, so the content is fitted by hand
    // after tiles are added, and again in showPreviews() when they change width.
    m_strip->widget()->adjustSize();
    // Ten filtered copies of the thumbnail are made on a worker thread; the
    // strip fills in when they are ready.
    auto *watcher = new QFutureWatcher<Previews>(this);
    // Connected before setFuture(), so that a job that ends quickly is not missed. The watcher is
    // a child of the dialog: if the dialog is destroyed first, the watcher goes with it and this
    // lambda does not run.
    connect(watcher, &QFutureWatcher<Previews>::finished, this, [this, watcher] {
        showPreviews(watcher->result());
        watcher->deleteLater();
    });
    // The height each tile's picture is drawn at (see FilterTile).
    const int tileHeight = std::max(1, int(stripHeight * 0.78) - 20);
    const QSize largeBox = m_large->size();
    // The worker gets copies and no pointer to the dialog, so it can run on after the dialog is
    // gone.
    watcher->setFuture(QtConcurrent::run(
        [path, tags, tileHeight, largeBox] { return computePreviews(path, tags, tileHeight, largeBox); }));
}

void FiltersDialog::showPreviews(Previews previews)
{
    m_previews = std::move(previews);
    // Ready means that the work has ended, not that it succeeded: for an unreadable file the lists
    // are empty, the tiles keep their empty frames and the signal below is still sent.
    m_ready = true;
    for (int i = 0; i < m_tiles.size() && i < int(m_previews.tiles.size()); ++i)
        m_tiles[i]->setImage(m_previews.tiles[size_t(i)]);
    m_strip->widget()->adjustSize();
    refresh();
    Q_EMIT previewsComputed();
}

void FiltersDialog::choose(int index)
{
    // An index out of range leaves the earlier choice in place. A choice made before the previews
    // arrive is kept too, and showPreviews() displays it through its own refresh().
    if (index < 0 || index >= m_filters.size())
        return;
    m_chosenIndex = index;
    m_chosen = m_filters[index];
    refresh();
}

int FiltersDialog::highlightedTile() const
{
    // Answers from the tiles' own state. Before a choice this gives -1, although the large preview
    // already shows entry 0.
    for (int i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i]->isChosen())
            return i;
    return -1;
}

QImage FiltersDialog::largePreview() const
{
    // The first entry is "No Filtro": the photo as it is.
    const int i = m_chosenIndex < 0 ? 0 : m_chosenIndex;
    // Until the previews are there, or when they failed, the list is empty and a null image is
    // returned.
    return i < int(m_previews.large.size()) ? m_previews.large[size_t(i)] : QImage();
}

QImage FiltersDialog::tilePreview(int index) const
{
    return index >= 0 && index < int(m_previews.tiles.size()) ? m_previews.tiles[size_t(index)] : QImage();
}

void FiltersDialog::refresh()
{
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setChosen(i == m_chosenIndex);
    // m_large is null in the layout without a photo. A null image becomes an empty pixmap, which
    // clears the label.
    if (m_large) {
        const QImage img = largePreview();
        m_large->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    }
}
