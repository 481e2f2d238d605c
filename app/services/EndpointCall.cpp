/*
 * Turns each server operation into a coroutine that fills a JSON body, posts it and converts the
 * reply into a model. Nearly all of them follow one path: get the access token, add a user token
 * where the operation needs one, post through NetworkCallUtils, then check the reply. They differ
 * mainly in how failure reaches the caller: some throw when no reply comes, others fold every
 * failure into none, false or an empty text, so check this before changing a caller. Arguments are
 * taken by value because a coroutine may outlive the caller's own variables. The login operations
 * also write the tokens and profile that later calls read back from local storage.
 */
#include "services/EndpointCall.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "services/RestEndpoint.h"
#include "services/models/PollingModel.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAccessToken.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvServerFailure.h"

#include <QDebug>

namespace {

// QString holds UTF-16 while JSON text is UTF-8; toStdString does that conversion, so accented
// names and addresses arrive intact.
Json text(const QString &value)
{
    return Json(value.toStdString());
}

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
    // The log line names the operation, while the error shown to the user carries the same general
    // text whichever call failed.
    qInfo().noquote() << QStringLiteral("%1: nessuna risposta dal server").arg(QString::fromLatin1(operation));
    throw KvError(KvServerFailure::unreachableText);
}

// A refusal: the reply's message as the text to show.
[[noreturn]] void failIfNoMessage(const JsonIn &in)
{
    // Both paths throw. A message from the server becomes a KvError to be shown as it is; a
    // refusal without one becomes a KvException with a fixed text.
    if (auto message = in.optString("message"))
        throw KvError(*message);
    throw KvException(QStringLiteral("La risposta del server non contiene un messaggio"));
}

std::optional<qint64> replyCode(const Json &reply)
{
    // A reply without a code gives none, and none compared with 200 is false, so callers can test
    // for success without checking for presence first.
    return JsonIn(reply).optInt("code");
}

} // namespace

QCoro::Task<Json> EndpointCall::userTokenWayA()
{
    // Way A reads the token stored on its own and sends the value exactly as stored, or an empty
    // text when nobody is logged in.
    const std::optional<Json> token = co_await AppLocalStorage::storedUserToken();
    co_return token ? *token : Json("");
}

QCoro::Task<Json> EndpointCall::userTokenWayB()
{
    // Way B takes the token out of the stored user record instead. doLogin writes both places from
    // the same customer, so the two ways agree after a login only as long as both writes are kept.
    const UserModel user = co_await AppLocalStorage::getUserModel();
    co_return text(user.tokenUser.value_or(QString()));
}

QCoro::Task<AuthModel> EndpointCall::doAuthenticate()
{
    const KvSettings &settings = KvSettings::current();
    // The one request here that carries no access token, since obtaining that token is its
    // purpose.
    Json body = Json::object();
    body["client_id"] = text(settings.clientId);
    body["client_secret"] = text(settings.clientSecret);
    body["device_serial_number"] = "o";
    body["device_model_os"] = "Kelvora Studio";
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::authenticate());
    if (!reply)
        noReply("doAuthenticate");
    AuthModel auth = AuthModel::fromJson(*reply);
    // The token is passed to the log's list of secrets before it is returned, so no caller holds a
    // token that the log has not been told about.
    if (auth.accessToken)
        KvDataLog::rememberSecret(*auth.accessToken);
    co_return auth;
}

QCoro::Task<std::optional<Json>> EndpointCall::doCheckAccountExists(QString email, QString loginType, QString password)
{
    // Uses the same endpoint as doLogin, with check_email_exists set to mark the request as a mere
    // check. The raw reply, or none, goes to the caller and nothing is stored locally.
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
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
    // The access token is overwritten every time, with null when the answer has none.
    Json token = nullptr;
    if (auth.accessToken)
        token = text(*auth.accessToken);
    co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.googleAccessToken, token);
    // The refresh token is replaced only by a non-empty one. An answer that brings just a new
    // access token thus keeps the refresh token stored earlier; writing an empty value here would
    // lose it.
    if (auth.refreshToken && !auth.refreshToken->isEmpty()) {
        const Json refresh = text(*auth.refreshToken);
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.googleRefreshToken, refresh);
    }
}

