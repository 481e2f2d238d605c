/*
 * Builds the application's screens and places them on the navigator found from the calling widget.
 * A function packs its arguments into a lambda that creates the screen and gives it to a helper:
 * push adds the screen, replaceTop swaps it for the top one, and pushForResult also hands its
 * result to the awaiting caller. Without a navigator the lambda does not run, so no screen is
 * made. The editor and freeDocument go through ComposerScreen instead, and the products screen can
 * be diverted through g_products.
 */
#include "screens/KvOpen.h"

#include "composer/ChooseComposerType.h"
#include "composer/ComposerScreen.h"
#include "composer/optionScreens/OptionsFashionScreen.h"
#include "composer/optionScreens/OptionsProductScreen.h"
#include "composer/optionScreens/OptionsProfessionalScreen.h"
#include "composer/optionScreens/SubThemesProductScreen.h"
#include "composer/optionScreens/ThemesProductScreen.h"
#include "screens/ChooseSource.h"
#include "screens/CropFillScreen.h"
#include "screens/LoginScreen.h"
#include "screens/LoginScreenPolling.h"
#include "screens/OrderDetail.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/RelatedProductsScreen.h"
#include "screens/SendPhotosScreen.h"
#include "services/ChoosePhotos.h"
#include "widgets/KvNavigate.h"
#include "widgets/Navigator.h"


namespace {
// Empty by default; once set, productsScreen() calls it in place of building its own screen.
KvOpen::ProductsOpener g_products;

// Screens are built only once there is a navigator to take them: a screen
// starts loading as soon as it exists.
template <class Make> void push(QWidget *from, Make make, const QString &route = {})
{
    // make() runs within this call or not at all, so the callers' lambdas may capture their
    // parameters by reference.
    if (Navigator *nav = Navigator::of(from))
        nav->push(make(), route);
}

template <class Make> void replaceTop(QWidget *from, Make make, const QString &route)
{
    if (Navigator *nav = Navigator::of(from))
        nav->replace(make(), route);
}

template <class Make> QCoro::Task<QVariant> pushForResult(QWidget *from, Make make)
{
    Navigator *nav = Navigator::of(from);
    // The caller's await still ends, with an invalid QVariant, so callers have to accept a result
    // that holds no value.
    if (!nav)
        co_return QVariant();
    QCoro::Task<QVariant> wait = nav->pushForResult(make());
    QVariant result = co_await std::move(wait);
    co_return result;
}
} // namespace

void KvOpen::productsScreen(QWidget *from, const ProductsScreenArgs &args)
{
    if (g_products) {
        g_products(from, args);
        return;
    }
    push(from, [&] { return new ProductsScreen({args.categories, args.subCategories, args.products, args.title}); });
}

void KvOpen::productSheet(QWidget *from, qint64 productId, const QString &source,
                          std::optional<QString> guidParentInPreOrder)
{
    // Moving out of the captured parameter is fine because push() runs the lambda at most once.
    push(from, [&] { return new ProductSheet({productId, source, std::move(guidParentInPreOrder)}); });
}

void KvOpen::optionsProduct(QWidget *from, const ProductVariationsModel &variant, const ProductDetailsModel &product)
{
    // The empty last argument means that no option has been chosen yet; changeOption() opens the
    // same screen with the current one.
    push(from, [&] { return new OptionsProductScreen({variant, product, std::nullopt}); });
}

void KvOpen::optionsMandatory(QWidget *from, const ProductVariationsModel &variant, const ProductDetailsModel &product)
{
    push(from, [&] { return new OptionsMandatoryScreen({variant, product, std::nullopt}); });
}

void KvOpen::optionsFashion(QWidget *from, const ProductVariationsModel &variant, const ProductDetailsModel &product)
{
    // No earlier garment choice is passed here, whereas changeGarment() hands the previous items
    // to this screen.
    push(from, [&] { return new OptionsFashionScreen({variant, product, std::nullopt}); });
}

void KvOpen::optionsProfessional(QWidget *from, const CategoryModel &category, const ProductDetailsModel &product)
{
    // Each opening starts with a new, empty photo list, so no photos carry over from an earlier
    // one.
    push(from, [&] { return new OptionsProfessionalScreen({std::make_shared<KvPhotoList>(), category, product}); });
}

void KvOpen::themes(QWidget *from, const ProductDetailsModel &product, const ProductVariationsModel &variant)
{
    push(from, [&] { return new ThemesProductScreen({std::make_shared<KvPhotoList>(), product, variant}); });
}

void KvOpen::subThemes(QWidget *from, const ProductVariationsModel &variant, const ProductDetailsModel &product,
                       const ThemeModel &theme)
{
    push(from, [&] { return new SubThemesProductScreen({variant, product, theme}); });
}

