#pragma once

#include <QCoro/QCoroTask>

// The customer's session on this machine.
class KvSession {
public:
    KvSession() = delete;

    // Tells the backend, then forgets the customer, the user info, the user
    // token and the external-login tokens here whatever the backend answered (or when there is no
    // network): a customer the backend no longer knows must not stay stored.
    // Clears the logged-in flag.
    static QCoro::Task<> logout();
    // The same without telling the backend: for a start whose application
    // token was just obtained or that has no user token, there is nothing
    // the backend could log out, and a logout would only spend the new token.
    static QCoro::Task<> forget();
    // Whether a customer's user token is stored.
    static QCoro::Task<bool> hasUserToken();
};
