#pragma once

#include "composer/optionScreens/ShopChoices.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QWidget>

#include <optional>

class KvTileGrid;
class QStackedWidget;
class ShopPillButton;

Q_DECLARE_METATYPE(ProductOptionsModel)

// Exactly one option of a product, chosen from picture tiles. In the
// product flow "Crea ora" goes on to the photo source; reopened from the
// editor with the project's option, it closes and returns the choice.
class OptionsProductScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        ProductVariationsModel variant;
        ProductDetailsModel product;
        // The editor's current option: preselected, and "Crea ora" then
        // pops this screen with the chosen ProductOptionsModel as result.
        std::optional<ProductOptionsModel> editorOption;
    };

    static const QString loadingText;

    explicit OptionsProductScreen(Args args, QWidget *parent = nullptr);

    // The named route "/options-product-screen": the stored product and variant.
    static OptionsProductScreen *fromRoute();

    bool isLoading() const { return m_loading; }
    const OptionSelection &choice() const { return m_choice; }
    KvTileGrid *grid() const { return m_grid; }
    ShopPillButton *createButton() const { return m_create; }
    ShopPillButton *cancelButton() const { return m_cancel; }

    void tapOption(int index);
    void pressCreate();
    void pressCancel();

protected:
    // The mandatory products screen reads another list and shows prices.
    enum class Kind { Option, Mandatory };
    OptionsProductScreen(Args args, Kind kind, QWidget *parent);

private:
    QCoro::Task<> getOptionsValue();
    void refresh();

    Args m_args;
    Kind m_kind;
    bool m_loading = true;
    OptionSelection m_choice;
    QStackedWidget *m_body = nullptr;
    KvTileGrid *m_grid = nullptr;
    ShopPillButton *m_create = nullptr;
    ShopPillButton *m_cancel = nullptr;
};

// The twin of the option choice for composed products: the design's
// mandatory products, else its options, with their prices; never returns.
class OptionsMandatoryScreen : public OptionsProductScreen {
    Q_OBJECT
public:
    explicit OptionsMandatoryScreen(Args args, QWidget *parent = nullptr);
};
