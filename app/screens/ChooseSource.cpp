/*
 * Shows the page that asks where the photos come from, and leads either to the photo import or,
 * for some photo types, straight to the composer. The photo type of the variant is consulted
 * twice: build() uses it to decide whether the button for going on without photos exists, and
 * goToScreen() to decide what that button does. Going on without photos works on a copy of the
 * arguments, and a new book gets a project folder before the composer opens. The panel has a fixed
 * size taken from the window, so each resize sets it again.
 */
#include "screens/ChooseSource.h"

#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "services/models/KvBackendCodes.h"
#include "theme/AppColors.h"
#include "theme/KvAssets.h"
#include "theme/KvGlyphs.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/StaticClass.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDeviceAsset = QStringLiteral("assets/images/img-my-device.png");

} // namespace

ChooseSource::ChooseSource(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("chooseSource"));
    // A caller may pass no list. An empty one is put in its place so that the arguments handed on
    // to the next screen hold a list and not a null pointer.
    if (!m_args.photos)
        m_args.photos = std::make_shared<KvPhotoList>();
    // Comes before refresh(), which sizes the panel created here, and after the arguments are
    // stored, since the photo type decides which buttons are made.
    build();
    refresh();
}

qint64 ChooseSource::photoType() const
{
    // A variant without a photo type counts as 0, so the callers can compare a plain number.
    return m_args.variant.photoType.value_or(0);
}

void ChooseSource::build()
{
    auto *layout = IntakeHandOver::setUpPage(this);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(40, 16, 40, 16);
    titleRow->addWidget(IntakeHandOver::title(QStringLiteral("Carica le tue Foto"), this), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);

    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("chooseSourceButtons"));
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    m_cancel = new AppButton(
        [this] {
            // Without a surrounding navigator there is nothing to return to, and the press has no
            // effect.
            if (Navigator *nav = Navigator::of(this))
                nav->pop();
        },
        QStringLiteral("ANNULLA"), IntakeHandOver::pill(AppColors::white, AppColors::text, AppColors::text, 140),
        m_buttonRow);
    buttons->addWidget(m_cancel);
    const qint64 type = photoType();
    // These are the three types goToScreen() has a case for. A type added here needs a case there
    // too, or its button would do nothing. For other types m_withoutPhotos stays null.
    if (type == KvPhotoType::ComposedPhotosOptional || type == KvPhotoType::Garment
        || type == KvPhotoType::NotAvailable) {
        m_withoutPhotos = new AppButton(
            [this] { goToScreen(); }, QStringLiteral("CONTINUA SENZA FOTO"),
            IntakeHandOver::pill(AppColors::accent, AppColors::white, AppColors::accent, 240), m_buttonRow);
        buttons->addWidget(m_withoutPhotos);
    }
    titleRow->addWidget(m_buttonRow, 0, Qt::AlignVCenter);
    layout->addLayout(titleRow);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("chooseSourcePanel"));
    m_panel->setStyleSheet(QStringLiteral("#chooseSourcePanel { background: %1; border-radius: 12px; }")
                               .arg(AppColors::css(AppColors::paneFill)));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(24, 56, 24, 40);
    panel->setSpacing(32);
    auto *question = new QLabel(QStringLiteral("Da dove vuoi selezionare le tue foto?"), m_panel);
    question->setObjectName(QStringLiteral("chooseSourceQuestion"));
    question->setAlignment(Qt::AlignCenter);
    question->setStyleSheet(
        QStringLiteral("#chooseSourceQuestion { font-size: 22px; color: %1; }").arg(AppColors::css(AppColors::text)));
    panel->addWidget(question);

    auto *tile = new QToolButton(m_panel);
    tile->setObjectName(QStringLiteral("myDeviceTile"));
    tile->setText(QStringLiteral("Il mio dispositivo"));
    const QPixmap asset = KvAssets::pixmap(kDeviceAsset);
    // When the picture cannot be loaded the pixmap is null, and a drawn glyph in the accent colour
    // takes its place, so the tile is not left without an icon.
    tile->setIcon(asset.isNull()
                      ? KvGlyphs::photoIcon(KvGlyphs::Glyph::PhotoDevice, AppColors::color(AppColors::accent))
                      : QIcon(asset));
    tile->setIconSize(QSize(100, 100));
    tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(
        QStringLiteral("QToolButton { background: white; border: 1px solid %1; border-radius: 12px; padding: 18px 28px;"
                       " font-size: 16px; color: %2; }"
                       "QToolButton:hover { border: 2px solid %3; }")
            .arg(AppColors::css(AppColors::lineLight), AppColors::css(AppColors::text),
                 AppColors::css(AppColors::accent)));
    connect(tile, &QToolButton::clicked, this, &ChooseSource::openMyDevice);
    m_myDevice = tile;
    panel->addWidget(tile, 0, Qt::AlignHCenter);
    panel->addStretch(1);

    layout->addWidget(m_panel, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void ChooseSource::refresh()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    // Takes 90% of the window's width and 60% of its height, rounded: 1280 by 800 gives a panel of
    // 1152 by 480. The size is fixed, so no layout adjusts it when the window changes.
    m_panel->setFixedSize(qRound(window.width() * 0.9), qRound(window.height() * 0.6));
}

