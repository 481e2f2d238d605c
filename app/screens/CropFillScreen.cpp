/*
 * Lets the user check and crop the photos to be printed in one format, change the format, add or
 * delete photos and go on to the cart. When photos change, countPhotosNotRatio() has CropFillRules
 * count them into m_counts, and refresh() then brings the buttons, the status bar and finally the
 * tiles in line with those counts. The photo list is held by shared pointer and handed as it is to
 * the tiles, the photo import, the format dialog and the cart line, so a change made in one place
 * shows in the others. The current list, variant and product are also kept in
 * StaticBreadCrumpManager, from which fromRoute() can build the screen anew.
 */
#include "screens/CropFillScreen.h"

#include "composer/DragDropComposer.h"
#include "screens/IntakeHandOver.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/crop_fill/ItemCropFill.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/CompatibleProducts.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 10;

QLabel *statusLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont f = label->font();
    f.setPixelSize(16);
    label->setFont(f);
    return label;
}

// The radius of 12 is half of the 24 pixel side, which turns the square label into a circle; the
// 16 pixel icon is centred with 4 pixels around it.
QLabel *roundBadge(KvGlyphs::Glyph icon, QRgb fill, const QColor &iconColour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(24, 24);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(KvGlyphs::pixmap(icon, 16, iconColour, 1.0));
    label->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(AppColors::css(QColor::fromRgba(fill))));
    return label;
}

} // namespace

CropFillScreen::CropFillScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("cropFillScreen"));
    // The methods below dereference the list without a test, so a missing one is replaced by an
    // empty list before anything else runs.
    if (!m_args.photos)
        m_args.photos = std::make_shared<KvPhotoList>();
    // Stored after the null check, so the manager shares the very list this screen edits. Opening
    // a further CropFillScreen overwrites these three values with its own.
    StaticBreadCrumpManager::kvPhotoList = m_args.photos;
    StaticBreadCrumpManager::productVariation = m_args.variant;
    StaticBreadCrumpManager::product = m_args.product;
    // Has to come before the first count, which ends in refresh() and writes to the widgets
    // created here.
    build();
    countPhotosNotRatio();
    // The format dialog can change these very photos (their crops) while
    // this screen waits beneath the next one.
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        // The areas are flags that can be combined, so the test looks for the Cart bit and ignores
        // whatever else changed. With this as the context object, the connection ends together
        // with the screen.
        if (areas & KvChanges::Cart)
            countPhotosNotRatio();
    });
    KvDataLog::SendCrashlyticsLog(QStringLiteral("CropFillCreen"), QStringLiteral("initState()"),
                                  QStringLiteral("initState"));
}

CropFillScreen *CropFillScreen::fromRoute()
{
    // The braces fill Args by position: photos, variant, product. The order must match the struct,
    // here and where openCompatibleProducts() builds another screen. A null list is acceptable, as
    // the constructor replaces it.
    return new CropFillScreen(Args{StaticBreadCrumpManager::kvPhotoList, StaticBreadCrumpManager::productVariation,
                                   StaticBreadCrumpManager::product});
}

