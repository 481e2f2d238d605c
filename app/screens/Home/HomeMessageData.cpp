/*
 * Shows the offers as a row of cards and reacts to clicks, arrows and resizes. setOffers hands the
 * offers to the list model, and the delegate paints each row straight from the model's
 * MessageData, not through data(). Model and delegate share the model's image store: a picture the
 * store does not return is left out of the card, and its arrival makes the model announce a change
 * for the rows that use it. The list's hidden horizontal scroll bar still holds the scroll
 * position, which the arrows move through one animation.
 */
#include "screens/Home/HomeMessageData.h"

#include "generik_widget/KvModelImages.h"
#include "platform/KvPlatform.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvFiles.h"
#include "widgets/KvWindowMetrics.h"

#include <QEasingCurve>
#include <QFrame>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr QRgb kCardBorder = AppColors::edge;
constexpr QRgb kHomeMessageDataDivider = AppColors::lineLight;
constexpr int kListHeight = 200;
constexpr int kArrowTop = 70;

QString textOr(const std::optional<QString> &t)
{
    return t.value_or(QString());
}
} // namespace

// --- colours ----------------------------------------------------------------

std::optional<QColor> OfferColor::parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Both spellings end in the same number: "0xFFFF6600" loses its prefix and is read in base 16,
    // "4294927872" is read in base 10, and both give alpha 255, red 255, green 102, blue 0.
    quint64 value = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toULongLong(&ok, 16);
    else
        value = t.toULongLong(&ok, 10);
    // The text is read into 64 bits so that a number too large for a colour is noticed here.
    // 4294967296 converts without error, but cut to 32 bits it would become 0, a fully transparent
    // black.
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    // The top byte is taken as alpha, so a value written without it, such as 0xFF6600, is fully
    // transparent.
    return QColor::fromRgba(QRgb(value));
}

QColor OfferColor::orDefault(const std::optional<QString> &text, const QColor &fallback)
{
    // The fallback replaces only a text that gives no colour; a valid transparent colour is kept.
    return parse(text).value_or(fallback);
}

// --- model ------------------------------------------------------------------

OffersModel::OffersModel(QObject *parent) : QAbstractListModel(parent), m_images(new KvModelImages(this))
{
    connect(m_images, &KvModelImages::arrived, this, &OffersModel::imageArrived);
}

int OffersModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which would be one of the rows, has no children.
    return parent.isValid() ? 0 : int(m_offers.size());
}

QVariant OffersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MessageData &o = offer(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return textOr(o.title);
    case Qt::ToolTipRole:
        return textOr(o.description);
    default:
        return {};
    }
}

void OffersModel::setOffers(std::vector<MessageData> offers)
{
    // The sizes are compared first because std::equal takes its length from the new offers and
    // would otherwise read past the end of a shorter m_offers. The offers are compared through
    // toJson, so a field left out there would not count as a change.
    const bool same = offers.size() == m_offers.size()
        && std::equal(offers.begin(), offers.end(), m_offers.begin(),
                      [](const MessageData &a, const MessageData &b) { return a.toJson() == b.toJson(); });
    if (same)
        return;
    // The swap has to lie between the two reset calls, since the view drops all it knows of the
    // old rows there.
    beginResetModel();
    m_offers = std::move(offers);
    endResetModel();
}

void OffersModel::imageArrived(const QString &address)
{
    // The loop does not stop at the first match, as several offers may use the same address, as
    // background or as picture.
    for (int row = 0; row < rowCount(); ++row) {
        const MessageData &o = offer(row);
        if (textOr(o.backgroundImage) == address || textOr(o.imageUrl) == address)
            Q_EMIT dataChanged(index(row), index(row));
    }
}

// --- card -------------------------------------------------------------------

QSize OfferCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The item is 280 + 2 * 5 = 290 wide; paint() leaves the 5 on each side empty, so neighbouring
    // cards stand 10 apart.
    return {kCardWidth + 2 * kSideSpace, kCardHeight};
}

void OfferCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The delegate needs OffersModel itself as the view's model; with a proxy model between them
    // the cast gives null and no card is painted.
    auto *model = qobject_cast<const OffersModel *>(index.model());
    if (!model)
        return;
    const MessageData &o = model->offer(index.row());
    KvModelImages *images = model->images();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel border on whole pixels instead of smearing it over two. An
    // item 290 wide at x 0 gives a card from 5.5 to 284.5.
    const QRectF card = QRectF(option.rect).adjusted(kSideSpace + 0.5, 0.5, -kSideSpace - 0.5, -0.5);
    const QColor background = OfferColor::orDefault(o.colorBackgrounds, Qt::white);
    const QString backgroundImage = textOr(o.backgroundImage);

    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    // The colour goes down first, so the card has a background even while its picture is not
    // there.
    p->fillPath(shape, background);
    if (!backgroundImage.isEmpty())
        if (auto pm = images->image(backgroundImage))
            KvModelImages::drawCover(*p, card, *pm, 10);

    // The picture on the left, as tall as the card.
    const QRectF picture(card.left(), card.top(), 112, card.height());
    const QString pictureUrl = textOr(o.imageUrl);
    if (!pictureUrl.isEmpty()) {
        if (auto pm = images->image(pictureUrl))
            KvModelImages::drawLeftByHeight(*p, picture, *pm, 10);
    } else {
        // Only an offer without a picture address gets this framed area; one whose picture is
        // still to come shows the bare card there.
        QPainterPath area;
        area.addRoundedRect(picture.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p->fillPath(area, background);
        p->setPen(QPen(AppColors::color(kCardBorder), 1));
        p->drawPath(area);
    }

    // Title and description in their colours.
    const QRectF text(picture.right() + 10, card.top() + 8, 140, card.height() - 16);
    QFont title = KvFonts::font(KvFonts::fallbackFamily(), 16, QFont::Bold);
    p->setFont(title);
    p->setPen(OfferColor::orDefault(o.titleColor, Qt::black));
    // The title is measured with the font set above, to learn its height once wrapped. The
    // measured box is only as wide as the text, so left and width are put back to the full column
    // before drawing; its bottom then places the description 4 lower.
    QRectF titleBox = p->boundingRect(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, textOr(o.title));
    titleBox.setLeft(text.left());
    titleBox.setWidth(text.width());
    p->drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, textOr(o.title));
    p->setFont(KvFonts::font(KvFonts::fallbackFamily(), 14, QFont::Normal));
    p->setPen(OfferColor::orDefault(o.descriptionColor, Qt::black));
    const QRectF descriptionBox(text.left(), titleBox.bottom() + 4, text.width(),
                                text.bottom() - titleBox.bottom() - 4);
    p->drawText(descriptionBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, textOr(o.description));

    // Only a card with a link reacts to the mouse. The outline is drawn last, so that the pictures
    // do not cover it.
    const bool clickable = !textOr(o.linkWeb).isEmpty();
    const bool hover = clickable && (option.state & QStyle::State_MouseOver);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(hover ? AppColors::color(AppColors::accent) : AppColors::color(kCardBorder), hover ? 2 : 1));
    p->drawPath(shape);
    p->restore();
}

// --- strip ------------------------------------------------------------------