QCoro::Task<QString> EndpointCall::doPollingLogin(QString appleSub)
{
    // Fit for repeated calls: a missing reply, a reply without a message and any exception all
    // give an empty text, so one failed attempt does not break off the caller's polling.
    try {
        Json body = Json::object();
        body["access_token"] = co_await KvAccessToken::get();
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
    body["access_token"] = co_await KvAccessToken::get();
    body["client_version"] = text(clientVersion);
    // The reply's content is not read. Reaching the next line means only that an answer came; a
    // request that got none leaves by exception, which is why false is not among the results.
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::createNewProfile()));
    co_return true;
}

QCoro::Task<bool> EndpointCall::doResendMail(QString email)
{
    Json body = Json::object();
    body["email"] = text(email);
    body["access_token"] = co_await KvAccessToken::get();
    // As with a new profile, any reply counts as done and a missing one throws.
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::resentActivationMail()));
    co_return true;
}

QCoro::Task<bool> EndpointCall::doForgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = text(email);
    body["access_token"] = co_await KvAccessToken::get();
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::resetPassword()));
    co_return true;
}

QCoro::Task<> EndpointCall::doResetEmail(QString email)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    // The account is identified by the stored user's token, and the address in the argument is
    // sent beside it.
    body["token_user"] = co_await userTokenWayB();
    body["email"] = text(email);
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::resetEmail()));
}

QCoro::Task<std::optional<QString>> EndpointCall::doDeleteProfile(QString email)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["email"] = text(email);
    body["token_user"] = co_await userTokenWayB();
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::deleteProfile());
    // A missing reply is an exception here, not none, because none is a valid success: the profile
    // was deleted and the server sent no text.
    if (!reply)
        throw KvException(QStringLiteral("errore comunicazione dati"));
    const JsonIn in(*reply);
    const std::optional<qint64> code = in.optInt("code");
    const std::optional<QString> message = in.optString("message");
    // A missing code equals neither number and so counts as a refusal. Code 201 without a message
    // returns none, while code 500 with a message throws that message.
    if (code == 200 || code == 201)
        co_return message;
    throw KvException(message.value_or(QString()));
}

QCoro::Task<> EndpointCall::doLogout()
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    // Read from the stored user, so log out on the server before clearing local data; in the
    // opposite order the request would no longer carry the user's token.
    body["token_user"] = co_await userTokenWayB();
    body["data_is_deleted"] = 0;
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::logout()));
}

QCoro::Task<AppSetupModel> EndpointCall::doGetAppSetup()
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await userTokenWayB();
    body["client_version"] = text(clientVersion);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::getAppSetup());
    if (!reply)
        noReply("doGetAppSetup");
    // Any other code gives a default-constructed setup instead of an exception, so the caller goes
    // on with default values. Only a missing reply throws.
    if (replyCode(*reply) == 200)
        co_return AppSetupModel::fromJson(*reply);
    co_return AppSetupModel{};
}

QCoro::Task<std::vector<CompatibleProductsModel>>
EndpointCall::doGetCompatibleProducts(qint64 productType, qint64 idProduct, QString aspectRatio)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    // Read by way A, so a visitor who has not logged in sends an empty token.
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

namespace {
// The reply of "get_order_list", checked to hold "orders".
QCoro::Task<Json> orderListReply()
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await EndpointCall::userTokenWayA();
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::orderList());
    if (!reply)
        noReply("doGetMyOrderList");
    // An account without orders still has an "orders" entry, just an empty one. A reply lacking
    // the entry is some other answer, and throwing keeps it from being shown as an empty order
    // list.
    if (!JsonIn(*reply).has("orders"))
        throw KvException(QStringLiteral("doGetMyOrderList: la risposta non contiene \"orders\""));
    co_return *reply;
}

