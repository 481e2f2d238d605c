/*
 * Draws the cart as a column of cards with a total below and turns clicks into cart operations.
 * The lines belong to KvCartService: the screen reads them afresh on each refresh(), and deletions
 * and copy changes go through the service's coroutines. Cart changes announced by KvChanges and
 * the quotation's changed signal both lead to refresh(), which updates the cards and swaps the
 * title and bottom bar for loaders while prices are being fetched. On opening, the line in m_args
 * is merged into the cart and a quotation follows. Cards report line ids, not pointers, and the
 * handlers look the line up again.
 */
#include "screens/PreOrderScreen.h"

#include "config/ConstantsKv.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/preorder/ItemPreOrder.h"
#include "screens/widgets/preorder/KvCartQuotation.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/preorder/PreOrderStyle.h"
#include "services/models/KvPriceTexts.h"
#include "theme/AppColors.h"
#include "theme/KvAssets.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"
#include "widgets/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PreOrderStyle;

const QString PreOrderScreen::deleteTitle = QStringLiteral("eliminazione prodotto dal carrello");
const QString PreOrderScreen::deleteText = QStringLiteral("Vuoi eliminare questo prodotto dal carrello?");
const QString PreOrderScreen::emptyText = QStringLiteral("Il tuo carrello è vuoto, inizia ora a creare!");
const QString PreOrderScreen::uploadTitle = QStringLiteral("Invio foto al server");
const QString PreOrderScreen::uploadText = QStringLiteral("Vuoi procedere con l'invio delle foto al carrello?");

namespace {

const QString kSource = QStringLiteral("PreOrderScreen");

void logPreOrder(const QString &action, const ModelItemPreOrder *line)
{
    KvDataLog::start(KvDataLog::CodeLogInfo_PreOrder, KvCartRules::logText(action, line), kSource,
                     QStringLiteral("logPreOrder"));
}

// Lines without a composer project are possible, as editLine() shows. Their folder and project
// name are logged as empty texts and a missing product id as 0, so the entry has the same fields
// for both kinds of line.
QString editLogText(const ModelItemPreOrder &line)
{
    const auto *project = line.project_composer_model.get();
    return QStringLiteral("Modifio il prodotto: ") + QStringLiteral("kvFolderProject: ")
        + (project ? project->kvFolderProject : QString()) + QStringLiteral(" - ") + QStringLiteral("productID: ")
        + QString::number(line.product_variation.idProduct.value_or(0)) + QStringLiteral(" - ")
        + QStringLiteral("projectName: ") + (project ? project->projectName : QString()) + QStringLiteral(" - ")
        + QStringLiteral("num_cpy_composer: ") + QString::number(line.num_cpy_composer) + QStringLiteral(" - ")
        + QStringLiteral("num_pages: ") + QString::number(line.num_pages) + QStringLiteral(" - ");
}

} // namespace

PreOrderScreen::PreOrderScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("kvPreOrderScreen"));
    // Comes before the rest because refresh() asks the quotation for its state and passes it on to
    // the cards.
    m_quotation = new KvCartQuotation(this);
    build();
    // The connection has this screen as its context, so Qt drops it when the screen is destroyed
    // although the KvChanges instance lives on. Changes that do not carry the Cart flag are
    // ignored.
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        if (areas.testFlag(KvChanges::Cart))
            refresh();
    });
    connect(m_quotation, &KvCartQuotation::changed, this, &PreOrderScreen::refresh);

    logPreOrder(QStringLiteral("initState()"), m_args.line.get());
    // A QCoro task starts running at once, up to its first real suspension. The merge may
    // therefore reach refresh() before this call returns, which is why build() has to be finished
    // by now.
    kvLaunch(addItemPreOrder(), "PreOrderScreen::addItemPreOrder");
    KvDataLog::SendCrashlyticsLog(kSource, QStringLiteral("initState()"), QStringLiteral("initState"));
    refresh();
}

PreOrderScreen::~PreOrderScreen() = default;

