/*
 * Shows one photo of the prints screen as a tile: the picture on its print sheet, a bar of buttons
 * with the copy count, and badges for problems. The tile edits the photo record it was given
 * directly, then updates its view and emits changed() so that its owner can react. refresh() is
 * the central step: it derives the sheet, preview, badges and veil from the record and the
 * variant. Rotation runs as a coroutine, during which m_busy blocks a second rotation and the crop
 * dialog.
 */
#include "screens/widgets/crop_fill/ItemCropFill.h"

#include "screens/IntakeHandOver.h"
#include "screens/widgets/common/KvLowQualityDialog.h"
#include "screens/widgets/crop_fill/CropFillRules.h"
#include "screens/widgets/crop_fill/KvCropFill.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/KvModalDialog.h"

#include <QBuffer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Leaves 3 pixels on each side of a sheet with the long side of 190, enough for the shadow, which
// is offset by 1 pixel.
constexpr int kSheetArea = 196;
constexpr int kBarHeight = 40;
// Long side of the picture size handed to the crop dialog; the tile's own sheet does not use it.
constexpr double kDisplayLongSide = 250;

QToolButton *barButton(KvGlyphs::Glyph icon, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(KvGlyphs::photoIcon(icon, AppColors::color(AppColors::text)));
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(30, 30);
    return b;
}

QToolButton *badge(KvGlyphs::Glyph icon, QRgb fill, QColor iconColour, QRgb border, int size, const QString &tip,
                   QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setFixedSize(size, size);
    b->setIcon(KvGlyphs::photoIcon(icon, iconColour));
    // The icon takes five eighths of the badge: 20 pixels in a badge of 32, 40 in one of 64. The
    // border radius of half the size makes the badge round.
    b->setIconSize(QSize(size * 5 / 8, size * 5 / 8));
    b->setToolTip(tip);
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid %2; border-radius: %3px; }")
                         .arg(AppColors::css(QColor::fromRgba(fill)), AppColors::css(QColor::fromRgba(border)))
                         .arg(size / 2));
    return b;
}

// A small in-window dialog with a title, a body and "Ok".
KvModalDialog *infoDialog(QWidget *context, const QString &title, int titleSize)
{
    auto *dialog = new KvModalDialog(context, 12);
    dialog->setObjectName(QStringLiteral("kvCropFillInfo"));
    dialog->cardLayout()->addWidget(IntakeHandOver::dialogTitle(title, titleSize, dialog->card()));
    return dialog;
}

// Adds the button as the last row and also opens the dialog, so the rest of the content has to be
// in place before this call.
void addOk(KvModalDialog *dialog)
{
    auto *ok = new QPushButton(QStringLiteral("Ok"), dialog->card());
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px;"
                                     " padding: 6px 28px; font-weight: bold; }")
                          .arg(AppColors::css(AppColors::color(AppColors::accent))));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Accepted); });
    dialog->cardLayout()->addWidget(ok, 0, Qt::AlignRight);
    dialog->open();
}

} // namespace

// --- sheet ------------------------------------------------------------------

CropFillSheet::CropFillSheet(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSheetArea, kSheetArea);
    setCursor(Qt::PointingHandCursor);
}

// Stores what the next paint draws and schedules it; the visibility of the widget is not touched.
void CropFillSheet::show(const QSizeF &sheet, const QPixmap &photo, bool busy)
{
    m_sheet = sheet;
    m_photo = photo;
    m_busy = busy;
    update();
}

void CropFillSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // While the photo is being rotated only the waiting text is painted, without sheet or picture.
    if (m_busy) {
        p.setPen(AppColors::color(AppColors::text));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Attendere\noperazione in corso..."));
        return;
    }
    const QRectF sheet(QPointF((width() - m_sheet.width()) / 2, (height() - m_sheet.height()) / 2), m_sheet);
    // All four edges move by 1, so this is the sheet's rectangle shifted right and down; the white
    // sheet painted next leaves only a thin shadow visible.
    p.fillRect(sheet.adjusted(1, 1, 1, 1), AppColors::color(AppColors::dropShadow));
    p.fillRect(sheet, Qt::white);
    if (m_photo.isNull())
        return;
    // The picture is fitted whole, and what it does not cover stays white paper. On a 190 x 126.7
    // sheet a 400 x 300 picture becomes 168.9 x 126.7, with a band of about 10.6 on each side.
    const QSizeF fitted = QSizeF(m_photo.size()).scaled(m_sheet, Qt::KeepAspectRatio);
    const QRectF target(QPointF(sheet.center().x() - fitted.width() / 2, sheet.center().y() - fitted.height() / 2),
                        fitted);
    p.drawPixmap(target, m_photo, QRectF(m_photo.rect()));
}

void CropFillSheet::mouseDoubleClickEvent(QMouseEvent *)
{
    Q_EMIT doubleClicked();
}

// --- tile -------------------------------------------------------------------

ItemCropFill::ItemCropFill(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("itemCropFill"));
    build();
    refresh();
}

// Only the content follows the new args; the widgets and their geometry stay as build() made them.
void ItemCropFill::setArgs(Args args)
{
    m_args = std::move(args);
    refresh();
}

// Runs once, from the constructor. The order of creation matters: badges come after the card and
// the veil after the badges, and later siblings lie on top.
void ItemCropFill::build()
{
    setFixedSize(m_args.tileWidth, kTileHeight);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("cropFillCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#cropFillCard { background: %1; border: 1px solid %2;"
                                       " border-radius: 6px; }")
                            .arg(AppColors::css(AppColors::cardFill), AppColors::css(AppColors::edge)));
    card->setGeometry(0, 0, m_args.tileWidth, kTileHeight);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    m_sheetView = new CropFillSheet(card);
    column->addWidget(m_sheetView, 0, Qt::AlignHCenter);
    connect(m_sheetView, &CropFillSheet::doubleClicked, this, &ItemCropFill::openCropFillDialog);
    column->addStretch(1);

    auto *bar = new QWidget(card);
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 6, 4);
    row->setSpacing(2);
    m_crop = barButton(KvGlyphs::Glyph::PhotoCrop, QStringLiteral("ritaglia foto"), bar);
    connect(m_crop, &QToolButton::clicked, this, &ItemCropFill::openCropFillDialog);
    m_rotate = barButton(KvGlyphs::Glyph::PhotoRotate, QStringLiteral("ruota foto"), bar);
    connect(m_rotate, &QToolButton::clicked, this, [this] { kvLaunch(rotate(), "ItemCropFill::rotate"); });
    m_minus = barButton(KvGlyphs::Glyph::PhotoMinus, QStringLiteral("togli copia"), bar);
    connect(m_minus, &QToolButton::clicked, this, &ItemCropFill::copiesMinus);
    m_copies = new QLineEdit(bar);
    m_copies->setFixedSize(40, 30);
    m_copies->setAlignment(Qt::AlignCenter);
    m_copies->setPlaceholderText(QStringLiteral("Copie"));
    m_copies->setInputMethodHints(Qt::ImhDigitsOnly);
    m_copies->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 4px; }")
                                .arg(AppColors::css(AppColors::edge)));
    // QLineEdit has no signal for losing focus with invalid text, so the event filter watches for
    // it and calls copiesLeft().
    m_copies->installEventFilter(this);
    // textEdited fires only for the user's typing, not for setText(), so the updates made by the
    // tile itself do not come back as input.
    connect(m_copies, &QLineEdit::textEdited, this, &ItemCropFill::copiesTyped);
    m_plus = barButton(KvGlyphs::Glyph::PhotoPlus, QStringLiteral("aggiungi copia"), bar);
    connect(m_plus, &QToolButton::clicked, this, &ItemCropFill::copiesPlus);
    m_delete = barButton(KvGlyphs::Glyph::PhotoBin, QStringLiteral("elimina foto"), bar);
    connect(m_delete, &QToolButton::clicked, this, [this] {
        try {
            // The position is read at the moment of the click, so it is the one from the latest
            // setArgs().
            Q_EMIT deleteRequested(m_args.position);
        } catch (...) {
            StaticClass::kvFailureDialog(this, QStringLiteral("Errore elimina foto"), kvCurrentErrorText());
        }
    });
    row->addWidget(m_crop);
    row->addWidget(m_rotate);
    // The two stretches keep crop and rotate on the left, the copy controls in the middle and
    // delete on the right.
    row->addStretch(1);
    row->addWidget(m_minus);
    row->addWidget(m_copies);
    row->addWidget(m_plus);
    row->addStretch(1);
    row->addWidget(m_delete);
    column->addWidget(bar);

    // The badges are children of the tile rather than of the card's layout, so they float over the
    // sheet at fixed places.
    m_ratioBadge = badge(KvGlyphs::Glyph::PhotoWarning, AppColors::iconMuted, AppColors::color(AppColors::accent),
                         AppColors::white, 32, QStringLiteral("Foto non a rapporto"), this);
    m_ratioBadge->move(3, 3);
    m_qualityBadge = badge(KvGlyphs::Glyph::PhotoThumbDown, AppColors::errorRed, Qt::white, AppColors::white, 32,
                           KvLowQualityDialog::badgeTip, this);
    m_qualityBadge->move(m_args.tileWidth - 49, 3);
    connect(m_qualityBadge, &QToolButton::clicked, this, &ItemCropFill::openQualityDialog);
    m_errorBadge = badge(KvGlyphs::Glyph::PhotoError, AppColors::white, AppColors::color(AppColors::errorRed),
                         AppColors::iconMuted, 64, QStringLiteral("Errore durante l'invio "), this);
    m_errorBadge->move(120 - 32 + 32, 80);
    m_errorBadge->move((m_args.tileWidth - 64) / 2, 80);
    connect(m_errorBadge, &QToolButton::clicked, this, &ItemCropFill::openErrorDialog);

    m_veil = new QWidget(this);
    m_veil->setObjectName(QStringLiteral("cropFillVeil"));
    m_veil->setAttribute(Qt::WA_StyledBackground);
    m_veil->setStyleSheet(
        QStringLiteral("#cropFillVeil { background: %1; border-radius: 8px; }").arg(AppColors::css(AppColors::veil)));
    // The veil spans the full height, so where it is visible it also takes the mouse clicks meant
    // for the buttons beneath it.
    m_veil->setGeometry((m_args.tileWidth - 224) / 2, 0, 224, kTileHeight);
}

