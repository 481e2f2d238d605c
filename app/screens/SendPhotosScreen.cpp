/*
 * Shows a KvUploadRun and lets the customer steer it. The run holds the upload's state; its
 * changed signal leads to refresh(), which reads that state again and sets every label, button,
 * panel and tile from it, while progressChanged goes straight to the grid model. The model feeds a
 * delegate that paints each unsent photo with a small bar. Failures arrive as signals and open
 * dialogs whose buttons ignore a photo, play again or leave. Back and the leaving dialog buttons
 * all go through leaveForCart(), which acts only once.
 */
#include "screens/SendPhotosScreen.h"

#include "config/ConstantsKv.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/KvChanges.h"
#include "utils/StaticClass.h"
#include "widgets/Header/Header.h"
#include "widgets/KvModalDialog.h"
#include "widgets/KvNavigate.h"
#include "widgets/Navigator.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

const QString SendPhotosScreen::sendingTitle = QStringLiteral("Sto inviando le foto per: ");
const QString SendPhotosScreen::loginTitle = QStringLiteral("Devi effettuare il Login, per poter proseguire.");

namespace {

constexpr QRgb kSendPhotosScreenGrey = AppColors::captionGrey;
constexpr int kColumns = 10;
constexpr int kSpacing = 5;
// paint() puts the lower edge of the tile's bar 97 pixels below its top, so this height has to
// cover that.
constexpr int kTileHeight = ItemPhotoSend::side + 12;

QLabel *sendTextLabel(QWidget *parent, double size, QFont::Weight weight, QRgb colour)
{
    auto *label = new QLabel(parent);
    // Plain text keeps Qt from reading a message or file name that contains tags as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(KvFonts::font(KvFonts::fallbackFamily(), size, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, AppColors::color(colour));
    label->setPalette(pal);
    return label;
}

AppButton *button(const QString &text, QRgb colour, double width, std::function<void()> onPressed, QWidget *parent)
{
    AppButtonOptions o;
    o.width = width;
    o.bgColor = AppColors::color(colour);
    o.textColor = AppColors::color(AppColors::white);
    auto *b = new AppButton(std::move(onPressed), text, o, parent);
    // The object name is built from the caption, so changing a caption also changes the name by
    // which the button can be found.
    b->setObjectName(QStringLiteral("kvDialogButton_") + text);
    return b;
}

// Gives the picture fitted into a square of the given side, from the pixmap cache when it is
// there. An unreadable file gives a null pixmap that is not cached, so the next paint tries again.
QPixmap thumbnail(const QString &path, int side)
{
    // The side is part of the key, so two sizes of the same file do not replace each other.
    const QString key = QStringLiteral("kvsend:%1:%2").arg(side).arg(path);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Asking the reader for the small size avoids handling the full picture: 4000 x 3000 with side
    // 80 is read as 80 x 60. When the size cannot be told beforehand, the picture is read whole
    // and reduced below.
    if (size.isValid())
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Fits the picture again, which matters when the reader could not scale it.
    pixmap = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Draws a book outline for an archive in place of a thumbnail. In an 80 x 80 area the insets are
// 16 and 12, which gives a cover of 48 x 56. The painter's pen and brush are left changed, so the
// caller has to save and restore them.
void paintBook(QPainter &p, const QRectF &r)
{
    const QColor orange = AppColors::color(AppColors::accent);
    p.setPen(QPen(orange, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF book = r.adjusted(r.width() * 0.2, r.height() * 0.15, -r.width() * 0.2, -r.height() * 0.15);
    p.drawRoundedRect(book, 4, 4);
    p.drawLine(QPointF(book.left() + 8, book.top()), QPointF(book.left() + 8, book.bottom()));
    p.drawLine(QPointF(book.left() + 16, book.top() + book.height() * 0.3),
               QPointF(book.right() - 8, book.top() + book.height() * 0.3));
}

} // namespace

// ---- grid model and tile

int KvSendGridModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant KvSendGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_tiles.size()))
        return {};
    const Tile &tile = m_tiles[size_t(index.row())];
    switch (role) {
    case ThumbnailRole:
        return tile.thumbnail;
    case ArchiveRole:
        return tile.archive;
    case ProgressRole:
        // The model holds a single fraction, and it belongs to the first tile. refresh() drops
        // sent photos from the list, so the next unsent one moves up into row 0.
        return index.row() == 0 ? m_progress : 0.0;
    case Qt::ToolTipRole:
        return QFileInfo(tile.thumbnail).fileName();
    default:
        return {};
    }
}

