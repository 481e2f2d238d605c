#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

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
// Opened only in place of the cart, with its lines.
inline const QString sendPhotos = QStringLiteral("/send-photos-screen");
} // namespace KvRoutes

// Navigation shared by the header, the home screen and its menus.
class KvNavigate {
public:
    KvNavigate() = delete;

    static inline const QString notAvailableTitle = QStringLiteral("Funzione non disponibile");
    static inline const QString notAvailableText = QStringLiteral("Questa funzione non è ancora disponibile.");

    static void showNotAvailable(QWidget *from);
    // Pushes the named route; without such a route, shows the common message
    // and gives null. `onTheWay` runs as the screen is about to be built,
    // once nothing holds the way there (see goHome), and never when the
    // customer stays: what it changes, the new screen sees as it starts.
    static QWidget *pushRoute(QWidget *from, const QString &route, std::function<void()> onTheWay = {});
    // The same, awaiting the screen's result (invalid when there is no route).
    static QCoro::Task<QVariant> pushRouteForResult(QWidget *from, QString route);

    // How the home screen arrives: on top of the others, or in place of the
    // top screen (after a logout, whose screen must not stay behind).
    enum class HomeWay { OnTop, InPlace };
    // The one way home. Nothing can go back from a home screen, so the
    // screens beneath it that nothing awaits any more are closed: going home
    // again and again keeps the memory flat. The navigator asks those screens
    // first; null while one holds the way back (it goes home itself once its
    // customer lets it go), or without a home route. `onTheWay` runs once
    // every screen asked has let the way go, whenever that is, just before
    // the new home is built, and never when the customer stays: the home
    // adds its own crumb as it is built, so a trail emptied on the way
    // starts again at the home, and one the customer stayed with is whole.
    static QWidget *goHome(QWidget *from, HomeWay way = HomeWay::OnTop, std::function<void()> onTheWay = {});

    // The question an editor with unsaved work asks before it is closed:
    // the home's text on the way home, the other on any other way.
    static inline const QString unsavedTitle = QStringLiteral("Progetto non salvato.");
    static inline const QString unsavedText = QStringLiteral(
        "Stai per lasciare questa schermata, senza aver salvato il progetto.\r\nVuoi tornare nella Home?");
    static inline const QString unsavedLeaveText =
        QStringLiteral("Stai per lasciare il progetto, senza averlo salvato.\r\nVuoi proseguire?");

    // How long closing the window waits, in all, for the writes in flight.
    static constexpr int closeWaitLimitMs = 30000;
    // The window's close box is held back from now on: a close waits for any
    // dialog open to close, then for the writes in flight that hold the
    // customer's work to end, asks the screens as every other way out of
    // them does, and only then closes the window, which ends the process.
    static void watchWindowClose(QWidget *context);
    // What the close box does; "NO" to a question keeps the window open.
    static void closeWindow(QWidget *context);
};
