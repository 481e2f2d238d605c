#pragma once

#include "services/models/CategoryModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QWidget;
class ProjectComposerModel;

// Names of the routes the screens open each other by. A screen that is not
// built yet has its name here already; until its route is registered, going
// there shows the common "not available yet" message.
namespace KvRoutes {
inline const QString home = QStringLiteral("/home");
inline const QString productSheet = QStringLiteral("/product-sheet");
inline const QString productsScreen = QStringLiteral("/products-screen");
inline const QString productsScreenSub = QStringLiteral("/products-screend");
inline const QString promotionsScreen = QStringLiteral("/promotions-screen");
inline const QString cropFill = QStringLiteral("/crop-fill");
inline const QString myOrdersList = QStringLiteral("/myorderslist-screen");
inline const QString preorderScreen = QStringLiteral("/preorder-screen");
inline const QString optionsProduct = QStringLiteral("/options-product-screen");
inline const QString optionsProfessional = QStringLiteral("/options-professional-screen");
// Screens the header opens directly; named so that they can be reached
// before the header knows their classes.
inline const QString projectScreen = QStringLiteral("/project-screen");
inline const QString loginScreen = QStringLiteral("/login-screen");
inline const QString accountProfile = QStringLiteral("/account-profile-screen");
inline const QString activePromotions = QStringLiteral("/active-promotions-screen");
} // namespace KvRoutes

// What the products list screen is opened with.
struct ProductsScreenArgs {
    std::vector<CategoryModel> categories;
    std::vector<CategoryModel> products;
    QString title;
    std::vector<CategoryModel> subCategories;
};

// Navigation shared by the header, the home screen and its menus.
class KvNavigate {
public:
    KvNavigate() = delete;

    static inline const QString notAvailableTitle = QStringLiteral("Funzione non disponibile");
    static inline const QString notAvailableText = QStringLiteral("Questa funzione non è ancora disponibile.");

    static void showNotAvailable(QWidget *from);
    // Pushes the named route; without such a route, shows the common message
    // and gives null.
    static QWidget *pushRoute(QWidget *from, const QString &route);
    // The same, awaiting the screen's result (invalid when there is no route).
    static QCoro::Task<QVariant> pushRouteForResult(QWidget *from, QString route);

    // A new home screen on top. Nothing can go back from a home screen, so the
    // screens beneath it that nothing awaits any more are closed: going home
    // again and again keeps the memory flat.
    static QWidget *goHome(QWidget *from);
    // The home screen in place of the top screen (after a logout).
    static QWidget *replaceWithHome(QWidget *from);

    // Screens opened directly with their records. Each stays a replaceable
    // call so the screens that are not built yet join in one place (and tests
    // can watch what would open).
    using ProductsOpener = std::function<void(QWidget *from, const ProductsScreenArgs &args)>;
    using ComposerOpener = std::function<void(QWidget *from, const ProjectComposerModel &project)>;
    static void openProductsScreen(QWidget *from, const ProductsScreenArgs &args);
    static void openComposer(QWidget *from, const ProjectComposerModel &project);
    static void setProductsOpener(ProductsOpener opener);
    static void setComposerOpener(ComposerOpener opener);

    static void resetForTests();
};
