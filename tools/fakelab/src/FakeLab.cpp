/*
 * Answers a shop's HTTP API on loopback from JSON demo files, with logins, uploads and carts kept
 * in memory. An API request is read (multipart files go straight to disk while being hashed),
 * logged, offered to a test's script, then looked up among the remembered catalogue replies, and
 * only after that dispatched by endpoint name to a handler. One non-recursive mutex guards the
 * changing state and is held while a handler runs, so handlers and their helpers must not lock it
 * again. start() loads the data and registers the routes before the server thread runs; stop()
 * releases waiting requests before it joins.
 */
#include "FakeLab.h"

#include "DemoImages.h"
#include "DropConnections.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Json = FakeLab::Json;

namespace {

// The HTTP library compresses a reply typed exactly "application/json" for a
// client that accepts gzip; with the charset named it sends the bytes as they
// are, so a client measured against the lab does not wait for its
// compressing (nor the lab's tests for it).
const char *const kJsonContentType = "application/json; charset=utf-8";

// Streams bytes into an MD5 digest.
class Md5 {
public:
    Md5() : ctx(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx, EVP_md5(), nullptr); }
    ~Md5() { EVP_MD_CTX_free(ctx); }
    Md5(const Md5 &) = delete;
    Md5 &operator=(const Md5 &) = delete;
    void add(const char *data, size_t len) { EVP_DigestUpdate(ctx, data, len); }
    // Finishes the digest, so it is called once, after the last add(). Each byte gives two
    // lower-case digits, high half first (0xA7 becomes "a7"), 32 characters in all for MD5.
    std::string hex()
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(ctx, out, &n);
        static const char *digits = "0123456789abcdef";
        std::string s;
        for (unsigned int i = 0; i < n; ++i) {
            s.push_back(digits[out[i] >> 4]);
            s.push_back(digits[out[i] & 15]);
        }
        return s;
    }

private:
    EVP_MD_CTX *ctx;
};

std::string randomHex(size_t n)
{
    static std::mt19937_64 rng{std::random_device{}()};
    // The generator is shared by the whole process and has a lock of its own, since callers come
    // both with and without the lab's mutex.
    static std::mutex m;
    std::lock_guard lock(m);
    static const char *digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(digits[rng() & 15]);
    return s;
}

Json readJsonFile(const fs::path &path, Json fallback)
{
    // A missing file gives the fallback silently; one that does not parse gives it too, after a
    // line on stderr.
    std::ifstream in(path);
    if (!in)
        return fallback;
    try {
        return Json::parse(in);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fakelab: %s is not valid JSON: %s\n", path.string().c_str(), e.what());
        return fallback;
    }
}