void CropFillScreen::build()
{
    auto *layout = IntakeHandOver::setUpPage(this);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(24, 12, 24, 4);
    titleRow->setSpacing(12);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("cropFillBack"));
    m_back->setIcon(KvGlyphs::photoIcon(KvGlyphs::Glyph::PhotoBack, Qt::black));
    m_back->setIconSize(QSize(20, 20));
    m_back->setFixedSize(32, 32);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 16px; }")
                              .arg(AppColors::css(AppColors::text)));
    connect(m_back, &QToolButton::clicked, this, &CropFillScreen::goBack);
    titleRow->addWidget(m_back, 0, Qt::AlignTop);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    AppTypographyOptions productText;
    productText.fontSize = 12;
    productText.weight = QFont::DemiBold;
    productText.color = AppColors::color(AppColors::accent);
    titles->addWidget(new AppTypographyWidget(m_args.product.description.value_or(QStringLiteral("non identificato")),
                                              productText, this),
                      0, Qt::AlignLeft);
    titles->addWidget(IntakeHandOver::title(QStringLiteral("Modifica le tue foto "), this), 0, Qt::AlignLeft);
    AppTypographyOptions quantity;
    quantity.fontSize = 12;
    quantity.weight = QFont::Normal;
    m_quantity = new AppTypographyWidget(QString(), quantity, this);
    titles->addWidget(m_quantity, 0, Qt::AlignLeft);
    titleRow->addLayout(titles);
    titleRow->addStretch(1);

    // Kept as a member because refresh() later inserts the bulk button into this row.
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(kGap);
    const QRgb orange = AppColors::accent;
    // Captures by reference, which holds as long as the lambda is called while build() is running.
    // The action given to it is kept by the button, so it must capture this and not a local
    // variable.
    auto white = [&](const QString &label, KvGlyphs::Glyph icon, double width, std::function<void()> action) {
        AppButtonOptions o = IntakeHandOver::pill(AppColors::white, orange, orange, width);
        o.iconData = KvGlyphs::photoIcon(icon, Qt::black);
        o.iconColor = AppColors::color(orange);
        o.iconSize = 18;
        auto *b = new AppButton(std::move(action), label, o, this);
        b->setObjectName(label);
        return b;
    };
    m_actions->addWidget(white(QStringLiteral("Cambia formato"), KvGlyphs::Glyph::PhotoSwap, 190, [this] {
        kvLaunch(openCompatibleProducts(), "CropFillScreen::openCompatibleProducts");
    }));
    m_actions->addWidget(
        white(QStringLiteral("Aggiungi foto"), KvGlyphs::Glyph::PhotoPlus, 180, [this] { addPhotos(); }));
    AppButtonOptions cart = IntakeHandOver::pill(orange, AppColors::white, AppColors::white, 260);
    cart.iconData = KvGlyphs::photoIcon(KvGlyphs::Glyph::PhotoCart, Qt::black);
    cart.iconColor = Qt::white;
    cart.iconSize = 18;
    m_cart = new AppButton([this] { goToPreOrder(); }, QStringLiteral("PROSEGUI AL CARRELLO"), cart, this);
    m_cart->setObjectName(QStringLiteral("PROSEGUI AL CARRELLO"));
    m_actions->addWidget(m_cart);
    titleRow->addLayout(m_actions);
    layout->addLayout(titleRow);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_grid = new QWidget(m_scroll);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setSpacing(kGap);
    m_gridLayout->setContentsMargins(0, kGap, 0, kGap);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_scroll->setWidget(m_grid);
    layout->addWidget(m_scroll, 1);

    m_status = new QWidget(this);
    m_status->setObjectName(QStringLiteral("cropFillStatus"));
    m_status->setAttribute(Qt::WA_StyledBackground);
    m_status->setFixedHeight(32);
    auto *status = new QHBoxLayout(m_status);
    status->setContentsMargins(16, 0, 16, 0);
    // The badge, the text and the check box sit in one widget, so refresh() can show or hide all
    // three with a single call.
    m_ratioPart = new QWidget(m_status);
    auto *ratio = new QHBoxLayout(m_ratioPart);
    ratio->setContentsMargins(0, 0, 0, 0);
    ratio->addWidget(
        roundBadge(KvGlyphs::Glyph::PhotoWarning, AppColors::iconMuted, AppColors::color(orange), m_ratioPart));
    m_ratioText = statusLabel(m_ratioPart);
    ratio->addWidget(m_ratioText);
    m_hideBox = new QCheckBox(QStringLiteral("Nascondi le foto a rapporto; "), m_ratioPart);
    QFont boxFont = m_hideBox->font();
    boxFont.setPixelSize(16);
    m_hideBox->setFont(boxFont);
    // The toggled signal also fires when the box is set from code, which is why refresh() blocks
    // signals while it updates the box.
    connect(m_hideBox, &QCheckBox::toggled, this, &CropFillScreen::setHideInRatio);
    ratio->addWidget(m_hideBox);
    status->addWidget(m_ratioPart);
    status->addStretch(1);
    m_qualityPart = new QWidget(m_status);
    auto *quality = new QHBoxLayout(m_qualityPart);
    quality->setContentsMargins(0, 0, 0, 0);
    quality->addWidget(roundBadge(KvGlyphs::Glyph::PhotoThumbDown, AppColors::errorRed, Qt::white, m_qualityPart));
    m_qualityText = statusLabel(m_qualityPart);
    quality->addWidget(m_qualityText);
    status->addWidget(m_qualityPart);
    layout->addWidget(m_status);
}

