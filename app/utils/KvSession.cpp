/*
 * Ends the stored session and tells whether a user token is kept; logout() relies on forget() for
 * the local part.
 */
#include "utils/KvSession.h"

#include "config/ConstantsKv.h"
#include "services/EndpointCall.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"

#include <QDebug>

QCoro::Task<> KvSession::logout()
{
    try {
        co_await EndpointCall::doLogout();
    } catch (...) {
        qWarning().noquote() << "Logout at the backend failed:" << KvDataLog::redact(kvCurrentErrorText());
    }
    // Stands after the handler so that it runs on both outcomes; C++ allows no co_await inside a
    // catch block.
    co_await forget();
}

QCoro::Task<> KvSession::forget()
{
    co_await AppLocalStorage::remove(AppLocalStorage::keys.customer);
    co_await AppLocalStorage::remove(AppLocalStorage::keys.userInfo);
    co_await AppLocalStorage::remove(AppLocalStorage::keys.userToken);
    co_await AppLocalStorage::remove(AppLocalStorage::keys.googleAccessToken);
    co_await AppLocalStorage::remove(AppLocalStorage::keys.googleRefreshToken);
    ConstantsKv::userIsLogged = false;
}

QCoro::Task<bool> KvSession::hasUserToken()
{
    const std::optional<Json> token = co_await AppLocalStorage::storedUserToken();
    // The type is checked before get(), which throws on a non-string; an empty string counts as no
    // token.
    co_return token && token->is_string() && !token->get<std::string>().empty();
}