// Creates the widgets a single time; later changes are made by refresh(), which switches pages and
// texts. The card column starts out empty and is filled by refreshCards().
void PreOrderScreen::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    Header::Args header;
    header.logoGoesHome = true;
    header.showProjects = true;
    header.showAccount = true;
    header.mode = HeaderMode::Cart;
    m_root->addWidget(new Header(header, this));

    // The header bar takes the top; the content below is 95 % of the width.
    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 12, 0, 12);
    content->setSpacing(10);
    m_root->addWidget(m_content, 1);

    // Title row, or a progress indicator while a quotation runs.
    m_titleStack = new QStackedWidget(m_content);
    // The fixed height keeps the body from moving when the title row and the loader change places.
    m_titleStack->setFixedHeight(56);
    auto *titleRow = new QWidget(m_titleStack);
    auto *title = new QHBoxLayout(titleRow);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(12);
    m_homeButton = new QToolButton(titleRow);
    m_homeButton->setIcon(KvGlyphs::sharpIcon(KvGlyphs::Glyph::OrderHouse, 28, AppColors::color(AppColors::accent)));
    m_homeButton->setIconSize(QSize(28, 28));
    m_homeButton->setAutoRaise(true);
    m_homeButton->setToolTip(QStringLiteral("Home"));
    m_homeButton->setCursor(Qt::PointingHandCursor);
    connect(m_homeButton, &QToolButton::clicked, this, &PreOrderScreen::goHome);
    auto *heading = label(titleRow, 28, QFont::Bold, AppColors::text);
    heading->setText(QStringLiteral("Riepilogo"));
    m_count = label(titleRow, 16, QFont::Normal, grey);
    title->addWidget(m_homeButton);
    title->addWidget(heading);
    title->addWidget(m_count, 0, Qt::AlignBottom);
    title->addStretch();
    // The title row has to be page 0 and the loader page 1, because refresh() selects them by
    // number. The bottom stack follows the same order.
    m_titleStack->addWidget(titleRow);
    m_titleStack->addWidget(new AppLoader(m_titleStack));
    content->addWidget(m_titleStack);

    // The lines, or the empty-cart panel.
    m_bodyStack = new QStackedWidget(m_content);
    m_emptyPanel = new QFrame(m_bodyStack);
    m_emptyPanel->setObjectName(QStringLiteral("kvCartEmpty"));
    // The object name in the rule keeps the border and background off the picture and text labels
    // inside the panel.
    m_emptyPanel->setStyleSheet(
        QStringLiteral("#kvCartEmpty{border:1px solid %1;border-radius:12px;background:%2;}")
            .arg(AppColors::css(AppColors::color(border)), AppColors::css(AppColors::color(ground))));
    auto *empty = new QVBoxLayout(m_emptyPanel);
    empty->setSpacing(18);
    empty->addStretch();
    auto *picture = new QLabel(m_emptyPanel);
    QPixmap art = KvAssets::pixmap(QStringLiteral("assets/images/img-carrello-vuoto.png"));
    // If the picture cannot be loaded, a drawn cart symbol takes its place, so the panel does not
    // show a gap.
    if (art.isNull())
        art = KvGlyphs::pixmap(KvGlyphs::Glyph::OrderCart, 140, AppColors::color(AppColors::edge));
    picture->setPixmap(art);
    picture->setAlignment(Qt::AlignCenter);
    auto *emptyLabel = label(m_emptyPanel, 22, QFont::DemiBold, AppColors::text);
    emptyLabel->setText(emptyText);
    emptyLabel->setAlignment(Qt::AlignCenter);
    AppButtonOptions homeOptions;
    homeOptions.width = 220;
    homeOptions.height = 44;
    homeOptions.fontSize = 16;
    homeOptions.iconData = KvGlyphs::sharpIcon(KvGlyphs::Glyph::OrderHouse, 18, Qt::white);
    auto *homeButton =
        new AppButton([this] { KvNavigate::goHome(this); }, QStringLiteral("Home"), homeOptions, m_emptyPanel);
    empty->addWidget(picture, 0, Qt::AlignHCenter);
    empty->addWidget(emptyLabel, 0, Qt::AlignHCenter);
    empty->addWidget(homeButton, 0, Qt::AlignHCenter);
    empty->addStretch();
    m_bodyStack->addWidget(m_emptyPanel);

    m_scroll = new QScrollArea(m_bodyStack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // A permanent scroll bar keeps the cards at one width whether or not they overflow. The right
    // margin of 12 below separates them from the bar.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cards = new QWidget(m_scroll);
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setContentsMargins(0, 0, 12, 0);
    m_cardsLayout->setSpacing(12);
    // This stretch stays the last item of the layout and holds the cards at the top.
    // refreshCards() inserts cards in front of it by index, and cards() passes over it because it
    // has no widget.
    m_cardsLayout->addStretch();
    m_scroll->setWidget(cards);
    m_bodyStack->addWidget(m_scroll);
    content->addWidget(m_bodyStack, 1);

    // Bottom bar: total and the two ways on, or a progress indicator.
    m_bottomStack = new QStackedWidget(m_content);
    m_bottomStack->setFixedHeight(120);
    auto *bottom = new QFrame(m_bottomStack);
    bottom->setObjectName(QStringLiteral("kvCartBottom"));
    bottom->setStyleSheet(
        QStringLiteral("#kvCartBottom{border-top:1px solid %1;}").arg(AppColors::css(AppColors::color(border))));
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 8, 0, 0);
    auto *prices = new QHBoxLayout();
    prices->setSpacing(10);
    prices->addStretch();
    m_totalCaption = label(bottom, 18, QFont::Normal, AppColors::text);
    m_totalCaption->setText(QStringLiteral("Totale provvisorio: "));
    m_struckTotal = label(bottom, 18, QFont::Normal, grey);
    setStruck(m_struckTotal, true);
    m_total = label(bottom, 26, QFont::Bold, AppColors::accent);
    // The caption and the two prices use font sizes 18 and 26; aligning the baselines makes them
    // read as one line of text.
    prices->addWidget(m_totalCaption, 0, Qt::AlignBaseline);
    prices->addWidget(m_struckTotal, 0, Qt::AlignBaseline);
    prices->addWidget(m_total, 0, Qt::AlignBaseline);
    bottomColumn->addLayout(prices);
    auto *buttons = new QHBoxLayout();
    AppButtonOptions outlined;
    outlined.width = 300;
    outlined.height = 46;
    outlined.fontSize = 16;
    outlined.bgColor = Qt::white;
    outlined.textColor = AppColors::color(AppColors::accent);
    outlined.borderColor = AppColors::color(AppColors::accent);
    outlined.borderWidth = 1.5;
    outlined.iconData = KvGlyphs::sharpIcon(KvGlyphs::Glyph::PhotoPlus, 18, AppColors::color(AppColors::accent));
    m_continue =
        new AppButton([this] { continueShopping(); }, QStringLiteral("CONTINUA GLI ACQUISTI"), outlined, bottom);
    AppButtonOptions filled;
    filled.width = 300;
    filled.height = 46;
    filled.fontSize = 16;
    filled.iconData = KvGlyphs::sharpIcon(KvGlyphs::Glyph::OrderCart, 18, Qt::white);
    m_proceed = new AppButton([this] { proceed(); }, QStringLiteral("PROSEGUI AL CARRELLO"), filled, bottom);
    buttons->addWidget(m_continue);
    buttons->addStretch();
    buttons->addWidget(m_proceed);
    bottomColumn->addLayout(buttons);
    bottomColumn->addStretch();
    // Page 0 is the bar and page 1 the loader. While a quotation runs the loader covers both
    // buttons, so the user cannot go on with a total that is being recalculated.
    m_bottomStack->addWidget(bottom);
    m_bottomStack->addWidget(new AppLoader(m_bottomStack));
    content->addWidget(m_bottomStack);
}

void PreOrderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // 2.5 % on each side leaves the content 95 % of the width: at 1200 pixels each margin is 30.
    const int side = qRound(event->size().width() * 0.025);
    m_content->layout()->setContentsMargins(side, 12, side, 12);
}

// Walks the layout rather than m_cards, so the cards come back in the order shown on screen; the
// hash has no order.
QList<ItemPreOrder *> PreOrderScreen::cards() const
{
    QList<ItemPreOrder *> out;
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (auto *card = qobject_cast<ItemPreOrder *>(m_cardsLayout->itemAt(i)->widget()))
            out << card;
    return out;
}

// Brings the whole screen in line with the service's lines and the quotation's state. It changes
// no cart data, so it can be called whenever either of them may have changed.
void PreOrderScreen::refresh()
{
    const KvCartRules::Lines &lines = KvCartService::instance().lines();
    const bool quoting = m_quotation->isQuoting();
    const bool hasLines = !lines.empty();

    m_titleStack->setCurrentIndex(quoting ? 1 : 0);
    // One line reads "1 prodotto."; zero, two or more use the plural "prodotti.".
    m_count->setText(QStringLiteral("stai ordinando ") + QString::number(lines.size())
                     + (lines.size() == 1 ? QStringLiteral(" prodotto.") : QStringLiteral(" prodotti.")));
    m_bodyStack->setCurrentWidget(hasLines ? static_cast<QWidget *>(m_scroll) : m_emptyPanel);
    refreshCards();

    m_bottomStack->setCurrentIndex(quoting ? 1 : 0);
    const auto &quote = m_quotation->quotation();
    // Before a quotation exists there is no total, so the caption is hidden instead of standing
    // there without an amount.
    m_totalCaption->setVisible(quote.has_value());
    const KvPriceTexts totals = KvPriceTexts::ofTotal(quote);
    // When the total has no struck-through price, an empty text is passed on in its place.
    setTextShown(m_struckTotal, totals.struck.value_or(QString()));
    setTextShown(m_total, totals.price);
    // With an empty cart both buttons go away; the empty panel has its own Home button.
    m_continue->setVisible(hasLines);
    m_proceed->setVisible(hasLines);
}

