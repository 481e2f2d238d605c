/*
 * Loads one product from the backend and turns it into a two-column page: pictures, name, price
 * and long text on the left, information panels, the way on and the reviews on the right. The
 * constructor puts up a loader page in a stack and launches a coroutine, which either stores the
 * product and builds the content page or adds a failure page. Product and chosen format live in
 * m_state, which the building methods read, so the product has to be stored before any of them
 * runs. A variant button, or the format chooser's button, then frees the working document and
 * hands product and choice to ProductFlow.
 */
#include "screens/ProductSheet.h"

#include "generik_widget/ImagePlaceHolder.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/ProductCarousels.h"
#include "screens/widgets/product/ProductFlow.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvRichTextView.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString ProductSheet::chooseFormatTitle = QStringLiteral("Seleziona un formato.");
const QString ProductSheet::failedText = QStringLiteral("Questo prodotto non è disponibile al momento.");
const QString ProductSheet::chooseFormatText = QStringLiteral("Per proseguire, devi selezionare un formato.");

namespace {

// Taken once at program start and kept for the whole run; the panels further down ask AppColors
// anew each time they are built.
const QColor kProductSheetGrey = AppColors::color(AppColors::panelFill);

// A round orange badge with a white sign, in place of the panel icons.
QLabel *badge(const QString &glyph, QWidget *parent)
{
    // The pixmap has 56 x 56 real pixels but a ratio of 2, so the painter works in 28 x 28 logical
    // units and the badge stays sharp on dense screens.
    QPixmap pm(28 * 2, 28 * 2);
    pm.setDevicePixelRatio(2);
    // A new pixmap starts with undefined content; without this fill the corners outside the disc
    // could show rubbish.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::accent));
    p.drawEllipse(QRectF(0, 0, 28, 28));
    p.setPen(Qt::white);
    p.setFont(KvFonts::font(KvFonts::fallbackFamily(), 15, QFont::Bold));
    p.drawText(QRectF(0, 0, 28, 28), Qt::AlignCenter, glyph);
    // Drawing has to be finished before the label takes its copy of the pixmap.
    p.end();
    auto *l = new QLabel(parent);
    l->setPixmap(pm);
    l->setFixedSize(28, 28);
    return l;
}

} // namespace

// Rebuilds the sheet from the id and source the constructor last stored. With nothing stored it
// asks for id 0 in "category". A cart line's guid is not among the stored values, so a sheet
// opened this way has none. The sheet comes back without a parent, and the caller has to take it
// over.
ProductSheet *ProductSheet::fromRoute()
{
    Args a;
    a.productId = StaticBreadCrumpManager::lastProductId.value_or(0);
    a.source = StaticBreadCrumpManager::lastSource.value_or(QStringLiteral("category"));
    return new ProductSheet(std::move(a));
}

ProductSheet::ProductSheet(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("ProductSheet"));

    auto *column = ShopHandOver::screenColumn(this, HeaderMode::Full);
    column->setSpacing(8);
    column->addWidget(new BreadCrumpKv({QStringLiteral("Scheda prodotto"), KvRoutes::productSheet}, this));
    m_body = new QStackedWidget(this);
    m_loader = new AppLoader(m_body);
    m_body->addWidget(m_loader);
    column->addWidget(m_body, 1);

    // Stored before the request is launched, so the route leads back to this product even when
    // loading fails.
    StaticBreadCrumpManager::lastProductId = m_args.productId;
    StaticBreadCrumpManager::lastSource = m_args.source;
    // Launched last because both outcomes of the coroutine add a page to m_body.
    kvLaunch(createProductSheet(), "ProductSheet::createProductSheet");
}

