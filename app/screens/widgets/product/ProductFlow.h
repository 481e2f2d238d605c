#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/CategoryModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QString>

#include <optional>

class QWidget;

// What a chosen variant (or a chosen format) of the product sheet leads to.
namespace ProductFlow {

enum class Outcome {
    Cart, // a new line without photos
    ChooseSource, // the photo source screen
    OptionsProduct, // one option to choose
    OptionsMandatory, // options or mandatory products of a composed product
    OptionsFashion, // size, colour and prints of a garment
    OptionsProfessional, // products and covers of a chosen format
    Themes, // theme choice of a composed product
    NotAvailableMessage, // "Non disponibile."
    Nothing,
};

struct Facts {
    qint64 photoType = 0;
    qint64 sheetType = 0;
    bool hasChild = false;
    bool hasOptionsOrMandatory = false;
};

// The whole decision; the order of the tests matters (a photo-type-3
// variant that lists options goes to the mandatory products screen).
Outcome decide(const Facts &facts);

Facts factsOf(const ProductDetailsModel &product, const std::optional<ProductVariationsModel> &variant,
              const std::optional<CategoryModel> &child);

// The cart line of a product without photos: one copy, no photos, no
// project, the editor's (just emptied) version text.
ModelItemPreOrderPtr lineWithoutPhotos(const ProductDetailsModel &product, const ProductVariationsModel &variant);

// Carries the decision out from the product sheet `from`: writes the parent
// cart-line identifier into the product and pushes the next screen on top
// of the sheet. The caller has reset the editor's working state.
void goToScreen(QWidget *from, ProductDetailsModel product, std::optional<ProductVariationsModel> variant,
                std::optional<CategoryModel> child, std::optional<QString> guidParentInPreOrder);

// The message of a product that cannot be ordered (photo type 6).
const QString &unavailableTitle();
const QString &unavailableText();

} // namespace ProductFlow
