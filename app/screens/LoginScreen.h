#pragma once

#include "utils/KvJson.h"
#include "widgets/KvNavigate.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AppButton;
class AppLoader;
class AppTypographyWidget;
class Header;
class LoginExternal;
class LoginKelvora;
class QLabel;
class QStackedWidget;
class QToolButton;

// Where the customer logs in. Every way in ends in confirmLogin, which logs
// in through the backend and then goes back to whoever opened the screen,
// or on to the return route. The return route is also where the back arrow
// leads: a login with one stands in the place of the screen that opened it.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::optional<QString> returnRoute;
    };
    enum Area { Welcome = 0, Inactive = 1, Empty = 2, EmailPanel = 3 };

    static inline const QString welcomeTitle = QStringLiteral("Accedi o Registrati");
    static inline const QString emailButtonText = QStringLiteral("Accedi con User/Email");
    static inline const QString inactiveTitle = QStringLiteral("Il tuo account non è attivo");
    static inline const QString noEmailText = QStringLiteral("nessuna email associata");
    static inline const QString loginErrorTitle = QStringLiteral("Errore Login");
    static inline const QString changeUserTitle = QStringLiteral("Attenzione");
    static inline const QString changeUserText =
        QStringLiteral("Sono stati trovati progetti di un altro utente, si vuole continuare cancellandoli?");

    explicit LoginScreen(Args args = {}, QWidget *parent = nullptr);

    QCoro::Task<> confirmLogin(QString email, QString password, QString name, QString loginType, QString appleUserId);
    void backLogin();
    // The back arrow: to the screen the login came from (its return route,
    // when it has one), never to a screen further down.
    void goBack();
    void openEmailPanel();
    QCoro::Task<> doResendMail();
    void refresh();

    Area area() const;
    LoginKelvora *emailPanel() const { return m_panel; }
    AppButton *emailButton() const { return m_emailButton; }
    AppButton *logoutButton() const { return m_logoutButton; }
    LoginExternal *googleButton() const { return m_google; }
    LoginExternal *appleButton() const { return m_apple; }
    AppButton *resendButton() const { return m_resendButton; }
    AppButton *homeButton() const { return m_homeButton; }
    QToolButton *backArrow() const { return m_backArrow; }
    const QString &inactiveEmail() const { return m_state.inactiveEmail; }
    const QString &inactiveMessage() const { return m_state.inactiveMessage; }

private:
    struct State {
        bool isResending = false;
        bool showEmailPanel = false;
        QString inactiveMessage;
        QString inactiveEmail;
        int emailStep = 0;
    };

    // confirmLogin for the panel and the buttons, safe once the screen is gone.
    std::function<QCoro::Task<>(QString, QString, QString, QString, QString)> confirmCallback();
    QWidget *buildWelcome();
    QWidget *buildInactive();
    void askLogout();
    void goReturnRouteOrHome();
    void changeUser(const Json &reply);
    QCoro::Task<> storeChangedUser(Json reply);

    Args m_args;
    State m_state;
    Header *m_header = nullptr;
    QToolButton *m_backArrow = nullptr;
    QStackedWidget *m_area = nullptr;
    LoginKelvora *m_panel = nullptr;
    AppButton *m_emailButton = nullptr;
    AppTypographyWidget *m_or = nullptr;
    AppButton *m_logoutButton = nullptr;
    LoginExternal *m_google = nullptr;
    LoginExternal *m_apple = nullptr;
    QLabel *m_inactiveText = nullptr;
    QLabel *m_inactiveEmailText = nullptr;
    QLabel *m_noEmailText = nullptr;
    AppButton *m_resendButton = nullptr;
    AppLoader *m_resendLoader = nullptr;
    AppButton *m_homeButton = nullptr;
};