QCoro::Task<> ProductSheet::createProductSheet()
{
    // The sheet can be destroyed while the request is pending. After the co_await no member may be
    // touched until this pointer has been checked, in the normal path and in the catch alike.
    QPointer<ProductSheet> self(this);
    try {
        ProductDetailsModel product = co_await EndpointCall::doGetProductDetails(m_args.productId, m_args.source);
        if (!self)
            co_return;
        m_state.product = std::move(product);
        m_state.loading = false;
        buildContent();
    } catch (...) {
        // Error text and log entry use no member, so the failure is recorded even if the sheet is
        // already gone.
        const QString error = kvCurrentErrorText();
        qWarning().noquote() << "ECCEZIONE createProductSheet" << error;
        KvDataLog::start(KvDataLog::CodeLogError_Product_Generic,
                         QStringLiteral("Error: ") + error + QStringLiteral(" - "), QStringLiteral("ProductSheet"),
                         QStringLiteral("createProductSheet"));
        if (!self)
            co_return;
        // The wait is over: no endless spinner; the header and the trail
        // lead away.
        m_state.loading = false;
        // When the request itself threw, m_state.product stays empty: hasFailed() turns true and
        // chooseVariant() and chooseFormat() return at once.
        auto *failed =
            ShopWidgets::label(failedText, 20, QFont::Normal, m_body, AppColors::color(AppColors::placeholder));
        failed->setObjectName(QStringLiteral("sheetFailed"));
        failed->setAlignment(Qt::AlignCenter);
        m_body->addWidget(failed);
        m_body->setCurrentWidget(failed);
        StaticClass::kvFailureDialog(this, ShopHandOver::failureTitle, error);
    }
}

void ProductSheet::buildContent()
{
    // Must exist before the two areas are created, since they and their parts take it as parent.
    m_content = new QWidget(m_body);
    m_content->setObjectName(QStringLiteral("sheetContent"));
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(16, 0, 16, 16);
    row->setSpacing(20);
    // The stretch factors share the width left after margins and spacing. On a page 1002 wide,
    // 1002 - 32 - 20 = 950 remains, giving 300 to the left and 650 to the right, as long as the
    // contents' minimum sizes allow it.
    row->addWidget(createLeftArea(), 30);
    row->addWidget(createRightArea(), 65);
    m_body->addWidget(m_content);
    m_body->setCurrentWidget(m_content);
}

QWidget *ProductSheet::createLeftArea()
{
    const ProductDetailsModel &product = *m_state.product;
    auto *area = new QWidget(m_content);
    area->setObjectName(QStringLiteral("sheetLeft"));
    auto *col = new QVBoxLayout(area);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    // Entries that are not strings are skipped, and the remaining addresses keep the backend's
    // order. An array without a usable entry still gives a carousel, with no pictures; a missing
    // or non-array value gives none.
    if (product.images && product.images->is_array()) {
        for (const Json &entry : *product.images) {
            if (!entry.is_string())
                continue;
            const QString url = QString::fromStdString(entry.get<std::string>());
            // Videos are not played here.
            if (!ProductDetailsModel::isVideoAddress(url))
                m_carouselImages << url;
        }
        QList<QWidget *> pictures;
        for (const QString &url : m_carouselImages)
            pictures << new ImagePlaceHolder(url, 10, 10);
        auto *carousel = new ProductImagesCarousel(pictures, area);
        carousel->setObjectName(QStringLiteral("sheetCarousel"));
        col->addWidget(carousel);
    }
    // Missing texts become empty strings here and below, so the labels exist under their object
    // names whatever the backend left out.
    auto *name = ShopWidgets::label(product.description.value_or(QString()), 24, QFont::Bold, area);
    name->setObjectName(QStringLiteral("sheetName"));
    col->addWidget(name);
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(ShopWidgets::label(QStringLiteral("a partire da "), 20, QFont::Light, area), 0,
                        Qt::AlignBottom);
    auto *price = ShopWidgets::label(product.priceText.value_or(QString()), 26, QFont::Medium, area,
                                     AppColors::color(AppColors::accent));
    price->setObjectName(QStringLiteral("sheetPrice"));
    priceRow->addWidget(price, 0, Qt::AlignBottom);
    priceRow->addStretch(1);
    col->addLayout(priceRow);
    auto *longText = new KvRichTextView(product.longDescription.value_or(QString()), area);
    longText->setObjectName(QStringLiteral("sheetLongDescription"));
    longText->setFrameShape(QFrame::NoFrame);
    // The one item in this column with a stretch factor, so it takes the spare height; with no
    // other factor to weigh against, any positive number would do the same.
    col->addWidget(longText, 3);
    return area;
}

