#pragma once

#include "composer/models/KvPhoto.h"
#include "services/models/CategoryModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class AppInputDropDown;
class QVBoxLayout;
class QStackedWidget;

// One card of the professional products screen: a product filed under the
// chosen format, its details and the cover chosen on this card.
struct CategoryProductOptioned {
    CategoryModel category;
    ProductDetailsModel product;
    std::optional<ProductVariationsModel> selectedVariation;
};

// The products of a chosen format, one card each, with a cover to choose;
// "Crea Ora" goes on to the theme choice with that cover.
class OptionsProfessionalScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        KvPhotoListPtr photos = std::make_shared<KvPhotoList>();
        CategoryModel category;
        ProductDetailsModel product;
    };

    static const QString noCoverTitle;
    static const QString noCoverText;
    static const QString emptyText;

    explicit OptionsProfessionalScreen(Args args, QWidget *parent = nullptr);
    // The named route "/options-professional-screen".
    static OptionsProfessionalScreen *fromRoute();

    const std::vector<CategoryProductOptioned> &cards() const { return m_cards; }
    bool isDone() const { return m_done; }
    bool showsEmptyText() const;
    AppInputDropDown *coverChooser(int card) const;

    void chooseCover(int card, int entry);
    void goToScreen(int card);

private:
    QCoro::Task<> createProductProfessional();
    void addCard(int index);
    void refresh();

    Args m_args;
    std::vector<CategoryProductOptioned> m_cards;
    bool m_done = false;
    QStackedWidget *m_body = nullptr;
    class QLabel *m_empty = nullptr;
    QVBoxLayout *m_list = nullptr;
    std::vector<QWidget *> m_cardViews;
};
