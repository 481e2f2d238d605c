/*
 * Supplies and draws a list of project cards. The model holds the records and loads thumbnails
 * only when asked: data() queues startCard(), runCard() sends the file work of prepare() to a pool
 * thread, and dataChanged() then makes the views ask again. The delegate lays out, paints and
 * hit-tests a card; paint() and editorEvent() both take their rectangles from buttons(), so what
 * is drawn is what can be clicked. The model's caches are keyed by folder or thumbnail path, not
 * by row, so they hold when the cards are replaced.
 */
#include "screens/widgets/project/ItemProjectScreen.h"

#include "composer/DragDropComposer.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "widgets/Project/HomePoject.h"

#include <QAbstractItemView>
#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr QRgb kItemProjectScreenLightGrey = AppColors::shade;
constexpr QRgb kBorderGrey = AppColors::frame;
constexpr QRgb kPictureBorder = AppColors::iconMuted;
constexpr QRgb kDarkGrey = AppColors::inkDim;
constexpr QRgb kGreen = AppColors::okGreen;
constexpr int kItemProjectScreenPadding = 15;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 10;
constexpr int kBlank = 80;
// The icon size and the gap are used both to measure a button in buttons() and to draw it in
// paint(), so the two stay in step.
constexpr int kIcon = 20;
constexpr int kIconTextGap = 6;
const char *const kItemProjectScreenSource = "ItemProjectScreen";

QFont projectFont(double size, QFont::Weight weight)
{
    return KvFonts::font(KvFonts::fallbackFamily(), size, weight);
}

// A card's column is narrow in a small window: its texts take more lines
// rather than losing their ends.
QTextOption wrapping()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    // Breaks between words where it can, and inside a word only when that word alone is wider than
    // the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The height `text` takes in `font` wrapped at `width`, as the painter lays
// it out.
double wrappedHeight(const QString &text, const QFont &font, double width)
{
    QString lines = text;
    // QTextLayout does not break at a newline character, only at a line separator; without this
    // the break put in by textWrap() would not be counted.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    layout.setTextOption(wrapping());
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    // An empty text still takes one line of its font.
    return qMax(height, QFontMetricsF(font).height());
}
} // namespace

// --- card record ------------------------------------------------------------

ProjectCard ProjectCard::from(const ProjectComposerModel &project)
{
    return from(KvProjectSummaries::Summary::of(project));
}

ProjectCard ProjectCard::from(const KvProjectSummaries::Summary &summary)
{
    ProjectCard card;
    // Fills the inherited Summary part only; anything ProjectCard adds of its own keeps its
    // default.
    static_cast<KvProjectSummaries::Summary &>(card) = summary;
    return card;
}

QString ProjectCard::textWrap(const QString &text)
{
    // Short texts, and below those of one or two words, come back untouched. Otherwise a line
    // break follows the second word and each word keeps a trailing space: "Fotolibro Classico
    // Grande A4" has 28 characters and becomes "Fotolibro Classico ", break, "Grande A4 ".
    if (text.size() <= 20)
        return text;
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() <= 2)
        return text;
    QString out;
    for (int i = 0; i < parts.size(); ++i) {
        out += parts[i] + QLatin1Char(' ');
        if (i == 1)
            out += QLatin1Char('\n');
    }
    return out;
}

// --- model ------------------------------------------------------------------

int ProjectCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

const ProjectCard *ProjectCardsModel::card(int row) const
{
    // Null for a row out of range, which the callers test for. The pointer leads into m_cards and
    // is good only until the next setCards().
    return row >= 0 && size_t(row) < m_cards.size() ? &m_cards[size_t(row)] : nullptr;
}