HomeMessageData::HomeMessageData(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeMessageData"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppColors::css(AppColors::color(kHomeMessageDataDivider))));
    column->addWidget(divider);
    column->addSpacing(10);
    AppTypographyOptions heading;
    heading.fontFamilyGoogle = QStringLiteral("arimo");
    heading.weight = QFont::Bold;
    heading.fontSize = 20;
    heading.textAlign = Qt::AlignCenter;
    heading.selfAlign = Qt::AlignHCenter;
    heading.color = Qt::black;
    column->addWidget(new AppTypographyWidget(QStringLiteral("Offerte"), heading, this));
    column->addSpacing(15);

    // This widget has no layout: the list and the arrows overlap, so placeArrows() positions them
    // by hand.
    m_cards = new QWidget(this);
    m_cards->setFixedHeight(kListHeight);
    m_model = new OffersModel(this);
    m_list = new QListView(m_cards);
    m_list->setObjectName(QStringLiteral("offersList"));
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, hence the list as its parent.
    m_list->setItemDelegate(new OfferCardDelegate(m_list));
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setUniformItemSizes(true);
    // Scrolling per pixel makes the scroll bar count pixels, which the animation and kScrollStep
    // rely on: one step of 300 is a little more than one 290 wide item.
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // Without mouse tracking the view would send entered(), which sets the cursor below, only
    // while a button is held.
    m_list->setMouseTracking(true);
    m_list->setSpacing(0);
    m_list->setStyleSheet(QStringLiteral("QListView { background: white; }"));
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openOffer(index.row()); });
    connect(m_list, &QListView::entered, this, [this](const QModelIndex &index) {
        const bool link = index.isValid() && !textOr(m_model->offer(index.row()).linkWeb).isEmpty();
        m_list->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });

    auto arrow = [this](KvGlyphs::Glyph glyph, const QString &name, int delta) {
        // The arrow is a sibling of the list, not its child, so it can be raised above it and does
        // not scroll with the cards.
        auto *b = new QToolButton(m_cards);
        b->setObjectName(name);
        b->setIcon(KvGlyphs::icon(glyph, 20, AppColors::color(AppColors::text)));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(40, 40);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid %1; border-radius: 20px; }"
                                        "QToolButton:hover { border-color: %2; }")
                             .arg(AppColors::css(AppColors::color(kCardBorder)),
                                  AppColors::css(AppColors::color(AppColors::accent))));
        connect(b, &QToolButton::clicked, this, [this, delta] { scrollBy(delta); });
        return b;
    };
    m_left = arrow(KvGlyphs::Glyph::ArrowBack, QStringLiteral("offersLeft"), -kScrollStep);
    m_right = arrow(KvGlyphs::Glyph::ArrowForward, QStringLiteral("offersRight"), kScrollStep);
    column->addWidget(m_cards);

    m_scroll = new QPropertyAnimation(m_list->horizontalScrollBar(), "value", this);
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::InOutCubic);
    applyWidth();
}

void HomeMessageData::setOffers(std::vector<MessageData> offers)
{
    m_model->setOffers(std::move(offers));
}

void HomeMessageData::scrollBy(int delta)
{
    QScrollBar *bar = m_list->horizontalScrollBar();
    // A click during a running animation adds to its target, not to the position reached so far:
    // from 0, a second click at 120 aims for 600 instead of 420. The state must be read before
    // stop() ends the run.
    const int from = m_scroll->state() == QAbstractAnimation::Running ? m_scroll->endValue().toInt() : bar->value();
    const int to = qBound(bar->minimum(), from + delta, bar->maximum());
    m_scroll->stop();
    // The new run starts where the bar stands now, so the cards do not jump; start() would do
    // nothing on an animation still running, hence the stop() before it.
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(to);
    m_scroll->start();
}

bool HomeMessageData::openOffer(int row)
{
    // The row is checked first because offer() throws for one out of range.
    if (row < 0 || row >= m_model->rowCount())
        return false;
    const QString link = textOr(m_model->offer(row).linkWeb);
    if (link.isEmpty())
        return false;
    // Offers come from the backend: only links that may be opened, and never
    // with a token of ours.
    const QUrl url(link);
    if (!KvLinks::isOpenable(url))
        return false;
    return KvPlatform::urlLauncher().open(url);
}

void HomeMessageData::applyWidth()
{
    // A window 1200 wide gives a strip of 1140.
    setFixedWidth(qRound(KvWindowMetrics::windowSize(this).width() * 0.95));
}

void HomeMessageData::placeArrows()
{
    // With m_cards 1140 wide the list covers 5 to 1110 and the right arrow 1090 to 1130, so the
    // arrow overlaps the list's last 20 pixels. qMax keeps a very narrow strip from giving
    // negative values.
    m_list->setGeometry(5, 0, qMax(0, m_cards->width() - 5 - 30), kListHeight);
    m_left->move(0, kArrowTop);
    m_right->move(qMax(0, m_cards->width() - 10 - m_right->width() / 2 - 20), kArrowTop);
    m_left->raise();
    m_right->raise();
}

void HomeMessageData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeArrows();
}

void HomeMessageData::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The width is taken again at each show, as the window may differ from the one measured in the
    // constructor. placeArrows() is called outright because an unchanged width sends no resize
    // event.
    applyWidth();
    placeArrows();
}
