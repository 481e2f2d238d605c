/*
 * Offers the print formats that fit the shape of the customer's photos and carries out the change
 * of format. The static functions reduce a photo set to the text of its dominant shape, which
 * callers can pass in as the ratio to ask for. The widget asks the lab for the list as soon as it
 * is built and turns each usable reply into a card. A chosen card either goes to the callback or
 * fetches the full product, rewrites the stored cart line and emits formatChosen. Both ways end
 * with closeRequested, which closes the dialog made by openDialog(). The network and cart steps
 * are coroutines, so the widget may be gone when they resume.
 */
#include "widgets/CompatibleProducts.h"

#include "composer/DragDropComposer.h"
#include "screens/IntakeHandOver.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "widgets/KvModalDialog.h"
#include "widgets/KvWindowMetrics.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace {

// Inclusive, and measured on the long side divided by the short side, so 1.50 takes in shapes from
// 1.45 to 1.55.
constexpr double kGroupTolerance = 0.05;
constexpr int kCompatibleProductsCardWidth = 280;

} // namespace

// --- shape of a photo set ----------------------------------------------------

QList<RappQta> CompatibleProductFunctions::groups(const KvPhotoList &photos)
{
    // Goes through the photos once, adding each to the first group whose ratio is near enough or
    // opening a new one. Photos of 3000x2000, 2000x3000 and 1000x1000 give the groups {2, 1.5} and
    // {1, 1.0}. Null entries are skipped, so the counts can add up to less than the size of the
    // list.
    QList<RappQta> out;
    for (const auto &photo : photos) {
        if (!photo)
            continue;
        const double w = double(photo->WidthPhoto_ORIG);
        const double h = double(photo->HeightPhoto_ORIG);
        // Long side over short side makes portrait and landscape count as the same shape. The
        // sizes are turned into doubles first, since an integer division would make 3000x2000 come
        // out as 1.
        const double r = std::max(w, h) / std::min(w, h);
        bool joined = false;
        for (int i = 0; i < out.size(); ++i) {
            // The comparison is with the group's first photo, whose ratio is never updated, so a
            // group cannot drift. With 1.50, 1.54 and 1.58 in that order, the second joins the
            // first, but the third is above 1.55 and opens its own group.
            if (out[i].ratio >= r - kGroupTolerance && out[i].ratio <= r + kGroupTolerance) {
                // The group moves to the end: among equal counts, the one
                // whose last photo came earlier stays ahead.
                RappQta group = out.takeAt(i);
                ++group.count;
                out.append(group);
                joined = true;
                break;
            }
        }
        if (!joined)
            out.append(RappQta{1, r});
    }
    // The sort has to be stable: it keeps the order built above among groups of equal count. For
    // the shapes A, B, B, A the last photo of B came first, so B stays ahead of A.
    std::stable_sort(out.begin(), out.end(), [](const RappQta &a, const RappQta &b) { return a.count > b.count; });
    return out;
}

// The shortest form of std::to_chars reads back to the same double and ignores the locale, so the
// decimal mark is a point everywhere. 1.5 gives "1.5", while 4/3 gives "1.3333333333333333".
QString CompatibleProductFunctions::shortestText(double value)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return QString::number(value);
    // std::to_chars writes no terminating zero, so the length has to come from the end pointer.
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    // Whole numbers come out of std::to_chars without a point, so 1 becomes "1.0". Text with an
    // exponent, such as "1e+22", is left alone, and so are infinity and NaN, which a suffix would
    // turn into nonsense.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

// Relies on groups() putting the largest group first. The "0" for an empty set cannot be mistaken
// for a shape, because long side over short side is at least 1.
QString CompatibleProductFunctions::aspectRatioText(const KvPhotoList &photos)
{
    const QList<RappQta> list = groups(photos);
    if (list.isEmpty())
        return QStringLiteral("0");
    return shortestText(list.first().ratio);
}

// The list is taken by value, so the coroutine owns its copy. Nothing is awaited inside, so it
// finishes without suspending.
QCoro::Task<QString> CompatibleProductFunctions::Extract_AspectRatio(KvPhotoList photos)
{
    co_return aspectRatioText(photos);
}

// --- list view ------------------------------------------------------------

CompatibleProducts::CompatibleProducts(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("compatibleProducts"));
    // A caller may pass a null list; an empty one takes its place because replaceStoredLine()
    // dereferences the pointer.
    if (!m_args.photos)
        m_args.photos = std::make_shared<KvPhotoList>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_loader = new AppLoader(this);
    layout->addWidget(m_loader, 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("Non abbiamo formati compatibili con tutte le tue foto."), this);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(5);
    layout->addLayout(m_list);
    layout->addStretch(1);
    refresh();
    // Started last: a QCoro task runs at once up to its first suspension, so the loader, the label
    // and the list layout must exist by then.
    kvLaunch(getCompatibleProducts(), "CompatibleProducts::getCompatibleProducts");
}