bool ItemCropFill::getNotRatio() const
{
    return m_args.photo && CropFillRules::tileNotRatio(*m_args.photo, m_args.variant);
}

// Returns the picture for the sheet and, as a side effect, sets m_display for the crop dialog. The
// caller must have checked that there is a photo.
QPixmap ItemCropFill::photoImage()
{
    const KvPhoto &photo = *m_args.photo;
    if (photo.WidthPhoto_TMB <= 0 || photo.HeightPhoto_TMB <= 0)
        return {};
    const double longSide = std::max(photo.WidthPhoto_TMB, photo.HeightPhoto_TMB);
    const double shortSide = std::min(photo.WidthPhoto_TMB, photo.HeightPhoto_TMB);
    // A 400 x 300 thumbnail gives 250 / 1.333 = 187.5, so the display size is 250 x 187.5, and
    // 187.5 x 250 when the thumbnail is upright.
    const double other = kDisplayLongSide / (longSide / shortSide);
    m_display = photo.WidthPhoto_TMB >= photo.HeightPhoto_TMB ? QSizeF(kDisplayLongSide, other)
                                                              : QSizeF(other, kDisplayLongSide);
    // The same picture is not decoded again on every refresh.
    QString key = photo.FullPath_TMB;
    // The crop is part of the key because the cached preview is already cut; only a changed path
    // or crop leads to a new read.
    if (photo.AreaCrop)
        key += QStringLiteral("|%1|%2|%3|%4")
                   .arg(photo.AreaCrop->left)
                   .arg(photo.AreaCrop->top)
                   .arg(photo.AreaCrop->width)
                   .arg(photo.AreaCrop->height);
    if (key == m_previewKey)
        return m_preview;
    m_previewKey = key;
    QImageReader reader(photo.FullPath_TMB);
    // The format is taken from the file's content, so a misleading extension does not stop the
    // read.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (!image.isNull() && photo.AreaCrop) {
        const KvAreaCrop &c = *photo.AreaCrop;
        const double tw = double(photo.WidthPhoto_TMB);
        const double th = double(photo.HeightPhoto_TMB);
        // The crop's fractions are scaled by the recorded thumbnail size, which therefore has to
        // match the file's pixels. For 400 x 300 with top 0.0556 and height 0.889 this cuts 400 x
        // 266 from row 16, as the conversions to int drop the decimals.
        image = image.copy(int(c.left * tw), int(c.top * th), int(tw * c.width), int(th * c.height));
    }
    // An unreadable file ends as a null pixmap, which the sheet shows as blank paper.
    m_preview = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    return m_preview;
}