// Matches the cards to the lines by id, so a line that stays in the cart keeps its widget instead
// of being rebuilt on each refresh. Cards are first reused, created and put in order, then those
// without a line are removed. If B is deleted from A, B, C, then A stays at 0, C moves from 2 to
// 1, and the last loop takes out B.
void PreOrderScreen::refreshCards()
{
    const KvCartRules::Lines &lines = KvCartService::instance().lines();
    QHash<QString, QPointer<ItemPreOrder>> kept;
    int index = 0;
    for (const auto &line : lines) {
        // An empty entry is skipped without raising index, which counts layout places and must not
        // leave gaps.
        if (!line)
            continue;
        const QString id = KvCartRules::idOf(*line);
        // The map holds guarded pointers, so an unknown id and a card destroyed in the meantime
        // both give null here and lead to a new card.
        ItemPreOrder *card = m_cards.value(id);
        if (!card || kept.contains(id)) {
            card = new ItemPreOrder(m_scroll->widget());
            connect(card, &ItemPreOrder::deleteRequested, this, &PreOrderScreen::askDelete);
            connect(card, &ItemPreOrder::copiesRequested, this, &PreOrderScreen::changeCopies);
            connect(card, &ItemPreOrder::requoteRequested, this, &PreOrderScreen::requote);
            connect(card, &ItemPreOrder::editRequested, this, &PreOrderScreen::editLine);
            connect(card, &ItemPreOrder::relatedRequested, this, &PreOrderScreen::openRelated);
        }
        kept.insert(id, card);
        // indexOf() gives -1 for a card that is not in the layout yet, so new cards and cards that
        // moved go through the same branch. A card already in place is left alone.
        if (m_cardsLayout->indexOf(card) != index) {
            m_cardsLayout->removeWidget(card);
            m_cardsLayout->insertWidget(index, card);
        }
        ++index;
        // Reused cards get their line again as well, since its contents or its price may have
        // changed while the id stayed the same.
        card->setLine(line, m_quotation);
    }
    // Retires the cards that were not carried over. A signal from such a card may still be on the
    // call stack, so it is taken out and hidden now, and destroyed when control is back in the
    // event loop.
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
        if (it.value() && kept.value(it.key()) != it.value()) {
            m_cardsLayout->removeWidget(it.value());
            it.value()->hide();
            it.value()->deleteLater();
        }
    m_cards = kept;
}

