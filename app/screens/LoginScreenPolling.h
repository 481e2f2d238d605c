#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class Header;

// The wait screen of an external login. While it is open it asks the lab
// every 2 s whether the browser page has completed a login for this
// application's token. The loop belongs to the screen: it ends when the
// screen closes, and an answer that arrives after that is dropped.
class LoginScreenPolling : public QWidget {
    Q_OBJECT
public:
    struct Args {
        // Empty for Google, "APPLE" for Apple.
        QString provider;
    };
    static inline const QString waitText = QStringLiteral("Attendere... accesso in corso! ");

    explicit LoginScreenPolling(Args args, QWidget *parent = nullptr);
    ~LoginScreenPolling() override;

    // 0 when created, 1 while polling, 2 once an answer has arrived.
    int pollStatus() const { return m_pollStatus; }
    const QString &provider() const { return m_args.provider; }
    AppButton *cancelButton() const { return m_cancel; }

    // "Annulla": forget any outcome and close.
    void cancel();
    QCoro::Task<> CallGooglePollingLogin();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Closes this screen (never another one that stands on top of it: then
    // it closes as soon as it is back on top).
    void closeSelf();

    Args m_args;
    int m_pollStatus = 0;
    bool m_stopped = false;
    bool m_closeWhenShown = false;
    Header *m_header = nullptr;
    AppButton *m_cancel = nullptr;
};
