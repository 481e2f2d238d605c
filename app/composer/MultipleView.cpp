/*
 * Shows a project's page previews as a grid, lets a page be moved by dropping its tile on another,
 * and closes with the page to open. The first show starts initPreview, which reads the preview
 * folder, has the pictures decoded and hands the tiles to MultipleViewModel for TileDelegate to
 * paint. A drop only makes the model emit pageMoveRequested; movePage then changes the working
 * document and the preview files and runs initPreview again, so the grid is refilled from disk.
 * Readings can overlap, and m_readGeneration lets the newest one win.
 */
#include "composer/MultipleView.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviews.h"
#include "composer/DragDropComposer.h"
#include "config/ConstantsKv.h"
#include "screens/widgets/common/AppLoader.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "widgets/Header/Header.h"
#include "widgets/Navigator.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kMultipleViewFile = QStringLiteral("MultipleView");

// paint draws the pencil here and eventFilter tests clicks here, both from the item's whole
// rectangle, so drawing and click area stay together. For a 300 by 225 item at 0,0 the bottom is
// 224, and the square covers x 6 to 25 and y 203 to 222.
QRect editRect(const QRect &cell)
{
    return QRect(cell.left() + 6, cell.bottom() - 21, 20, 20);
}

// One tile: the preview fitted in the cell, a white bar with the edit
// pencil and the page's label.
class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        p->fillRect(cell, AppColors::color(AppColors::sideFill));
        const QRect picture = cell.adjusted(0, 0, 0, -22);
        const QImage pm = index.data(Qt::DecorationRole).value<QImage>();
        if (!pm.isNull()) {
            // The whole picture stays in view, centred above the bar: in a 300 by 225 item the
            // area is 298 by 201, and an 800 by 600 picture becomes 268 by 201. A null picture
            // leaves the fill alone.
            const QSize fitted = pm.size().scaled(picture.size(), Qt::KeepAspectRatio);
            p->drawImage(QRect(picture.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), pm);
        }
        const QRect bar(cell.left(), cell.bottom() - 21, cell.width() - 30, 20);
        p->fillRect(bar, Qt::white);
        const QRect pencil = editRect(option.rect);
        p->setPen(QPen(AppColors::color(AppColors::iconInk), 1.6));
        p->drawLine(pencil.left() + 4, pencil.bottom() - 4, pencil.right() - 4, pencil.top() + 4);
        p->drawLine(pencil.left() + 3, pencil.bottom() - 3, pencil.left() + 6, pencil.bottom() - 3);
        QFont f = p->font();
        f.setPixelSize(12);
        p->setFont(f);
        p->drawText(QRect(pencil.right() + 6, bar.top(), 130, bar.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data(MultipleViewModel::LabelRole).toString());
        p->restore();
    }
};

} // namespace

// Drags without this format are refused by canDropMimeData and dropMimeData, so files or text
// dragged in from elsewhere do nothing.
const QString MultipleViewModel::kMime = QStringLiteral("application/x-kelvora-overview-page");

MultipleViewModel::MultipleViewModel(std::vector<PagingDesc> descriptors, QObject *parent)
    : QAbstractListModel(parent), m_descriptors(std::move(descriptors))
{ }

void MultipleViewModel::setPreviews(std::vector<MultipleViewTile> previews)
{
    beginResetModel();
    m_previews = std::move(previews);
    endResetModel();
}

// A row without a descriptor, or with an empty description, gets the cover's label, so any row
// number may be asked for.
QString MultipleViewModel::labelAt(int row) const
{
    // The labels stay with their positions.
    if (row >= 0 && row < int(m_descriptors.size()) && !m_descriptors[size_t(row)].description.isEmpty())
        return m_descriptors[size_t(row)].description;
    return QStringLiteral("Copertina");
}

int MultipleViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_previews.size());
}

QVariant MultipleViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_previews.size()))
        return {};
    const MultipleViewTile &p = m_previews[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return labelAt(index.row());
    case Qt::DecorationRole:
        return p.picture;
    case Qt::ToolTipRole:
        // The label's text chooses only the tip. Whether a move is refused is settled later by
        // moveRefusal in movePage.
        return labelAt(index.row()).toLower().contains(QLatin1String("copertina"))
            ? QStringLiteral("Copertina non riposizionabile")
            : QStringLiteral("Trascina su un'altra miniatura per modificare l'ordine delle pagine");
    case PageIndexRole:
        return p.preview.index;
    case FileRole:
        return p.preview.file;
    default:
        return {};
    }
}

Qt::ItemFlags MultipleViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The cover's tile has the same flags as the others; movePage is where its moves are refused.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList MultipleViewModel::mimeTypes() const
{
    return {kMime};
}

