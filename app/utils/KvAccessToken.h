#pragma once

#include "utils/KvJson.h"

#include <QCoro/QCoroTask>

// The application token every request but "auth" carries. There is one
// authentication at a time: whoever needs the token while one is under way
// (the start sequence, the home screen, its update check, a log record, a
// renewal) awaits that same one. So a launch whose screens all start at once
// authenticates once, and no request leaves without a token.
class KvAccessToken {
public:
    KvAccessToken() = delete;

    // The stored token (a JSON text); without one, it is obtained and stored
    // first. Fails with the authentication's failure.
    static QCoro::Task<Json> get();
    // Forgets the stored tokens, the customer and the shipping address, and
    // obtains a new token (the renewal after the backend said the token
    // expired). Requests started meanwhile wait for the new token.
    static QCoro::Task<> renew();
    // An authentication is under way (whoever asks now shares its outcome).
    static bool authenticating();

    static void resetForTests();

private:
    static QCoro::Task<> authenticateOnce(bool renewal);
};