QVariant ProjectCardsModel::data(const QModelIndex &index, int role) const
{
    const ProjectCard *c = index.isValid() ? card(index.row()) : nullptr;
    if (!c)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return RecentProjectCard::shortName(c->name);
    case FolderRole:
        return c->folder;
    case HighlightRole:
        // The empty test comes first so that a card with an empty folder is not highlighted when
        // no project was imported.
        return !DragDropComposer::importedFolderProject.isEmpty()
            && DragDropComposer::importedFolderProject == c->folder;
    case ThumbnailStateRole:
    case ThumbnailRole: {
        // Asking for either thumbnail role is what starts a card's work, so cards that are never
        // shown cost nothing. This also happens for cards without photos, as the same work looks
        // for missing files.
        if (!m_started.contains(c->folder))
            startCard(index.row());
        Thumbnail state = Thumbnail::None;
        if (c->hasPhotos) {
            // A decoded picture wins over the rest. An empty path counts as failed at once, since
            // runCard() does not decode it and the card would otherwise stay at Loading.
            if (m_thumbnails.contains(c->thumbnail))
                state = Thumbnail::Ready;
            else if (m_failed.contains(c->thumbnail) || c->thumbnail.isEmpty())
                state = Thumbnail::Failed;
            else
                state = Thumbnail::Loading;
        }
        if (role == ThumbnailStateRole)
            return int(state);
        return state == Thumbnail::Ready ? QVariant::fromValue(m_thumbnails.value(c->thumbnail)) : QVariant();
    }
    default:
        return {};
    }
}

void ProjectCardsModel::setCards(std::vector<ProjectCard> cards)
{
    beginResetModel();
    m_cards = std::move(cards);
    // Forgetting the started and failed entries lets new cards run and failed thumbnails be tried
    // again. Decoded pictures and the record of checked folders stay, so neither is done twice.
    // m_pending stays too, because runs still under way will count it down.
    m_started.clear();
    m_failed.clear();
    endResetModel();
}

void ProjectCardsModel::startCard(int row) const
{
    const ProjectCard *c = card(row);
    if (!c)
        return;
    // Marked before the work is queued: a paint asks for the state and then for the picture, and
    // the second call must not start the card again.
    m_started.insert(c->folder);
    ++m_pending;
    // Never from inside a paint: the work starts on the next turn.
    auto *self = const_cast<ProjectCardsModel *>(this);
    // The card is copied because setCards() may replace m_cards before the queued call runs. With
    // the model as context, the call is dropped if the model is destroyed first.
    QMetaObject::invokeMethod(
        self, [self, copy = *c, side = m_side] { kvLaunch(self->runCard(copy, side), "ProjectCardsModel::runCard"); },
        Qt::QueuedConnection);
}

// Runs on a pool thread, so it works from its arguments alone and returns a QImage; a QPixmap
// belongs to the GUI thread. An empty thumbnail skips the decoding and an empty photo list skips
// the file check, which is how runCard() asks for just one of them.
ProjectCardsModel::CardWork ProjectCardsModel::prepare(const QString &thumbnail, const QStringList &photos, int side)
{
    CardWork work;
    for (const QString &path : photos)
        if (!QFileInfo::exists(path))
            work.missing << path;
    if (thumbnail.isEmpty())
        return work;
    QImageReader reader(thumbnail);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && side > 0) {
        // Decoded straight at the box's size: a large thumbnail never
        // lands in memory whole.
        const QSize target = size.scaled(QSize(side, side), Qt::KeepAspectRatioByExpanding);
        // Only ever shrinks. With side 200, a 4000 x 2000 picture is read at 400 x 200, the
        // shorter edge filling the box, while a 150 x 100 one is read as it is. If the size is not
        // known beforehand, the picture is read whole.
        if (target.width() < size.width())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        work.thumbnailFailed = true;
        return work;
    }
    // Cut to the square the box shows, so only that stays in memory.
    if (image.width() != image.height()) {
        // Takes the middle: from 400 x 200, s is 200 and the cut starts at x = 100, y = 0.
        const int s = qMin(image.width(), image.height());
        image = image.copy((image.width() - s) / 2, (image.height() - s) / 2, s, s);
    }
    work.thumbnail = std::move(image);
    return work;
}

QString ProjectCardsModel::missingPhotosText(qint64 elementCount, const QStringList &missing)
{
    if (missing.isEmpty())
        return {};
    QString paths;
    for (const QString &path : missing)
        paths += QLatin1Char('[') + path + QStringLiteral("] ");
    // The number is the element count passed in, not how many are missing: with 12 and one missing
    // file /a.jpg the text ends in "lista di 12 foto - [/a.jpg] ".
    return QStringLiteral("Non trovo le seguenti foto del progetto (max LOG 3)") + QStringLiteral("lista di ")
        + QString::number(elementCount) + QStringLiteral(" foto - ") + paths;
}

