#pragma once

#include "services/models/CategoryModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppLoader;
class QHBoxLayout;
class QLabel;
class QAbstractButton;
class QStackedWidget;
class QVBoxLayout;

// The sheet of one product: pictures, texts, the three information panels,
// reviews and the way on, one button per variant or, for a product sold by
// format, a format chooser.
class ProductSheet : public QWidget {
    Q_OBJECT
public:
    struct Args {
        qint64 productId = 0;
        // "category" or "promotion".
        QString source = QStringLiteral("category");
        // Set only when the sheet is opened for an accessory of a cart line.
        std::optional<QString> guidParentInPreOrder;
    };

    static const QString chooseFormatTitle;
    static const QString chooseFormatText;
    static const QString failedText;

    explicit ProductSheet(Args args, QWidget *parent = nullptr);

    // The named route "/product-sheet": the last product and source.
    static ProductSheet *fromRoute();

    bool isLoading() const { return m_state.loading; }
    // The product could not be had.
    bool hasFailed() const { return !m_state.loading && !m_state.product; }
    const std::optional<ProductDetailsModel> &product() const { return m_state.product; }
    const std::optional<CategoryModel> &chosenChild() const { return m_state.chosenChild; }
    const Args &args() const { return m_args; }

    // What the customer can press: the variant buttons (in variant order),
    // or the format chooser's entries and its "PROSEGUI".
    QList<QAbstractButton *> variantButtons() const;
    QWidget *formatChooser() const { return m_formatChooser; }
    // The image addresses the carousel shows (videos left out).
    QStringList carouselImages() const { return m_carouselImages; }

    void chooseVariant(int index);
    void chooseFormat(int index);
    void pressContinue();

private:
    QCoro::Task<> createProductSheet();
    void buildContent();
    QWidget *createLeftArea();
    QWidget *createRightArea();
    QWidget *getGrayRow(const QString &title, const QString &html, const QString &glyph);
    QWidget *getContainerVariations();
    QWidget *getContainerChildrens();
    QWidget *createCaruselReview();
    void goToScreen(std::optional<ProductVariationsModel> variant, std::optional<CategoryModel> child);

    struct State {
        bool loading = true;
        std::optional<ProductDetailsModel> product;
        std::optional<CategoryModel> chosenChild;
    };

    Args m_args;
    State m_state;
    QStackedWidget *m_body = nullptr;
    AppLoader *m_loader = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_variations = nullptr;
    QWidget *m_formatChooser = nullptr;
    QStringList m_carouselImages;
};