// Brings the widgets in line with m_loading and m_cards, so it has to be called after either
// changes. The "no formats" text waits for the end of loading, or it would show while the answer
// is still on its way.
void CompatibleProducts::refresh()
{
    m_loader->setVisible(m_loading);
    m_empty->setVisible(!m_loading && m_cards.isEmpty());
    for (QPushButton *card : m_cards)
        card->setVisible(!m_loading);
}

QCoro::Task<> CompatibleProducts::getCompatibleProducts()
{
    // What the request needs is copied before the await, and the guarded pointer tells afterwards
    // whether the widget still exists. Members may be touched again only after that check.
    QPointer<CompatibleProducts> self(this);
    const Mode mode = m_args.mode;
    const qint64 currentId = m_args.currentId;
    const QString ratio = m_args.ratioText;
    std::vector<CompatibleProductsModel> reply;
    try {
        reply = co_await EndpointCall::doGetCompatibleProducts(qint64(mode), currentId, ratio);
    } catch (...) {
        KvDataLog::start(KvDataLog::CodeLogError_CompatibleProducts,
                         QStringLiteral("Eccezione dialog cambio formato  - Error: ") + kvCurrentErrorText()
                             + QStringLiteral(" - Stack: "),
                         QStringLiteral("CompatibleProducts"), QStringLiteral("getCompatibleProducts()"));
        co_return;
    }
    if (!self)
        co_return;
    for (const CompatibleProductsModel &record : reply) {
        // The format in use is no alternative to itself. A record without an identifier counts as
        // 0, so it is dropped only when currentId is 0 as well.
        if (record.idProduct.value_or(0) == currentId)
            continue;
        // A format without a name cannot be told apart: it is left out.
        if (record.description.value_or(QString()).trimmed().isEmpty())
            continue;
        // Records and cards are appended in the same pass, so an index means the same format in
        // both lists.
        m_records << record;
        auto *card = new QPushButton(record.description->trimmed(), this);
        card->setCursor(Qt::PointingHandCursor);
        // Integer division gives a height of 46 for the width of 280.
        card->setFixedSize(kCompatibleProductsCardWidth, kCompatibleProductsCardWidth / 6);
        QFont f = card->font();
        f.setBold(true);
        f.setPointSizeF(mode == Mode::Prints ? 12 : 10);
        card->setFont(f);
        card->setStyleSheet(mode == Mode::Prints
                                ? QStringLiteral("QPushButton { background: white; border: 1px solid %1;"
                                                 " border-radius: 5px; color: %2; }"
                                                 "QPushButton:hover { border-color: %3; }")
                                      .arg(AppColors::css(AppColors::frame), AppColors::css(AppColors::text),
                                           AppColors::css(AppColors::accent))
                                : QStringLiteral("QPushButton { background: %1; border: none;"
                                                 " border-bottom: 3px solid %2; border-radius: 10px;"
                                                 " color: %3; }")
                                      .arg(AppColors::css(AppColors::shade), AppColors::css(AppColors::keyShadow),
                                           AppColors::css(AppColors::text)));
        // The record is captured by copy, because the reply it belongs to is destroyed when this
        // coroutine ends, long before a click.
        connect(card, &QPushButton::clicked, this, [this, record] {
            if (m_args.mode == Mode::Prints)
                kvLaunch(getButtonProduct(record), "CompatibleProducts::getButtonProduct");
            else
                getButtonChangeProduct(record);
        });
        m_list->addWidget(card, 0, Qt::AlignHCenter);
        m_cards << card;
    }
    m_loading = false;
    refresh();
}

void CompatibleProducts::logChoice(const CompatibleProductsModel &record)
{
    KvDataLog::start(KvDataLog::CodeLogInfo_ChangeProduct,
                     QStringLiteral("Cambio Formato IN: ") + record.description.value_or(QString()).trimmed()
                         + QStringLiteral(" [") + QString::number(record.idProduct.value_or(0)) + QStringLiteral("]"),
                     QStringLiteral("Compatibleproducts"), QStringLiteral("getButtonProduct"));
}

// The editor's way: nothing is fetched or stored here, the callback gets the bare record. The
// callback may be empty, and the request to close goes out either way.
void CompatibleProducts::getButtonChangeProduct(const CompatibleProductsModel &record)
{
    logChoice(record);
    if (m_args.callback)
        m_args.callback(record);
    Q_EMIT closeRequested();
}

