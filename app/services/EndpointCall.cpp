#include "services/EndpointCall.h"

#include "config/KvSettings.h"
#include "services/RestEndpoint.h"
#include "services/models/PollingModel.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"

#include <QDebug>

namespace {

Json text(const QString &value) { return Json(value.toStdString()); }

// Operations that do not read their reply still need one: no reply means the
// request did not go through, which must not look like success.
void requireReply(const std::optional<Json> &reply)
{
    if (!reply)
        throw KvError(QStringLiteral("Server Error"));
}

// A reply of none where the operation must read one.
[[noreturn]] void noReply(const char *operation)
{
    throw KvException(QStringLiteral("%1: nessuna risposta dal server").arg(QString::fromLatin1(operation)));
}

std::optional<qint64> replyCode(const Json &reply)
{
    return JsonIn(reply).optInt("code");
}

} // namespace

QCoro::Task<Json> EndpointCall::userTokenWayA()
{
    const std::optional<Json> token = co_await AppLocalStorage::storedUserToken();
    co_return token ? *token : Json("");
}

QCoro::Task<Json> EndpointCall::userTokenWayB()
{
    const std::optional<Json> token = co_await AppLocalStorage::storedUserToken();
    co_return token && token->is_string() ? *token : Json("");
}

QCoro::Task<AuthModel> EndpointCall::doAuthenticate()
{
    const KvSettings &settings = KvSettings::current();
    Json body = Json::object();
    body["client_id"] = text(settings.clientId);
    body["client_secret"] = text(settings.clientSecret);
    body["device_serial_number"] = "o";
    body["device_model_os"] = "Kelvora Studio";
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::authenticate());
    if (!reply)
        noReply("doAuthenticate");
    AuthModel auth = AuthModel::fromJson(*reply);
    if (auth.accessToken)
        KvDataLog::rememberSecret(*auth.accessToken);
    co_return auth;
}

QCoro::Task<std::optional<Json>> EndpointCall::doCheckAccountExists(QString email, QString loginType, QString password)
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["client_version"] = text(clientVersion);
    body["email"] = text(email);
    body["password"] = text(password);
    body["name"] = "";
    body["login_type"] = text(loginType);
    body["user_id_apple"] = "";
    body["check_email_exists"] = 1;
    co_return co_await NetworkCallUtils::postCall(body, RestEndpoint::login());
}

QCoro::Task<> EndpointCall::setGoogleToken(AuthModel auth)
{
    Json token = nullptr;
    if (auth.accessToken)
        token = text(*auth.accessToken);
    co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.googleAccessToken, token);
    if (auth.refreshToken && !auth.refreshToken->isEmpty())
    {
        const Json refresh = text(*auth.refreshToken);
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.googleRefreshToken, refresh);
    }
}

QCoro::Task<QString> EndpointCall::doPollingLogin(QString appleSub)
{
    try {
        Json body = Json::object();
        body["access_token"] = co_await AppLocalStorage::storedAccessToken();
        body["polling_mode"] = 1000;
        body["apple_sub"] = text(appleSub);
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::PollingLogin());
        if (!reply)
            co_return QString();
        co_return PollingModel::fromJson(*reply).message.value_or(QString());
    } catch (...) {
        co_return QString();
    }
}

QCoro::Task<bool> EndpointCall::doCreateNewProfile(QString email, qint64 mailingList, QString password)
{
    Json body = Json::object();
    body["email"] = text(email);
    body["password"] = text(password);
    body["mailing_list"] = mailingList;
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["client_version"] = text(clientVersion);
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::createNewProfile()));
    co_return true;
}

QCoro::Task<bool> EndpointCall::doResendMail(QString email)
{
    Json body = Json::object();
    body["email"] = text(email);
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::resentActivationMail()));
    co_return true;
}

QCoro::Task<bool> EndpointCall::doForgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = text(email);
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::resetPassword()));
    co_return true;
}

QCoro::Task<> EndpointCall::doResetEmail(QString email)
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["token_user"] = co_await userTokenWayB();
    body["email"] = text(email);
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::resetEmail()));
}

QCoro::Task<std::optional<QString>> EndpointCall::doDeleteProfile(QString email)
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["email"] = text(email);
    body["token_user"] = co_await userTokenWayB();
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::deleteProfile());
    if (!reply)
        throw KvException(QStringLiteral("errore comunicazione dati"));
    const JsonIn in(*reply);
    const std::optional<qint64> code = in.optInt("code");
    const std::optional<QString> message = in.optString("message");
    if (code == 200 || code == 201)
        co_return message;
    throw KvException(message.value_or(QString()));
}

