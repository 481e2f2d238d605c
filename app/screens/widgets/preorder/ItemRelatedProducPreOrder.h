#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/OrderQuationProductDetailsModel.h"

#include <QFrame>

#include <optional>

class MultyPhotos;
class QLabel;
class QToolButton;

// One accessory line inside its parent's card: a dot, a picture, the
// product's name and cover warning, the price, and the delete and edit
// buttons. Kept alive across refreshes; setLine() shows the current record.
class ItemRelatedProducPreOrder : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;
    static constexpr int kSlotHeight = 60;
    static constexpr int kPicture = 35;

    explicit ItemRelatedProducPreOrder(QWidget *parent = nullptr);

    void setLine(ModelItemPreOrderConstPtr line, std::optional<OrderQuationProductDetailsModel> entry);
    QString lineId() const;

    QLabel *titleLabel() const { return m_title; }
    QLabel *coverLabel() const { return m_cover; }
    QLabel *struckPriceLabel() const { return m_struck; }
    QLabel *priceLabel() const { return m_price; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *editButton() const { return m_edit; }

Q_SIGNALS:
    void deleteRequested(QString lineId);
    void editRequested(QString lineId);

private:
    ModelItemPreOrderConstPtr m_line;
    QLabel *m_picture = nullptr;
    MultyPhotos *m_pile = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_cover = nullptr;
    QLabel *m_struck = nullptr;
    QLabel *m_price = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_edit = nullptr;
};
