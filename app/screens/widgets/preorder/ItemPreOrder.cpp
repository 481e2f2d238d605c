/*
 * Builds the card for one cart line in the constructor and afterwards just refills it: setLine()
 * stores the record, derives the texts through the static helpers, asks the quotation for a price
 * and matches the accessory rows to the record. Clicks and edits leave as signals and the record
 * is not modified here; a change becomes lasting when the receiver acts on the signal and calls
 * setLine() again. The copies field is the one part with state of its own: m_lastCopies holds the
 * last accepted count, shared by setLine(), the arrows and the typing handlers.
 */
#include "screens/widgets/preorder/ItemPreOrder.h"

#include "screens/widgets/preorder/ItemRelatedProducPreOrder.h"
#include "screens/widgets/preorder/KvCartQuotation.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/MultyPhotos.h"
#include "screens/widgets/preorder/PreOrderStyle.h"
#include "services/models/KvBackendCodes.h"
#include "services/models/KvPriceTexts.h"
#include "theme/KvGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PreOrderStyle;

namespace {

QToolButton *iconButton(QWidget *parent, KvGlyphs::Glyph kind, int size, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setIcon(KvGlyphs::sharpIcon(kind, size, AppColors::color(AppColors::text)));
    b->setIconSize(QSize(size, size));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QToolButton *textButton(QWidget *parent, KvGlyphs::Glyph kind, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setIcon(KvGlyphs::sharpIcon(kind, 18, AppColors::color(AppColors::accent)));
    b->setIconSize(QSize(18, 18));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setFont(PreOrderStyle::font(14, QFont::DemiBold));
    b->setStyleSheet(
        QStringLiteral("QToolButton{color:%1;border:none;padding:4px 8px;}"
                       "QToolButton:hover{background:%2;border-radius:6px;}")
            .arg(AppColors::css(AppColors::color(AppColors::accent)), AppColors::css(AppColors::color(ground))));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The text for one photo, or the count followed by the text for several;
// nothing for none.
QString countText(qint64 count, const QString &one, const QString &several)
{
    if (count == 1)
        return one;
    // A count of 0 or below gives an empty string. The number is joined directly to the text, so 3
    // with " Foto hanno..." gives "3 Foto hanno..."; the plural texts must therefore keep their
    // leading space.
    return count >= 2 ? QString::number(count) + several : QString();
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::css(AppColors::color(border))));
    return line;
}

} // namespace