void CropFillScreen::countPhotosNotRatio()
{
    m_counts = CropFillRules::count(*m_args.photos, m_args.variant);
    // With no uncropped photo out of ratio left, refresh() hides the part that holds the check
    // box. If the option stayed on, the tiles would go on receiving it and the user would have no
    // box to switch it off with.
    if (m_hideInRatio && m_counts.uncroppedOutOfRatio == 0)
        m_hideInRatio = false;
    refresh();
}

void CropFillScreen::refreshStatus()
{
    // A full recount, used after anything that may have altered a crop: a tile's changed signal or
    // one of the two bulk actions.
    countPhotosNotRatio();
}

void CropFillScreen::setHideInRatio(bool on)
{
    // An unchanged value needs no refresh, which would hand new arguments to each tile.
    if (m_hideInRatio == on)
        return;
    m_hideInRatio = on;
    refresh();
}

QString CropFillScreen::statusText() const
{
    QStringList parts;
    // Visibility is asked relative to the status bar, so the answer is right even when the window
    // itself is not on screen. Two photos out of ratio and one of low quality give "Ci sono 2 foto
    // non a rapporto; Nascondi le foto a rapporto; |C'è una foto di bassa qualità; ".
    if (m_ratioPart->isVisibleTo(m_status))
        parts << m_ratioText->text() + m_hideBox->text();
    if (m_qualityPart->isVisibleTo(m_status))
        parts << m_qualityText->text();
    return parts.join(QLatin1Char('|'));
}

// Redraws from m_counts and m_hideInRatio as they stand, without counting. Code that has changed
// the photos or their crops must go through countPhotosNotRatio() instead, or old numbers stay on
// show.
void CropFillScreen::refresh()
{
    // The same limit of two routes guards the removal in goBack(), which takes out the second
    // entry.
    m_back->setVisible(StaticBreadCrumpManager::listRoute.size() >= 2);
    m_quantity->label()->setText(
        m_counts.totalCopies != 0 ? QStringLiteral("Quantità: ") + QString::number(m_counts.totalCopies) : QString());

    // The bulk button says what a tap would do now.
    enum class Bulk { None, Crop, Bands };
    // Uncropped photos come first. With 5 photos out of ratio, 2 of them uncropped, the button
    // offers to crop; with 5 out of ratio and none uncropped, it offers the white bands; with none
    // out of ratio there is no button.
    const Bulk wanted = m_counts.uncroppedOutOfRatio > 0 ? Bulk::Crop
        : m_counts.outOfRatio > 0                        ? Bulk::Bands
                                                         : Bulk::None;
    // The label also serves as the key that tells whether the present button still fits. The
    // button's action is bound to the choice made when it was created, so changing the text alone
    // would leave the old action behind it.
    const QString label = wanted == Bulk::Crop ? QStringLiteral("Ritaglio automatico")
        : wanted == Bulk::Bands                ? QStringLiteral("Applica bande bianche")
                                               : QString();
    if (!m_bulk || m_bulk->text() != label) {
        delete m_bulk;
        m_bulk = nullptr;
        if (wanted != Bulk::None) {
            const QRgb orange = AppColors::accent;
            AppButtonOptions o = IntakeHandOver::pill(AppColors::white, orange, orange, 230);
            o.iconData = KvGlyphs::photoIcon(
                wanted == Bulk::Crop ? KvGlyphs::Glyph::PhotoCrop : KvGlyphs::Glyph::PhotoPage, Qt::black);
            o.iconColor = AppColors::color(orange);
            o.iconSize = 18;
            m_bulk = new AppButton(
                [this, wanted] {
                    if (wanted == Bulk::Crop)
                        applyCropAllPhotos();
                    else
                        removeCropAllPhotos();
                },
                label, o, this);
            m_bulk->setObjectName(label);
            // Position 0 keeps this button to the left of the fixed ones, however often it is made
            // again.
            m_actions->insertWidget(0, m_bulk);
        }
    }

    // Photos that are out of ratio but already cropped do not count as a warning; uncropped ones
    // and those of low quality do.
    const bool warn = m_counts.uncroppedOutOfRatio > 0 || m_counts.lowQuality > 0;
    m_status->setStyleSheet(
        warn ? QStringLiteral("#cropFillStatus { background: %1; }").arg(AppColors::css(AppColors::band))
             : QStringLiteral("#cropFillStatus { background: white; }"));
    const qint64 n = m_counts.uncroppedOutOfRatio;
    m_ratioPart->setVisible(n > 0);
    m_ratioText->setText(n == 1 ? QStringLiteral("C'è una foto non a rapporto; ")
                                : QStringLiteral("Ci sono %1 foto non a rapporto; ").arg(n));
    {
        // Keeps setChecked() from emitting toggled: the box is being matched to the state here,
        // and no user has made a choice.
        const QSignalBlocker block(m_hideBox);
        m_hideBox->setChecked(m_hideInRatio);
    }
    const qint64 m = m_counts.lowQuality;
    m_qualityPart->setVisible(m > 0);
    m_qualityText->setText(m == 1 ? QStringLiteral("C'è una foto di bassa qualità; ")
                                  : QStringLiteral("Ci sono %1 foto di bassa qualità; ").arg(m));

    CreateCropFillList();
}

