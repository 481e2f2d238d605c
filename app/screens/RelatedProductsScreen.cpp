/*
 * Shows the accessories of one cart line as a scrolling list of cards. The constructor builds a
 * two-page stack, copies the accessories out of the line, adds a card for each and then lets
 * refresh() pick the page from m_loading. Each card's button calls editProduct(), which switches
 * to the waiting page, asks for the product sheet and comes back to the list whether or not that
 * call failed.
 */
#include "screens/RelatedProductsScreen.h"

#include "generik_widget/ImagePlaceHolder.h"
#include "screens/KvOpen.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "theme/AppColors.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/KvRichTextView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

const QString RelatedProductsScreen::title = QStringLiteral("Accessori abbinati");

RelatedProductsScreen::RelatedProductsScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("RelatedProductsScreen"));
    auto *column = ShopHandOver::screenColumn(this, HeaderMode::LogoAndContact);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 0, 24, 24);
    auto *back = new QHBoxLayout;
    back->addWidget(ShopWidgets::popArrow(this, this));
    back->addWidget(ShopWidgets::label(QStringLiteral("Indietro"), 18, QFont::Normal, this));
    row->addLayout(back);
    row->setAlignment(back, Qt::AlignTop);
    row->addSpacing(80);
    auto *content = new QVBoxLayout;
    auto *heading = ShopWidgets::label(title, 24, QFont::Bold, this);
    heading->setObjectName(QStringLiteral("relatedTitle"));
    content->addWidget(heading);
    m_body = new QStackedWidget(this);
    auto *waiting = ShopWidgets::label(QStringLiteral("Caricamento in corso..."), 30, QFont::Normal, m_body,
                                       AppColors::color(AppColors::placeholder));
    waiting->setAlignment(Qt::AlignCenter);
    m_body->addWidget(waiting);
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("relatedList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards are added after setWidget(), so the host has to be resizable to grow with them and
    // follow the viewport's width.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *host = new QWidget(scroll);
    m_list = new QVBoxLayout(host);
    m_list->setSpacing(14);
    // This stretch stays the last item and pushes the cards to the top; the insert position used
    // below counts on it.
    m_list->addStretch(1);
    scroll->setWidget(host);
    m_body->addWidget(scroll);
    content->addWidget(m_body, 1);
    // The content and the empty column to its right share the free width 8 to 1: of 900 pixels
    // they get about 800 and 100.
    row->addLayout(content, 8);
    row->addStretch(1);
    column->addLayout(row, 1);

    // The variant's accessories are already in the line: shown at once.
    if (m_args.line && m_args.line->product_variation.relateds)
        m_relateds = *m_args.line->product_variation.relateds;
    // count() - 1 is the place just before the stretch: the first card goes in at 0, the second at
    // 1, so the accessories keep their order. With no line or no accessories the loop adds nothing
    // and the list page is blank.
    for (const RelatedProductModel &r : m_relateds)
        m_list->insertWidget(m_list->count() - 1, card(r, host));
    m_loading = false;
    refresh();
}

QWidget *RelatedProductsScreen::card(const RelatedProductModel &related, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("relatedCard"));
    // The selector is tied to the object name set above, so the border and the rounded corners
    // apply to the frame and not to the labels and views inside it.
    frame->setStyleSheet(QStringLiteral("#relatedCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(AppColors::css(AppColors::paneFill), AppColors::css(AppColors::divider)));
    // Of these 200 pixels the margins take 13 and the picture 150, which leaves at most 37 for
    // spacing and the button row.
    frame->setFixedHeight(200);
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(8, 8, 8, 5);
    auto *top = new QHBoxLayout;
    auto *picture = new ImagePlaceHolder(related.imageUrlPopup.value_or(QString()), 20, 20, frame);
    picture->setFixedSize(200, 150);
    top->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->addWidget(ShopWidgets::label(related.title.value_or(QString()), 24, QFont::Bold, frame));
    auto *description = new KvRichTextView(related.description.value_or(QString()), frame);
    description->setFrameShape(QFrame::NoFrame);
    description->setStyleSheet(QStringLiteral("background: transparent;"));
    description->setMaximumWidth(800);
    texts->addWidget(description, 1);
    auto *price = new KvRichTextView(related.htmlOfferPrice.value_or(QString()), frame);
    price->setFrameShape(QFrame::NoFrame);
    price->setStyleSheet(QStringLiteral("background: transparent;"));
    price->setFixedHeight(30);
    texts->addWidget(price);
    top->addLayout(texts, 1);
    col->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 25, 0);
    bottom->addStretch(1);
    auto *create = new ShopPillButton(QStringLiteral("✎  Crea ora"), 120, 32, 14, false, frame);
    create->setObjectName(QStringLiteral("relatedCreate"));
    create->setColours(Qt::white, AppColors::color(AppColors::accent), AppColors::color(AppColors::accent));
    // The id is copied into the click handler, so the button does not depend on the accessory
    // reference. A missing idParent is passed on as 0.
    const qint64 id = related.idParent.value_or(0);
    connect(create, &QPushButton::clicked, this, [this, id] { editProduct(id); });
    bottom->addWidget(create);
    col->addLayout(bottom);
    return frame;
}

void RelatedProductsScreen::refresh()
{
    // The page numbers follow the order of the addWidget() calls in the constructor: the waiting
    // label is 0, the list is 1.
    m_body->setCurrentIndex(m_loading ? 0 : 1);
}

void RelatedProductsScreen::editProduct(qint64 id)
{
    m_loading = true;
    refresh();
    try {
        // The accessory's line is filed under this one ("" when it has no
        // identifier, which the cart reads as no parent).
        KvOpen::productSheet(this, id, QStringLiteral("category"),
                             m_args.line ? m_args.line->guidInPreOrder.value_or(QString()) : QString());
    } catch (...) {
        // catch (...) gives no object to pass on, so the text is fetched here, while the exception
        // is still the current one.
        const QString error = kvCurrentErrorText();
        StaticClass::kvFailureDialog(this, QStringLiteral("Errore Prodotto"), error);
        KvDataLog::start(KvDataLog::CodeLogError_Database,
                         QStringLiteral("onTapItemProduct - Error: ") + error + QStringLiteral(" - stk: "),
                         QStringLiteral("Related"), QStringLiteral("editProduct"));
    }
    // Reached after success and after a caught failure alike, since the handler does not rethrow;
    // otherwise the screen would stay on the waiting page.
    m_loading = false;
    refresh();
}