// Brings the whole tile in line with the record; call it after each change to the photo's crop,
// file or state. It emits nothing, so it can be called from setArgs() without signalling a change.
void ItemCropFill::refresh()
{
    if (!m_args.photo)
        return;
    const KvPhoto &photo = *m_args.photo;
    m_sheet = QSizeF();
    const auto [sw, sh] = CropFillRules::sheetSize(photo, m_args.variant);
    m_sheet = QSizeF(sw, sh);
    // photoImage() is not called while busy, so the thumbnail is not read during its rotation.
    m_sheetView->show(m_sheet, m_busy ? QPixmap() : photoImage(), m_busy);

    const bool notRatio = getNotRatio();
    m_ratioBadge->setVisible(notRatio);
    m_qualityBadge->setVisible(KvPrintRules::isLowQuality(photo, m_args.variant));
    m_errorBadge->setVisible(photo.in_Error >= 1);
    // With hideInRatio set, photos that need no attention are covered. A photo that has just been
    // cropped counts as in ratio, so its veil appears on the next refresh.
    m_veil->setVisible(m_args.hideInRatio && !notRatio);
    m_veil->raise();
    // A field being edited keeps its text, otherwise a refresh would overwrite a number half
    // typed.
    if (!m_copies->hasFocus())
        m_copies->setText(QString::number(photo.n_copy));
}

void ItemCropFill::openCropFillDialog()
{
    if (!m_args.photo || m_busy)
        return;
    // Makes sure m_display belongs to the current thumbnail before it is handed on below.
    refresh();
    KvCropFill::Args args;
    args.bandsForcedOff = false;
    args.presetsAllowed = false;
    args.imagePath = m_args.photo->FullPath_TMB;
    // 0 leaves the shape of the crop free, which happens when the variant has no aspect ratio.
    args.ratio = CropFillRules::cropDialogRatio(*m_args.photo, m_args.variant);
    args.displayWidth = m_display.width();
    args.displayHeight = m_display.height();
    // The answer arrives through a callback, and the tile may have been deleted by then; the
    // guarded pointer turns that case into a no-op.
    QPointer<ItemCropFill> self(this);
    KvCropFill::open(this, args, [self](std::optional<QRectF> area) {
        if (self)
            self->setImageCropped(area);
    });
}

void ItemCropFill::setImageCropped(const std::optional<QRectF> &area)
{
    if (!m_args.photo)
        return;
    CropFillRules::setImageCropped(*m_args.photo, area);
    // The view is updated before the signal, so listeners find the tile already showing the new
    // crop.
    refresh();
    Q_EMIT changed();
}

