/*
 * Lists the products of a category as cards, each with a cover chooser and a button that leads to
 * the themes. createProductProfessional() fetches the category's nodes, then the details of one
 * node after another, and appends a card as each answer arrives. m_cards holds the data and
 * m_cardViews the matching frames at the same index. A cover choice is written to m_cards, and
 * refresh() brings the choosers in line with it.
 */
#include "composer/optionScreens/OptionsProfessionalScreen.h"

#include "generik_widget/ImagePlaceHolder.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvNavigate.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

const QString OptionsProfessionalScreen::noCoverTitle = QStringLiteral("Seleziona una copertina");
const QString OptionsProfessionalScreen::emptyText = QStringLiteral("Nessun prodotto disponibile per questo formato.");
const QString OptionsProfessionalScreen::noCoverText =
    QStringLiteral("Per proseguire, devi selezionare un tipo di copertina.");

// Reads back the three values that the constructor stores, so the named route can open the screen
// again with the arguments last used.
OptionsProfessionalScreen *OptionsProfessionalScreen::fromRoute()
{
    return new OptionsProfessionalScreen({StaticBreadCrumpManager::kvPhotoList, StaticBreadCrumpManager::categoryModel,
                                          StaticBreadCrumpManager::product});
}

OptionsProfessionalScreen::OptionsProfessionalScreen(Args args, QWidget *parent)
    : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("OptionsProfessionalScreen"));
    StaticBreadCrumpManager::kvPhotoList = m_args.photos;
    StaticBreadCrumpManager::categoryModel = m_args.category;
    StaticBreadCrumpManager::product = m_args.product;

    auto *column = ShopHandOver::screenColumn(this, HeaderMode::Full);
    column->addWidget(new BreadCrumpKv({QStringLiteral("Opzioni"), KvRoutes::optionsProfessional}, this));

    // The order of the pages matters: 0 is the spinner, 1 the empty text and 2 the cards, which
    // refresh() selects by number.
    m_body = new QStackedWidget(this);
    m_body->addWidget(new AppLoader(m_body));
    m_empty = ShopWidgets::label(emptyText, 20, QFont::Normal, m_body, AppColors::color(AppColors::placeholder));
    m_empty->setObjectName(QStringLiteral("professionalEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_empty);
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("professionalCards"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *host = new QWidget(scroll);
    m_list = new QVBoxLayout(host);
    m_list->setContentsMargins(24, 0, 24, 0);
    m_list->setSpacing(20);
    m_list->addStretch(1);
    scroll->setWidget(host);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);

    refresh();
    kvLaunch(createProductProfessional(), "OptionsProfessionalScreen::createProductProfessional");
}

// Cards appear in the order of the nodes, because each details request waits for the one before
// it. If the third request fails, two cards stay and the rest is not asked for.
QCoro::Task<> OptionsProfessionalScreen::createProductProfessional()
{
    QPointer<OptionsProfessionalScreen> self(this);
    // The destructor sets m_done however the coroutine ends, by an early co_return, after an error
    // or at the end, provided the screen still exists.
    struct Finally {
        QPointer<OptionsProfessionalScreen> self;
        ~Finally()
        {
            if (self)
                self->m_done = true;
        }
    } finally{self};
    try {
        const std::vector<CategoryModel> nodes = co_await EndpointCall::doGetProductList(m_args.category.id);
        if (!self)
            co_return;
        for (const CategoryModel &node : nodes) {
            ProductDetailsModel details =
                co_await EndpointCall::doGetProductDetails(node.id, QStringLiteral("category"));
            if (!self)
                co_return;
            // Growing the vector may move the cards, so addCard() gets an index and its click
            // handlers keep that index, not a reference.
            m_cards.push_back({node, std::move(details), std::nullopt});
            addCard(int(m_cards.size()) - 1);
            refresh();
        }
    } catch (...) {
        const QString error = kvCurrentErrorText();
        if (!self)
            co_return;
        // Loading stops where it is: the cards so far stay.
        StaticClass::kvFailureDialog(this, ShopHandOver::failureTitle, error);
    }
    if (!self)
        co_return;
    // No endless spinner: a format without products says so.
    if (m_cards.empty())
        m_body->setCurrentWidget(m_empty);
}

void OptionsProfessionalScreen::addCard(int index)
{
    CategoryProductOptioned &card = m_cards[size_t(index)];
    auto &variations = card.product.variations;
    // "Seleziona la copertina" stands for no cover and stays in the list.
    if (std::none_of(variations.begin(), variations.end(),
                     [](const ProductVariationsModel &v) { return v.idProduct == 0; })) {
        // Inserted before the chooser's entries are made, so that entry numbers match positions in
        // variations. At the front it is also what refresh() picks for a card without a selection.
        ProductVariationsModel none;
        none.idProduct = 0;
        none.description = QStringLiteral("Seleziona la copertina");
        variations.insert(variations.begin(), none);
    }

    auto *view = new QFrame;
    view->setObjectName(QStringLiteral("professionalCard"));
    view->setStyleSheet(QStringLiteral("#professionalCard { background: %1; border-radius: 16px; }")
                            .arg(AppColors::css(AppColors::panelFill)));
    view->setFixedHeight(250);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(16, 16, 16, 16);
    auto *image = new ImagePlaceHolder(card.category.imageUrl, 12, 12, view);
    image->setFixedWidth(200);
    row->addWidget(image);
    row->addSpacing(30);
    auto *texts = new QVBoxLayout;
    texts->addWidget(ShopWidgets::label(card.category.description, 20, QFont::Bold, view));
    texts->addWidget(ShopWidgets::label(card.category.subDescription, 16, QFont::Normal, view));
    texts->addWidget(ShopWidgets::label(card.category.priceText, 14, QFont::Normal, view));
    texts->addStretch(1);
    auto *textHost = new QWidget(view);
    textHost->setFixedWidth(400);
    textHost->setLayout(texts);
    row->addWidget(textHost);
    row->addSpacing(20);
    row->addStretch(1);
    auto *cover = new QVBoxLayout;
    cover->addStretch(1);
    auto *coverRow = new QHBoxLayout;
    coverRow->addWidget(ShopWidgets::label(QStringLiteral("Copertina"), 16, QFont::Bold, view));
    AppInputDropDownOptions o;
    o.menuWidth = 280;
    o.bgColor = Qt::white;
    o.size = QStringLiteral("Md");
    // One entry for each variation, in the same order: chooseCover() uses the entry number as an
    // index into that vector.
    auto *drop = new AppInputDropDown(
        [&] {
            std::vector<AppInputDropDown::Entry> entries;
            for (const ProductVariationsModel &v : variations)
                entries.push_back({v.toJson(), std::nullopt});
            return entries;
        }(),
        [this, index](int entry) { chooseCover(index, entry); }, QStringLiteral("description"), o, view);
    drop->setObjectName(QStringLiteral("coverChooser"));
    drop->setFixedSize(280, 40);
    coverRow->addWidget(drop);
    auto *go = new ShopPillButton(QStringLiteral("Crea Ora"), 130, 40, 16, false, view);
    go->setObjectName(QStringLiteral("createButton"));
    go->setRadius(8);
    connect(go, &QPushButton::clicked, this, [this, index] { goToScreen(index); });
    coverRow->addWidget(go);
    cover->addLayout(coverRow);
    cover->addStretch(1);
    row->addLayout(cover);
    // The last layout item is the stretch that keeps the cards at the top, so a card goes in just
    // before it. The first card finds a count of 1 and lands at 0, the second a count of 2 and
    // lands at 1.
    m_list->insertWidget(m_list->count() - 1, view);
    m_cardViews.push_back(view);
}

bool OptionsProfessionalScreen::showsEmptyText() const
{
    return m_body->currentWidget() == m_empty;
}

// The choosers all have the same object name, so the search starts from the card's own frame. An
// index without a frame gives nullptr.
AppInputDropDown *OptionsProfessionalScreen::coverChooser(int card) const
{
    if (card < 0 || card >= int(m_cardViews.size()))
        return nullptr;
    return m_cardViews[size_t(card)]->findChild<AppInputDropDown *>(QStringLiteral("coverChooser"));
}

// Gives each card without a selection its first variation, then moves its chooser to the selected
// one. With no cards yet, the current page is left alone.
void OptionsProfessionalScreen::refresh()
{
    if (!m_cards.empty())
        m_body->setCurrentIndex(2);
    for (size_t i = 0; i < m_cards.size(); ++i) {
        CategoryProductOptioned &card = m_cards[i];
        if (!card.selectedVariation && !card.product.variations.empty())
            card.selectedVariation = card.product.variations.front();
        // Variations are compared by their whole JSON. With the placeholder, A and B in the list
        // and B selected, this ends at 2; without a match it stays 0.
        int at = 0;
        for (size_t v = 0; v < card.product.variations.size(); ++v)
            if (card.selectedVariation && card.product.variations[v].toJson() == card.selectedVariation->toJson())
                at = int(v);
        if (AppInputDropDown *drop = coverChooser(int(i)))
            drop->combo()->setCurrentIndex(at);
    }
}

void OptionsProfessionalScreen::chooseCover(int card, int entry)
{
    if (card < 0 || card >= int(m_cards.size()))
        return;
    const auto &variations = m_cards[size_t(card)].product.variations;
    // The placeholder and entries without a positive id are not accepted as covers. The selection
    // stays as it was, and refresh() puts the chooser back on it.
    if (entry < 0 || entry >= int(variations.size()) || variations[size_t(entry)].idProduct.value_or(0) <= 0) {
        refresh();
        return;
    }
    // One card at a time holds a chosen cover.
    for (CategoryProductOptioned &c : m_cards)
        c.selectedVariation.reset();
    // Set after the loop has cleared all cards, this one included. If card 0 had a cover and card
    // 1 gets one, refresh() returns card 0 to its first entry.
    m_cards[size_t(card)].selectedVariation = variations[size_t(entry)];
    refresh();
}

// The placeholder has id 0 and a missing id counts as 0, so both lead to the message and not to
// the themes.
void OptionsProfessionalScreen::goToScreen(int card)
{
    if (card < 0 || card >= int(m_cards.size()))
        return;
    const auto &chosen = m_cards[size_t(card)].selectedVariation;
    if (chosen && chosen->idProduct.value_or(0) != 0) {
        KvOpen::themes(this, m_args.product, *chosen);
        return;
    }
    StaticClass::kvMessageDialog(this, noCoverTitle, noCoverText);
}