// Builds one information panel: badge and title in a head row, the HTML below it.
QWidget *ProductSheet::getGrayRow(const QString &title, const QString &html, const QString &glyph)
{
    auto *panel = new QFrame(m_content);
    panel->setObjectName(QStringLiteral("sheetPanel"));
    // The selector ties the rule to the frame's object name, which keeps the background and
    // rounded corners off the child widgets.
    panel->setStyleSheet(QStringLiteral("#sheetPanel { background: %1; border-radius: 10px; }")
                             .arg(AppColors::css(AppColors::panelFill)));
    // Of the 125 pixels, 16 go to the margins, 4 to the spacing and at least 28 to the head row
    // with its badge, so at most 77 remain for the text; longer content scrolls.
    panel->setFixedHeight(125);
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(14, 8, 14, 8);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(badge(glyph, panel));
    head->addWidget(ShopWidgets::label(title, 16, QFont::Bold, panel));
    head->addStretch(1);
    col->addLayout(head);
    // Tables of the backend's HTML get the panel's ground and thin borders.
    const QString styled =
        QStringLiteral("<style>table { background-color: %1; font-size: small; border-collapse: collapse; }"
                       " tr { text-align: center; font-size: small; }"
                       " td, th { border: 0.1px solid black; padding: 2px; }</style>")
            .arg(AppColors::color(AppColors::panelFill).name())
        + html;
    // The colour was filled in by arg() before the HTML was appended, so a sequence such as "%1"
    // in the backend's text is left as it is.
    auto *body = new KvRichTextView(styled, panel);
    body->setFrameShape(QFrame::NoFrame);
    body->setStyleSheet(QStringLiteral("background: transparent;"));
    // A bar only when the content is taller than the panel: around one
    // line of text it would be nothing but arrows.
    body->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    col->addWidget(body, 1);
    return panel;
}

QWidget *ProductSheet::createRightArea()
{
    const ProductDetailsModel &product = *m_state.product;
    auto *area = new QWidget(m_content);
    area->setObjectName(QStringLiteral("sheetRight"));
    auto *col = new QVBoxLayout(area);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(5);
    col->addWidget(
        getGrayRow(QStringLiteral("Prezzi & Offerte"), product.offers.value_or(QString()), QStringLiteral("€")));
    col->addWidget(getGrayRow(QStringLiteral("Dettaglio prodotto"), product.technicalSheet.value_or(QString()),
                              QStringLiteral("i")));
    col->addWidget(getGrayRow(QStringLiteral("Spedizione"), product.shipment.value_or(QString()), QStringLiteral("»")));
    col->addSpacing(10);
    // Type 1 means sold by format, and everything else gets variant buttons. Just one of
    // m_formatChooser and m_variations is therefore set; the other stays null.
    col->addWidget(product.typeProductSheet == 1 ? getContainerChildrens() : getContainerVariations());
    col->addSpacing(10);
    // createCaruselReview() reads the reviews without a check of its own and relies on this one.
    if (product.reviews && product.reviews->is_array())
        col->addWidget(createCaruselReview());
    col->addStretch(1);
    return area;
}

QWidget *ProductSheet::getContainerVariations()
{
    m_variations = new QWidget(m_content);
    m_variations->setObjectName(QStringLiteral("sheetVariations"));
    auto *row = new QHBoxLayout(m_variations);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // The leading stretch pushes the buttons to the right edge.
    row->addStretch(1);
    const auto &variants = m_state.product->variations;
    for (int i = 0; i < int(variants.size()); ++i) {
        auto *button =
            new ShopPillButton(variants[size_t(i)].description.value_or(QString()), 190, 30, 14, false, m_variations);
        button->setRadius(8);
        button->setObjectName(QStringLiteral("variantButton"));
        // The button keeps the variant's position, not the variant, so m_state.product->variations
        // must keep its order while the buttons exist.
        connect(button, &QPushButton::clicked, this, [this, i] { chooseVariant(i); });
        row->addWidget(button);
    }
    return m_variations;
}