void CropFillScreen::CreateCropFillList()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    // The division is cut down to whole tiles: with a window 1000 wide and a tile width of 200,
    // 980 / 200 = 4.9 gives 4 columns. The minimum of 1 matters in a narrow window, because the
    // column count is used as a divisor below.
    const int columns = qMax(1, int(0.98 * window.width() / ItemCropFill::kTileWidth));
    const KvPhotoList &photos = *m_args.photos;
    // Tiles belong to grid positions: surplus ones go, missing ones come.
    while (m_tiles.size() > int(photos.size()))
        delete m_tiles.takeLast();
    // Worked out before the loop adds the missing tiles, since afterwards the sizes would match
    // and new tiles would not be placed. Removing tiles from the end needs no new layout, as the
    // remaining ones keep their cells.
    const bool relayout = columns != m_columns || m_tiles.size() < int(photos.size());
    for (int i = 0; i < int(photos.size()); ++i) {
        // Every position gets its current photo on each pass. If the photo at index 2 of 5 is
        // deleted, the last tile goes, and tiles 2 and 3 take over the photos that used to be at 3
        // and 4.
        ItemCropFill::Args args{i, photos[size_t(i)], m_args.variant, ItemCropFill::kTileWidth, m_hideInRatio};
        if (i < m_tiles.size()) {
            m_tiles[i]->setArgs(std::move(args));
            continue;
        }
        auto *tile = new ItemCropFill(std::move(args), m_grid);
        connect(tile, &ItemCropFill::deleteRequested, this, &CropFillScreen::onTapDelete);
        connect(tile, &ItemCropFill::changed, this, &CropFillScreen::refreshStatus);
        m_tiles << tile;
    }
    if (relayout) {
        m_columns = columns;
        // Fills row by row: with 4 columns, tile 6 lands in row 1, column 2, counting from 0.
        // Adding a tile the layout already holds moves it to its new cell.
        for (int i = 0; i < m_tiles.size(); ++i)
            m_gridLayout->addWidget(m_tiles[i], i / columns, i % columns);
    }
}

void CropFillScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new window size can alter the number of columns but not the photos, so the tiles are
    // arranged again without a recount.
    CreateCropFillList();
}

void CropFillScreen::applyCropAllPhotos()
{
    for (const auto &photo : *m_args.photos)
        CropFillRules::applyAutomaticCrop(*photo, m_args.variant);
    // One recount after the loop covers all photos, and it also lets the bulk button change to
    // what applies next.
    refreshStatus();
}

void CropFillScreen::removeCropAllPhotos()
{
    for (const auto &photo : *m_args.photos)
        CropFillRules::removeCrop(*photo);
    refreshStatus();
}

QCoro::Task<> CropFillScreen::openCompatibleProducts()
{
    QPointer<CropFillScreen> self(this);
    const QString ratio = co_await CompatibleProductFunctions::Extract_AspectRatio(*m_args.photos);
    // The screen may have been closed while the ratio was being worked out; its members must not
    // be touched before this test.
    if (!self)
        co_return;
    CompatibleProducts::Args args;
    args.currentId = m_args.variant.idProduct.value_or(0);
    args.ratioText = ratio;
    args.mode = CompatibleProducts::Mode::Prints;
    args.photos = m_args.photos;
    QDialog *dialog = CompatibleProducts::openDialog(this, std::move(args));
    auto *list = dialog->findChild<CompatibleProducts *>();
    // Without the list inside the dialog there is no signal to listen to, and no format can be
    // chosen through this method.
    if (!list)
        co_return;
    connect(list, &CompatibleProducts::formatChosen, this,
            [self](ProductDetailsModel product, ProductVariationsModel variant, KvPhotoListPtr photos) {
                if (!self)
                    return;
                // The chosen format opens as a further screen on top, while this one stays beneath
                // with its own variant and product. The new screen works on the list the dialog
                // hands back.
                if (Navigator *nav = Navigator::of(self))
                    nav->push(new CropFillScreen(Args{std::move(photos), std::move(variant), std::move(product)}));
            });
}