// Rotates the photo's file and points the record at the new thumbnail. Up to the check of self,
// the code after a co_await may use only local variables, because the tile can be destroyed while
// the coroutine is suspended.
QCoro::Task<> ItemCropFill::rotate()
{
    if (!m_args.photo || m_busy)
        co_return;
    QPointer<ItemCropFill> self(this);
    // Held here: the rotation finishes on this record even if the tile goes.
    const KvPhotoPtr photo = m_args.photo;
    // Set before the first suspension, so a second click finds the tile busy and returns at once.
    m_busy = true;
    refresh();
    QString error;
    try {
        // Suspending here hands control back to the event loop, so that the waiting text can be
        // painted before the rotation starts.
        co_await KvDelay::wait(50);
        const QString folder = QFileInfo(photo->FullPath_ORIG).absolutePath() + QLatin1Char('/');
        const std::optional<QString> thumb = co_await photo->RotateFile(folder);
        // No path and an empty path both count as failure; the record then keeps its old thumbnail
        // path.
        if (thumb && !thumb->isEmpty())
            photo->FullPath_TMB = *thumb;
        else
            error = QStringLiteral("Non è stato possibile ruotare la foto.");
    } catch (...) {
        // The text is only stored here: showing a dialog needs the tile, and whether it still
        // exists is checked further down.
        error = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    // Never left waiting: a failed rotation shows its error and the photo
    // as it was.
    m_busy = false;
    // Runs after m_busy is cleared, which lets the picture be read again and replaces the waiting
    // text.
    refresh();
    if (!error.isEmpty())
        StaticClass::kvFailureDialog(this, QStringLiteral("Errore ruota foto"), error);
    else
        Q_EMIT changed();
}

void ItemCropFill::copiesMinus()
{
    // The count stops at 1; removing the photo altogether is left to the delete button.
    if (m_args.photo->n_copy > 1)
        --m_args.photo->n_copy;
    // Written directly rather than through refresh(), which skips a focused field: clicking a tool
    // button does not take the focus from the copies field.
    m_copies->setText(QString::number(m_args.photo->n_copy));
    Q_EMIT changed();
}

void ItemCropFill::copiesPlus()
{
    // No upper limit applies here, because the variant's maximum is compared with a total of
    // copies in CropFillRules::copiesRefusal().
    ++m_args.photo->n_copy;
    m_copies->setText(QString::number(m_args.photo->n_copy));
    Q_EMIT changed();
}

void ItemCropFill::copiesTyped(const QString &text)
{
    // An emptied field is a normal step while replacing a number, so the record keeps its count
    // for now.
    if (text.isEmpty())
        return;
    // Fewer than one copy is never taken; the field turns to 1 on leaving.
    const std::optional<qint64> copies = CropFillRules::copiesFromText(text);
    if (!copies)
        return;
    // Taken with each keystroke: typing 12 stores 1, then 12, and emits changed() both times.
    m_args.photo->n_copy = *copies;
    Q_EMIT changed();
}

// Settles the field when the focus leaves it. If a photo had 5 copies and the field was cleared,
// the record still says 5 until this point, and then both become 1.
void ItemCropFill::copiesLeft()
{
    if (CropFillRules::copiesFromText(m_copies->text()))
        return;
    m_args.photo->n_copy = 1;
    m_copies->setText(QStringLiteral("1"));
    Q_EMIT changed();
}

bool ItemCropFill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_copies && event->type() == QEvent::FocusOut)
        copiesLeft();
    // The event is passed on, so the line edit still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void ItemCropFill::openQualityDialog()
{
    KvLowQualityDialog::open(this);
}

void ItemCropFill::openErrorDialog()
{
    KvModalDialog *dialog = infoDialog(this, QStringLiteral("Errore invio foto"), 20);
    auto *sign = new QLabel(dialog->card());
    sign->setPixmap(KvGlyphs::pixmap(KvGlyphs::Glyph::PhotoError, 72, AppColors::color(AppColors::errorRed), 1.0));
    dialog->cardLayout()->addWidget(sign, 0, Qt::AlignHCenter);
    auto *text = new QLabel(
        QStringLiteral("la foto, per motivi tecnici,  non può essere inviata ti consigliamo di eliminarla e rinviare "
                       "l'ordine"),
        dialog->card());
    text->setWordWrap(true);
    text->setMaximumWidth(420);
    dialog->cardLayout()->addWidget(text, 0, Qt::AlignHCenter);
    // Comes last, since it also opens the dialog.
    addOk(dialog);
}