QCoro::Task<QVariant> KvOpen::changeOption(QWidget *from, ProductVariationsModel variant, ProductDetailsModel product,
                                           ProductOptionsModel current)
{
    // The arguments are taken by value because this coroutine outlives the call: its frame keeps
    // them while it is suspended, when references to the caller's objects might already dangle.
    // The lambda's references point into that frame.
    const auto make = [&] {
        return new OptionsProductScreen({std::move(variant), std::move(product), std::move(current)});
    };
    QCoro::Task<QVariant> wait = pushForResult(from, make);
    QVariant result = co_await std::move(wait);
    co_return result;
}

QCoro::Task<QVariant> KvOpen::changeGarment(QWidget *from, ProductVariationsModel variant, ProductDetailsModel product,
                                            std::vector<FashionItem> previous)
{
    // As in changeOption(), the lambda refers to the values held in this coroutine's frame, and
    // may move them out because it runs at most once.
    const auto make = [&] {
        return new OptionsFashionScreen({std::move(variant), std::move(product), std::move(previous)});
    };
    QCoro::Task<QVariant> wait = pushForResult(from, make);
    QVariant result = co_await std::move(wait);
    co_return result;
}

void KvOpen::chooseSource(QWidget *from, PhotoIntakeArgs args)
{
    push(from, [&] { return new ChooseSource(std::move(args)); });
}

void KvOpen::choosePhotos(QWidget *from, PhotoIntakeArgs args)
{
    push(from, [&] { return new ChoosePhotos(std::move(args)); });
}

void KvOpen::composerType(QWidget *from, const PhotoIntakeArgs &args, const QString &folder)
{
    // The changes are made on a copy, so the caller's arguments keep their garment choice and
    // folder. The folder given here replaces the one in the arguments.
    PhotoIntakeArgs choice = args;
    choice.folderProject = folder;
    // The choice hands no garment choice on, neither to the editor nor back
    // to the photo import.
    choice.fashion.reset();
    push(from, [&] { return new ChooseComposerType(std::move(choice)); });
}

void KvOpen::prints(QWidget *from, KvPhotoListPtr photos, const ProductVariationsModel &variant,
                    const ProductDetailsModel &product)
{
    push(from, [&] { return new CropFillScreen({std::move(photos), variant, product}); });
}

void KvOpen::editor(QWidget *from, ComposerArgs args)
{
    ComposerScreen::open(from, std::move(args));
}

void KvOpen::freeDocument(QWidget *from, std::function<void()> then)
{
    ComposerScreen::freeDocument(from, std::move(then));
}

void KvOpen::cart(QWidget *from, ModelItemPreOrderPtr line)
{
    // Of the screens opened through push(), this is the only one that gets a route name.
    push(from, [&] { return new PreOrderScreen(PreOrderScreen::Args{std::move(line)}); }, KvRoutes::preorderScreen);
}

void KvOpen::relatedProducts(QWidget *from, ModelItemPreOrderPtr line)
{
    push(from, [&] { return new RelatedProductsScreen({std::move(line)}); });
}

void KvOpen::sendPhotosInPlace(QWidget *from, std::vector<ModelItemPreOrderPtr> lines)
{
    // The current screen gives way to this one instead of staying beneath it.
    replaceTop(
        from, [&] { return new SendPhotosScreen(SendPhotosScreen::Args{std::move(lines)}); }, KvRoutes::sendPhotos);
}

void KvOpen::loginInPlace(QWidget *from, std::optional<QString> returnRoute)
{
    replaceTop(
        from, [&] { return new LoginScreen(LoginScreen::Args{std::move(returnRoute)}); }, KvRoutes::loginScreen);
}

QCoro::Task<QVariant> KvOpen::loginPolling(QWidget *from, QString provider)
{
    // The provider's name lives in this coroutine's frame, so the reference the lambda holds stays
    // valid across the wait.
    const auto make = [&] { return new LoginScreenPolling(LoginScreenPolling::Args{std::move(provider)}); };
    QCoro::Task<QVariant> wait = pushForResult(from, make);
    QVariant result = co_await std::move(wait);
    co_return result;
}

void KvOpen::orderDetail(QWidget *from, qint64 idOrder)
{
    push(from, [&] { return new OrderDetail(OrderDetail::Args{idOrder}); });
}

void KvOpen::setProductsOpener(ProductsOpener opener)
{
    // Passing an empty opener brings the normal products screen back.
    g_products = std::move(opener);
}

void KvOpen::resetForTests()
{
    g_products = {};
}