void KvSendGridModel::setTiles(std::vector<Tile> tiles)
{
    // refresh() hands over a list each time, often the same one. Comparing first avoids a needless
    // model reset, which would make the view rebuild its items. The sizes are compared before
    // std::equal because it would otherwise read past the end of a shorter m_tiles.
    const bool same = tiles.size() == m_tiles.size()
        && std::equal(tiles.begin(), tiles.end(), m_tiles.begin(), [](const Tile &a, const Tile &b) {
                          return a.thumbnail == b.thumbnail && a.archive == b.archive;
                      });
    if (same)
        return;
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

void KvSendGridModel::setProgress(double fraction)
{
    // qFuzzyCompare does not work when one value is 0, which is where progress starts, so both
    // sides are shifted by 1.
    if (qFuzzyCompare(1.0 + fraction, 1.0 + m_progress))
        return;
    m_progress = fraction;
    // Without tiles there is no row 0 to announce; the stored fraction is shown once a tile
    // arrives.
    if (!m_tiles.empty())
        Q_EMIT dataChanged(index(0), index(0), {ProgressRole});
}

void ItemPhotoSend::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // Centres an 80 pixel square across the tile; the number has to match the side passed to
    // thumbnail() below.
    const QRectF image(r.left() + (side - 80) / 2.0, r.top() + 4, 80, 80);
    if (index.data(KvSendGridModel::ArchiveRole).toBool()) {
        paintBook(*painter, image);
    } else {
        const QPixmap pixmap = thumbnail(index.data(KvSendGridModel::ThumbnailRole).toString(), 80);
        if (!pixmap.isNull()) {
            // A picture that is not square is centred in its area: one of 80 x 60 starts 10 pixels
            // below the top.
            const QPointF at(image.center().x() - pixmap.width() / 2.0, image.center().y() - pixmap.height() / 2.0);
            painter->drawPixmap(at, pixmap);
        } else {
            painter->fillRect(image, AppColors::color(AppColors::shade));
        }
    }
    // Clamping keeps the filled part inside its track: 1.2 is drawn as a full bar, a negative
    // value as an empty one.
    const double progress = std::clamp(index.data(KvSendGridModel::ProgressRole).toDouble(), 0.0, 1.0);
    const QRectF bar(r.left() + 10, r.top() + 92, side - 20, 5);
    painter->fillRect(bar, AppColors::color(AppColors::frame));
    painter->fillRect(QRectF(bar.topLeft(), QSizeF(bar.width() * progress, bar.height())),
                      AppColors::color(AppColors::accent));
    painter->restore();
}

QSize ItemPhotoSend::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The size is the same for every index, as the view's uniform item sizes require.
    return {side, kTileHeight};
}

// ---- screen

SendPhotosScreen::SendPhotosScreen(Args args, QWidget *parent) : QWidget(parent)
{
    // Read before the header is built: its own login check clears the flag
    // while it reads the stored customer.
    const bool logged = ConstantsKv::userIsLogged;
    m_run = new KvUploadRun(std::move(args.lines), this);
    // build() creates m_model, which the progress connection below needs, and the widgets that
    // refresh() writes to.
    build();
    connect(m_run, &KvUploadRun::changed, this, &SendPhotosScreen::refresh);
    connect(m_run, &KvUploadRun::progressChanged, m_model, &KvSendGridModel::setProgress);
    connect(m_run, &KvUploadRun::failed, this, &SendPhotosScreen::showFailure);
    connect(m_run, &KvUploadRun::cartFailed, this, &SendPhotosScreen::showCartFailure);
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        if (areas & KvChanges::User)
            refresh();
    });
    // The signals are connected before play(), so nothing the run emits while starting is missed.
    // Without a login the run is not started here; a later login only refreshes the screen, and
    // PLAY has to be pressed.
    if (logged) {
        m_run->initProgressBar();
        m_run->play();
    }
    // Sets the first visible state, also when no run was started.
    refresh();
}