// The reply of "get_orderdetails" when its code is 200.
QCoro::Task<std::optional<Json>> orderDetailsReply(QString id)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await EndpointCall::userTokenWayA();
    body["id"] = text(id);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::orderDetails());
    if (!reply)
        noReply("doGetOrderDetails");
    // Three outcomes leave this helper: an exception for no reply, none for a code other than 200,
    // and the full reply. Both order detail operations pass the none on unchanged.
    if (replyCode(*reply) != 200)
        co_return std::nullopt;
    co_return reply;
}
} // namespace

QCoro::Task<std::vector<OrderListModel>> EndpointCall::doGetMyOrderList()
{
    const Json reply = co_await orderListReply();
    co_return JsonIn(reply).list<OrderListModel>("orders",
                                                 [](const JsonIn &item) { return OrderListModel::fromJson(item); });
}

QCoro::Task<OrderListRead> EndpointCall::doGetMyOrderListEach()
{
    // Shares the request and the "orders" check with doGetMyOrderList; only the reading of the
    // entries is left to OrderListRead.
    const Json reply = co_await orderListReply();
    co_return OrderListRead::fromReply(reply);
}

QCoro::Task<std::optional<QString>> EndpointCall::doSetCustomPromotion(QString code)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await userTokenWayB();
    body["promotion_code"] = text(code);
    body["id_promotion"] = 0;
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::setCustomPromotion());
    // No reply is not an error here: it gives none, just as a refused code does.
    if (!reply)
        co_return std::nullopt;
    const JsonIn in(*reply);
    // The longer name is needed because `code` is already the parameter, the promotion code typed
    // by the user, and `replyCode` is the helper function above.
    const std::optional<qint64> replyCodeValue = in.optInt("code");
    if (replyCodeValue == 200 || replyCodeValue == 201)
        co_return in.optString("message");
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> EndpointCall::doUploadImage(NetworkCallUtils::Progress progress, QString path,
                                                               bool withFile, qint64 typeSend)
{
    // Checked before the tokens are fetched, so a photo without a path costs no request.
    if (path.isEmpty())
        throw KvException(QStringLiteral("Il path della foto da inviare non è valido"));
    Json fields = Json::object();
    fields["access_token"] = co_await KvAccessToken::get();
    fields["token_user"] = co_await userTokenWayA();
    fields["type"] = "0";
    fields["filter_name"] = "";
    // Sent as text like the other form fields, because a multipart form carries its values as
    // text.
    fields["type_send"] = std::to_string(typeSend);
    const std::optional<Json> reply = co_await NetworkCallUtils::uploadMultipartImage(
        withFile, std::move(progress), path, fields, RestEndpoint::uploads());
    // None means that no answer came. Every other result is a number: the identifier after a
    // success, otherwise a code in its place, so callers have to tell the two apart by value.
    if (!reply)
        co_return std::nullopt;
    // The test for presence has to come first, because reading a missing key of a constant JSON
    // object is undefined. It also gives false for a reply that is not an object, which leaves the
    // pointer null.
    const Json *code = reply->contains("code") ? &(*reply)["code"] : nullptr;
    if (code && code->is_number_integer() && code->get<qint64>() == 200) {
        // Only a successful upload is held back by these 300 ms; a refusal returns at once.
        co_await KvDelay::wait(300);
        co_return JsonIn(*reply).optInt("id");
    }
    // The code as text, then as a whole number (the unreadable-store code
    // when it is none).
    QString codeText;
    // The text -7 and the number -7 both give -7. A value such as 12.5 becomes the text "12.5",
    // which is not a whole number, and a missing or null code leaves the text empty; both end in
    // the fallback code.
    if (code && code->is_string())
        codeText = kvjson::toQString(*code);
    else if (code && !code->is_null())
        codeText = QString::fromStdString(code->dump());
    bool ok = false;
    const qint64 value = codeText.toLongLong(&ok);
    co_return ok ? value : KvDataLog::CodeLogError_StoreUnreadable;
}