ItemPreOrder::ItemPreOrder(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("kvCartLine"));
    // The selector names this object, so the border and background stay on the card; a bare rule
    // would also reach the labels and fields inside it. It must match the object name set above.
    setStyleSheet(QStringLiteral("#kvCartLine{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(AppColors::css(AppColors::color(border))));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 8);
    column->setSpacing(6);

    auto *top = new QHBoxLayout();
    top->setSpacing(16);
    m_picture = new QLabel(this);
    m_picture->setFixedSize(kPicture, kPicture);
    m_pile = new MultyPhotos({}, MultyPhotos::kBox, this);
    top->addWidget(m_picture, 0, Qt::AlignTop);
    top->addWidget(m_pile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = label(this, 18, QFont::Bold, AppColors::text, true);
    m_option = label(this, 14, QFont::DemiBold, AppColors::accent);
    m_cover = label(this, 13, QFont::Normal, grey);
    m_whiteBands = label(this, 13, QFont::Normal, grey);
    m_lowQuality = label(this, 13, QFont::Normal, grey);
    m_errors = label(this, 13, QFont::Normal, red);
    for (QLabel *l : {m_title, m_option, m_cover, m_whiteBands, m_lowQuality, m_errors})
        texts->addWidget(l);
    // The stretch takes the spare height, which keeps the labels at the top and the copies row at
    // the bottom.
    texts->addStretch();

    m_copiesRow = new QWidget(this);
    auto *copies = new QHBoxLayout(m_copiesRow);
    copies->setContentsMargins(0, 0, 0, 0);
    copies->setSpacing(4);
    m_quantity = label(m_copiesRow, 14, QFont::Normal, AppColors::text);
    m_up = iconButton(m_copiesRow, KvGlyphs::Glyph::OrderArrowUp, 18, QStringLiteral("aggiungi copia"));
    m_copies = new QLineEdit(m_copiesRow);
    m_copies->setAlignment(Qt::AlignCenter);
    m_copies->setFixedSize(48, 28);
    m_copies->setFont(PreOrderStyle::font(14, QFont::DemiBold));
    m_copies->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid %1;border-radius:6px;background:white;}")
                                .arg(AppColors::css(AppColors::color(border))));
    m_down = iconButton(m_copiesRow, KvGlyphs::Glyph::OrderArrowDown, 18, QStringLiteral("togli copia"));
    copies->addWidget(m_quantity);
    copies->addWidget(m_up);
    copies->addWidget(m_copies);
    copies->addWidget(m_down);
    copies->addStretch();
    texts->addWidget(m_copiesRow);
    top->addLayout(texts, 1);

    auto *right = new QVBoxLayout();
    right->setSpacing(2);
    m_delete = iconButton(this, KvGlyphs::Glyph::PhotoBin, 22, QStringLiteral("Elimina dal carrello"));
    right->addWidget(m_delete, 0, Qt::AlignRight);
    right->addStretch();
    m_struck = label(this, 15, QFont::Normal, grey);
    setStruck(m_struck, true);
    m_price = label(this, 22, QFont::Bold, AppColors::text);
    right->addWidget(m_struck, 0, Qt::AlignRight);
    right->addWidget(m_price, 0, Qt::AlignRight);
    top->addLayout(right);
    column->addLayout(top, 1);

    column->addWidget(separator(this));
    auto *actions = new QHBoxLayout();
    actions->addStretch();
    m_related = textButton(this, KvGlyphs::Glyph::OrderEye, QStringLiteral("Scopri gli accessori abbinabili"));
    m_edit = textButton(this, KvGlyphs::Glyph::OrderPencil, QStringLiteral("Modifica"));
    actions->addWidget(m_related);
    actions->addWidget(m_edit);
    column->addLayout(actions);

    m_childSeparator = separator(this);
    column->addWidget(m_childSeparator);
    m_childLayout = new QVBoxLayout();
    m_childLayout->setSpacing(5);
    m_childLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_childLayout);

    // The handlers read lineId() at the moment of the click, so they report the record of the
    // latest setLine() and need no reconnecting when the card is refilled.
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(lineId()); });
    connect(m_edit, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(lineId()); });
    connect(m_related, &QToolButton::clicked, this, [this] { Q_EMIT relatedRequested(lineId()); });
    connect(m_up, &QToolButton::clicked, this, [this] { stepCopies(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepCopies(-1); });
    // textEdited fires for the user's typing but not for setText(), so the refreshes and
    // corrections made in this class do not come back as new copies requests.
    connect(m_copies, &QLineEdit::textEdited, this, &ItemPreOrder::copiesEdited);
    connect(m_copies, &QLineEdit::editingFinished, this, &ItemPreOrder::copiesLeft);
}

QString ItemPreOrder::lineId() const
{
    return m_line ? KvCartRules::idOf(*m_line) : QString();
}

// Example: "Album" with two variations, "20x30" chosen and a project "Estate" gives "Album (20x30)
// (Estate)". With a single variation there is nothing to tell apart, so its description is left
// out.
QString ItemPreOrder::titleText(const ModelItemPreOrder &line)
{
    QString title = line.product.description.value_or(QString());
    if (line.product.variations.size() >= 2)
        title += QStringLiteral(" (") + line.product_variation.description.value_or(QString()) + QStringLiteral(")");
    if (line.project_composer_model && !line.project_composer_model->projectName.isEmpty())
        title += QStringLiteral(" (") + line.project_composer_model->projectName + QStringLiteral(")");
    return title;
}

QString ItemPreOrder::optionText(const ModelItemPreOrder &line)
{
    if (!line.project_composer_model || !line.project_composer_model->productOptionsModel)
        return {};
    return line.project_composer_model->productOptionsModel->name.value_or(QString());
}

// Prints lines get no warning, and a missing coverType counts as 0 and gets none either. The
// accessory rows use this same text.
QString ItemPreOrder::coverText(const ModelItemPreOrder &line)
{
    if (!KvCartRules::isPrints(line) && line.product_variation.coverType.value_or(0) == 10)
        return QStringLiteral("Copertina da selezionare ");
    return {};
}

QString ItemPreOrder::whiteBandsText(qint64 count)
{
    return countText(count, QStringLiteral("una Foto verrà stampata con le bande bianche"),
                     QStringLiteral(" Foto verranno stampatate con le bande bianche"));
}

QString ItemPreOrder::lowQualityText(qint64 count)
{
    return countText(count, QStringLiteral("una Foto è di bassa qualità"),
                     QStringLiteral(" Foto hanno una bassa qualità di stampa"));
}

