#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class AppButton;
class AppInput;
class AppLoader;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QToolButton;

// The e-mail panel of the login screen: the e-mail first, then, when the
// backend knows the account, its password, else the registration of a new
// account. The login itself belongs to the login screen, which the panel
// calls through `onConfirm`.
class LoginKelvora : public QWidget {
    Q_OBJECT
public:
    // e-mail, password, name, login type, Apple user identifier
    using Confirm = std::function<QCoro::Task<>(QString, QString, QString, QString, QString)>;
    struct Args {
        Confirm onConfirm;
        std::function<void()> onBack;
        int step = 1;
    };
    static inline const QString loginErrorTitle = QStringLiteral("Errore Login");
    static inline const QString checkEmailTitle = QStringLiteral("Verifica Email");
    static inline const QString checkEmailText =
        QStringLiteral("Devi inserire una Email valida, per poter proseguire. Grazie");
    static inline const QString registerErrorTitle = QStringLiteral("Errore registrazione");
    static inline const QString termsTitle = QStringLiteral("Termini e condizioni");
    static inline const QString privacyTitle = QStringLiteral("Informativa privacy");
    static inline const QString newsletterTitle = QStringLiteral("Iscriviti alla nostra NewsLetter");
    static const QString newsletterText;
    static const QString termsText;
    static const QString privacyText;

    explicit LoginKelvora(Args args, QWidget *parent = nullptr);

    int step() const { return m_state.step; }
    // The login screen hands its own step again whenever it rebuilds.
    void setStep(int step);
    bool isBusy() const { return m_state.isBusy; }

    // Back to a panel as the login screen first builds it: empty held
    // texts, unticked boxes, the password hidden.
    void restart(int step);

    QCoro::Task<> doCheckAcountExists();
    QCoro::Task<> effettualoginKv();
    QCoro::Task<> registerloginKv();
    // The links of the registration step: "terms", "privacy", "newsletter".
    void openLink(const QString &which);
    void submit();
    void goBack();
    void refresh();

    AppInput *emailInput() const { return m_email; }
    // The password field of the step shown (registration or password).
    AppInput *passwordInput() const;
    AppButton *checkButton() const { return m_checkButton; }
    AppButton *loginButton() const { return m_loginButton; }
    AppButton *registerButton() const { return m_registerButton; }
    QCheckBox *termsBox() const { return m_terms; }
    QCheckBox *newsletterBox() const { return m_newsletter; }
    QToolButton *eyeButton() const;
    bool termsAccepted() const { return m_state.termsAccepted; }
    bool newsletter() const { return m_state.newsletter; }
    const QString &heldEmail() const { return m_state.email; }
    const QString &heldPassword() const { return m_state.password; }
    QToolButton *backButton() const { return m_back; }

private:
    struct State {
        bool isBusy = false;
        bool obscurePassword = true;
        QString email;
        QString password;
        bool termsAccepted = false;
        bool newsletter = false;
        int step = 1;
    };

    void showStep();
    QWidget *buildPasswordPage();
    QWidget *buildRegisterPage();
    AppInput *makePasswordInput(QToolButton *eye);
    QCoro::Task<> busyAction(bool registering);

    Args m_args;
    State m_state;
    int m_shownStep = -1;
    QToolButton *m_back = nullptr;
    QStackedWidget *m_pages = nullptr;
    AppInput *m_email = nullptr;
    AppInput *m_password = nullptr;
    AppInput *m_newPassword = nullptr;
    QLabel *m_heldEmail = nullptr;
    QLabel *m_heldEmailNew = nullptr;
    QToolButton *m_eye = nullptr;
    QToolButton *m_eyeNew = nullptr;
    QCheckBox *m_terms = nullptr;
    QCheckBox *m_newsletter = nullptr;
    AppButton *m_checkButton = nullptr;
    AppButton *m_loginButton = nullptr;
    AppButton *m_registerButton = nullptr;
    AppLoader *m_checkLoader = nullptr;
    AppLoader *m_loginLoader = nullptr;
    AppLoader *m_registerLoader = nullptr;
};
