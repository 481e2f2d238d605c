/*
 * Drives an in-process HTTP backend through a real httplib client and checks how it records
 * requests, applies scripted faults, guards tokens and answers the catalogue, login, upload, cart
 * and quotation calls. Most tests get a token from authenticate() and send it in later JSON bodies
 * through call(), which insists on HTTP 200. post() returns the raw result where the status, a
 * broken body or a lost connection is the point. The lab keeps state between calls, so the order
 * of requests inside a test is often part of what is being checked.
 */
#include "FakeLab.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

using Json = FakeLab::Json;

namespace {

// A new fixture object is built for each test. Members are destroyed in reverse order, so the
// client goes away before the lab it is connected to.
class FakeLabTest : public ::testing::Test {
protected:
    FakeLab lab;
    std::unique_ptr<httplib::Client> client;

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, and the port is read only after
        // the start has succeeded.
        ASSERT_TRUE(lab.start());
        client = std::make_unique<httplib::Client>("127.0.0.1", lab.port());
        // The five seconds bound a hanging reply and must stay well above the 150 ms delay
        // scripted in ScriptedFaults.
        client->set_read_timeout(5, 0);
    }

    // Takes the bare endpoint name and adds the /api/ prefix. A transport failure comes back as a
    // false Result, so callers test it before reading the reply.
    httplib::Result post(const std::string &endpoint, const Json &body)
    {
        return client->Post(("/api/" + endpoint).c_str(), body.dump(), "application/json");
    }

    // HTTP 200 is expected even for refusals, because the lab reports those in the JSON field
    // "code". Parsing throws on a body that is not JSON, so malformed answers must go through
    // post() instead.
    Json call(const std::string &endpoint, const Json &body)
    {
        auto res = post(endpoint, body);
        EXPECT_TRUE(res);
        // EXPECT_TRUE has already recorded the failure; this return only avoids dereferencing a
        // missing response.
        if (!res)
            return Json();
        EXPECT_EQ(res->status, 200) << endpoint;
        return Json::parse(res->body);
    }

    std::string authenticate()
    {
        const Json reply = call("auth",
                                {{"client_id", "0demo000-0000-4000-8000-000000000001"},
                                 {"client_secret", "0demo000-0000-4000-8000-000000000002"},
                                 {"device_serial_number", "o"},
                                 {"device_model_os", "Kelvora Studio"}});
        // An object without the key yields an empty string instead of an exception, which lets a
        // caller check the token with empty().
        return reply.value("access_token", "");
    }
};

} // namespace

TEST_F(FakeLabTest, RecordsEveryRequestAsReceived)
{
    // Kept as literal text so the recorded body can be compared byte for byte, without a JSON
    // library reordering it.
    const std::string raw = R"({"access_token":"x","id":0})";
    client->Post("/api/get_categories", {{"X-Probe", "1"}}, raw, "application/json");
    client->Get("/image/catalog/a.png");
    const auto requests = lab.requests();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].endpoint, "get_categories");
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, raw);
    // Sent as X-Probe and looked up in lower case: the lookup must ignore case.
    EXPECT_EQ(requests[0].header("x-probe"), "1");
    EXPECT_EQ(requests[1].path, "/image/catalog/a.png");
    lab.clearRequests();
    EXPECT_TRUE(lab.requests().empty());
}