// Runs the opening sequence: merge the line, show the cart with any messages, announce it, then
// quote. The quotation comes last because it has to price the cart with the new line in it.
QCoro::Task<> PreOrderScreen::addItemPreOrder()
{
    QPointer<PreOrderScreen> self(this);
    QCoro::Task<KvCartService::Outcome> merging = KvCartService::instance().merge(m_args.line);
    const KvCartService::Outcome outcome = co_await std::move(merging);
    // The merge can outlast the screen. The guard ends the coroutine before the first member is
    // used again.
    if (!self)
        co_return;
    m_merged = true;
    showMessages(outcome.messages);
    refresh();
    // Sent before the quotation starts, so listeners learn that the cart is ready without waiting
    // for prices. No member of the screen is used after the await that follows.
    Q_EMIT merged();
    co_await m_quotation->run();
}

// Joins the messages into a single dialog, separated by blank lines, so the user does not have to
// close several in a row. An empty list shows nothing, which lets callers pass on an outcome
// without checking it.
void PreOrderScreen::showMessages(const QStringList &messages)
{
    if (messages.isEmpty())
        return;
    StaticClass::kvMessageDialog(this, QStringLiteral("Carrello"), messages.join(QStringLiteral("\n\n")));
}

void PreOrderScreen::goHome()
{
    KvNavigate::goHome(this, KvNavigate::HomeWay::OnTop, &StaticBreadCrumpManager::SetInizialRoute);
}

// Asks for HomeWay::InPlace, while goHome() asks for OnTop and also passes the breadcrumb reset.
void PreOrderScreen::continueShopping()
{
    KvNavigate::goHome(this, KvNavigate::HomeWay::InPlace);
}

// Login is checked before the question about the upload, so a user who is not logged in is sent to
// the login first. For the others nothing is copied or exported until the dialog's callback runs.
void PreOrderScreen::proceed()
{
    if (!ConstantsKv::userIsLogged) {
        leaveForLogin();
        return;
    }
    // The answer may come after the screen has gone, so the callback holds a guarded pointer
    // instead of this.
    QPointer<PreOrderScreen> self(this);
    KvMessageDialogOptions options;
    options.callBack = [self] {
        if (!self)
            return;
        // The upload works on its own copies: ".wxml" photos left by an
        // earlier run come off the lines it sends, and the cart changes only
        // through the service.
        KvCartRules::Cart copies;
        // The copies are made when the user confirms, not when the dialog opens, so they reflect
        // the cart at that moment. Empty entries are left out.
        for (const auto &line : KvCartService::instance().lines())
            if (line)
                copies.push_back(KvCartRules::copyOf(*line));
        // The lambda captures nothing and gets its data as parameters on purpose. Parameters are
        // moved into the coroutine's frame, whereas captures would stay in the temporary lambda
        // object, which is destroyed while the export may still be suspended.
        kvLaunch(
            [](QPointer<PreOrderScreen> screen, KvCartRules::Cart lines) -> QCoro::Task<> {
                // The copies are flattened into one list for the upload screen. The export can
                // take a while, so the screen is checked again before it is replaced.
                std::vector<ModelItemPreOrderPtr> flat = co_await StaticClass::exportChildsOfParent(lines);
                if (screen)
                    screen->leaveForUpload(std::move(flat));
            }(self, std::move(copies)),
            "PreOrderScreen::proceed");
    };
    StaticClass::kvMessageDialog(this, uploadTitle, uploadText, options);
}

void PreOrderScreen::leaveForUpload(std::vector<ModelItemPreOrderPtr> flatLines)
{
    // The upload screen takes the cart's place.
    KvOpen::sendPhotosInPlace(this, std::move(flatLines));
}

void PreOrderScreen::leaveForLogin()
{
    // The login takes the cart's place and comes back to a fresh cart screen.
    KvOpen::loginInPlace(this, KvRoutes::preorderScreen);
}

// Gives null when the id is no longer in the cart. That can happen because a card's id may outlive
// its line, so callers have to test the result.
ModelItemPreOrderConstPtr PreOrderScreen::findLine(const QString &lineId) const
{
    const auto &lines = KvCartService::instance().lines();
    const auto place = KvCartRules::find(lines, lineId);
    return place ? KvCartRules::at(lines, *place) : nullptr;
}

