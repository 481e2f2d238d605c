#pragma once

#include "composer/ComposerArgs.h"
#include "screens/PhotoIntakeArgs.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/CategoryModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// What the products list screen is opened with.
struct ProductsScreenArgs {
    std::vector<CategoryModel> categories;
    std::vector<CategoryModel> products;
    QString title;
    std::vector<CategoryModel> subCategories;
};

// The openers: how a screen opens another screen with records in hand (a
// screen without records is opened by its route name, `KvRoutes`). This is
// the one file that builds screens by class, so that no screen includes
// another one and a change to a screen rebuilds that screen alone.
class KvOpen {
public:
    KvOpen() = delete;

    // The shop.
    static void productsScreen(QWidget *from, const ProductsScreenArgs &args);
    // `source` is "category" or "promotion"; `guidParentInPreOrder` is set
    // only for an accessory of a cart line.
    static void productSheet(QWidget *from, qint64 productId, const QString &source,
                             std::optional<QString> guidParentInPreOrder = std::nullopt);
    static void optionsProduct(QWidget *from, const ProductVariationsModel &variant,
                               const ProductDetailsModel &product);
    static void optionsMandatory(QWidget *from, const ProductVariationsModel &variant,
                                 const ProductDetailsModel &product);
    static void optionsFashion(QWidget *from, const ProductVariationsModel &variant,
                               const ProductDetailsModel &product);
    static void optionsProfessional(QWidget *from, const CategoryModel &category, const ProductDetailsModel &product);
    static void themes(QWidget *from, const ProductDetailsModel &product, const ProductVariationsModel &variant);
    static void subThemes(QWidget *from, const ProductVariationsModel &variant, const ProductDetailsModel &product,
                          const ThemeModel &theme);
    // The editor's own change of option or garment: the screen is awaited
    // and hands the choice back as its result (a ProductOptionsModel, or a
    // list of FashionItem).
    static QCoro::Task<QVariant> changeOption(QWidget *from, ProductVariationsModel variant,
                                              ProductDetailsModel product, ProductOptionsModel current);
    static QCoro::Task<QVariant> changeGarment(QWidget *from, ProductVariationsModel variant,
                                               ProductDetailsModel product, std::vector<FashionItem> previous);

    // The photos.
    static void chooseSource(QWidget *from, PhotoIntakeArgs args);
    static void choosePhotos(QWidget *from, PhotoIntakeArgs args);
    static void composerType(QWidget *from, const PhotoIntakeArgs &args, const QString &folder);
    static void prints(QWidget *from, KvPhotoListPtr photos, const ProductVariationsModel &variant,
                       const ProductDetailsModel &product);

    // The page editor: a new project, or a made one
    // (`ComposerArgs::fromProject` builds its arguments), through the door
    // of the working document (`ComposerScreen::open`), which asks the
    // editor holding it first.
    static void editor(QWidget *from, ComposerArgs args);
    // The working document goes to something that is not an editor (a new
    // product, a logout): the editor holding it is asked and closed, the
    // document emptied, then `then` runs; never when the customer stays.
    static void freeDocument(QWidget *from, std::function<void()> then);

    // The cart and what follows it.
    // The cart screen, merging `line` (may be null).
    static void cart(QWidget *from, ModelItemPreOrderPtr line);
    static void relatedProducts(QWidget *from, ModelItemPreOrderPtr line);
    // In place of the top screen: the upload of `lines` (each top-level line
    // followed by its accessory lines), or the login that comes back to
    // `returnRoute`.
    static void sendPhotosInPlace(QWidget *from, std::vector<ModelItemPreOrderPtr> lines);
    static void loginInPlace(QWidget *from, std::optional<QString> returnRoute);
    // The external login's wait screen, awaited until it closes.
    static QCoro::Task<QVariant> loginPolling(QWidget *from, QString provider);
    static void orderDetail(QWidget *from, qint64 idOrder);

    // Replaceable for tests, which watch what would open.
    using ProductsOpener = std::function<void(QWidget *from, const ProductsScreenArgs &args)>;
    static void setProductsOpener(ProductsOpener opener);
    static void resetForTests();
};