QCoro::Task<> ProjectCardsModel::runCard(ProjectCard card, int side)
{
    // The model can be destroyed while the job runs. The arguments are held by value in the
    // coroutine, but members must not be touched after the wait until this pointer has been
    // tested.
    QPointer<ProjectCardsModel> self(this);
    const bool decode = card.hasPhotos && !card.thumbnail.isEmpty() && !m_thumbnails.contains(card.thumbnail);
    const bool check = !m_checked.contains(card.folder);
    // Recorded before the wait, so another run for the same folder does not check and log the same
    // files again.
    m_checked.insert(card.folder);
    CardWork work;
    // With the picture already decoded and the folder already checked, no job is started and only
    // the pending count is settled.
    if (decode || check) {
        const QString thumbnail = decode ? card.thumbnail : QString();
        const QStringList photos = check ? card.firstElementPhotos : QStringList();
        QFuture<CardWork> job =
            QtConcurrent::run([thumbnail, photos, side] { return prepare(thumbnail, photos, side); });
        work = co_await job;
    }
    if (!self)
        co_return;
    // Matches the increment in startCard(); it must stay outside the tests below so that runs with
    // nothing to decode are counted down too.
    --m_pending;
    if (check && !work.missing.isEmpty())
        KvDataLog::start(KvDataLog::CodeLogError_CheckFileProject,
                         missingPhotosText(card.elementPhotoCount, work.missing),
                         QString::fromLatin1(kItemProjectScreenSource), QStringLiteral("checkFileProjectExists"));
    if (decode) {
        if (work.thumbnailFailed)
            m_failed.insert(card.thumbnail);
        else
            m_thumbnails.insert(card.thumbnail, QPixmap::fromImage(work.thumbnail));
        // The rows are looked up afresh by path, since the cards may have been replaced during the
        // wait and several of them can share one thumbnail.
        for (size_t row = 0; row < m_cards.size(); ++row)
            if (m_cards[row].thumbnail == card.thumbnail) {
                const QModelIndex at = index(int(row));
                Q_EMIT dataChanged(at, at, {ThumbnailRole, ThumbnailStateRole});
            }
    }
}

// --- card view --------------------------------------------------------------

ItemProjectScreen::ItemProjectScreen(QObject *parent) : QStyledItemDelegate(parent)
{ }

QRect ItemProjectScreen::cardRect(const QRect &cell) const
{
    // Never wider than the cell, and centred in it: a width of 600 in a cell of 800 leaves 100 on
    // each side.
    const int width = qMin(m_width, cell.width());
    return {cell.left() + (cell.width() - width) / 2, cell.top(), width, kCardHeight};
}

std::vector<ItemProjectScreen::Button> ItemProjectScreen::buttons(const QRect &cell, const ProjectCard &card) const
{
    using G = KvGlyphs::Glyph;
    // Must be the same font that paint() sets for the labels, or the clickable rectangles would no
    // longer fit the drawn text.
    const QFontMetrics metrics(projectFont(18, QFont::Normal));
    auto width = [&](const QString &label) { return kIcon + kIconTextGap + metrics.horizontalAdvance(label); };
    struct Spec {
        QString label;
        int action;
        G glyph;
    };
    // Three rows; a missing button keeps its place as a blank 80 wide.
    const std::optional<Spec> rows[3][2] = {
        {card.needsRescale ? std::nullopt : std::optional<Spec>(Spec{QStringLiteral("Ordina"), Edit, G::CartOutline}),
         Spec{QStringLiteral("Modifica"), Edit, G::Pencil}},
        {Spec{QStringLiteral("Elimina"), Delete, G::Bin}, Spec{QStringLiteral("Clona"), Clone, G::Copy}},
        {std::nullopt,
         card.needsRescale ? std::nullopt : std::optional<Spec>(Spec{QStringLiteral("Esporta"), Export, G::Download})},
    };
    // Each column is as wide as its widest label but at least 80. Measuring all rows before
    // placing any keeps the icons of a column in one line.
    int firstColumn = kBlank;
    int secondColumn = kBlank;
    for (const auto &row : rows) {
        if (row[0])
            firstColumn = qMax(firstColumn, width(row[0]->label));
        if (row[1])
            secondColumn = qMax(secondColumn, width(row[1]->label));
    }
    const QRect box = cardRect(cell);
    // The columns are placed from the right edge inwards, so longer labels take room from the
    // texts on the left; texts() reads the resulting rectangles.
    const int left = box.right() - kItemProjectScreenPadding - secondColumn - kButtonGap - firstColumn;
    // The three rows take 3 * 30 + 2 * 10 = 110 and are centred in the card's height.
    const int top = box.top() + (kCardHeight - 3 * kButtonHeight - 2 * kButtonGap) / 2;
    std::vector<Button> out;
    for (int r = 0; r < 3; ++r) {
        const int y = top + r * (kButtonHeight + kButtonGap);
        for (int c = 0; c < 2; ++c) {
            if (!rows[r][c])
                continue;
            const int x = c == 0 ? left : left + firstColumn + kButtonGap;
            // The rectangle is as wide as its own label, not its column, so the empty space after
            // a short label does not react to clicks.
            out.push_back({QRect(x, y, width(rows[r][c]->label), kButtonHeight), rows[r][c]->action, rows[r][c]->label,
                           int(rows[r][c]->glyph)});
        }
    }
    return out;
}