TEST_F(FakeLabTest, ScriptedFaults)
{
    const std::string token = authenticate();
    // The same body serves each step, so a different answer can come only from the script.
    const Json body = {{"access_token", token}};

    // This script replaces both the HTTP status and the body, hence post(): call() would count the
    // 503 as a failure.
    lab.scriptOnce("nations_list", FakeLab::Script::status(503, "busy"));
    auto res = post("nations_list", body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(res->body, "busy");
    // One-shot scripts are used once, then the normal answer returns.
    EXPECT_EQ(call("nations_list", body)["code"], 200);

    lab.scriptOnce("nations_list", FakeLab::Script::malformedBody());
    res = post("nations_list", body);
    ASSERT_TRUE(res);
    // accept() only validates the text, so a broken body gives false rather than an exception.
    EXPECT_FALSE(Json::accept(res->body));

    // Here HTTP stays at 200 and only the JSON changes, which is how the lab's own refusals look.
    lab.scriptOnce("nations_list", FakeLab::Script::reply({{"code", -110}}));
    EXPECT_EQ(call("nations_list", body)["code"], -110);

    // A delayed request still gets its normal answer. The clock is read before sending and is
    // monotonic, so the measured time covers the whole 150 ms.
    lab.script("nations_list", FakeLab::Script::delay(150));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(call("nations_list", body)["code"], 200);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
    lab.clearScripts();
}

TEST_F(FakeLabTest, DroppedConnectionGivesNoCompleteAnswer)
{
    lab.scriptOnce("nations_list", FakeLab::Script::drop());
    // authenticate() runs after the fault is queued, but it calls "auth", so the drop is still
    // waiting for "nations_list".
    auto res = post("nations_list", {{"access_token", authenticate()}});
    // Either outcome of a cut connection is accepted: no result, or a body shorter than 1024
    // bytes.
    EXPECT_TRUE(!res || res->body.size() < 1024);
}

TEST_F(FakeLabTest, UnknownAccessTokensHaveExpired)
{
    // An unknown token is refused with code -100 inside an HTTP 200 reply.
    EXPECT_EQ(call("get_categories", {{"access_token", "made-up"}, {"id", 0}})["code"], -100);
    const std::string token = authenticate();
    ASSERT_FALSE(token.empty());
    const Json tree =
        call("get_categories", {{"access_token", token}, {"id", 0}, {"client_version", "15"}, {"get_two_level", 1}});
    ASSERT_TRUE(tree["categories"].is_array());
    EXPECT_GE(tree["categories"].size(), 3u);
    // The image addresses point at this lab, which serves PNG pictures.
    const std::string image = tree["categories"][1]["categories"][0]["image_url"];
    // rfind() with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(image.rfind(lab.baseUrl() + "/image/", 0), 0u);
    auto png = client->Get(image.substr(lab.baseUrl().size()).c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    // A PNG file begins with one non-text byte followed by the letters PNG, hence offset 1.
    EXPECT_EQ(png->body.substr(1, 3), "PNG");
}

// A client measured against the lab waits for neither its compressing nor
// its serialising nor its drawing: replies come as built, uncompressed, and
// a reply kept for the catalogue still asks for a valid token.
TEST_F(FakeLabTest, CatalogueRepliesAreKeptAndSentUncompressed)
{
    const std::string token = authenticate();
    const httplib::Headers gzip{{"Accept-Encoding", "gzip, deflate"}};
    // Serialised once, so both posts carry identical bytes.
    const std::string body = Json{{"access_token", token}, {"id", 0}, {"get_two_level", 1}}.dump();
    auto first = client->Post("/api/get_categories", gzip, body, "application/json");
    auto again = client->Post("/api/get_categories", gzip, body, "application/json");
    ASSERT_TRUE(first && again);
    EXPECT_FALSE(first->has_header("Content-Encoding"));
    EXPECT_EQ(Json::parse(first->body)["code"], 200);
    EXPECT_EQ(again->body, first->body);
    // The same question is asked with a bad token after a good one was answered: the token check
    // must come before any kept reply.
    EXPECT_EQ(call("get_categories", {{"access_token", "made-up"}, {"id", 0}, {"get_two_level", 1}})["code"], -100);
    // Leaving out get_two_level must give a different answer, so a kept reply may not serve other
    // parameters. Both sides are parsed and dumped again, which removes formatting differences.
    EXPECT_NE(call("get_categories", {{"access_token", token}, {"id", 0}}).dump(), Json::parse(first->body).dump());

    auto png = client->Get("/image/catalog/same.png");
    auto png2 = client->Get("/image/catalog/same.png");
    ASSERT_TRUE(png && png2);
    EXPECT_EQ(png2->body, png->body);
}

// The order is page, completion, poll, exchange, login. Each stage is also tried with the wrong
// token or provider before the right one, which shows that a refusal does not use up the grant.
TEST_F(FakeLabTest, ExternalLoginIsGrantedOnlyToThePolledToken)
{
    const std::string mine = authenticate(), other = authenticate();
    // The apple_sub field picks the provider being polled: "APPLE" for Apple, empty for Google. An
    // empty message means there is nothing to collect.
    const auto poll = [&](const std::string &token, const std::string &provider) {
        return call("polling_login",
                    {{"access_token", token}, {"polling_mode", 1000}, {"apple_sub", provider}})["message"]
            .get<std::string>();
    };
    EXPECT_FALSE(lab.completeExternalLogin(mine)); // no page reached yet

    // Reaching the page is not enough: its button (or a test) completes it.
    auto page = client->Get(("/Services/google_auth/get_auth.aspx?tk=" + mine + "&noCache=1").c_str());
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<form method=\"post\""), std::string::npos);
    EXPECT_EQ(poll(mine, ""), "");
    // The button's post carries the token in the form body, whereas the page request had it in the
    // query string.
    auto done = client->Post("/Services/google_auth/get_auth.aspx", "tk=" + mine, "application/x-www-form-urlencoded");
    ASSERT_TRUE(done);
    EXPECT_NE(done->body.find("completato"), std::string::npos);
    // The Google login is complete by now, yet neither an Apple poll nor another token's poll may
    // see it or consume it.
    EXPECT_EQ(poll(mine, "APPLE"), "");
    EXPECT_EQ(poll(other, ""), "");
    const std::string code = poll(mine, "");
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(poll(mine, ""), ""); // once

    // The code belongs to the token that polled it. The refusal leaves it valid for the exchange
    // that follows.
    EXPECT_EQ(call("google_auth", {{"access_token", other}, {"token_user", ""}, {"google_code", code}})["status"],
              "error");
    const Json granted = call("google_auth", {{"access_token", mine}, {"token_user", ""}, {"google_code", code}});
    EXPECT_EQ(granted["code"], 200);
    const std::string email = granted["user_info"]["email"];
    // Exactly one identity is passed by the calls below, a mail address or an Apple subject, and
    // the password stays empty.
    const auto external = [&](const std::string &token, const std::string &mail, const std::string &apple) {
        return call("login",
                    {{"access_token", token},
                     {"client_version", "15"},
                     {"email", mail},
                     {"password", ""},
                     {"name", "G"},
                     {"login_type", "50"},
                     {"user_id_apple", apple}});
    };
    EXPECT_EQ(external(other, email, "")["code"], -1);
    const Json login = external(mine, email, "");
    // This endpoint reports success as 0, while google_auth above uses 200.
    EXPECT_EQ(login["code"], 0);
    EXPECT_FALSE(login["customer"]["token_user"].get<std::string>().empty());
    EXPECT_EQ(external(mine, email, "")["code"], -1); // spent

    // Apple: the subject polled for the token, and only for it.
    ASSERT_TRUE(client->Get(("/Services/apple_signin/login_apple.aspx?tk=" + mine + "&noCache=1").c_str()));
    // Completed directly on the lab this time instead of through the form; it works because the
    // page was fetched for this token first.
    EXPECT_TRUE(lab.completeExternalLogin(mine));
    const std::string subject = poll(mine, "APPLE");
    ASSERT_FALSE(subject.empty());
    EXPECT_EQ(external(mine, "", "lab-apple-sub-made-up")["code"], -1);
    EXPECT_EQ(external(other, "", subject)["code"], -1);
    // The request sent no mail address, so the one returned comes from the account tied to the
    // subject.
    EXPECT_EQ(external(mine, "", subject)["customer"]["email"], "apple.demo@kelvora.example");
}