void CropFillScreen::addPhotos()
{
    PhotoIntakeArgs args;
    // The project folder is read off the first photo: a file in /a/b/ gives /a/b from path(), and
    // the slash is put back at the end. With no photos the folder keeps its default value.
    if (!m_args.photos->empty())
        args.folderProject = QFileInfo(m_args.photos->front()->FullPath_ORIG).path() + QLatin1Char('/');
    args.product = m_args.product;
    args.variant = m_args.variant;
    // The same list and not a copy, so photos added by the import end up in the list this screen
    // shows.
    args.photos = m_args.photos;
    KvOpen::chooseSource(this, std::move(args));
}

void CropFillScreen::goToPreOrder()
{
    // An optional text: when present it is the reason why this number of copies cannot be ordered
    // for the variant, and nothing reaches the cart. It relies on m_counts, which therefore has to
    // be up to date.
    if (const auto refusal = CropFillRules::copiesRefusal(m_counts.totalCopies, m_args.variant)) {
        StaticClass::kvMessageDialog(this, QStringLiteral("Ops"), *refusal);
        return;
    }
    ModelItemPreOrder::Fields fields;
    fields.kvFullVersion = DragDropComposer::KvFullVersion;
    fields.product = m_args.product;
    fields.variant = m_args.variant;
    // Photos out of ratio that were left uncropped are the ones that get white bands, so their
    // count is what the cart line receives.
    fields.photosWithWhiteBands = m_counts.uncroppedOutOfRatio;
    fields.photosOfLowQuality = m_counts.lowQuality;
    fields.photos = m_args.photos;
    auto line = ModelItemPreOrder::make(std::move(fields));
    IntakeHandOver::openCart(this, std::move(line));
}

void CropFillScreen::onTapDelete(int index)
{
    QPointer<CropFillScreen> self(this);
    KvMessageDialogOptions options;
    options.callBack = [self, index] {
        // Checked when the user confirms and not when the dialog opens: by then the screen may be
        // gone or the list shorter than the index.
        if (!self || index < 0 || index >= int(self->m_args.photos->size()))
            return;
        KvPhotoList &photos = *self->m_args.photos;
        // Takes its own pointer to the photo before the entry is erased, as the cart removal
        // started below may still need it later.
        const KvPhotoPtr photo = photos[size_t(index)];
        kvLaunch(deletePhotoFromModelItemPreOrder(self->m_args.variant.idProduct.value_or(0), photo),
                 "CropFillScreen::deletePhotoFromModelItemPreOrder");
        photos.erase(photos.begin() + index);
        // Recounts right after the erase, so the tiles and the status bar match the shorter list
        // before a possible move to the home page.
        self->countPhotosNotRatio();
        // With the last photo gone there is nothing left to crop or order, so the user is taken
        // home.
        if (photos.empty())
            IntakeHandOver::openHome(self);
    };
    StaticClass::kvMessageDialog(this, QStringLiteral("Conferma elimina foto"),
                                 QStringLiteral("Elimino la foto selezionata?"), options);
}

// Called without an object and given everything by value, so the removal can run to its end even
// after the screen has been closed.
QCoro::Task<> CropFillScreen::deletePhotoFromModelItemPreOrder(qint64 variantId, KvPhotoPtr photo)
{
    // By identifier: a rotated photo has a new file but is the same photo.
    if (!photo)
        co_return;
    QCoro::Task<KvCartService::Outcome> removal =
        KvCartService::instance().removePrintsPhoto(variantId, photo->Photo_Guid);
    co_await std::move(removal);
}

void CropFillScreen::goBack()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // Going back means opening the products page by its route name; this screen is not popped.
    nav->pushNamed(KvRoutes::productsScreen);
    // Index 1 exists only from two entries on, and the length is tested at this point, after the
    // push. The last route is set once the entry has been taken out, so it is chosen from the
    // shortened list.
    if (StaticBreadCrumpManager::listRoute.size() >= 2)
        StaticBreadCrumpManager::RemoveRoute(StaticBreadCrumpManager::listRoute.at(1));
    StaticBreadCrumpManager::SetLastRoute();
}
