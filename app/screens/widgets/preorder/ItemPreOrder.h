/*
 * Declares a cart card with a one-way flow: a record and prices enter through setLine(), and the
 * user's wishes leave as signals for the owner to carry out. The static helpers work without a
 * widget, and the accessory rows share two of them for their cover warning and prices. The card
 * keeps the record, the last accepted copies and its accessory rows between calls.
 */
#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/OrderQuationProductDetailsModel.h"

#include <QFrame>
#include <QHash>
#include <QPointer>

#include <optional>

class ItemRelatedProducPreOrder;
class KvCartQuotation;
class MultyPhotos;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

// One top-level line of the cart: picture, title, option, warnings, copies,
// price, delete, accessories and edit, and the accessory lines below. The
// card is kept alive across refreshes (the screen keys cards by line
// identifier); setLine() shows the current record and prices.
class ItemPreOrder : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 210;
    // Height of an accessory's slot including the gap to the next one; heightFor() adds it once
    // per accessory.
    static constexpr int kChildHeight = 65;
    static constexpr int kPicture = 110;

    explicit ItemPreOrder(QWidget *parent = nullptr);

    // The quotation is not kept, so this must be called again when prices change, even if the line
    // is the same.
    void setLine(ModelItemPreOrderConstPtr line, const KvCartQuotation *quotation);
    QString lineId() const;
    ModelItemPreOrderConstPtr line() const { return m_line; }

    // The texts the card shows, from the record alone.
    static QString titleText(const ModelItemPreOrder &line);
    static QString optionText(const ModelItemPreOrder &line);
    static QString coverText(const ModelItemPreOrder &line);
    static QString whiteBandsText(qint64 count);
    static QString lowQualityText(qint64 count);
    static QString errorsText(qint64 count, bool prints = false);
    static qint64 photosInError(const ModelItemPreOrder &line);
    struct PriceTexts {
        QString struck; // the full price, shown struck through
        QString price; // the price to pay, bold
    };
    static PriceTexts priceTexts(const std::optional<OrderQuationProductDetailsModel> &entry);
    static bool showsRelated(const ModelItemPreOrder &line);
    static bool showsEdit(const ModelItemPreOrder &line);
    static int heightFor(const ModelItemPreOrder &line);

    // The widgets returned here and below belong to the card and live as long as it does.
    QLabel *titleLabel() const { return m_title; }
    QLabel *optionLabel() const { return m_option; }
    QLabel *coverLabel() const { return m_cover; }
    QLabel *whiteBandsLabel() const { return m_whiteBands; }
    QLabel *lowQualityLabel() const { return m_lowQuality; }
    QLabel *errorsLabel() const { return m_errors; }
    QLabel *quantityLabel() const { return m_quantity; }
    QLabel *struckPriceLabel() const { return m_struck; }
    QLabel *priceLabel() const { return m_price; }
    QLineEdit *copiesField() const { return m_copies; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *relatedButton() const { return m_related; }
    QToolButton *editButton() const { return m_edit; }
    QList<ItemRelatedProducPreOrder *> childViews() const;
    // The copies the control holds (the last valid count).
    qint64 shownCopies() const { return m_lastCopies; }

Q_SIGNALS:
    // This and editRequested also carry accessory identifiers, so a receiver has to look among the
    // nested lines as well as the top-level ones.
    void deleteRequested(QString lineId);
    void editRequested(QString lineId);
    void relatedRequested(QString lineId);
    // The copies are at least 1, whether they come from the arrows or from typing.
    void copiesRequested(QString lineId, qint64 copies);
    void requoteRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void copiesEdited(const QString &text);
    void copiesLeft();
    void stepCopies(int step);
    void takeCopies(qint64 copies);
    void refreshChildren(const KvCartQuotation *quotation);

    ModelItemPreOrderConstPtr m_line;
    // Base for the arrows and the value put back after invalid input. On a prints line setLine()
    // leaves it untouched, so it says nothing about that line's copies.
    qint64 m_lastCopies = 0;
    QLabel *m_picture = nullptr;
    MultyPhotos *m_pile = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_option = nullptr;
    QLabel *m_cover = nullptr;
    QLabel *m_whiteBands = nullptr;
    QLabel *m_lowQuality = nullptr;
    QLabel *m_errors = nullptr;
    QWidget *m_copiesRow = nullptr;
    QLabel *m_quantity = nullptr;
    QLineEdit *m_copies = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QToolButton *m_delete = nullptr;
    QLabel *m_struck = nullptr;
    QLabel *m_price = nullptr;
    QToolButton *m_related = nullptr;
    QToolButton *m_edit = nullptr;
    QFrame *m_childSeparator = nullptr;
    QVBoxLayout *m_childLayout = nullptr;
    // Accessory rows by line identifier, used to find a row again at the next refresh. The card
    // owns the rows as their Qt parent; the hash merely points to them.
    QHash<QString, QPointer<ItemRelatedProducPreOrder>> m_children;
};