void replaceAll(std::string &s, const std::string &from, const std::string &to)
{
    // The search goes on after the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "€ 12,50": prices are texts formatted the Italian way.
std::string euro(double value)
{
    char buf[64];
    // Two decimals and no thousands separator: 1234.5 becomes "€ 1234,50".
    std::snprintf(buf, sizeof buf, "%.2f", value);
    std::string s = buf;
    replaceAll(s, ".", ",");
    return "\xE2\x82\xAC " + s;
}

// Forgiving on purpose of the callers' simplicity: a body that is no object, a missing key and a
// value that is no text all give an empty string. A number is not converted, so an id read this
// way has to be sent as text.
std::string textOf(const Json &body, const char *key)
{
    if (!body.is_object())
        return {};
    auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

long long intOf(const Json &body, const char *key, long long fallback = 0)
{
    if (!body.is_object())
        return fallback;
    auto it = body.find(key);
    if (it == body.end())
        return fallback;
    // Takes a JSON integer, or a text that begins with one ("12" gives 12). A text without a
    // number makes stoll throw, and that, like a fractional number or another type, ends in the
    // fallback.
    if (it->is_number_integer())
        return it->get<long long>();
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (...) {
        }
    }
    return fallback;
}

Json ok(Json extra = Json::object())
{
    Json j = Json::object();
    j["code"] = 200;
    j["message"] = "OK";
    // Keys of `extra` win over the defaults, which is how handlers put their own "message" in
    // place of "OK".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

// `statusError` false leaves the "status" key out, so the reply carries only the code and the
// message.
Json failure(int code, const std::string &message, bool statusError = true)
{
    Json j = Json::object();
    j["code"] = code;
    j["message"] = message;
    if (statusError)
        j["status"] = "error";
    return j;
}

} // namespace

// ---------------------------------------------------------------------------

std::string FakeLab::Request::header(const std::string &name) const
{
    // Header names are compared without regard to case, as HTTP requires; an absent header gives
    // an empty text.
    for (const auto &[k, v] : headers)
        if (lower(k) == lower(name))
            return v;
    return {};
}

Json FakeLab::Request::json() const
{
    // Throws when the body is not valid JSON. Requests are logged before they are parsed, so the
    // log can hold such bodies.
    return Json::parse(body);
}

const FakeLab::Part *FakeLab::Request::part(const std::string &name) const
{
    // The first part of that name wins. The pointer leads into `parts` and holds only while that
    // vector is unchanged.
    for (const Part &p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The body is sent as given: unlike a handler's reply it does not pass through serve(), so a
// "{{base}}" in it stays as it is.
FakeLab::Script FakeLab::Script::reply(const Json &body)
{
    Script s;
    s.body = body.dump();
    s.contentType = kJsonContentType;
    return s;
}

FakeLab::Script FakeLab::Script::status(int code, std::string body)
{
    Script s;
    s.httpStatus = code;
    s.body = std::move(body);
    return s;
}

FakeLab::Script FakeLab::Script::delay(int ms)
{
    Script s;
    // Nothing but the wait is set, so applyScript returns false afterwards and the endpoint's
    // usual reply follows.
    s.delayMs = ms;
    return s;
}

FakeLab::Script FakeLab::Script::malformedBody()
{
    Script s;
    s.malformed = true;
    return s;
}

FakeLab::Script FakeLab::Script::drop()
{
    Script s;
    s.dropConnection = true;
    return s;
}

FakeLab::Script FakeLab::Script::heldUntil(std::shared_ptr<std::atomic<bool>> gate)
{
    Script s;
    // The caller keeps its own reference to the flag and sets it to true to let the request go on;
    // shared ownership keeps the flag alive for whichever side finishes last.
    s.gate = std::move(gate);
    return s;
}

// ---------------------------------------------------------------------------

struct FakeLab::Impl {
    Options options;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Read without the mutex by requests that sleep in a script, so that stop() can end their
    // wait.
    std::atomic<bool> stopping{false};
    // True only when start() made up a temporary directory; a directory named in the options is
    // never deleted.
    bool ownUploadDir = false;

    // Guards the log, the scripts, the tokens, the carts, the uploads and the remembered replies.
    // It is not recursive: handle() holds it around a handler, which therefore must not call
    // takeScript, completeExternal or the record() that logs a request.
    mutable std::mutex mutex;
    std::vector<Request> log;
    std::map<std::string, Script> scripts;
    // Answers for one request each, in order; takeScript uses these up before it falls back to the
    // standing script in `scripts`.
    std::map<std::string, std::deque<Script>> onceScripts;

    // Demo data and the lab's own state.
    Json data = Json::object();
    // Filled by auth and by issueAccessToken. Nothing removes an entry, so the lifetime told to
    // the client is not enforced here.
    std::set<std::string> accessTokens;
    std::map<std::string, std::string> userTokens; // user token -> e-mail
    // A copy of the loaded users, kept apart from `data` because sign-ups and profile edits change
    // it.
    Json users = Json::array();
    // External logins, each keyed by the application's access token that
    // the browser page was opened with. A page reached with a valid token
    // waits (pagesReached: token -> Apple or not) until it is completed (by
    // its button, or by a test); then polling answers once with the code
    // (Google) or subject (Apple), which moves to the "polled" maps. Google:
    // the polled code buys the profile once (googleGranted: token -> e-mail).
    // A login of type "50" is accepted only for the identity polled or
    // granted for the token it carries, and only once.
    std::map<std::string, bool> pagesReached;
    std::map<std::string, std::string> googleCodes;
    std::map<std::string, std::string> appleSubjects;
    std::map<std::string, std::string> googlePolled;
    std::map<std::string, std::string> applePolled;
    std::map<std::string, std::string> googleGranted;
    std::map<std::string, long long> uploads; // md5 -> id
    // Shared by uploaded files and converted projects, so the two kinds never get the same id.
    long long nextUploadId = 1000;
    long long nextCart = 1;
    std::map<long long, Json> carts;
    long long counter = 0;
    // Serialised catalogue replies by endpoint and parameters.
    std::map<std::string, std::string> builtReplies;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

    void loadData()
    {
        const fs::path dir = options.dataDir;
        for (const char *name :
             {"setup", "categories", "products", "product_designs", "design_elements", "compatible_products", "prices",
              "orders", "promotions", "messages", "nations", "municipalities", "users"}) {
            // Each name gets an entry even when its file is missing. The handlers read through a
            // constant reference, where operator[] requires the key to exist, so a new data file
            // has to be added to this list first.
            data[name] = readJsonFile(dir / (std::string(name) + ".json"), Json::object());
        }
        users = data["users"].value("users", Json::array());
    }

    std::string serve(const Json &reply) const
    {
        // The demo files write "{{base}}" where a link needs the server's address, because the
        // port is known only after binding. The address has no character that JSON escapes, so it
        // can be put into the serialised text.
        std::string text = reply.dump();
        replaceAll(text, "{{base}}", baseUrl());
        return text;
    }

    bool sleepUnlessStopping(int ms)
    {
        // Sleeps in slices of 5 ms so that a long scripted delay does not hold up stop(); false
        // means the wait was cut short.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (stopping)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::optional<Script> takeScript(const std::string &endpoint)
    {
        std::lock_guard lock(mutex);
        auto q = onceScripts.find(endpoint);
        // An emptied queue stays in the map, hence the second test. The script is returned by
        // copy, so it can be applied without the mutex.
        if (q != onceScripts.end() && !q->second.empty()) {
            Script s = q->second.front();
            q->second.pop_front();
            return s;
        }
        auto it = scripts.find(endpoint);
        if (it != scripts.end())
            return it->second;
        return std::nullopt;
    }

    // Applies a script; true when it produced the whole answer.
    bool applyScript(const Script &s, httplib::Response &res)
    {
        // The order is delay, gate, then answer, so one script can combine them. When the lab
        // stops during a wait, true is returned with nothing set: the request ends there and its
        // thread can be joined.
        if (s.delayMs > 0 && !sleepUnlessStopping(s.delayMs))
            return true;
        while (s.gate && !s.gate->load()) {
            if (stopping)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (s.dropConnection) {
            // Announces 1024 bytes and fails on the first call for them, so the library gives the
            // connection up with the body missing.
            res.set_content_provider(1024, "application/json",
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
            return true;
        }
        if (s.malformed) {
            res.status = s.httpStatus.value_or(200);
            // Cut off after a key: the status looks like success unless the script sets another,
            // and only the client's parser notices.
            res.set_content("{\"code\": 200, \"message\": ", kJsonContentType);
            return true;
        }
        if (s.httpStatus || s.body) {
            res.status = s.httpStatus.value_or(200);
            res.set_content(s.body ? *s.body : std::string(), s.contentType.c_str());
            return true;
        }
        return false;
    }

    // Addresses are compared without regard to case. The pointer leads into `users` and must not
    // be used after a push_back, which may move the elements.
    const Json *userByEmail(const std::string &email) const
    {
        for (const Json &u : users)
            if (lower(u.value("email", "")) == lower(email))
                return &u;
        return nullptr;
    }

    Json *userByToken(const std::string &token)
    {
        // Goes from token to address and from address to record. The map keeps the address instead
        // of a pointer because the list of users can grow and move. Null when the token is unknown
        // or its address belongs to no user.
        auto it = userTokens.find(token);
        if (it == userTokens.end())
            return nullptr;
        for (Json &u : users)
            if (lower(u.value("email", "")) == lower(it->second))
                return &u;
        return nullptr;
    }

    std::string issueUserToken(const std::string &email)
    {
        // Tokens issued earlier for the same address stay valid, so one customer can be logged in
        // several times. The caller holds the mutex.
        const std::string token = "lab-ut-" + randomHex(24);
        userTokens[token] = email;
        return token;
    }

    Json loginReply(const Json &user)
    {
        // Works on a copy, so the new token does not end up in the stored user. Success is code 0
        // in this reply, where most handlers send 200.
        Json customer = user.value("customer", Json::object());
        customer["email"] = user.value("email", "");
        customer["token_user"] = issueUserToken(user.value("email", ""));
        Json reply = Json::object();
        reply["code"] = 0;
        reply["message"] = "Login effettuato";
        reply["customer"] = customer;
        reply["shippingAddress"] = user.value("shippingAddress", Json::object());
        return reply;
    }

    // -- endpoints ------------------------------------------------------------

    // Called with the mutex held.
    bool tokenRefused(const std::string &endpoint, const Json &body, const Request &request) const
    {
        // auth is what hands tokens out, so it cannot ask for one.
        if (endpoint == "auth" || !options.checkTokens)
            return false;
        // An upload is multipart: its `body` is an empty object here and the token comes as a form
        // part.
        const std::string token =
            endpoint == "uploads" ? partText(request, "access_token") : textOf(body, "access_token");
        return !accessTokens.count(token);
    }

    // Each endpoint's reply, with what the endpoint was sent; called with the
    // lab's lock held.
    using Handler = Json (Impl::*)(const Json &body, const Request &request);

    // Built once, on the first call, and shared by all instances, since it holds only member
    // pointers. A new endpoint needs an entry here, and one in isCatalogueEndpoint if its replies
    // are to be remembered.
    static const std::map<std::string, Handler> &handlers()
    {
        static const std::map<std::string, Handler> table = {
            {"auth", &Impl::auth},
            {"login", &Impl::login},
            {"google_auth", &Impl::googleAuth},
            {"polling_login", &Impl::pollingLogin},
            {"create_new_profile", &Impl::createNewProfile},
            {"resend_activation_mail", &Impl::mailSent},
            {"reset_password", &Impl::mailSent},
            {"reset_email", &Impl::resetEmail},
            {"edit_profile", &Impl::editProfile},
            {"delete_profile", &Impl::deleteProfile},
            {"logout", &Impl::logout},
            {"nations_list", &Impl::nationsList},
            {"municipalities_data", &Impl::municipalitiesData},
            {"get_app_setup", &Impl::appSetup},
            {"get_categories", &Impl::categories},
            {"get_product", &Impl::product},
            {"get_product_design", &Impl::productDesign},
            {"get_elements_design", &Impl::elementsDesign},
            {"get_compatible_products", &Impl::compatibleProducts},
            {"get_client_message", &Impl::clientMessage},
            {"get_quote", &Impl::quote},
            {"get_order_list", &Impl::orderList},
            {"get_orderdetails", &Impl::orderDetails},
            {"get_custom_promotions", &Impl::customPromotions},
            {"set_custom_promotion", &Impl::setCustomPromotion},
            {"insert_into_cart", &Impl::insertIntoCart},
            {"convert_json_to_wxml", &Impl::convertJsonToWxml},
            {"send_data_log", &Impl::acknowledge},
            {"set_stat_app", &Impl::acknowledge},
            {"send_internal_email", &Impl::sendInternalEmail},
            {"uploads", &Impl::upload},
        };
        return table;
    }

    Json handle(const std::string &endpoint, const Json &body, const Request &request)
    {
        std::lock_guard lock(mutex);
        // The token is checked before the name, so an unknown endpoint called with a bad token
        // gets -100 and not -404.
        if (tokenRefused(endpoint, body, request))
            return failure(-100, "Token di accesso scaduto", false);
        const auto it = handlers().find(endpoint);
        if (it == handlers().end())
            return failure(-404, "Endpoint sconosciuto: " + endpoint);
        return (this->*(it->second))(body, request);
    }

    // The demo data, which no reply changes.
    const Json &demo() const { return data; }

    Json auth(const Json &body, const Request &)
    {
        const std::string id = textOf(body, "client_id"), secret = textOf(body, "client_secret");
        // Both texts must have 36 characters even when no client is configured; in that case no
        // further comparison is made. With a configured client they must also equal its id and
        // secret.
        if (id.size() != 36 || secret.size() != 36
            || (!options.clientId.empty() && (id != options.clientId || secret != options.clientSecret)))
            return failure(-1, "Credenziali dell'applicazione non valide");
        const std::string token = "lab-at-" + randomHex(32);
        accessTokens.insert(token);
        return ok({{"expires_in", "3600"}, {"access_token", token}, {"refresh_token", "lab-rt-" + randomHex(16)}});
    }

    Json googleAuth(const Json &body, const Request &)
    {
        const std::string token = textOf(body, "access_token");
        auto it = googlePolled.find(token);
        // The code has to be the one pollingLogin handed out for this same access token. Erasing
        // it below makes a second exchange fail.
        if (it == googlePolled.end() || it->second.empty() || it->second != textOf(body, "google_code"))
            return failure(-1, "Accesso Google non riuscito");
        const Json &profile = demo()["users"].value("google_profile", Json::object());
        // Stored in lower case because login() compares it with the lower-cased address it is
        // sent.
        googleGranted[token] = lower(profile.value("email", ""));
        googlePolled.erase(it);
        return ok({{"expires_in", "3600"},
                   {"access_token", "lab-google-at-" + randomHex(16)},
                   {"refresh_token", "lab-google-rt-" + randomHex(16)},
                   {"user_info", profile}});
    }

    Json pollingLogin(const Json &body, const Request &)
    {
        const std::string token = textOf(body, "access_token");
        const bool apple = textOf(body, "apple_sub") == "APPLE";
        auto &pending = apple ? appleSubjects : googleCodes;
        // A login not yet completed is no error: the reply is 200 with an empty message, and the
        // client asks again.
        auto it = pending.find(token);
        Json reply = Json::object();
        reply["code"] = 200;
        reply["status"] = "ok";
        reply["message"] = it == pending.end() ? std::string() : it->second;
        // Moves the value to the polled map, where googleAuth or login will check it, so the next
        // poll is empty again. The message above is read first because erasing invalidates `it`.
        if (it != pending.end()) {
            (apple ? applePolled : googlePolled)[token] = it->second;
            pending.erase(it);
        }
        return reply;
    }

    Json createNewProfile(const Json &body, const Request &)
    {
        const std::string email = textOf(body, "email");
        if (email.find('@') == std::string::npos)
            return failure(-101, "Indirizzo e-mail non valido");
        if (userByEmail(email))
            return failure(-101, "Esiste già un profilo con questo indirizzo e-mail");
        // The profile starts inactive, so a login with it gets -133. The id follows from the
        // number of users: with 3 of them the new one is 9003. Users are never removed from the
        // list, so these ids do not repeat.
        Json user = {{"email", email},
                     {"password", textOf(body, "password")},
                     {"active", false},
                     {"customer",
                      {{"id", 9000 + static_cast<long long>(users.size())},
                       {"name", ""},
                       {"mailing_list", intOf(body, "mailing_list")}}}};
        users.push_back(user);
        return ok({{"message", "Profilo creato: controlla la tua casella per attivarlo"}});
    }

    Json mailSent(const Json &, const Request &) { return ok({{"message", "Ti abbiamo inviato una e-mail"}}); }

    // The profile requests need a logged-in customer when tokens are checked.
    bool refusedProfileRequest(const Json &body)
    {
        // With token checks off the request passes even without a known customer.
        return !userByToken(textOf(body, "token_user")) && options.checkTokens;
    }

    Json resetEmail(const Json &body, const Request &)
    {
        if (refusedProfileRequest(body))
            return failure(-101, "Utente non autenticato");
        return ok({{"message", "Ti abbiamo inviato una e-mail per confermare il nuovo indirizzo"}});
    }

    Json deleteProfile(const Json &body, const Request &)
    {
        if (refusedProfileRequest(body))
            return failure(-101, "Utente non autenticato");
        // Only acknowledges the request: the user and the tokens stay as they are.
        return ok({{"message", "Richiesta di cancellazione ricevuta"}});
    }

    Json editProfile(const Json &body, const Request &)
    {
        Json *user = userByToken(textOf(body, "token_user"));
        if (!user && options.checkTokens)
            return failure(-101, "Utente non autenticato");
        // Reached only with token checks off: there is no record to change, so the edit is
        // accepted without being stored.
        if (!user)
            return ok({{"message", "Profilo aggiornato"}});
        Json &customer = (*user)["customer"];
        // Copies only the keys that were sent, so a partial edit leaves the other fields alone.
        for (const char *k :
             {"name", "address", "civic", "city", "province", "zip_code", "near", "id_nation", "phone", "vat_number",
              "fiscal_code", "email_pec", "unique_code_fe", "public_administration", "mailing_list"})
            if (body.contains(k))
                customer[k] = body[k];
        // The request calls this field "mobile", the stored customer "gsm".
        if (body.contains("mobile"))
            customer["gsm"] = body["mobile"];
        return ok({{"message", "Profilo aggiornato"}});
    }

    Json logout(const Json &body, const Request &)
    {
        // An unknown token erases nothing and still gets a success reply.
        userTokens.erase(textOf(body, "token_user"));
        return ok();
    }

    Json nationsList(const Json &, const Request &)
    {
        return ok({{"nations", demo()["nations"].value("nations", Json::array())}});
    }

    Json municipalitiesData(const Json &body, const Request &)
    {
        const std::string city = lower(textOf(body, "city")), zip = textOf(body, "zip_code");
        Json found = Json::array();
        for (const Json &m : demo()["municipalities"].value("municipalities", Json::array())) {
            // Both filters are prefixes: "mil" finds "Milano" and "20" finds "20121". An empty
            // filter lets everything pass, so with both empty the whole list is returned.
            const bool cityOk = city.empty() || lower(m.value("city", "")).rfind(city, 0) == 0;
            const bool zipOk = zip.empty() || m.value("zip_code", "").rfind(zip, 0) == 0;
            if (cityOk && zipOk)
                found.push_back(m);
        }
        return ok({{"municipalities", found}});
    }

    Json appSetup(const Json &body, const Request &)
    {
        // A copy, because the offers are taken out and the login state is added. The keys of the
        // offer named in the options are laid over the setup; a name not found among the offers
        // changes nothing.
        Json setup = demo()["setup"];
        const Json offers = setup.value("update_offers", Json::object());
        setup.erase("update_offers");
        if (!options.updateOffer.empty() && offers.contains(options.updateOffer))
            for (auto it = offers[options.updateOffer].begin(); it != offers[options.updateOffer].end(); ++it)
                setup[it.key()] = it.value();
        setup["code"] = 200;
        setup["message"] = "OK";
        // This value depends on the user token, which catalogueKey leaves out, so this endpoint
        // must not join the remembered ones.
        setup["user_is_logged"] = userByToken(textOf(body, "token_user")) ? 1 : 0;
        return setup;
    }

    Json categories(const Json &body, const Request &)
    {
        const Json &d = demo();
        const long long id = intOf(body, "id");
        // A missing or zero id asks for the root list. With get_two_level set to 1, each root also
        // gets its own children, looked up in "nodes" under its id written as text.
        if (id == 0) {
            Json roots = d["categories"].value("root", Json::array());
            if (intOf(body, "get_two_level") == 1)
                for (Json &c : roots) {
                    const Json &node = d["categories"]["nodes"].value(std::to_string(c.value("id", 0)), Json::object());
                    c["categories"] = node.value("categories", Json::array());
                }
            return ok({{"categories", roots}});
        }
        // An unknown category is not refused: the reply is a success without the two lists. The
        // categories file has to contain "nodes", since operator[] on constant data needs the key.
        const Json &node = d["categories"]["nodes"].value(std::to_string(id), Json::object());
        Json reply = ok();
        if (node.contains("categories"))
            reply["categories"] = node["categories"];
        if (node.contains("products"))
            reply["products"] = node["products"];
        return reply;
    }

    // The demo record under `key` of `table`, its keys beside the reply's.
    Json record(const char *table, const std::string &key, const char *missing)
    {
        const Json &d = demo();
        if (!d[table].contains(key))
            return failure(-101, missing);
        // The record's keys are laid over the success reply, so a "message" or "code" in the demo
        // data would replace the default one.
        Json reply = ok();
        for (auto it = d[table][key].begin(); it != d[table][key].end(); ++it)
            reply[it.key()] = it.value();
        return reply;
    }

    Json product(const Json &body, const Request &)
    {
        return record("products", std::to_string(intOf(body, "id")), "Prodotto non disponibile");
    }

    Json productDesign(const Json &body, const Request &)
    {
        const std::string key = std::to_string(intOf(body, "id"));
        Json reply = record("product_designs", key, "Design del prodotto non disponibile");
        // Sends the client's own choice back as the selected one. Testing the key again keeps it
        // off the reply for a missing design.
        if (demo()["product_designs"].contains(key) && body.contains("fashion_data") && body["fashion_data"].is_array())
            reply["fashion_data_selected"] = body["fashion_data"];
        return reply;
    }

    Json elementsDesign(const Json &body, const Request &)
    {
        const std::string key = std::to_string(intOf(body, "id_design_type"));
        // An unknown type gives an empty list and not a failure.
        return ok({{"item_list", demo()["design_elements"].value(key, Json::array())}});
    }

    Json compatibleProducts(const Json &body, const Request &)
    {
        const std::string key = std::to_string(intOf(body, "product_type"));
        return ok({{"products", demo()["compatible_products"].value(key, Json::array())}});
    }

    Json clientMessage(const Json &, const Request &)
    {
        Json reply = Json::object();
        // Success is code 1 in this reply, not 200.
        reply["code"] = 1;
        reply["message"] = "OK";
        reply["messages"] = demo()["messages"].value("messages", Json::array());
        return reply;
    }

    Json orderList(const Json &body, const Request &)
    {
        if (!userByToken(textOf(body, "token_user")) && options.checkTokens)
            return failure(-101, "Utente non autenticato");
        return ok({{"orders", demo()["orders"].value("orders", Json::array())}});
    }

    Json orderDetails(const Json &body, const Request &)
    {
        if (!userByToken(textOf(body, "token_user")) && options.checkTokens)
            return failure(-101, "Utente non autenticato");
        // The id is read as text: one sent as a JSON number comes out empty and is looked up as
        // such.
        const std::string key = textOf(body, "id");
        // value() returns a copy, which the constant reference keeps alive to the end of the
        // method.
        const Json &details = demo()["orders"].value("details", Json::object());
        if (!details.contains(key))
            return failure(-1, "Ordine non trovato", false);
        Json reply = ok();
        for (auto it = details[key].begin(); it != details[key].end(); ++it)
            reply[it.key()] = it.value();
        return reply;
    }

    Json customPromotions(const Json &, const Request &)
    {
        return ok({{"promotions", demo()["promotions"].value("promotions", Json::array())}});
    }

    Json setCustomPromotion(const Json &body, const Request &)
    {
        const std::string code = textOf(body, "promotion_code");
        // The code must match exactly, case included. Nothing is stored, so quote() does not
        // change its prices afterwards.
        for (const Json &p : demo()["promotions"].value("codes", Json::array()))
            if (p.value("code", "") == code)
                return ok({{"message", p.value("message", "Promozione attivata")}});
        return failure(-1, "Codice promozionale non valido");
    }

    Json insertIntoCart(const Json &body, const Request &)
    {
        if (!userByToken(textOf(body, "token_user")) && options.checkTokens)
            return failure(-101, "Utente non autenticato");
        const long long id = nextCart++;
        // The cart page looks the list up again under this number, which is the last part of the
        // link.
        carts[id] = body.value("preorder_list", Json::array());
        return ok({{"browser_link", baseUrl() + "/shop/cart/" + std::to_string(id)}});
    }

    Json convertJsonToWxml(const Json &body, const Request &)
    {
        if (!body.contains("project_composer_model") || !body["project_composer_model"].is_object())
            return failure(-1, "Progetto mancante");
        // Only an id and a path are made up; the project itself is neither converted nor kept.
        const long long id = nextUploadId++;
        return ok({{"wxml_path", "/wxml/" + std::to_string(id) + ".wxml"}, {"wxml_id_photo", id}});
    }

    Json acknowledge(const Json &, const Request &) { return ok(); }

    Json sendInternalEmail(const Json &body, const Request &)
    {
        if (textOf(body, "email_from").find('@') == std::string::npos)
            return failure(-1, "Indirizzo del mittente non valido", false);
        return ok({{"message", "Messaggio inviato"}});
    }

    static std::string partText(const Request &request, const char *name)
    {
        const Part *p = request.part(name);
        // A file sent under the name counts as absent, so a field cannot be filled by a file's
        // first bytes.
        return p && !p->isFile ? p->content : std::string();
    }

    Json login(const Json &body, const Request &)
    {
        const std::string email = textOf(body, "email");
        // The first of three uses of this endpoint: a question whether an address has an account.
        // The result is 1 for yes, 0 for no and -1 for an address without "@"; no password is
        // looked at.
        if (intOf(body, "check_email_exists") == 1) {
            Json reply = ok();
            const bool valid = email.find('@') != std::string::npos;
            reply["i_esito"] = !valid ? -1 : userByEmail(email) ? 1 : 0;
            reply["s_esito"] = !valid ? "E-mail non valida"
                : userByEmail(email)  ? "Account esistente"
                                      : "Nessun account";
            reply["stato_db"] = 1;
            return reply;
        }
        const Json *user = nullptr;
        // An external login carries no password; it rests on what was polled or granted earlier
        // for the same access token.
        if (textOf(body, "login_type") == "50") {
            const std::string token = textOf(body, "access_token");
            const std::string apple = textOf(body, "user_id_apple");
            auto polled = applePolled.find(token);
            auto granted = googleGranted.find(token);
            // An Apple id in the request decides the branch, even if the token also has a Google
            // grant. The Apple login always leads to the one demo user named by "apple_email".
            if (!apple.empty()) {
                if (polled != applePolled.end() && polled->second == apple) {
                    user = userByEmail(data["users"].value("apple_email", ""));
                    applePolled.erase(polled);
                }
            } else if (granted != googleGranted.end() && granted->second == lower(email)) {
                // Erased at once, so the same grant cannot log in twice.
                googleGranted.erase(granted);
                user = userByEmail(email);
                if (!user) {
                    // The first Google login creates the account, active from the start, unlike
                    // one made by createNewProfile.
                    Json created = {
                        {"email", email},
                        {"password", ""},
                        {"active", true},
                        {"customer",
                         {{"id", 9000 + static_cast<long long>(users.size())}, {"name", textOf(body, "name")}}}};
                    users.push_back(created);
                    // Taken after push_back, which may have moved the elements.
                    user = &users.back();
                }
            }
            if (!user)
                return failure(-1, "Accesso esterno non autorizzato", false);
        } else {
            user = userByEmail(email);
            // An unknown address and a wrong password get the same reply, so the client cannot
            // tell them apart.
            if (!user || user->value("password", "") != textOf(body, "password"))
                return failure(-1, "E-mail o password non corretti", false);
        }
        // Comes after the identity check, so the inactive state is told only to someone who passed
        // it. A user without the key counts as active.
        if (!user->value("active", true)) {
            Json reply = Json::object();
            reply["code"] = -133;
            reply["message"] = "Il tuo account non è ancora attivo.";
            reply["kv_value"] = user->value("email", "");
            return reply;
        }
        return loginReply(*user);
    }

    Json quote(const Json &body, const Request &)
    {
        const Json &prices = data["prices"];
        Json lines = Json::array();
        double total = 0;
        for (const Json &line : body.value("quote_details", Json::array())) {
            const long long id = intOf(line, "id_product");
            // At least one copy and no negative pages, so odd counts cannot make a line free or
            // negative.
            const long long copies = std::max(1LL, intOf(line, "number_of_copies", 1));
            const long long pages = std::max(0LL, intOf(line, "number_of_pages", 0));
            // Takes the product's own price, else the "default" entry, else an empty object, for
            // which the next line uses a base of 10 and nothing per page.
            const Json &p = prices.value(std::to_string(id), prices.value("default", Json::object()));
            // For example, base 12, 0.5 per page, 20 pages and 2 copies give (12 + 10) * 2 = 44,
            // written "€ 44,00".
            const double price = (p.value("base", 10.0) + p.value("per_page", 0.0) * double(pages)) * double(copies);
            total += price;
            Json detail = Json::object();
            detail["id_product"] = id;
            detail["description"] = p.value("description", "Prodotto " + std::to_string(id));
            detail["number_of_copies"] = copies;
            detail["product_price"] = euro(price);
            detail["products_price"] = euro(price);
            detail["product_price_discount"] = euro(price);
            detail["child_details"] = Json::array();
            lines.push_back(detail);
        }
        // An empty quote has no shipping. From a total of 50 on, 10% is taken off the products but
        // not the shipping: a total of 60 gives a net of 54, a discount of 6 and, with 6.90 for
        // shipping, 60.90 to pay.
        const double shipping = total > 0 ? 6.9 : 0.0;
        const bool discounted = total >= 50.0;
        const double net = discounted ? total * 0.9 : total;
        Json reply = ok();
        reply["products_details"] = lines;
        reply["shipments"] = Json::array({{{"description", "Corriere espresso"}, {"value", euro(shipping)}},
                                          {{"description", "Ritiro in negozio"}, {"value", euro(0)}}});
        if (discounted)
            reply["discount"] = "10%";
        reply["total_gift_discount"] = euro(0);
        reply["total_net_discount"] = euro(total - net);
        reply["products_price"] = euro(total);
        reply["product_price_discount"] = euro(net);
        reply["product_price"] = euro(total);
        reply["shipping_price"] = euro(shipping);
        reply["promotion_code_message"] = "";
        reply["product_price_discount_shipping"] = euro(net + shipping);
        // The first line's product stands for the whole quote; 0 when there are no lines.
        reply["id_product"] = lines.empty() ? 0 : lines[0]["id_product"].get<long long>();
        reply["voucher_code_response"] = 0;
        // The amount to pay as a number, rounded to cents: 60.9 becomes 6090.5, is cut to 6090 and
        // divided back to 60.9.
        reply["double_product_price_discount_shipping"] = double(int((net + shipping) * 100 + 0.5)) / 100.0 + 0.0;
        return reply;
    }

    Json upload(const Json &, const Request &request)
    {
        // Only asks that the token was issued; whether its address still belongs to a user is not
        // looked at.
        if (options.checkTokens && !userTokens.count(partText(request, "token_user")))
            return failure(-202, "Devi effettuare il login", false);
        const std::string md5 = partText(request, "MD5");
        const Part *file = request.part("file");
        // Without a file the request asks whether the content is already known, so a client can
        // skip sending it again.
        if (!file || !file->isFile) {
            auto it = uploads.find(md5);
            if (it == uploads.end())
                return failure(-1, "File non presente", false);
            return ok({{"id", it->second}});
        }
        // Compares the client's text with the digest of the bytes received. hex() writes lower
        // case, so the client must too.
        if (file->md5 != md5)
            return failure(-1, "MD5 non corrispondente al file ricevuto", false);
        // The same content sent twice keeps its first id. onApi has already put the file in place
        // under its digest; this entry is what makes uploadedFile() report it.
        auto it = uploads.find(md5);
        if (it == uploads.end())
            it = uploads.emplace(md5, nextUploadId++).first;
        return ok({{"id", it->second}});
    }

    // -- request intake -------------------------------------------------------

    void onApi(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
    {
        Request rec;
        rec.method = req.method;
        rec.path = req.path;
        rec.endpoint = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        for (const auto &[k, v] : req.headers)
            rec.headers.emplace(k, v);

        if (req.is_multipart_form_data()) {
            // The digest, the stream and the temporary path belong to the file part now being
            // read; both callbacks below work on them.
            std::unique_ptr<Md5> md5;
            std::ofstream out;
            fs::path tmp;
            reader(
                [&](const httplib::MultipartFormData &header) {
                    // The start of a part is the only sign that the one before it has ended, so
                    // its digest is finished here, before push_back makes another part the last.
                    if (md5 && !rec.parts.empty())
                        rec.parts.back().md5 = md5->hex();
                    md5.reset();
                    out.close();
                    Part p;
                    p.name = header.name;
                    p.filename = header.filename;
                    p.contentType = header.content_type;
                    p.isFile = !header.filename.empty();
                    if (p.isFile) {
                        md5 = std::make_unique<Md5>();
                        // The final name is the digest, known only at the end. The random name
                        // keeps parallel uploads apart, and the same directory keeps the later
                        // rename within one file system.
                        tmp = fs::path(options.uploadDir) / ("incoming-" + randomHex(12));
                        out.open(tmp, std::ios::binary);
                    }
                    rec.parts.push_back(p);
                    return true;
                },
                [&](const char *data, size_t len) {
                    if (rec.parts.empty())
                        return true;
                    Part &p = rec.parts.back();
                    p.size += len;
                    if (p.isFile) {
                        // Hashed and written piece by piece, so a large file is never held in
                        // memory.
                        md5->add(data, len);
                        out.write(data, std::streamsize(len));
                        // Keeps only the beginning of the file for inspection: with a limit of 16
                        // and 10 bytes held, a piece of 100 adds 6.
                        if (p.content.size() < options.fileHeadBytes)
                            p.content.append(data, std::min(len, options.fileHeadBytes - p.content.size()));
                    } else if (p.content.size() < 1 << 20) {
                        // A text field stops growing once it has reached 1 MiB; the piece that
                        // crosses the limit is still added whole.
                        p.content.append(data, len);
                    }
                    return true;
                });
            // No header follows the last part, so its digest is finished here. Closing the stream
            // flushes the file before it is renamed.
            if (md5 && !rec.parts.empty())
                rec.parts.back().md5 = md5->hex();
            out.close();
            if (!tmp.empty()) {
                const Part *file = rec.part("file");
                std::error_code ec;
                // A file sent as "file" is kept under its digest, so equal content lands on the
                // same name; one sent under another name is deleted. The error code keeps a failed
                // move from throwing.
                if (file && file->isFile && !file->md5.empty())
                    fs::rename(tmp, fs::path(options.uploadDir) / file->md5, ec);
                else
                    fs::remove(tmp, ec);
            }
        } else {
            reader([&](const char *data, size_t len) {
                rec.body.append(data, len);
                return true;
            });
        }
        {
            // Logged before scripts and parsing, so requests that are scripted, dropped or
            // malformed can be inspected too.
            std::lock_guard lock(mutex);
            log.push_back(rec);
        }
        // Runs without the mutex, because a script may sleep or wait for its gate, and other
        // requests and the test itself must get on meanwhile.
        if (auto s = takeScript(rec.endpoint); s && applyScript(*s, res))
            return;
        Json body = Json::object();
        // A multipart request leaves `body` an empty object; its handler reads the parts from
        // `rec`.
        if (!req.is_multipart_form_data()) {
            try {
                body = Json::parse(rec.body);
            } catch (const std::exception &) {
                res.status = 400;
                res.set_content("{\"code\": -400, \"message\": \"Corpo della richiesta non valido\"}",
                                kJsonContentType);
                return;
            }
        }
        if (const std::optional<std::string> built = catalogueReply(rec.endpoint, body, rec)) {
            res.set_content(*built, kJsonContentType);
            return;
        }
        const Json reply = handle(rec.endpoint, body, rec);
        // Only an unknown endpoint becomes an HTTP error. Other refusals by handlers travel with
        // status 200 and their code in the body.
        if (reply.value("code", 0) == -404)
            res.status = 404;
        // The reply is a copy of its own, so it can be serialised after handle() has released the
        // mutex.
        const std::string text = serve(reply);
        rememberCatalogueReply(rec.endpoint, body, reply, text);
        res.set_content(text, kJsonContentType);
    }

    // The demo catalogue's replies depend on the request's parameters alone:
    // each is serialised once, so that a client measured against the lab
    // does not wait for the lab's own serialising.
    static bool isCatalogueEndpoint(const std::string &endpoint)
    {
        // An endpoint belongs here only if its reply depends neither on the customer nor on state
        // that changes; otherwise one customer's reply would be served to the next.
        return endpoint == "get_categories" || endpoint == "get_product" || endpoint == "get_product_design"
            || endpoint == "get_elements_design" || endpoint == "get_compatible_products"
            || endpoint == "get_client_message" || endpoint == "nations_list";
    }

    static std::string catalogueKey(const std::string &endpoint, const Json &body)
    {
        // Tokens differ from login to login and would keep equal requests from matching, so they
        // are left out. An endpoint name cannot contain a line break, so the separator keeps name
        // and parameters apart.
        Json params = body.is_object() ? body : Json::object();
        for (const char *credential : {"access_token", "token_user", "client_version"})
            params.erase(credential);
        return endpoint + '\n' + params.dump();
    }

    std::optional<std::string> catalogueReply(const std::string &endpoint, const Json &body, const Request &request)
    {
        if (!isCatalogueEndpoint(endpoint))
            return std::nullopt;
        std::lock_guard lock(mutex);
        // A remembered reply bypasses handle(), so the token is checked here as well. Returning
        // nothing sends the request on to handle(), which words the refusal.
        if (tokenRefused(endpoint, body, request))
            return std::nullopt;
        auto it = builtReplies.find(catalogueKey(endpoint, body));
        if (it == builtReplies.end())
            return std::nullopt;
        return it->second;
    }

    void rememberCatalogueReply(const std::string &endpoint, const Json &body, const Json &reply, const std::string &text)
    {
        const int code = reply.value("code", 0);
        // The key holds no token, so a remembered -100 would also meet clients with a valid one. A
        // missing product (-101) is remembered, since the demo data does not change. Two requests
        // building the same reply at once just store the same text twice.
        if (!isCatalogueEndpoint(endpoint) || code == -100 || code == -404)
            return;
        std::lock_guard lock(mutex);
        builtReplies[catalogueKey(endpoint, body)] = text;
    }

    static std::string htmlEscape(const std::string &text)
    {
        // Goes character by character, so an "&" that it writes itself is not escaped again: a
        // quote becomes "&quot;" and stays so.
        std::string out;
        for (const char c : text) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
            }
        }
        return out;
    }

    static std::string page(const std::string &title, const std::string &text)
    {
        // Both texts go into the page as HTML, so a caller must pass anything taken from a request
        // through htmlEscape first.
        return "<!DOCTYPE html><html lang=\"it\"><head><meta charset=\"utf-8\"><title>" + title
            + "</title></head><body style=\"font-family:sans-serif;margin:3em\"><h1>" + title + "</h1><p>" + text
            + "</p><p><small>Laboratorio dimostrativo locale di Kelvora Studio: nessun ordine "
              "reale.</small></p></body></html>";
    }

    void routes()
    {
        // The form with a content reader leaves the body unread, so that onApi can stream uploads
        // to disk.
        server.Post(R"(/api/([A-Za-z0-9_]+))",
                    [this](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
                        onApi(req, res, reader);
                    });
        // The whole rest of the path is the picture's name: "/image/editor/heart.png" asks for
        // "editor/heart.png". One script name, "image", covers all pictures.
        server.Get(R"(/image/(.+\.png))", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            if (auto s = takeScript("image"); s && applyScript(*s, res))
                return;
            res.set_content(DemoImages::pictureFor(req.matches[1]), "image/png");
        });
        for (const bool apple : {false, true}) {
            const std::string path =
                apple ? "/Services/apple_signin/login_apple.aspx" : "/Services/google_auth/get_auth.aspx";
            const std::string provider = apple ? "Apple" : "Google";
            // Captured by value, because the route outlives this round of the loop.
            server.Get(path, [this, apple, path, provider](const httplib::Request &req, httplib::Response &res) {
                record(req);
                const std::string token = req.get_param_value("tk");
                {
                    // The lock covers only the token check and the entry; the page is built after
                    // its release.
                    std::lock_guard lock(mutex);
                    if (!accessTokens.count(token) && options.checkTokens) {
                        res.set_content(page("Accesso non riuscito", "Il collegamento non è valido."),
                                        "text/html; charset=utf-8");
                        return;
                    }
                    // From here on completeExternal accepts the token. Opening the page again just
                    // sets the same entry once more.
                    pagesReached[token] = apple;
                }
                // The stand-in of the provider's consent: one button that
                // completes the login for the token the page was opened with.
                res.set_content(page("Accedi con " + provider,
                                     "<form method=\"post\" action=\"" + path
                                         + "\"><input type=\"hidden\" name=\"tk\" value=\"" + htmlEscape(token)
                                         + "\"><button type=\"submit\" style=\"font-size:1.2em;padding:.6em 1.4em\">"
                                         + "Completa l'accesso con " + provider + "</button></form>"),
                                "text/html; charset=utf-8");
            });
            server.Post(path, [this, provider](const httplib::Request &req, httplib::Response &res) {
                record(req);
                // Fails when the page was never opened with this token or has already been
                // completed.
                if (!completeExternal(req.get_param_value("tk"))) {
                    res.set_content(page("Accesso non riuscito", "Apri di nuovo la pagina da Kelvora Studio."),
                                    "text/html; charset=utf-8");
                    return;
                }
                res.set_content(page("Accesso con " + provider + " completato", "Puoi tornare a Kelvora Studio."),
                                "text/html; charset=utf-8");
            });
        }
        server.Get(R"(/shop/cart/(\d+))", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            size_t lines = 0;
            {
                // The count is taken out under the lock, so the page can be written without it.
                std::lock_guard lock(mutex);
                auto it = carts.find(std::stoll(req.matches[1]));
                if (it == carts.end()) {
                    res.status = 404;
                    res.set_content(page("Carrello non trovato", "Questo carrello non esiste."),
                                    "text/html; charset=utf-8");
                    return;
                }
                lines = it->second.size();
            }
            res.set_content(page("Il tuo carrello",
                                 "Righe nel carrello: " + std::to_string(lines)
                                     + ". Qui il negozio reale chiederebbe il pagamento."),
                            "text/html; charset=utf-8");
        });
        // The pattern allows no slash, so it does not catch the cart links.
        server.Get(R"(/shop/([A-Za-z0-9_-]+))", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_content(page("Offerte", "Le offerte del laboratorio dimostrativo."), "text/html; charset=utf-8");
        });
        // Not logged, so a client that probes for readiness leaves no trace in requests().
        server.Get("/health",
                   [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    }

    // Completes the page reached with `token`; false when none was.
    bool completeExternal(const std::string &token)
    {
        std::lock_guard lock(mutex);
        auto it = pagesReached.find(token);
        // Without token checks a page can be opened with no token at all; such an entry is never
        // completed.
        if (token.empty() || it == pagesReached.end())
            return false;
        // Puts the result where pollingLogin looks for it. Erasing the page's entry below makes
        // each opening good for one completion.
        if (it->second)
            appleSubjects[token] = "lab-apple-sub-" + randomHex(12);
        else
            googleCodes[token] = "lab-google-code-" + randomHex(12);
        pagesReached.erase(it);
        return true;
    }

    void record(const httplib::Request &req)
    {
        // Leaves the endpoint empty, so pictures and pages appear in requests() but not under an
        // API name in requestsTo().
        Request rec;
        rec.method = req.method;
        rec.path = req.path;
        for (const auto &[k, v] : req.headers)
            rec.headers.emplace(k, v);
        std::lock_guard lock(mutex);
        log.push_back(std::move(rec));
    }
};

// ---------------------------------------------------------------------------

FakeLab::FakeLab() : FakeLab(Options{})
{ }

FakeLab::FakeLab(Options options) : d(std::make_unique<Impl>())
{
    // Falls back to the directory set at build time. Nothing is read or opened before start().
    if (options.dataDir.empty())
        options.dataDir = KV_FAKELAB_DATA_DIR;
    d->options = std::move(options);
}

FakeLab::~FakeLab()
{
    // Comes first, because a request still being served could write into the directory that is
    // removed next.
    stop();
    if (d->ownUploadDir) {
        std::error_code ec;
        fs::remove_all(d->options.uploadDir, ec);
    }
}

bool FakeLab::start(int port)
{
    if (d->options.uploadDir.empty()) {
        // The random part keeps labs that run side by side from sharing uploads.
        d->options.uploadDir = (fs::temp_directory_path() / ("fakelab-uploads-" + randomHex(12))).string();
        d->ownUploadDir = true;
    }
    std::error_code ec;
    fs::create_directories(d->options.uploadDir, ec);
    // Data and routes are complete before the server thread exists; after that neither changes.
    d->loadData();
    d->routes();
    d->server.set_tcp_nodelay(d->options.tcpNoDelay);
    // Binding happens here and not in the thread, so port() and baseUrl() are right as soon as
    // start() returns. Port 0 lets the system choose; a failure leaves a negative port.
    if (port == 0)
        d->port = d->server.bind_to_any_port("127.0.0.1");
    else
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (d->port <= 0)
        return false;
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // A stop() that comes before the accept loop runs would be lost and the
    // join would wait for ever, so start() returns only once it runs.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d->server.is_running();
}

void FakeLab::stop()
{
    // The order matters: the flag frees requests waiting in scripts, the server then stops
    // accepting, idle connections are cut, and only then can the join end quickly. A second call,
    // such as the destructor's after an explicit stop(), finds no thread to join and does nothing
    // more.
    d->stopping = true;
    if (d->thread.joinable()) {
        d->server.stop();
        dropAcceptedConnections("127.0.0.1", d->port);
        d->thread.join();
    }
}

int FakeLab::port() const
{
    return d->port;
}

std::string FakeLab::baseUrl() const
{
    return d->baseUrl();
}

void FakeLab::script(const std::string &endpoint, const Script &script)
{
    std::lock_guard lock(d->mutex);
    // Replaces an earlier standing script for the endpoint and stays until clearScripts().
    d->scripts[endpoint] = script;
}

void FakeLab::scriptOnce(const std::string &endpoint, const Script &script)
{
    std::lock_guard lock(d->mutex);
    // Two calls with a 503 make the next two requests fail; the third gets the standing script, if
    // there is one, or the usual reply.
    d->onceScripts[endpoint].push_back(script);
}

void FakeLab::clearScripts()
{
    std::lock_guard lock(d->mutex);
    // A request that has already taken its script holds a copy and carries on with it.
    d->scripts.clear();
    d->onceScripts.clear();
}

std::vector<FakeLab::Request> FakeLab::requests() const
{
    std::lock_guard lock(d->mutex);
    // Returns a copy, so the caller can read it while server threads go on adding requests.
    return d->log;
}

std::vector<FakeLab::Request> FakeLab::requestsTo(const std::string &endpoint) const
{
    std::lock_guard lock(d->mutex);
    std::vector<Request> out;
    for (const Request &r : d->log)
        if (r.endpoint == endpoint)
            out.push_back(r);
    return out;
}

void FakeLab::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
}

bool FakeLab::completeExternalLogin(const std::string &accessToken)
{
    return d->completeExternal(accessToken);
}

void FakeLab::issueAccessToken(const std::string &token)
{
    std::lock_guard lock(d->mutex);
    // Makes a token valid without a call to auth.
    d->accessTokens.insert(token);
}

void FakeLab::issueUserToken(const std::string &token, const std::string &email)
{
    std::lock_guard lock(d->mutex);
    // An empty address picks the first active user; once `owner` is filled the loop changes
    // nothing. A given address is not checked against the users: with an unknown one, uploads
    // accept the token but requests that need the customer's record do not.
    std::string owner = email;
    for (const Json &u : d->users)
        if (owner.empty() && u.value("active", true))
            owner = u.value("email", "");
    d->userTokens[token] = owner;
}

std::string FakeLab::demoUserToken()
{
    std::lock_guard lock(d->mutex);
    // Logs in the first active demo user; the result is empty when there is none. The inner method
    // does not lock, so it can be called with the mutex held.
    for (const Json &u : d->users)
        if (u.value("active", true))
            return d->issueUserToken(u.value("email", ""));
    return {};
}

std::string FakeLab::uploadedFile(const std::string &md5) const
{
    std::lock_guard lock(d->mutex);
    // Files lie on disk before their upload is accepted, so the answer depends on the registered
    // uploads and not on the directory.
    if (!d->uploads.count(md5))
        return {};
    return (fs::path(d->options.uploadDir) / md5).string();
}
