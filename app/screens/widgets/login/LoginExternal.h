#pragma once

#include "screens/widgets/login/LoginKelvora.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QTime>
#include <QUrl>

// The login through a Google or an Apple account. The application never
// talks to Google or Apple: it opens the lab's login page in the system
// browser with its own access token, waits on LoginScreenPolling until the
// lab reports the outcome for that token, and hands it to the login screen,
// which logs in with the login type "50".
class LoginExternal : public QAbstractButton {
    Q_OBJECT
public:
    enum class Provider { Google, Apple };

    LoginExternal(Provider provider, LoginKelvora::Confirm onConfirm, QWidget *parent = nullptr);

    Provider provider() const { return m_provider; }
    // The provider text of the polling: empty for Google, "APPLE" for Apple.
    static QString providerText(Provider provider);

    // The whole attempt: open the page, wait for the outcome, log in.
    QCoro::Task<> modalWebView();

    // The current local time as hours, minutes and seconds without leading
    // zeros, run together (09:00:07 gives "907").
    static QString noCacheText(const QTime &time);
    // The login page on the lab's web site with "tk" and then "noCache".
    static QUrl pageAddress(const QString &webSiteHost, Provider provider, const QString &accessToken,
                            const QString &noCache);
    // Opens the page in the system browser. Fails with "Could not launch "
    // and the address without its query: the access token it carries never
    // reaches an error text or a log.
    static void launchInWebView(const QUrl &address);

    QSize sizeHint() const override { return {300, 52}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Provider m_provider;
    LoginKelvora::Confirm m_onConfirm;
};

class LoginGoogle : public LoginExternal {
    Q_OBJECT
public:
    explicit LoginGoogle(LoginKelvora::Confirm onConfirm, QWidget *parent = nullptr)
        : LoginExternal(Provider::Google, std::move(onConfirm), parent)
    { }
};

class LoginApple : public LoginExternal {
    Q_OBJECT
public:
    explicit LoginApple(LoginKelvora::Confirm onConfirm, QWidget *parent = nullptr)
        : LoginExternal(Provider::Apple, std::move(onConfirm), parent)
    { }
};