QWidget *ProductSheet::getContainerChildrens()
{
    ProductDetailsModel &product = *m_state.product;
    m_formatChooser = new QWidget(m_content);
    m_formatChooser->setObjectName(QStringLiteral("sheetFormats"));
    auto *row = new QHBoxLayout(m_formatChooser);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    // The placeholder goes in once, while nothing is chosen; it stays in
    // the product's own list.
    if (!m_state.chosenChild) {
        CategoryModel placeholder;
        // Id 0 marks "nothing chosen yet", and pressContinue() tests for it; a real format needs
        // another id. The insertion shifts the formats by one: with A and B from the backend the
        // list becomes placeholder, A, B, so chooseFormat(1) picks A.
        placeholder.id = 0;
        placeholder.description = QStringLiteral("Seleziona formato");
        product.childrens.insert(product.childrens.begin(), placeholder);
        m_state.chosenChild = placeholder;
    }
    row->addWidget(ShopWidgets::label(QStringLiteral("Formato"), 16, QFont::Bold, m_formatChooser), 0);
    AppInputDropDownOptions o;
    o.menuWidth = 200;
    o.size = QStringLiteral("Md");
    o.bgColor = kProductSheetGrey;
    // chosenChild has a value here in either case, because the block above fills it when it was
    // empty.
    o.selectedValue = m_state.chosenChild->toJson();
    auto *drop = AppInputDropDown::create<CategoryModel>(
        product.childrens, [this](const CategoryModel &child) { m_state.chosenChild = child; },
        QStringLiteral("description"), o, m_formatChooser);
    drop->setObjectName(QStringLiteral("formatDropDown"));
    drop->setFixedWidth(200);
    row->addWidget(drop);
    auto *go = new ShopPillButton(QStringLiteral("PROSEGUI"), 150, 36, 16, false, m_formatChooser);
    go->setObjectName(QStringLiteral("formatContinue"));
    connect(go, &QPushButton::clicked, this, &ProductSheet::pressContinue);
    row->addWidget(go);
    return m_formatChooser;
}

QWidget *ProductSheet::createCaruselReview()
{
    QList<QWidget *> reviews;
    for (const Json &review : *m_state.product->reviews)
        reviews << new AppProductReviewContainer(review);
    auto *carousel = new ProductReviewCarousel(reviews, m_content);
    carousel->setObjectName(QStringLiteral("sheetReviews"));
    return carousel;
}

// Empty while the product is loading, after a failed request and for a product sold by format,
// since m_variations is null in those cases.
QList<QAbstractButton *> ProductSheet::variantButtons() const
{
    QList<QAbstractButton *> out;
    if (!m_variations)
        return out;
    for (QAbstractButton *b :
         m_variations->findChildren<QAbstractButton *>(QStringLiteral("variantButton"), Qt::FindDirectChildrenOnly))
        out << b;
    return out;
}

void ProductSheet::chooseVariant(int index)
{
    if (!m_state.product || index < 0 || index >= int(m_state.product->variations.size()))
        return;
    // A new product is designed from an empty working document, once the
    // editor that held the old one has closed.
    KvOpen::freeDocument(
        this, [self = QPointer<ProductSheet>(this), variant = m_state.product->variations[size_t(index)]] {
            if (!self || !self->m_state.product)
                return;
            self->goToScreen(variant, std::nullopt);
        });
}

// The index counts in the list that includes the placeholder, so 0 selects "Seleziona formato"
// again. Like the drop-down's callback, it only records the choice.
void ProductSheet::chooseFormat(int index)
{
    if (!m_state.product || index < 0 || index >= int(m_state.product->childrens.size()))
        return;
    m_state.chosenChild = m_state.product->childrens[size_t(index)];
}

void ProductSheet::pressContinue()
{
    // Both an empty choice, as before the chooser is built, and the placeholder fall through to
    // the message asking for a format.
    if (m_state.chosenChild && m_state.chosenChild->id != 0) {
        KvOpen::freeDocument(this, [self = QPointer<ProductSheet>(this), child = *m_state.chosenChild] {
            if (!self || !self->m_state.product)
                return;
            self->goToScreen(std::nullopt, child);
        });
        return;
    }
    StaticClass::kvMessageDialog(this, chooseFormatTitle, chooseFormatText);
}

// The callers pass either a variant or a format, with nullopt for the other, and have made sure
// that the product is set. The cart line's guid goes along, so an accessory can be tied to its
// line.
void ProductSheet::goToScreen(std::optional<ProductVariationsModel> variant, std::optional<CategoryModel> child)
{
    ProductFlow::goToScreen(this, *m_state.product, std::move(variant), std::move(child), m_args.guidParentInPreOrder);
}