QCoro::Task<bool> EndpointCall::doGoogleAuth(QString googleCode)
{
    try {
        Json body = Json::object();
        body["access_token"] = co_await KvAccessToken::get();
        body["token_user"] = co_await userTokenWayA();
        body["google_code"] = text(googleCode);
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::GoogleAuth());
        if (!reply)
            co_return false;
        const AuthModel auth = AuthModel::fromJson(*reply);
        // Checked before anything is stored, so an answer without a usable token leaves the
        // earlier tokens and user info untouched.
        if (!auth.accessToken || auth.accessToken->isEmpty())
            co_return false;
        co_await setGoogleToken(auth);
        co_await AppLocalStorage::setUserInfoModel(auth.userInfo);
        co_return true;
    } catch (...) {
        // Covers the two storage steps as well: should the second one fail, the result is false
        // although the tokens have already been written.
        co_return false;
    }
}

// --- login and profile ---------------------------------------------------------

QCoro::Task<std::optional<UserModel>> EndpointCall::doLogin(ChangeUser changeUser, QString email, QString loginType,
                                                            QString name, QString password, QString appleUserId)
{
    // The login runs in a fixed order: send, sort out refusals, report to analytics, compare with
    // the user stored before, and only then store the new one. Each early exit lies above the
    // storage block, so a login that does not complete leaves the previous user in place.
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["client_version"] = text(clientVersion);
    body["email"] = text(email);
    body["password"] = text(password);
    body["name"] = text(name);
    body["login_type"] = text(loginType);
    body["user_id_apple"] = text(appleUserId);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::login());
    if (!reply)
        noReply("doLogin");
    const JsonIn in(*reply);
    const std::optional<qint64> code = in.optInt("code");
    // This code is returned rather than thrown. The caller gets a user whose id is -133, whose
    // name holds the server's message and whose email holds the address concerned, and must test
    // the id before treating the result as a customer.
    if (code == -133) {
        const QString message = in.string("message");
        const QString kvValue = in.string("kv_value");
        if (kvValue.isEmpty())
            throw KvError(message + QStringLiteral(" Nessuna email associata al profilo utente"));
        UserModel inactive;
        inactive.name = message;
        inactive.email = kvValue;
        inactive.id = -133;
        inactive.friendPass = QString();
        co_return inactive;
    }
    // Every other negative code throws. A missing code passes as success, as do zero and positive
    // ones, so the customer object is read for all of these.
    if (code && *code < 0)
        failIfNoMessage(in);
    const ShippingAddress address = ShippingAddress::fromJson(in.object("shippingAddress"));
    const UserModel customer = UserModel::fromJson(in.object("customer"));
    const QString id = customer.id ? QString::number(*customer.id) : QString();
    // This block runs ahead of the project check below, so a login that ends with changeUser has
    // been reported too. The event is awaited, which means an exception from it would end the
    // login before anything is stored.
    if (ConstantsKv::crashReportingEnabled) {
        KvPlatform::crashReporter().setUserIdentifier(id);
        KvPlatform::analytics().setUserId(id);
        KvPlatform::crashReporter().setCustomKey(QStringLiteral("IDUTENTE"), id);
        QMap<QString, QVariant> parameters;
        parameters.insert(QString::fromLatin1("IDUtente"), id);
        const QString event = QString::fromLatin1("login");
        co_await KvPlatform::analytics().logEvent(event, parameters);
    }
    const std::optional<Json> stored = co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.customer);
    if (stored && stored->is_object()) {
        const UserModel previous = UserModel::fromJson(*stored);
        // Only a change of user needs the project check; the same customer logging in again goes
        // straight to storage, and so does a first login, where no customer is stored.
        if (previous.id != customer.id) {
            const std::optional<Json> project = co_await AppLocalStorage::getLocalData(QStringLiteral("Project"));
            // A project counts as present unless it is missing, null, an empty text, or an empty
            // list or object. So "", [] and {} all let the new user in, while a list with one
            // entry does not.
            const bool hasProject = project && !project->is_null()
                && !(project->is_string() && project->get<std::string>().empty())
                && !((project->is_array() || project->is_object()) && project->empty());
            if (hasProject) {
                // The caller receives the complete reply so that it can ask what to do with the
                // open project. Returning none afterwards means the new user has not been stored.
                if (changeUser)
                    changeUser(*reply);
                co_return std::nullopt;
            }
        }
    }
    // The token is written twice, alone here and inside the user model on the next line, because
    // way A reads the first and way B the second. Leaving one out would make some operations act
    // for the previous user.
    co_await AppLocalStorage::setUserToken(customer.tokenUser.value_or(QString()));
    co_await AppLocalStorage::setUserModel(customer);
    co_await AppLocalStorage::setShippingAddress(address);
    co_await AppLocalStorage::setMailingList(customer.mailingList.value_or(0));
    co_return customer;
}

