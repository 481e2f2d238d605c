#include "utils/KvAccessToken.h"

#include "services/EndpointCall.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

namespace {

// The authentication under way, and who awaits it. Each waiter has its own
// single-shot timer, restarted at zero when the authentication ends, so every
// waiter resumes on the event loop with the outcome.
struct TokenWaiter {
    QTimer wake;
    std::exception_ptr failure;
};
struct TokenFlight {
    bool running = false;
    std::vector<std::shared_ptr<TokenWaiter>> waiting;
};

TokenFlight &tokenFlight()
{
    static TokenFlight flight;
    return flight;
}

QCoro::Task<> awaitTokenFlight()
{
    auto waiter = std::make_shared<TokenWaiter>();
    waiter->wake.setSingleShot(true);
    // Running, so that it can be awaited; the end of the authentication
    // restarts it at zero.
    waiter->wake.start(std::chrono::hours(24));
    tokenFlight().waiting.push_back(waiter);
    co_await waiter->wake;
    if (waiter->failure)
        std::rethrow_exception(waiter->failure);
}

void endTokenFlight(const std::exception_ptr &failure)
{
    TokenFlight &flight = tokenFlight();
    flight.running = false;
    std::vector<std::shared_ptr<TokenWaiter>> waiting;
    waiting.swap(flight.waiting);
    for (const auto &waiter : waiting) {
        waiter->failure = failure;
        waiter->wake.start(0);
    }
}

bool isUsableToken(const std::optional<Json> &token)
{
    return token && token->is_string() && !token->get<std::string>().empty();
}

} // namespace

QCoro::Task<> KvAccessToken::authenticateOnce(bool renewal)
{
    // What a renewal forgets: the expired token, and the customer whose
    // session went with it.
    const QStringList forgotten = {AppLocalStorage::keys.userToken, AppLocalStorage::keys.accessToken,
                                   AppLocalStorage::keys.customer, AppLocalStorage::keys.shippingAddress};
    if (tokenFlight().running) {
        co_await awaitTokenFlight();
        if (renewal)
            for (const QString &key : forgotten)
                if (key != AppLocalStorage::keys.accessToken)
                    co_await AppLocalStorage::remove(key);
        co_return;
    }
    // Marked before the first wait: whoever asks from here on awaits this one.
    tokenFlight().running = true;
    std::exception_ptr failure;
    try {
        if (renewal)
            for (const QString &key : forgotten)
                co_await AppLocalStorage::remove(key);
        const AuthModel auth = co_await EndpointCall::doAuthenticate();
        if (!auth.accessToken || auth.accessToken->isEmpty())
            throw KvException(QStringLiteral("L'autenticazione non ha restituito un token di accesso"));
        const Json token = auth.accessToken->toStdString();
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, token);
    } catch (...) {
        failure = std::current_exception();
    }
    endTokenFlight(failure);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<Json> KvAccessToken::get()
{
    // A renewal under way has dropped the old token: wait for the new one
    // rather than send none.
    if (tokenFlight().running)
        co_await awaitTokenFlight();
    std::optional<Json> stored = co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken);
    if (isUsableToken(stored))
        co_return *stored;
    co_await authenticateOnce(false);
    stored = co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken);
    if (!isUsableToken(stored))
        throw KvException(QStringLiteral("Nessun token di accesso disponibile"));
    co_return *stored;
}

QCoro::Task<> KvAccessToken::renew()
{
    co_await authenticateOnce(true);
}

bool KvAccessToken::authenticating()
{
    return tokenFlight().running;
}

void KvAccessToken::resetForTests()
{
    tokenFlight() = TokenFlight{};
}