QMimeData *MultipleViewModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *mime = new QMimeData();
    // The page index travels as decimal text, so page 3 is sent as "3". It is the index and not
    // the row, since the two need not be equal.
    mime->setData(kMime, QByteArray::number(indexes.front().data(PageIndexRole).toLongLong()));
    return mime;
}

Qt::DropActions MultipleViewModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions MultipleViewModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool MultipleViewModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                        const QModelIndex &parent) const
{
    // A valid parent means the pointer is on a tile; drops between tiles or on empty ground have
    // none and are refused.
    return data && data->hasFormat(kMime) && parent.isValid();
}

bool MultipleViewModel::dropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent)
{
    if (!data || !data->hasFormat(kMime) || !parent.isValid())
        return false;
    bool ok = false;
    const qint64 source = data->data(kMime).toLongLong(&ok);
    if (!ok)
        return false;
    Q_EMIT pageMoveRequested(source, parent.data(PageIndexRole).toLongLong());
    // The rows are read again from the folder; the view must not remove the
    // dragged one itself.
    return false;
}

// --- the screen ------------------------------------------------------------------

MultipleView::MultipleView(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addSpacing(10);

    auto *bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, AppColors::color(AppColors::shade));
    bar->setPalette(bp);
    auto *row = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("overviewBack"));
    back->setArrowType(Qt::LeftArrow);
    back->setAutoRaise(true);
    back->setIconSize(QSize(20, 20));
    connect(back, &QToolButton::clicked, this, [this] { returnToComposer(0); });
    row->addWidget(back);
    auto *caption = new QLabel(QStringLiteral("Torna al composer"), bar);
    QFont cf = caption->font();
    cf.setPixelSize(20);
    caption->setFont(cf);
    row->addWidget(caption);
    row->addStretch();
    col->addWidget(bar);

    m_loader = new AppLoader(this);
    col->addWidget(m_loader, 0, Qt::AlignHCenter);

    m_model = new MultipleViewModel(m_args.pages, this);
    connect(m_model, &MultipleViewModel::pageMoveRequested, this,
            [this](qint64 source, qint64 target) { kvLaunch(movePage(source, target), "MultipleView::movePage"); });
    m_grid = new QListView(this);
    m_grid->setObjectName(QStringLiteral("overviewGrid"));
    m_grid->setViewMode(QListView::IconMode);
    // Static movement switches dragging off in QListView, so the drag and drop calls below have to
    // come after it. The tiles keep their places and can still be dragged.
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setWrapping(true);
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setDragEnabled(true);
    m_grid->setAcceptDrops(true);
    m_grid->setDropIndicatorShown(true);
    m_grid->setDragDropMode(QAbstractItemView::DragDrop);
    // Overwrite mode makes a drop land on a tile and not between two, which gives dropMimeData the
    // valid parent it asks for.
    m_grid->setDragDropOverwriteMode(true);
    // After a move action Qt's views remove the dragged rows; a copy leaves them to the next
    // reading.
    m_grid->setDefaultDropAction(Qt::CopyAction);
    m_grid->setItemDelegate(new TileDelegate(m_grid));
    m_grid->setModel(m_model);
    m_grid->viewport()->installEventFilter(this);
    col->addWidget(m_grid, 1);
    // m_loading is still true here, so this shows the loader and hides the grid until the first
    // reading is done.
    refresh();
}

void MultipleView::addHeader()
{
    if (m_header)
        return;
    Header::Args h;
    h.logoGoesHome = true;
    h.showProjects = true;
    h.showAccount = true;
    h.mode = HeaderMode::Full;
    m_header = new Header(h, this);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_header);
    // Added while the overview is being shown, it would stay hidden.
    m_header->show();
}

void MultipleView::showEvent(QShowEvent *event)
{
    addHeader();
    QWidget::showEvent(event);
    // The folder is read once the overview is shown in its window: the
    // tiles take their size from the window's width.
    if (!std::exchange(m_readStarted, true))
        kvLaunch(initPreview(), "MultipleView::initPreview");
}