QCoro::Task<> EndpointCall::doEditProfile(UserModel user)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await userTokenWayB();
    const Json form = user.toJson();
    // Pairs the name the server expects with the name used by UserModel's JSON. They are equal
    // except for mobile, which is filled from gsm; a new profile field needs a row here to be
    // sent.
    const std::vector<std::pair<const char *, const char *>> fields = {
        {"name", "name"},
        {"address", "address"},
        {"civic", "civic"},
        {"city", "city"},
        {"province", "province"},
        {"zip_code", "zip_code"},
        {"near", "near"},
        {"id_nation", "id_nation"},
        {"phone", "phone"},
        {"mobile", "gsm"},
        {"vat_number", "vat_number"},
        {"fiscal_code", "fiscal_code"},
        {"email_pec", "email_pec"},
        {"unique_code_fe", "unique_code_fe"},
        {"public_administration", "public_administration"},
        {"mailing_list", "mailing_list"}};
    // Every listed name is sent. One that the user's JSON lacks goes out as null instead of being
    // dropped, and the test for presence is required because `form` is constant.
    for (const auto &[wire, member] : fields)
        body[wire] = form.contains(member) ? form[member] : Json(nullptr);
    requireReply(co_await NetworkCallUtils::postCall(body, RestEndpoint::editProfile()));
}

QCoro::Task<std::vector<NationModel>> EndpointCall::doGetNationList()
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::nationList());
    if (!reply)
        noReply("doGetNationList");
    co_return JsonIn(*reply).list<NationModel>("nations",
                                               [](const JsonIn &item) { return NationModel::fromJson(item); });
}

QCoro::Task<std::vector<MuncipaltyDataModel>> EndpointCall::doGetMuncipalties(QString city, QString zipCode)
{
    // Too short a name returns an empty list without a request, which suits a search made while
    // typing: "Ro" asks nothing, "Rom" does. An empty result therefore does not prove that the
    // server found no match.
    if (city.size() < 3)
        co_return std::vector<MuncipaltyDataModel>{};
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["zip_code"] = text(zipCode);
    body["city"] = text(city);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::municipalities());
    if (!reply)
        noReply("doGetMuncipalties");
    co_return JsonIn(*reply).list<MuncipaltyDataModel>(
        "municipalities", [](const JsonIn &item) { return MuncipaltyDataModel::fromJson(item); });
}

QCoro::Task<std::vector<MuncipaltyDataModel>> EndpointCall::doGetMuncipaltiesByZip(QString zipCode)
{
    // The same limit applied to the postal code: "00" gives an empty list at once, "001" is sent.
    // The city goes out empty, so the code alone drives the search.
    if (zipCode.size() < 3)
        co_return std::vector<MuncipaltyDataModel>{};
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["zip_code"] = text(zipCode);
    body["city"] = "";
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::municipalities());
    if (!reply)
        noReply("doGetMuncipaltiesByZip");
    co_return JsonIn(*reply).list<MuncipaltyDataModel>(
        "municipalities", [](const JsonIn &item) { return MuncipaltyDataModel::fromJson(item); });
}

// --- catalogue and design ---------------------------------------------------------

QCoro::Task<std::vector<CategoryModel>> EndpointCall::doGetCategoryList(qint64 id)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["id"] = id;
    body["client_version"] = text(clientVersion);
    // Two levels are asked for only at the root: id 0 sends 1, any other id sends 0.
    body["get_two_level"] = id == 0 ? 1 : 0;
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::categoryList());
    if (!reply)
        noReply("doGetCategoryList");
    co_return JsonIn(*reply).list<CategoryModel>("categories",
                                                 [](const JsonIn &item) { return CategoryModel::fromJson(item); });
}