SendPhotosScreen::~SendPhotosScreen() = default;

// Creates every widget once, including those that exclude each other, such as STOP and PLAY or the
// grid and the cart panel. Which of them are seen is left to refresh().
void SendPhotosScreen::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Header::Args header;
    header.logoGoesHome = false;
    header.mode = HeaderMode::LogoAndContact;
    root->addWidget(new Header(header, this));

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);
    root->addWidget(content, 1);

    // Back, title and description on the left; STOP or PLAY on the right.
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    m_back = new QToolButton(content);
    m_back->setText(QStringLiteral("Indietro"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFont(KvFonts::font(KvFonts::fallbackFamily(), 16, QFont::DemiBold));
    connect(m_back, &QToolButton::clicked, this, &SendPhotosScreen::goBack);
    top->addWidget(m_back, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = sendTextLabel(content, 24, QFont::Bold, AppColors::text);
    m_description = sendTextLabel(content, 18, QFont::DemiBold, AppColors::accent);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    top->addLayout(texts, 1);
    m_stop = button(
        QStringLiteral("STOP"), AppColors::accent, 140, [this] { onStop(); }, content);
    m_play = button(
        QStringLiteral("PLAY"), AppColors::accent, 140, [this] { onPlay(); }, content);
    top->addWidget(m_stop, 0, Qt::AlignTop);
    top->addWidget(m_play, 0, Qt::AlignTop);
    column->addLayout(top);

    // The grid of pending photos, or the cart panel once the hand-over began.
    m_body = new QStackedWidget(content);
    m_gridPanel = new QWidget(m_body);
    auto *gridLayout = new QVBoxLayout(m_gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new KvSendGridModel(this);
    m_grid = new QListView(m_gridPanel);
    m_grid->setObjectName(QStringLiteral("sendPhotosGrid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setGridSize(QSize(ItemPhotoSend::side + kSpacing, kTileHeight + kSpacing));
    m_grid->setUniformItemSizes(true);
    m_grid->setItemDelegate(new ItemPhotoSend(m_grid));
    m_grid->setModel(m_model);
    // Room for exactly ten cells plus the scroll bar and 4 spare pixels. Without the allowance for
    // the bar, a list long enough to scroll would wrap after nine tiles.
    m_grid->setFixedWidth(kColumns * (ItemPhotoSend::side + kSpacing)
                          + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    gridLayout->addWidget(m_grid, 1, Qt::AlignHCenter);
    m_body->addWidget(m_gridPanel);

    m_cartPanel = new QWidget(m_body);
    auto *cart = new QVBoxLayout(m_cartPanel);
    cart->addStretch(1);
    m_cartMessage = sendTextLabel(m_cartPanel, 30, QFont::DemiBold, kSendPhotosScreenGrey);
    m_cartMessage->setAlignment(Qt::AlignCenter);
    m_cartMessage->setWordWrap(true);
    cart->addWidget(m_cartMessage);
    cart->addSpacing(24);
    m_home = button(
        QStringLiteral("Vai alla home"), AppColors::accent, 260, [this] { goHome(); }, m_cartPanel);
    cart->addWidget(m_home, 0, Qt::AlignHCenter);
    cart->addStretch(1);
    m_body->addWidget(m_cartPanel);
    column->addWidget(m_body, 1);

    // "Caricate N di T" above the overall bar.
    m_progressBox = new QWidget(content);
    auto *box = new QVBoxLayout(m_progressBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    m_progressText = sendTextLabel(m_progressBox, 16, QFont::Normal, AppColors::text);
    m_progressText->setAlignment(Qt::AlignCenter);
    box->addWidget(m_progressText);
    m_bar = new QProgressBar(m_progressBox);
    // The count stands in the label above, so the bar shows no text of its own.
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(12);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 6px; }"
                                        "QProgressBar::chunk { background: %2; border-radius: 6px; }")
                             .arg(AppColors::css(AppColors::lineLight), AppColors::css(AppColors::accent)));
    box->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addWidget(m_progressBox);
}

void SendPhotosScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both limits follow the screen: at 1000 x 800 the bar is 800 wide and the grid at most 480
    // high.
    m_bar->setFixedWidth(qRound(event->size().width() * 0.8));
    m_grid->setMaximumHeight(qRound(event->size().height() * 0.6));
}

// Sets the whole screen from the run's present state and keeps nothing between calls, so it can be
// called at any time after build() and as often as needed.
void SendPhotosScreen::refresh()
{
    const bool running = m_run->running();
    const bool cartPhase = m_run->cartPhase();
    const bool cartDone = m_run->cartDone();
    // Back is hidden while the run is going and once the cart is done, when the home button takes
    // over as the way out.
    m_back->setVisible(!running && !cartDone);
    m_title->setText(ConstantsKv::userIsLogged ? sendingTitle : loginTitle);
    m_title->setVisible(!cartDone);
    m_description->setText(m_run->description());
    m_description->setVisible(!cartDone);
    // PLAY waits until the previous run has ended.
    m_stop->setVisible(!cartPhase && running);
    m_play->setVisible(!cartPhase && !running);
    // A run can be no longer running but still active; PLAY is then visible but disabled.
    m_play->setEnabled(!m_run->active());
    m_body->setCurrentWidget(cartPhase ? m_cartPanel : m_gridPanel);
    m_progressBox->setVisible(!cartPhase);
    m_cartMessage->setText(m_run->cartMessage());
    m_home->setVisible(cartDone);

    // Only photos still to be sent become tiles, and null entries are skipped. The original's
    // suffix is compared in upper case, so both .xps and .XPS get the book drawing.
    std::vector<KvSendGridModel::Tile> tiles;
    if (const KvPhotoListPtr photos = m_run->gridPhotos())
        for (const auto &photo : *photos)
            if (photo && !photo->isSent)
                tiles.push_back(
                    {photo->FullPath_TMB, QFileInfo(photo->FullPath_ORIG).suffix().toUpper() == QLatin1String("XPS")});
    m_model->setTiles(std::move(tiles));
    m_model->setProgress(m_run->fileProgress());

    const qint64 total = m_run->total();
    const qint64 handled = m_run->handledCount();
    m_progressText->setText(QStringLiteral("Caricate ") + QString::number(handled) + QStringLiteral(" di ")
                            + QString::number(total));
    // A range of 0 to 0 would turn QProgressBar into a busy indicator, so an empty run gets 0 to 1
    // with value 0.
    m_bar->setRange(0, int(std::max<qint64>(total, 1)));
    // QProgressBar ignores a value outside its range, so the count is capped at the total to keep
    // the bar moving to its end.
    m_bar->setValue(total > 0 ? int(std::min(handled, total)) : 0);
}

void SendPhotosScreen::onStop()
{
    m_run->stop();
}

void SendPhotosScreen::onPlay()
{
    // Repeats the condition that disables the button, so a second run is not started from here
    // while one is active.
    if (m_run->active())
        return;
    m_run->play();
}

void SendPhotosScreen::goBack()
{
    // Tests running() and not active(), so Back already works while a stopped run is still
    // finishing.
    if (m_run->running())
        return;
    leaveForCart();
}

void SendPhotosScreen::goHome()
{
    KvNavigate::goHome(this);
}

void SendPhotosScreen::leaveForCart()
{
    // Several buttons and dialogs lead here; the flag lets only the first one replace the route.
    if (m_leaving)
        return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Set only once a navigator is found, so a call that finds none can be repeated, and set
    // before stop() and replace(), so a call arriving during them returns at once.
    m_leaving = true;
    m_run->stop();
    // The cart takes this screen's place: it is where the customer came
    // from, whatever stopped the upload, and going back and forth between
    // the two never piles up upload screens.
    navigator->replace(navigator->buildRoute(KvRoutes::preorderScreen), KvRoutes::preorderScreen);
}

// The first three kinds get a message with only an OK button, which leaves for the cart. Choices
// gets a dialog of its own, with buttons that depend on what the failure allows.
void SendPhotosScreen::showFailure(const KvUploadRun::Failure &failure)
{
    // The callbacks run later, when the screen may be gone; the QPointer is null by then and they
    // do nothing.
    QPointer<SendPhotosScreen> self(this);
    KvMessageDialogOptions ok;
    ok.onlyOk = true;
    switch (failure.kind) {
    case KvUploadRun::Failure::Kind::MissingFile:
        ok.callBack = [self] {
            if (self)
                self->leaveForCart();
        };
        StaticClass::kvMessageDialog(this, KvUploadRun::missingFileTitle, failure.text, ok);
        return;
    case KvUploadRun::Failure::Kind::Conversion:
        ok.callBack = [self] {
            if (self)
                self->leaveForCart();
        };
        StaticClass::kvMessageDialog(this, KvUploadRun::conversionTitle, failure.text, ok);
        return;
    case KvUploadRun::Failure::Kind::LoggedOut:
        ok.callBack = [self] {
            if (!self)
                return;
            // The log-out comes before leaving, while the screen and its run are still in place.
            self->m_run->logOut();
            self->leaveForCart();
        };
        StaticClass::kvMessageDialog(this, KvUploadRun::errorTitle, failure.text, ok);
        return;
    case KvUploadRun::Failure::Kind::Choices:
        break;
    }

    auto *dialog = new KvModalDialog(this, 12);
    dialog->setObjectName(QStringLiteral("sendPhotoErrorDialog"));
    QWidget *card = dialog->card();
    auto *title = sendTextLabel(card, 24, QFont::Bold, AppColors::accent);
    title->setText(KvUploadRun::errorTitle);
    title->setObjectName(QStringLiteral("kvDialogTitle"));
    dialog->cardLayout()->addWidget(title);
    auto *body = sendTextLabel(card, 14, QFont::Normal, AppColors::text);
    body->setWordWrap(true);
    body->setText(KvUploadRun::errorText);
    body->setObjectName(QStringLiteral("kvDialogBody"));
    dialog->cardLayout()->addWidget(body);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    QPointer<QDialog> guard(dialog);
    // A copy of the shared pointer, because the failure reference cannot be relied on once this
    // method has returned and a button is pressed later.
    const KvPhotoPtr photo = failure.photo;
    // Goes through a guarded pointer, so a press after the dialog was destroyed has no effect.
    const auto close = [guard](int result) {
        if (guard)
            guard->done(result);
    };
    row->addWidget(button(
        QStringLiteral("Annulla invio"), AppColors::neutralButton, 170,
        [self, close] {
            // The dialog is closed first, as leaving replaces the screen it belongs to. This
            // button is there for every failure of this kind, while the other two depend on
            // canIgnore and canRetry.
            close(QDialog::Rejected);
            if (self)
                self->leaveForCart();
        },
        card));
    if (failure.canIgnore)
        row->addWidget(button(
            QStringLiteral("Ignora questa foto"), AppColors::accent, 220,
            [self, close, photo] {
                close(QDialog::Accepted);
                if (self)
                    self->m_run->ignorePhoto(photo);
            },
            card));
    if (failure.canRetry)
        row->addWidget(button(
            QStringLiteral("Riprova"), AppColors::accent, 140,
            [self, close] {
                close(QDialog::Accepted);
                if (self)
                    self->m_run->play();
            },
            card));
    dialog->cardLayout()->addLayout(row);
    // open() returns without waiting for an answer, which is why the handlers above capture what
    // they need by value.
    dialog->open();
}

// A failure in the cart phase offers no retry: the message is read from the run now, and OK leads
// to the cart.
void SendPhotosScreen::showCartFailure()
{
    QPointer<SendPhotosScreen> self(this);
    KvMessageDialogOptions ok;
    ok.onlyOk = true;
    ok.callBack = [self] {
        if (self)
            self->leaveForCart();
    };
    StaticClass::kvMessageDialog(this, KvUploadRun::cartErrorTitle, m_run->cartFailureText(), ok);
}