// Deletes nothing itself; the coroutine starts when the dialog's callback runs. The id is captured
// by value because the reference is valid just for the duration of the signal.
void PreOrderScreen::askDelete(const QString &lineId)
{
    QPointer<PreOrderScreen> self(this);
    KvMessageDialogOptions options;
    options.callBack = [self, lineId] {
        if (self)
            kvLaunch(self->deleteLine(lineId), "PreOrderScreen::deleteLine");
    };
    StaticClass::kvMessageDialog(this, deleteTitle, deleteText, options);
}

// Takes the id by value so that the coroutine's frame owns it. A reference to the caller's string
// could be dangling after the first suspension.
QCoro::Task<> PreOrderScreen::deleteLine(QString lineId)
{
    QPointer<PreOrderScreen> self(this);
    const KvCartService::Outcome outcome = co_await KvCartService::instance().deleteLine(lineId);
    if (!self)
        co_return;
    // Messages and redraw do not depend on whether the deletion succeeded: refresh() reads the
    // service's lines, so the screen shows what is really in the cart.
    showMessages(outcome.messages);
    refresh();
    // Accessory lines are priced with their parent: quote again either way,
    // so the totals always follow the stored cart.
    co_await m_quotation->run();
}

void PreOrderScreen::changeCopies(const QString &lineId, qint64 copies)
{
    QPointer<PreOrderScreen> self(this);
    // As in proceed(), the data travels as parameters of a lambda without captures, so the id and
    // count stay valid for as long as the coroutine is suspended.
    kvLaunch(
        [](QPointer<PreOrderScreen> screen, QString id, qint64 n) -> QCoro::Task<> {
            const KvCartService::Outcome outcome = co_await KvCartService::instance().setCopies(id, n);
            if (screen)
                screen->showMessages(outcome.messages);
        }(self, lineId, copies),
        "PreOrderScreen::changeCopies");
    // The price of the old count must not stand next to the new one.
    m_quotation->runSoon();
}

// Starts a quotation on request from a card. No refresh is needed here, because the quotation's
// changed signal is connected to it.
void PreOrderScreen::requote()
{
    kvLaunch(m_quotation->run(), "PreOrderScreen::requote");
}

// Chooses the editor by what the line carries. A line without a composer project opens the prints
// screen with copied photos; a line with one opens the composer on a copy of its project. If the
// line has left the cart since the click, nothing happens.
void PreOrderScreen::editLine(const QString &lineId)
{
    const ModelItemPreOrderConstPtr line = findLine(lineId);
    if (!line)
        return;
    KvDataLog::start(KvDataLog::CodeLogInfo_PreOrder, editLogText(*line), QStringLiteral("ItemPreOrder"),
                     QStringLiteral("editProduct"));
    // Both routes below open a screen, so without a navigator the method stops before it copies
    // any photos.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (!line->project_composer_model) {
        // The prints screen changes its photos in place: it gets its own
        // copies, and its new line joins this one by format.
        auto photos = std::make_shared<KvPhotoList>();
        // Each photo is duplicated, not just its pointer: with a shared KvPhoto, a change in the
        // prints screen would alter the cart line directly. A line without a photo list opens the
        // screen with an empty one, and null photos are dropped.
        if (line->kv_photos)
            for (const auto &photo : *line->kv_photos)
                if (photo)
                    photos->push_back(std::make_shared<KvPhoto>(*photo));
        KvOpen::prints(this, photos, line->product_variation, line->product);
        return;
    }
    // The line's project becomes the working document, once the editor that
    // held it has let it go.
    KvOpen::editor(this, editorArgs(*line));
}

// The line must have a project, since the pointer is dereferenced unchecked; editLine() has sorted
// out the others before calling this. The line's id goes along, so the arguments still say which
// cart line is being edited.
ComposerArgs PreOrderScreen::editorArgs(const ModelItemPreOrder &line)
{
    // The editor works on its own copy of the project.
    return ComposerArgs::fromProject(*line.project_composer_model, KvCartRules::idOf(line));
}

// Hands over a copy of the line, so work on the related products screen does not write into the
// cart's own object. An id that is no longer in the cart is ignored.
void PreOrderScreen::openRelated(const QString &lineId)
{
    const ModelItemPreOrderConstPtr line = findLine(lineId);
    if (!line)
        return;
    KvOpen::relatedProducts(this, KvCartRules::copyOf(*line));
}