QString ItemPreOrder::errorsText(qint64 count, bool prints)
{
    // Prints have no editor: their photos are mended through "Modifica".
    if (prints)
        return countText(count, QStringLiteral("una Foto è in errore, clicca su Modifica per correggerla."),
                         QStringLiteral(" Foto hanno degli errori, clicca su Modifica e correggile."));
    return countText(count, QStringLiteral("una Foto è in errore, vai al composer per correggerlo."),
                     QStringLiteral(" Foto hanno degli errori, vai al composer e correggili."));
}

// Counts photos, not errors: a photo with in_Error 3 adds one. Null entries and a line without
// photos add nothing.
qint64 ItemPreOrder::photosInError(const ModelItemPreOrder &line)
{
    qint64 count = 0;
    if (line.kv_photos)
        for (const auto &photo : *line.kv_photos)
            if (photo && photo->in_Error > 0)
                ++count;
    return count;
}

// An empty entry is passed on to KvPriceTexts, which decides the text for a line without a price.
// No struck price becomes an empty string. Accessory rows call this too, so both kinds of line
// word their prices alike.
ItemPreOrder::PriceTexts ItemPreOrder::priceTexts(const std::optional<OrderQuationProductDetailsModel> &entry)
{
    const KvPriceTexts texts = KvPriceTexts::ofLine(entry);
    return {texts.struck.value_or(QString()), texts.price};
}

bool ItemPreOrder::showsRelated(const ModelItemPreOrder &line)
{
    return line.product_variation.relateds && !line.product_variation.relateds->empty();
}

bool ItemPreOrder::showsEdit(const ModelItemPreOrder &line)
{
    return line.product_variation.photoType.value_or(0) != KvPhotoType::NoPhotos;
}

// Two accessories give 210 + 2 * 65 = 340 pixels. The 65 is the accessory row's 60 pixel slot plus
// the 5 pixel spacing of m_childLayout, so these values have to change together.
int ItemPreOrder::heightFor(const ModelItemPreOrder &line)
{
    const int children = line.items_child_order ? int(line.items_child_order->size()) : 0;
    return kHeight + kChildHeight * children;
}

// Walks the layout instead of the hash because a hash has no order; the result runs from top to
// bottom as displayed. Rows already taken out by refreshChildren() are absent even while their
// deletion is pending.
QList<ItemRelatedProducPreOrder *> ItemPreOrder::childViews() const
{
    QList<ItemRelatedProducPreOrder *> out;
    for (int i = 0; i < m_childLayout->count(); ++i)
        if (auto *view = qobject_cast<ItemRelatedProducPreOrder *>(m_childLayout->itemAt(i)->widget()))
            out << view;
    return out;
}

// A null line is stored, which empties lineId(), but the widgets keep what they showed before. The
// quotation may be null, meaning no prices, and is used just during the call.
void ItemPreOrder::setLine(ModelItemPreOrderConstPtr line, const KvCartQuotation *quotation)
{
    m_line = std::move(line);
    if (!m_line)
        return;
    const ModelItemPreOrder &l = *m_line;
    const bool prints = KvCartRules::isPrints(l);
    MultyPhotos::showLinePicture(m_picture, m_pile, l, kPicture);
    setTextShown(m_title, titleText(l));
    setTextShown(m_option, optionText(l));
    setTextShown(m_cover, coverText(l));
    setTextShown(m_whiteBands, whiteBandsText(l.qta_photos_white_bands));
    setTextShown(m_lowQuality, lowQualityText(l.qta_photos_low_quality));
    setTextShown(m_errors, errorsText(photosInError(l), prints));

    // A prints line counts its copies on its photos; other lines set theirs here.
    if (prints) {
        m_quantity->setText(QStringLiteral("Quantità: ") + QString::number(KvCartRules::photoCopies(l)));
    } else {
        m_quantity->setText(QStringLiteral("Quantità: "));
        m_lastCopies = l.num_cpy_composer;
        // A refresh can arrive while the user is typing, so a focused field is left alone unless
        // its number already equals the record's. With "12" half typed and a record of 3, "12"
        // stays while m_lastCopies becomes 3. An equal number is rewritten, which turns "05" into
        // "5".
        if (!m_copies->hasFocus() || m_copies->text().toLongLong() == m_lastCopies)
            m_copies->setText(QString::number(m_lastCopies));
    }
    m_up->setVisible(!prints);
    m_down->setVisible(!prints);
    m_copies->setVisible(!prints);

    // entryFor() gives nothing when the copies differ from those that were priced, so after a
    // change of copies the old price is not shown against the new count.
    const PriceTexts prices = priceTexts(quotation ? quotation->entryFor(l) : std::nullopt);
    setTextShown(m_struck, prices.struck);
    setTextShown(m_price, prices.price);
    m_related->setVisible(showsRelated(l));
    m_edit->setVisible(showsEdit(l));
    refreshChildren(quotation);
    setFixedHeight(heightFor(l));
}

