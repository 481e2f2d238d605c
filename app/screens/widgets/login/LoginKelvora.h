#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class AppButton;
class AppInput;
class AppLoader;
class QLabel;
class QStackedWidget;
class QToolButton;

// The e-mail panel of the login screen: the e-mail first, then, when the
// backend knows the account, its password. The login itself belongs to the
// login screen, which the panel calls through `onConfirm`.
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

    explicit LoginKelvora(Args args, QWidget *parent = nullptr);

    int step() const { return m_state.step; }
    // The login screen hands its own step again whenever it rebuilds.
    void setStep(int step);
    bool isBusy() const { return m_state.isBusy; }

    QCoro::Task<> doCheckAcountExists();
    QCoro::Task<> effettualoginKv();
    void submit();
    void goBack();
    void refresh();

    AppInput *emailInput() const { return m_email; }
    AppInput *passwordInput() const { return m_password; }
    AppButton *checkButton() const { return m_checkButton; }
    AppButton *loginButton() const { return m_loginButton; }
    QToolButton *eyeButton() const { return m_eye; }
    QToolButton *backButton() const { return m_back; }

private:
    struct State {
        bool isBusy = false;
        bool obscurePassword = true;
        QString email;
        QString password;
        int step = 1;
    };

    void showStep();

    Args m_args;
    State m_state;
    int m_shownStep = -1;
    QToolButton *m_back = nullptr;
    QStackedWidget *m_pages = nullptr;
    AppInput *m_email = nullptr;
    AppInput *m_password = nullptr;
    QLabel *m_heldEmail = nullptr;
    QToolButton *m_eye = nullptr;
    AppButton *m_checkButton = nullptr;
    AppButton *m_loginButton = nullptr;
    AppLoader *m_checkLoader = nullptr;
    AppLoader *m_loginLoader = nullptr;
};
