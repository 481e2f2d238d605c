#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/RelatedProductModel.h"

#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The accessories a cart line's variant offers. "Crea ora" opens the
// accessory's product sheet for that line, so the line its flow builds is
// filed under it; nothing is added to the cart here.
class RelatedProductsScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        ModelItemPreOrderPtr line;
    };

    static const QString title;

    explicit RelatedProductsScreen(Args args, QWidget *parent = nullptr);

    const std::vector<RelatedProductModel> &relateds() const { return m_relateds; }
    bool isLoading() const { return m_loading; }

    // "Crea ora" on the accessory whose product is `id`.
    void editProduct(qint64 id);

private:
    void refresh();
    QWidget *card(const RelatedProductModel &related, QWidget *parent);

    Args m_args;
    bool m_loading = true;
    std::vector<RelatedProductModel> m_relateds;
    QStackedWidget *m_body = nullptr;
    QVBoxLayout *m_list = nullptr;
};