// Matches rows to accessories by line identifier: a known identifier keeps its widget, a new one
// gets a fresh widget, and widgets whose identifier has gone are removed at the end. Reuse spares
// the rows from being rebuilt on each refresh.
void ItemPreOrder::refreshChildren(const KvCartQuotation *quotation)
{
    const std::vector<ModelItemPreOrderPtr> children =
        m_line->items_child_order ? *m_line->items_child_order : std::vector<ModelItemPreOrderPtr>{};
    QHash<QString, QPointer<ItemRelatedProducPreOrder>> kept;
    int index = 0;
    for (const auto &child : children) {
        if (!child)
            continue;
        const QString id = KvCartRules::idOf(*child);
        // The stored QPointer reads as null if the row was destroyed in the meantime, and a new
        // row is then created.
        ItemRelatedProducPreOrder *view = m_children.value(id);
        if (!view || kept.contains(id)) {
            view = new ItemRelatedProducPreOrder(this);
            // Signal is connected to signal, so an accessory's request leaves through the card's
            // own signals with the accessory's identifier, not the card's. This is done at
            // creation only; repeating it for a reused row would send each request twice.
            connect(view, &ItemRelatedProducPreOrder::deleteRequested, this, &ItemPreOrder::deleteRequested);
            connect(view, &ItemRelatedProducPreOrder::editRequested, this, &ItemPreOrder::editRequested);
        }
        kept.insert(id, view);
        // The row is taken out and put back at the running index, so reused rows follow the
        // record's order even after accessories were inserted or moved. Null accessories are
        // skipped without using up an index.
        m_childLayout->removeWidget(view);
        m_childLayout->insertWidget(index++, view);
        view->setLine(child, quotation ? quotation->entryFor(*child) : std::nullopt);
    }
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it.value() && kept.value(it.key()) != it.value()) {
            // deleteLater() frees the row once control is back in the event loop, which matters
            // when the refresh was started by that row's own button. Until then it would still be
            // visible, hence the hide().
            m_childLayout->removeWidget(it.value());
            it.value()->hide();
            it.value()->deleteLater();
        }
    m_children = kept;
    m_childSeparator->setVisible(!children.empty());
}

// The count is stored before the signal goes out, so a receiver that reads shownCopies() or calls
// setLine() directly finds the new value.
void ItemPreOrder::takeCopies(qint64 copies)
{
    m_lastCopies = copies;
    m_copies->setText(QString::number(copies));
    Q_EMIT copiesRequested(lineId(), copies);
}

// Steps from the last accepted count, not from the text in the field, so half-typed input is
// dropped. The floor is 1: stepping down from 1 gives max(1, 0) = 1.
void ItemPreOrder::stepCopies(int step)
{
    takeCopies(std::max<qint64>(1, m_lastCopies + step));
}

// Handles each keystroke in one of three ways: wait for more input, put the last count back, or
// accept the number and request it at once. Replacing 3 by typing "12" therefore requests 1 and
// then 12.
void ItemPreOrder::copiesEdited(const QString &text)
{
    const QString typed = text.trimmed();
    // Room to type: an empty field or a lone sign waits for the next key.
    if (typed.isEmpty() || typed == QLatin1String("-") || typed == QLatin1String("+"))
        return;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 copies = typed.toLongLong(&ok);
    // Both checks count: the pattern admits just digits with an optional sign, while the
    // conversion fails on numbers too large for 64 bits, such as twenty nines. Typing "3a" after 3
    // puts "3" back.
    if (!whole.match(typed).hasMatch() || !ok) {
        m_copies->setText(QString::number(m_lastCopies));
        return;
    }
    // Fewer than one copy is not an order; the field shows the last count
    // again when it is left.
    if (copies < 1 || copies == m_lastCopies)
        return;
    m_lastCopies = copies;
    Q_EMIT copiesRequested(lineId(), copies);
}

// Runs on Return or when the field loses focus and brings it back to the last accepted count: "",
// "-" and "0" are replaced, and "007" becomes "7". It sends no request, because copiesEdited()
// already did so for valid input. It also catches up with a refresh that setLine() held back from
// the focused field.
void ItemPreOrder::copiesLeft()
{
    if (m_copies->text() != QString::number(m_lastCopies))
        m_copies->setText(QString::number(m_lastCopies));
}

// Reached by presses that the buttons and the copies field did not take for themselves. A left
// press asks for new prices.
void ItemPreOrder::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT requoteRequested();
}