void ChooseSource::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void ChooseSource::openMyDevice()
{
    KvOpen::choosePhotos(this, m_args);
}

void ChooseSource::goToScreen()
{
    switch (photoType()) {
    case KvPhotoType::ComposedPhotosOptional: {
        // The rules for a new book; a book its editor continues keeps every
        // choice it was made with (the intake carries its editor's arguments).
        Args args = m_args;
        // Cleared on the copy alone. m_args keeps the option, so a user who comes back and chooses
        // the device still takes it along to the import.
        args.option.reset();
        kvLaunch(openWithoutPhotos(1, std::move(args)), "ChooseSource::goToScreen");
        break;
    }
    case KvPhotoType::Garment: {
        // Garments start without theme and sub-themes as well as without the option. Again a copy
        // is changed, which leaves the screen's own arguments as they were.
        Args args = m_args;
        args.option.reset();
        args.theme.reset();
        args.subThemes.reset();
        // The copy is moved into a by-value parameter and so lives in the coroutine's frame, where
        // it outlasts this function while the folder is being created.
        kvLaunch(openWithoutPhotos(2, std::move(args)), "ChooseSource::goToScreen");
        break;
    }
    case KvPhotoType::NotAvailable:
        // This type gets the button as well, but a press answers with a message and opens nothing.
        StaticClass::kvMessageDialog(this, QStringLiteral("composerVintageColor"), QStringLiteral("Non disponibile."));
        break;
    default:
        break;
    }
}

QCoro::Task<> ChooseSource::openWithoutPhotos(int compositionMode, Args args)
{
    // A second press during folder creation ends here; otherwise one book could get two folders
    // and open two composers.
    if (m_opening)
        co_return;
    QString folder = args.folderProject;
    // A book being continued, or one that already has a folder, skips this block and reaches the
    // composer without a wait. For a continued book that holds even if its folder name is empty.
    if (!args.continues && folder.isEmpty()) {
        QPointer<ChooseSource> self(this);
        m_opening = true;
        const QString path = co_await AppLocalStorage::createFolderProject();
        // The screen was closed in the meantime. The flag went with it, so there is nothing to
        // reset and no composer to open.
        if (!self)
            co_return;
        // Reset before the result is looked at, so that after a failed creation the button can be
        // pressed again.
        m_opening = false;
        folder = AppLocalStorage::getFolderProjectName(path);
        // An empty name is how a failed creation shows itself; the user is told and stays on this
        // screen.
        if (folder.isEmpty()) {
            StaticClass::kvMessageDialog(this, QStringLiteral("Attenzione!!!"),
                                         QStringLiteral("Non è stato possibile creare la cartella del progetto. "
                                                        "Verifica che sul disco ci sia spazio libero e riprova."));
            co_return;
        }
    }
    // The folder travels as its own argument because args.folderProject is not updated when a new
    // folder has just been made.
    IntakeHandOver::openComposer(this, compositionMode, args, folder);
}