// The record is taken by value so that it outlives the click that started the coroutine. The order
// is: fetch the product, find the variant, rewrite the cart, then announce the choice and ask to
// close.
QCoro::Task<> CompatibleProducts::getButtonProduct(CompatibleProductsModel record)
{
    QPointer<CompatibleProducts> self(this);
    // Loading hides the cards, so no second format can be chosen while this one is being worked
    // on.
    m_loading = true;
    refresh();
    const qint64 currentId = m_args.currentId;
    // Sharing the pointer keeps the photo list alive through the awaits even if the widget goes.
    const KvPhotoListPtr photos = m_args.photos;
    // The variants hang on the parent product, so the parent is fetched and the chosen format is
    // then looked up by its own identifier.
    const ProductDetailsModel product =
        co_await EndpointCall::doGetProductDetails(record.idParent.value_or(0), QStringLiteral("category"));
    const ProductVariationsModel *chosen = nullptr;
    for (const ProductVariationsModel &v : product.variations)
        if (v.idProduct == record.idProduct) {
            chosen = &v;
            break;
        }
    // Thrown before anything is stored or announced, so an unknown variant leaves the cart and the
    // photos as they were.
    if (!chosen)
        throw KvException(QStringLiteral("the product has no variant ")
                          + QString::number(record.idProduct.value_or(0)));
    const ProductVariationsModel variant = *chosen;
    logChoice(record);
    try {
        // A failed cart update is only logged, and the result is not looked at: the prints screen
        // is still asked for when no stored line had the old format.
        co_await replaceStoredLine(currentId, product, variant, photos);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Cambio formato, carrello non aggiornato:" << kvErrorText(e);
    }
    // The cart may already hold the new format at this point; without the widget only the signals
    // are dropped.
    if (!self)
        co_return;
    // Sent ahead of closeRequested, so the choice is known before the dialog closes.
    Q_EMIT formatChosen(product, variant, photos);
    m_loading = false;
    refresh();
    Q_EMIT closeRequested();
}

QCoro::Task<bool> CompatibleProducts::replaceStoredLine(qint64 currentId, ProductDetailsModel product,
                                                        ProductVariationsModel variant, KvPhotoListPtr photos)
{
    // The new format takes the old line's place, identifier and accessory
    // lines, in one turn of the cart.
    std::function<bool(KvCartRules::Cart &)> change = [currentId, product, variant, photos](KvCartRules::Cart &lines) {
        auto it = std::find_if(lines.begin(), lines.end(), [currentId](const ModelItemPreOrderPtr &line) {
            return line && line->product_variation.idProduct.value_or(0) == currentId;
        });
        // Leaves before the photos are touched, which is what makes a missing line change nothing
        // at all.
        if (it == lines.end())
            return false;
        // These are the caller's own photo objects, not copies, so the screen opened through
        // formatChosen sees the cleared crops too. A crop made for the old format would not suit
        // the new proportions.
        for (const auto &photo : *photos) {
            photo->AreaCrop.reset();
            photo->photo_id = 0;
        }
        // A copy of the pointer, not a reference: the slot is overwritten below, and the old
        // line's accessory lines are read after that.
        const ModelItemPreOrderPtr old = *it;
        ModelItemPreOrder::Fields fields;
        fields.kvFullVersion = DragDropComposer::KvFullVersion;
        fields.product = product;
        fields.variant = variant;
        fields.photosWithWhiteBands = old->qta_photos_white_bands;
        fields.photosOfLowQuality = old->qta_photos_low_quality;
        fields.photos = photos;
        fields.guidInPreOrder = old->guidInPreOrder;
        *it = KvCartRules::copyOf(*ModelItemPreOrder::make(std::move(fields)));
        (*it)->items_child_order = old->items_child_order;
        return true;
    };
    QCoro::Task<KvCartService::Outcome> task = KvCartService::instance().change(std::move(change));
    const KvCartService::Outcome outcome = co_await std::move(task);
    // The answer is the stored flag of the cart service, not the value the closure returned.
    co_return outcome.stored;
}

QDialog *CompatibleProducts::openDialog(QWidget *context, Args args)
{
    auto *dialog = new KvModalDialog(context, 12);
    dialog->setObjectName(QStringLiteral("compatibleProductsDialog"));
    QLabel *title = IntakeHandOver::dialogTitle(QStringLiteral("Seleziona un formato di stampa"), 18, dialog->card());
    title->setStyleSheet(QString());
    dialog->cardLayout()->addWidget(title);
    auto *scroll = new QScrollArea(dialog->card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: white;"));
    const QSize window = KvWindowMetrics::windowSize(context);
    // Width 300 is the card width of 280 plus the list's margins of 10 on both sides. The height
    // is half the window but at least 200: a window 900 high gives 450, one 300 high gives 200.
    scroll->setFixedSize(300, qMax(200, window.height() / 2));
    auto *list = new CompatibleProducts(std::move(args), scroll);
    scroll->setWidget(list);
    dialog->cardLayout()->addWidget(scroll);
    auto *cancel = new QPushButton(QStringLiteral("ANNULLA"), dialog->card());
    cancel->setObjectName(QStringLiteral("compatibleProductsCancel"));
    cancel->setFixedWidth(200);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                         " border-radius: 18px; padding: 8px; font-weight: bold; }")
                              .arg(AppColors::css(AppColors::textSoft)));
    // Both ways of closing go through a guarded pointer, which turns null once the dialog is
    // destroyed. The cancel button ends with Rejected, a choice in either mode with Accepted.
    QPointer<QDialog> guard(dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [guard] {
        if (guard)
            guard->done(QDialog::Rejected);
    });
    dialog->cardLayout()->addWidget(cancel, 0, Qt::AlignHCenter);
    QObject::connect(list, &CompatibleProducts::closeRequested, dialog, [guard] {
        if (guard)
            guard->done(QDialog::Accepted);
    });
    // QDialog::open() does not block, so the caller gets the dialog back while the list may still
    // be loading.
    dialog->open();
    return dialog;
}
