/*
 * Picks the screen that follows a choice on the product sheet and opens it. goToScreen() boils
 * product, variant and child down to plain facts with factsOf(), lets decide() turn those into one
 * outcome, then makes the matching ShopHandOver, KvOpen or message call. decide() touches no
 * widget, so its rules can be exercised without a screen.
 */
#include "screens/widgets/product/ProductFlow.h"

#include "composer/DragDropComposer.h"
#include "screens/KvOpen.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "screens/widgets/product/ShopHandOver.h"
#include "services/models/KvBackendCodes.h"
#include "utils/StaticClass.h"

namespace ProductFlow {

Outcome decide(const Facts &f)
{
    using namespace KvPhotoType;
    const qint64 t = f.photoType;
    // These four types are settled here only when there is no child. With a child they go on to
    // the tests below, so NoPhotos with sheet type 0 and a child ends in Nothing, not Cart.
    if (!f.hasChild) {
        switch (t) {
        case NoPhotos:
            return Outcome::Cart;
        case Prints:
            return Outcome::ChooseSource;
        case WithOption:
            return Outcome::OptionsProduct;
        case NoAction:
            return Outcome::Nothing;
        default:
            break;
        }
    }
    // Each case returns, so only Composed or a product of sheet type 1 gets past this block. A
    // Garment on sheet type 1 therefore never reaches OptionsFashion.
    if (t != Composed && f.sheetType != 1) {
        switch (t) {
        case ComposedPhotosOptional:
            return Outcome::ChooseSource;
        case Garment:
            return Outcome::OptionsFashion;
        case NotAvailable:
            return Outcome::NotAvailableMessage;
        default:
            return Outcome::Nothing;
        }
    }
    // Tested before the sheet type: with sheet type 1 and a variant that lists options, the result
    // is OptionsMandatory, not OptionsProfessional.
    if (f.hasOptionsOrMandatory)
        return Outcome::OptionsMandatory;
    if (f.sheetType == 1)
        return Outcome::OptionsProfessional;
    return Outcome::Themes;
}

Facts factsOf(const ProductDetailsModel &product, const std::optional<ProductVariationsModel> &variant,
              const std::optional<CategoryModel> &child)
{
    Facts f;
    // No variant and a variant without a photo type both give 0.
    f.photoType = variant ? variant->photoType.value_or(0) : 0;
    f.sheetType = product.typeProductSheet;
    f.hasChild = child.has_value();
    f.hasOptionsOrMandatory = variant && (!variant->options.empty() || !variant->mandatoryProducts.empty());
    return f;
}

ModelItemPreOrderPtr lineWithoutPhotos(const ProductDetailsModel &product, const ProductVariationsModel &variant)
{
    ModelItemPreOrder::Fields fields;
    fields.kvFullVersion = DragDropComposer::KvFullVersion;
    fields.product = product;
    fields.variant = variant;
    fields.composerCopies = 1;
    return ModelItemPreOrder::make(std::move(fields));
}

const QString &unavailableTitle()
{
    static const QString t = QStringLiteral("composerVintageColor");
    return t;
}

const QString &unavailableText()
{
    static const QString t = QStringLiteral("Non disponibile.");
    return t;
}

void goToScreen(QWidget *from, ProductDetailsModel product, std::optional<ProductVariationsModel> variant,
                std::optional<CategoryModel> child, std::optional<QString> guidParentInPreOrder)
{
    // Set before the product is passed on; without a parent this writes an empty string over
    // whatever the product carried.
    product.guidParentInPreOrder = guidParentInPreOrder.value_or(QString());
    const Outcome outcome = decide(factsOf(product, variant, child));
    // The decision above used the optional itself, so the default variant made here cannot change
    // the outcome; it only fills the calls below.
    const ProductVariationsModel chosen = variant.value_or(ProductVariationsModel());
    switch (outcome) {
    case Outcome::Cart:
        ShopHandOver::openCart(from, lineWithoutPhotos(product, chosen));
        return;
    case Outcome::ChooseSource: {
        ChooseSourceRequest r;
        r.product = product;
        r.variant = chosen;
        ShopHandOver::openChooseSource(from, std::move(r));
        return;
    }
    case Outcome::NotAvailableMessage:
        StaticClass::kvMessageDialog(from, unavailableTitle(), unavailableText());
        return;
    case Outcome::Nothing:
        return;
    case Outcome::OptionsProduct:
        KvOpen::optionsProduct(from, chosen, product);
        return;
    case Outcome::OptionsMandatory:
        KvOpen::optionsMandatory(from, chosen, product);
        return;
    case Outcome::Themes:
        KvOpen::themes(from, product, chosen);
        return;
    case Outcome::OptionsFashion:
        KvOpen::optionsFashion(from, chosen, product);
        return;
    case Outcome::OptionsProfessional:
        KvOpen::optionsProfessional(from, child.value_or(CategoryModel()), product);
        return;
    }
}

} // namespace ProductFlow