QCoro::Task<> EndpointCall::doLogout()
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["token_user"] = co_await userTokenWayB();
    body["data_is_deleted"] = 0;
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::logout()));
}

QCoro::Task<AppSetupModel> EndpointCall::doGetAppSetup()
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["token_user"] = co_await userTokenWayB();
    body["client_version"] = text(clientVersion);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::getAppSetup());
    if (!reply)
        noReply("doGetAppSetup");
    if (replyCode(*reply) == 200)
        co_return AppSetupModel::fromJson(*reply);
    co_return AppSetupModel{};
}

QCoro::Task<std::vector<CompatibleProductsModel>> EndpointCall::doGetCompatibleProducts(qint64 productType, qint64 idProduct,
                                                                                        QString aspectRatio)
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["token_user"] = co_await userTokenWayA();
    body["client_version"] = text(clientVersion);
    body["product_type"] = productType;
    body["id_product"] = idProduct;
    body["aspect_ratio"] = text(aspectRatio);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::getCompatibleProducts());
    if (!reply)
        noReply("doGetCompatibleProducts");
    co_return JsonIn(*reply).list<CompatibleProductsModel>(
        "products", [](const JsonIn &item) { return CompatibleProductsModel::fromJson(item.json()); });
}

QCoro::Task<std::vector<OrderListModel>> EndpointCall::doGetMyOrderList()
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["token_user"] = co_await userTokenWayA();
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::orderList());
    if (!reply)
        noReply("doGetMyOrderList");
    const JsonIn in(*reply);
    if (!in.has("orders"))
        throw KvException(QStringLiteral("doGetMyOrderList: la risposta non contiene \"orders\""));
    co_return in.list<OrderListModel>("orders", [](const JsonIn &item) { return OrderListModel::fromJson(item.json()); });
}

QCoro::Task<std::optional<QString>> EndpointCall::doSetCustomPromotion(QString code)
{
    Json body = Json::object();
    body["access_token"] = co_await AppLocalStorage::storedAccessToken();
    body["token_user"] = co_await userTokenWayB();
    body["promotion_code"] = text(code);
    body["id_promotion"] = 0;
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::setCustomPromotion());
    if (!reply)
        co_return std::nullopt;
    const JsonIn in(*reply);
    const std::optional<qint64> replyCodeValue = in.optInt("code");
    if (replyCodeValue == 200 || replyCodeValue == 201)
        co_return in.optString("message");
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> EndpointCall::doUploadImage(NetworkCallUtils::Progress progress, QString path, bool withFile,
                                                               qint64 typeSend)
{
    if (path.isEmpty())
        throw KvException(QStringLiteral("Il path della foto da inviare non è valido"));
    Json fields = Json::object();
    fields["access_token"] = co_await AppLocalStorage::storedAccessToken();
    fields["token_user"] = co_await userTokenWayA();
    fields["type"] = "0";
    fields["filter_name"] = "";
    fields["type_send"] = std::to_string(typeSend);
    const std::optional<Json> reply =
        co_await NetworkCallUtils::uploadMultipartImage(withFile, std::move(progress), path, fields, RestEndpoint::uploads());
    if (!reply)
        co_return std::nullopt;
    const Json *code = reply->contains("code") ? &(*reply)["code"] : nullptr;
    if (code && code->is_number_integer() && code->get<qint64>() == 200) {
        co_await KvDelay::wait(300);
        co_return JsonIn(*reply).optInt("id");
    }
    // The code as text, then as a whole number (-666 when it is none).
    QString codeText;
    if (code && code->is_string())
        codeText = kvjson::toQString(*code);
    else if (code && !code->is_null())
        codeText = QString::fromStdString(code->dump());
    bool ok = false;
    const qint64 value = codeText.toLongLong(&ok);
    co_return ok ? value : -666;
}

QCoro::Task<bool> EndpointCall::doGoogleAuth(QString googleCode)
{
    try {
        Json body = Json::object();
        body["access_token"] = co_await AppLocalStorage::storedAccessToken();
        body["token_user"] = co_await userTokenWayA();
        body["google_code"] = text(googleCode);
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::GoogleAuth());
        if (!reply)
            co_return false;
        const AuthModel auth = AuthModel::fromJson(*reply);
        if (!auth.accessToken || auth.accessToken->isEmpty())
            co_return false;
        co_await setGoogleToken(auth);
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.userInfo, auth.userInfo);
        co_return true;
    } catch (...) {
        co_return false;
    }
}