std::optional<int> ItemProjectScreen::actionAt(const QRect &cell, const ProjectCard &card, const QPoint &pos) const
{
    // Empty when the point is on no button. The gaps between the buttons keep their rectangles
    // apart, so the order of the search does not matter.
    for (const Button &b : buttons(cell, card))
        if (b.rect.contains(pos))
            return b.action;
    return std::nullopt;
}

std::vector<ItemProjectScreen::Text> ItemProjectScreen::texts(const QRect &cell, const ProjectCard &card,
                                                              const QString &name) const
{
    const QRectF box = QRectF(cardRect(cell)).adjusted(1.5, 1.5, -1.5, -1.5);
    // The texts end 10 short of the leftmost button. The floor of 10 on the width below keeps the
    // wrapping working when a narrow card leaves no room.
    double right = box.right() - kItemProjectScreenPadding;
    for (const Button &b : buttons(cell, card))
        right = qMin(right, double(b.rect.left()) - 10);
    const double left = box.left() + kItemProjectScreenPadding + kPictureSide + kItemProjectScreenPadding;
    const double width = qMax(10.0, right - left);
    std::vector<Text> out = {
        {name, projectFont(18, QFont::Bold), Qt::black, {}},
        {ProjectCard::textWrap(card.productDescription), projectFont(16, QFont::Normal),
         AppColors::color(AppColors::accent), {}},
        {card.date, projectFont(18, QFont::Normal), Qt::black, {}},
        {card.completed ? QStringLiteral("completo") : QStringLiteral("incompleto"),
         projectFont(18, card.completed ? QFont::Bold : QFont::Normal),
         card.completed ? AppColors::color(kGreen) : QColor(Qt::black), {}},
    };
    std::vector<double> heights;
    double used = 0;
    for (const Text &t : out)
        used += heights.emplace_back(wrappedHeight(t.text, t.font, width));
    // Four texts have five gaps: 50 left over gives 10 above, between and below them. If the texts
    // are taller than the card, the gap is 0 and they run on past its lower edge.
    const double space = qMax(0.0, (box.height() - used) / double(out.size() + 1));
    double y = box.top() + space;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].box = QRectF(left, y, width, heights[i]);
        y += heights[i] + space;
    }
    return out;
}

QSize ItemProjectScreen::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_width, kCardHeight};
}