bool MultipleView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_grid->indexAt(at);
        // The pencil is painted and is no widget, so a click on it is found by geometry. Returning
        // true keeps that release from the view; releases elsewhere go on to it.
        if (index.isValid() && editRect(m_grid->visualRect(index)).contains(at)) {
            returnToComposer(index.data(MultipleViewModel::PageIndexRole).toLongLong());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MultipleView::refresh()
{
    m_loader->setVisible(m_loading);
    m_grid->setVisible(!m_loading);
    // Four tiles a row, at least 300 wide, cells of 4 to 3.
    const QWidget *win = window();
    const double width = win ? win->width() : this->width();
    // A 1920 wide window gives 0.8 * 1920 / 4 = 384, so cells of 384 by 288. Below 1500 the
    // minimum takes over, with cells of 300 by 225 and fewer tiles in a row where four no longer
    // fit.
    const int tile = std::max(300, int(0.8 * width / 4));
    m_grid->setGridSize(QSize(tile, tile * 3 / 4));
}

// Runs over several turns of the event loop, and the widget may be gone after each wait, so self
// is tested before a member is touched. A reading that finds a higher number in m_readGeneration
// ends without filling the grid. m_loading is never set back to true, so later readings leave the
// old tiles in view until the new ones replace them.
QCoro::Task<> MultipleView::initPreview()
{
    QPointer<MultipleView> self(this);
    const int generation = ++m_readGeneration;
    // Read once the overview stands laid out in its window.
    QTimer placed;
    placed.setSingleShot(true);
    placed.start(0);
    co_await placed;
    if (!self || generation != m_readGeneration)
        co_return;
    // Sets the cell size from the window as it now stands; the decoding size below is taken from
    // it.
    refresh();
    const QString folder = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, m_args.folderProject);
    QStringList unreadable;
    const std::vector<composerpages::PreviewFile> files =
        composerpages::onePreviewPerPage(composerpages::readPreviews(folder, &unreadable));
    for (const QString &bad : unreadable)
        KvDataLog::start(KvDataLog::CodeLogError_RenderPagePreview,
                         QStringLiteral("Eccezione durante la lettura file  - ecc: ") + bad
                             + QStringLiteral(" - stk: "),
                         kMultipleViewFile, QStringLiteral("goToMultipleView"));
    // The pictures are decoded on workers, all at once and at the size their
    // tiles show them, so the grid draws them as they are; the screen
    // answers meanwhile.
    const QSize box = m_grid->gridSize() * devicePixelRatioF();
    QStringList paths;
    paths.reserve(qsizetype(files.size()));
    for (const composerpages::PreviewFile &f : files)
        paths << f.path;
    std::vector<QImage> pictures;
    if (!paths.isEmpty()) {
        // Named, not a temporary inside co_await (GCC 12).
        kvhandover::Later<std::vector<QImage>> reading = composerpreviews::readPreviewsLater(paths, box);
        pictures = co_await reading;
        if (!self)
            co_return;
    }
    std::vector<MultipleViewTile> previews;
    previews.reserve(files.size());
    // Pictures are matched to files by position, as paths was filled in the same order. A missing
    // picture becomes a null image, which paint skips.
    for (size_t i = 0; i < files.size(); ++i)
        previews.push_back(
            {KvImagePreview(files[i].pageIndex, files[i].path), i < pictures.size() ? pictures[i] : QImage()});
    co_await KvDelay::wait(0);
    if (!self || generation != m_readGeneration)
        co_return;
    m_model->setPreviews(std::move(previews));
    m_loading = false;
    refresh();
}

// Nothing suspends before the closing co_await, so the document and the preview files change in
// one turn and a second drop cannot come in between. Both arguments are page indexes, not rows.
QCoro::Task<> MultipleView::movePage(qint64 source, qint64 target)
{
    // A refused move ends here, before the document is changed or marked dirty and without a new
    // reading.
    switch (composerpages::moveRefusal(*DragDropComposer::listPagesComposer, source, target)) {
    case composerpages::MoveRefusal::OntoCover:
    case composerpages::MoveRefusal::OntoItself:
    case composerpages::MoveRefusal::CoverMoved:
        co_return;
    case composerpages::MoveRefusal::None:
        break;
    }
    composerpages::movePageContent(*DragDropComposer::listPagesComposer, *DragDropComposer::listPhotoComposerInPage,
                                   *DragDropComposer::listTextComposerInPage,
                                   *DragDropComposer::listKvClipartComposerInPage, source, target);
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page);
    const QString folder = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, m_args.folderProject);
    // Without a folder the document stays moved and only the preview files are left as they are.
    if (folder.isEmpty())
        KvDataLog::SendCrashlyticsLog(QStringLiteral("ComposerScreen"), QStringLiteral("saveNewPreview()"),
                                      QStringLiteral("AppLocalStorage.getFullPathPreview() torna path VUOTO"));
    else
        for (const QString &error : composerpages::movePreviewFiles(folder, source, target))
            KvDataLog::start(KvDataLog::CodeLogError_RenderPagePreview,
                             QStringLiteral("Eccezione durante lo spostamento file - ecc: ") + error, kMultipleViewFile,
                             QStringLiteral("saveNewPreview"));
    // Whatever happened on disk, the grid shows the folder as it now is.
    co_await initPreview();
}

void MultipleView::returnToComposer(qint64 pageIndex)
{
    // The index is the result of the pop, wrapped as a qint64, so the receiver must read that
    // type. Without a Navigator nothing happens.
    if (Navigator *nav = Navigator::of(this))
        nav->pop(QVariant::fromValue(pageIndex));
}