TEST_F(FakeLabTest, UploadsAreKeptByMd5AndTheCartLinkIsServed)
{
    const std::string token = authenticate();
    const std::string user = lab.demoUserToken();
    const std::string bytes(5000, 'k');
    // A digest the lab has never seen (and that the file below does not have).
    const std::string md5 = "00000000000000000000000000000000";
    // The order of the fields matters: MD5 sits at index 3, and later lines overwrite it there.
    httplib::MultipartFormDataItems unknown = {{"access_token", token, "", ""}, {"token_user", user, "", ""},
                                               {"type", "0", "", ""},           {"MD5", md5, "", ""},
                                               {"filter_name", "", "", ""},     {"type_send", "0", "", ""}};
    auto res = client->Post("/api/uploads", unknown);
    ASSERT_TRUE(res);
    EXPECT_EQ(Json::parse(res->body)["code"], -1);

    // With a file whose MD5 differs from the declared one: refused.
    auto withFile = unknown;
    // Appended at the end, so the MD5 field keeps its index.
    withFile.push_back({"file", bytes, "a.jpg", "image/jpeg"});
    res = client->Post("/api/uploads", withFile);
    ASSERT_TRUE(res);
    EXPECT_EQ(Json::parse(res->body)["code"], -1);
    const auto recorded = lab.requestsTo("uploads").back();
    ASSERT_NE(recorded.part("file"), nullptr);
    // The digest the lab computed for the received part is reused below, so the test needs no
    // hashing of its own.
    const std::string actual = recorded.part("file")->md5;
    EXPECT_EQ(recorded.part("file")->size, bytes.size());

    withFile[3].content = actual;
    res = client->Post("/api/uploads", withFile);
    const long long id = Json::parse(res->body)["id"];
    // Now only the digest is sent, without a file. The lab must recognise the content and return
    // the same id.
    unknown[3].content = actual;
    res = client->Post("/api/uploads", unknown);
    EXPECT_EQ(Json::parse(res->body)["id"], id);
    EXPECT_FALSE(lab.uploadedFile(actual).empty());

    const Json cart =
        call("insert_into_cart", {{"access_token", token}, {"token_user", user}, {"preorder_list", Json::array()}});
    const std::string link = cart["browser_link"];
    // Fatal, because the base address is cut off by length below.
    ASSERT_EQ(link.rfind(lab.baseUrl() + "/shop/cart/", 0), 0u);
    auto page = client->Get(link.substr(lab.baseUrl().size()).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

TEST_F(FakeLabTest, QuotationIsComputedFromTheRequest)
{
    const std::string token = authenticate();
    const Json line = {
        {"id_product", "2011"}, {"number_of_copies", "10"}, {"number_of_pages", "0"}, {"fashion_data", nullptr}};
    // The same line is sent twice and must give two entries: equal lines are not merged.
    const Json quote = call(
        "get_quote", {{"access_token", token}, {"token_user", ""}, {"write_log", 0}, {"quote_details", {line, line}}});
    ASSERT_EQ(quote["products_details"].size(), 2u);
    // The three escaped bytes are the euro sign in UTF-8, and the price uses a decimal comma. The
    // space also ends the last hex escape.
    EXPECT_EQ(quote["products_details"][0]["product_price"], "\xE2\x82\xAC 1,90");
    // The total must be a JSON floating-point number, unlike the formatted price text above.
    EXPECT_TRUE(quote["double_product_price_discount_shipping"].is_number_float());
}