QCoro::Task<std::vector<CategoryModel>> EndpointCall::doGetProductList(qint64 id)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["id"] = id;
    body["client_version"] = text(clientVersion);
    // Products come from the category endpoint too. The request leaves out get_two_level, and the
    // reply is read from "products" instead of "categories", into the same model type.
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::categoryList());
    if (!reply)
        noReply("doGetProductList");
    co_return JsonIn(*reply).list<CategoryModel>("products",
                                                 [](const JsonIn &item) { return CategoryModel::fromJson(item); });
}

QCoro::Task<ProductDetailsModel> EndpointCall::doGetProductDetails(qint64 id, QString type)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["id"] = id;
    body["type"] = text(type);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::productDetails());
    if (!reply)
        noReply("doGetProductDetails");
    co_return ProductDetailsModel::fromJson(*reply);
}

QCoro::Task<std::optional<Json>>
EndpointCall::doGetProductDesign(qint64 id, std::optional<std::vector<FashionItem>> selectedFashionOptions)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["id"] = id;
    body["token_user"] = co_await userTokenWayA();
    body["theme_name"] = "";
    body["id_option"] = 0;
    // Null and an empty list are kept apart on the wire: no choice handed in sends null, while a
    // choice without entries sends [].
    if (selectedFashionOptions) {
        Json list = Json::array();
        for (const FashionItem &item : *selectedFashionOptions)
            list.push_back(item.toJson());
        body["fashion_data"] = list;
    } else {
        body["fashion_data"] = nullptr;
    }
    // The reply is passed on unread, so the caller has to deal with a missing one and with the
    // reply's code.
    co_return co_await NetworkCallUtils::postCall(body, RestEndpoint::productDesigns());
}

QCoro::Task<ItemMasterList> EndpointCall::doGetItemsDesign(qint64 designType)
{
    // Differs from the general request below only in its address; another kind of item can be
    // fetched by passing that method another endpoint.
    co_return co_await _doGetItemsDetails(designType, RestEndpoint::getElementsDesign());
}

QCoro::Task<ItemMasterList> EndpointCall::_doGetItemsDetails(qint64 designType, QString url)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["data_check"] = "";
    body["id_design_type"] = designType;
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, url);
    if (!reply)
        noReply("_doGetItemsDetails");
    ItemMasterList list;
    const JsonIn in(*reply);
    // A code other than 200, or an item_list that is not an array, gives an empty list. Only a
    // missing reply throws, so callers cannot tell a refusal from a design type without items.
    if (replyCode(*reply) == 200) {
        const Json *items = in.raw("item_list");
        // The requested design type is handed to every item as it is read, so each one keeps the
        // type it was asked for under.
        if (items && items->is_array())
            list = in.list<ItemsMasterDesign>("item_list", [designType](const JsonIn &item) {
                return ItemsMasterDesign::fromJson(item, designType);
            });
    }
    co_return list;
}

QCoro::Task<std::optional<std::vector<MessageData>>> EndpointCall::doGetClientMessage()
{
    try {
        Json body = Json::object();
        body["access_token"] = co_await KvAccessToken::get();
        body["token_user"] = co_await userTokenWayA();
        body["client_version"] = text(clientVersion);
        body["message_type"] = "HOME";
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::getClientMessage());
        if (!reply)
            co_return std::nullopt;
        const JsonIn in(*reply);
        const std::optional<qint64> code = in.optInt("code");
        // A missing code is treated like zero or a negative one: there is nothing to show, and no
        // log line is written.
        if (!code || *code <= 0)
            co_return std::nullopt;
        const Json *messages = in.raw("messages");
        // Thrown inside the try, so it does not reach the caller: the handler below logs it and
        // returns none. A positive code with an unusable list thus leaves a trace, unlike the
        // quiet exits above.
        if (!messages || !messages->is_array())
            throw KvException(QStringLiteral("la risposta non contiene \"messages\""));
        co_return in.list<MessageData>("messages", [](const JsonIn &item) { return MessageData::fromJson(item); });
    } catch (...) {
        // The error text may quote parts of the request, so it passes through redact before it is
        // logged.
        qInfo().noquote() << KvDataLog::redact(QStringLiteral("Errore - doGetClientMessage: ") + kvCurrentErrorText());
        co_return std::nullopt;
    }
}

