/*
 * Lays out one accessory as a compact row and refills it through setLine(), which the parent card
 * calls at each refresh. The cover warning and price texts come from ItemPreOrder's static
 * helpers, so row and card agree on them. Clicks leave as signals with the accessory's own
 * identifier, which the card passes on.
 */
#include "screens/widgets/preorder/ItemRelatedProducPreOrder.h"

#include "screens/widgets/preorder/ItemPreOrder.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/MultyPhotos.h"
#include "screens/widgets/preorder/PreOrderStyle.h"
#include "theme/KvGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PreOrderStyle;

namespace {

QToolButton *iconButton(QWidget *parent, KvGlyphs::Glyph kind, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setIcon(KvGlyphs::sharpIcon(kind, 20, AppColors::color(AppColors::text)));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

ItemRelatedProducPreOrder::ItemRelatedProducPreOrder(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("kvCartAccessory"));
    setFixedHeight(kSlotHeight);
    auto *row = new QHBoxLayout(this);
    // The 5 pixels above and below leave 50 of the 60 pixel slot for the content; the 20 on the
    // left indent the row under its parent line.
    row->setContentsMargins(20, 5, 0, 5);
    row->setSpacing(10);

    auto *dot = new QLabel(this);
    dot->setFixedSize(8, 8);
    // A radius of half the 8 pixel side turns the square label into a round dot.
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(AppColors::css(AppColors::color(grey))));
    row->addWidget(dot, 0, Qt::AlignVCenter);

    m_picture = new QLabel(this);
    m_picture->setFixedSize(kPicture, kPicture);
    m_pile = new MultyPhotos({}, kPicture, this);
    row->addWidget(m_picture, 0, Qt::AlignVCenter);
    row->addWidget(m_pile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    m_title = label(this, 14, QFont::Bold, grey);
    m_cover = label(this, 12, QFont::Normal, grey);
    // Equal stretches above and below keep the texts centred, with or without the cover warning.
    texts->addStretch();
    texts->addWidget(m_title);
    texts->addWidget(m_cover);
    texts->addStretch();
    row->addLayout(texts, 1);

    m_struck = label(this, 14, QFont::Normal, grey);
    setStruck(m_struck, true);
    m_price = label(this, 16, QFont::Bold, AppColors::text);
    row->addWidget(m_struck, 0, Qt::AlignVCenter);
    row->addWidget(m_price, 0, Qt::AlignVCenter);

    m_delete = iconButton(this, KvGlyphs::Glyph::PhotoBin, QStringLiteral("Elimina"));
    m_edit = iconButton(this, KvGlyphs::Glyph::OrderPencil, QStringLiteral("Modifica"));
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(lineId()); });
    connect(m_edit, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(lineId()); });
}

QString ItemRelatedProducPreOrder::lineId() const
{
    return m_line ? KvCartRules::idOf(*m_line) : QString();
}

// An empty entry means there is no current price for this accessory. A null line is stored, but
// the widgets keep their previous content.
void ItemRelatedProducPreOrder::setLine(ModelItemPreOrderConstPtr line,
                                        std::optional<OrderQuationProductDetailsModel> entry)
{
    m_line = std::move(line);
    if (!m_line)
        return;
    MultyPhotos::showLinePicture(m_picture, m_pile, *m_line, kPicture);
    setTextShown(m_title, m_line->product.description.value_or(QString()));
    setTextShown(m_cover, ItemPreOrder::coverText(*m_line));
    const ItemPreOrder::PriceTexts prices = ItemPreOrder::priceTexts(entry);
    setTextShown(m_struck, prices.struck);
    setTextShown(m_price, prices.price);
    // Editing depends on the accessory having pages, unlike the card's own button, which goes by
    // the photo type.
    m_edit->setVisible(m_line->num_pages > 0);
}