void ItemProjectScreen::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Needs the card model directly: behind a proxy model the cast gives null and nothing is
    // drawn.
    const auto *model = qobject_cast<const ProjectCardsModel *>(index.model());
    const ProjectCard *card = model ? model->card(index.row()) : nullptr;
    if (!card)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The inset of 1.5 is half the highlight pen's width of 3, so the frame stays inside the
    // card's rectangle.
    const QRectF box = QRectF(cardRect(option.rect)).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool highlight = index.data(ProjectCardsModel::HighlightRole).toBool();
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    p->fillPath(shape, highlight ? AppColors::color(kItemProjectScreenLightGrey) : QColor(Qt::white));
    p->setPen(QPen(highlight ? AppColors::color(AppColors::accent) : AppColors::color(kBorderGrey), highlight ? 3 : 1));
    p->drawPath(shape);

    // The picture.
    const QRectF picture(box.left() + kItemProjectScreenPadding, box.top() + (box.height() - kPictureSide) / 2,
                         kPictureSide, kPictureSide);
    QPainterPath pictureShape;
    pictureShape.addRoundedRect(picture, 4, 4);
    p->fillPath(pictureShape, AppColors::color(kItemProjectScreenLightGrey));
    // Reading the state also starts the loading if need be. While it is Loading no branch below
    // applies and the plain grey square stays.
    const auto state = ProjectCardsModel::Thumbnail(index.data(ProjectCardsModel::ThumbnailStateRole).toInt());
    if (state == ProjectCardsModel::Thumbnail::Ready) {
        const QPixmap pm = index.data(ProjectCardsModel::ThumbnailRole).value<QPixmap>();
        // The inner save and restore confine the rounded clip to the picture; otherwise the texts
        // and buttons would be clipped as well.
        p->save();
        p->setClipPath(pictureShape);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawPixmap(picture, pm, QRectF(pm.rect()));
        p->restore();
    } else if (state == ProjectCardsModel::Thumbnail::Failed) {
        p->fillRect(picture, Qt::white);
        KvGlyphs::paint(*p, KvGlyphs::Glyph::BrokenImage,
                        QRectF(0, 0, 60, 60).translated(picture.center() - QPointF(30, 30)),
                        AppColors::color(kDarkGrey));
    } else if (state == ProjectCardsModel::Thumbnail::None) {
        p->setPen(AppColors::color(AppColors::text));
        p->setFont(projectFont(14, QFont::Normal));
        p->drawText(picture, Qt::AlignCenter, QStringLiteral("Nessuna Foto"));
    }
    // The picture's outline comes after the picture, which would otherwise cover its inner half.
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(AppColors::color(kPictureBorder), 1));
    p->drawPath(pictureShape);

    // The texts, spread over the card's height.
    for (const Text &t : texts(option.rect, *card, index.data(Qt::DisplayRole).toString())) {
        p->setFont(t.font);
        p->setPen(t.color);
        // Drawn with the same wrapping option that wrappedHeight() measured with, so the lines fit
        // the boxes worked out in texts().
        p->drawText(t.box, t.text, wrapping());
    }

    // The action rows.
    p->setFont(projectFont(18, QFont::Normal));
    for (const Button &b : buttons(option.rect, *card)) {
        const QRectF icon(b.rect.left(), b.rect.center().y() - kIcon / 2.0 + 0.5, kIcon, kIcon);
        KvGlyphs::paint(*p, KvGlyphs::Glyph(b.glyph), icon, AppColors::color(AppColors::accent));
        p->setPen(Qt::black);
        p->drawText(QRectF(b.rect).adjusted(kIcon + kIconTextGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, b.label);
    }
    p->restore();
}

bool ItemProjectScreen::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // As in paint(), another kind of model or a row out of range leaves the event alone.
    const auto *cards = qobject_cast<const ProjectCardsModel *>(model);
    const ProjectCard *card = cards ? cards->card(index.row()) : nullptr;
    if (!card)
        return false;
    // Moves without a pressed button arrive only if the view's viewport has mouse tracking on.
    // Returning false lets the view go on handling the move.
    if (event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            view->viewport()->setCursor(
                actionAt(option.rect, *card, move->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *release = static_cast<QMouseEvent *>(event);
    if (release->button() != Qt::LeftButton)
        return false;
    // option.rect is the cell that paint() was given, so the hit test rebuilds the same button
    // rectangles. The signal carries the row as it is now; a receiver that keeps it must allow for
    // the cards being replaced.
    if (const std::optional<int> action = actionAt(option.rect, *card, release->position().toPoint())) {
        Q_EMIT actionRequested(*action, index.row());
        return true;
    }
    // A click beside the buttons is not used up here, so the view can treat it as an ordinary
    // click on the card.
    return false;
}