// --- orders, promotions, cart -------------------------------------------------------

QCoro::Task<std::optional<OrderQuotationModel>> EndpointCall::doGetOrderQuatation(OrderQuatationDTO dto, bool writeLog)
{
    // An empty cart has no quotation; this returns before any token is fetched.
    if (dto.quoteDetails.empty())
        co_return std::nullopt;
    try {
        Json body = Json::object();
        body["access_token"] = co_await KvAccessToken::get();
        body["token_user"] = co_await userTokenWayA();
        body["write_log"] = writeLog ? 1 : 0;
        Json lines = Json::array();
        for (const OrderQuoteDetails &line : dto.quoteDetails)
            lines.push_back(line.toJson());
        body["quote_details"] = lines;
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::getQuotation());
        // A refusal, a missing reply and, through the handler below, any exception all give none.
        // The caller learns only that there is no price for now.
        if (!reply || replyCode(*reply) != 200)
            co_return std::nullopt;
        OrderQuotationModel quotation = OrderQuotationModel::fromJson(*reply);
        // Shipments are filled with an empty list when the reply has none, so a returned quotation
        // can be read without testing that member first.
        if (!quotation.shipments)
            quotation.shipments = std::vector<ShipmentTypeModel>{};
        co_return quotation;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<OrderDetailsModel>> EndpointCall::doGetOrderDetails(QString id)
{
    const std::optional<Json> reply = co_await orderDetailsReply(id);
    if (!reply)
        co_return std::nullopt;
    co_return OrderDetailsModel::fromJson(*reply);
}

QCoro::Task<std::optional<OrderDetailsModel::Read>> EndpointCall::doGetOrderDetailsEach(QString id)
{
    // Same request and same outcomes as doGetOrderDetails; only the conversion differs, being done
    // by readEach.
    const std::optional<Json> reply = co_await orderDetailsReply(id);
    if (!reply)
        co_return std::nullopt;
    co_return OrderDetailsModel::readEach(*reply);
}

QCoro::Task<std::vector<PromotionModel>> EndpointCall::doGetCustomPromotions()
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await userTokenWayA();
    body["client_version"] = text(clientVersion);
    const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::customPromotion());
    // A missing reply throws, so an empty result means that the server did answer and listed no
    // promotions.
    if (!reply)
        noReply("doGetCustomPromotions");
    co_return JsonIn(*reply).list<PromotionModel>("promotions",
                                                  [](const JsonIn &item) { return PromotionModel::fromJson(item); });
}

QCoro::Task<std::optional<Json>> EndpointCall::doInsertInToCart(std::vector<ModelItemPreOrderPtr> lines)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await userTokenWayB();
    Json list = Json::array();
    // The lines are turned into JSON after both tokens have been awaited, so the order carries
    // their state at that moment, not at the time of the call. Null entries are skipped, and the
    // list sent may be shorter than the one passed in.
    for (const ModelItemPreOrderPtr &line : lines)
        if (line)
            list.push_back(line->toJson());
    body["preorder_list"] = list;
    // No check is made on the way out: a missing reply arrives as none, and the caller must read
    // the code itself before treating the order as accepted.
    co_return co_await NetworkCallUtils::postCall(body, RestEndpoint::insertInToCart());
}

QCoro::Task<std::optional<Json>> EndpointCall::doConvertJsonToWxml(ProjectComposerModel project)
{
    Json body = Json::object();
    body["access_token"] = co_await KvAccessToken::get();
    body["token_user"] = co_await userTokenWayB();
    body["client_version"] = text(clientVersion);
    // The whole project travels inside the request. The coroutine owns its copy, so edits made
    // while the tokens are awaited do not change what is converted.
    body["project_composer_model"] = project.toJson();
    co_return co_await NetworkCallUtils::postCall(body, RestEndpoint::convertJsonToWxml());
}
