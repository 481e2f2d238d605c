/*
 * Pins down what EndpointCall sends and how it reads what comes back. One table-driven test
 * compares whole request bodies as text; the others script single replies and check the returned
 * value, the exception, or what ends up in local storage and the keyring. The fixture stores an
 * access token and a customer first, since most bodies carry both tokens. Where no reply is
 * scripted, the lab answers from its demo data. Failures surface in different ways depending on
 * the endpoint: an empty optional, an empty list, a default model or a thrown exception.
 */
#include "support/LabFixture.h"

#include "services/EndpointCall.h"
#include "utils/KvError.h"
#include "utils/SetStatApp.h"

#include <functional>

namespace {

// The quotes are part of both constants, so they can be spliced into the expected JSON as complete
// string values. They must match the tokens the fixture stores.
const std::string AT = "\"at-test-0123456789\"";
const std::string UT = "\"ut-test-0123456789\"";

// The call is kept as a function, not as a started task, so that the loop can clear old requests
// and renew the user token before anything is sent.
struct BodyCase {
    const char *endpoint;
    std::function<QCoro::Task<>()> call;
    std::string body;
};

// Wraps a call of any result type as a task without a result, so that different endpoints fit in
// one table. The reply is still awaited and read, hence a reader that throws is noticed; the value
// itself is dropped.
template <class F> std::function<QCoro::Task<>()> op(F f)
{
    // The coroutine reaches f through its closure, not through a copy in its own frame, so the
    // closure must live until the task ends. The cases table holds it while runTask waits.
    return [f]() -> QCoro::Task<> { co_await f(); };
}

} // namespace

// Gives each test a client with both tokens in place; a test that needs a customer without a
// token, or no customer, changes the store itself.
class EndpointTest : public LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
        storeCustomer();
    }
};

// Every endpoint's body, key by key and in order, as it reaches the wire; the
// replies come from the demo data, so every reader also meets a real answer.
TEST_F(EndpointTest, RequestBodiesMatchTheContract)
{
    UserModel edited;
    edited.name = QStringLiteral("Mario Rossi");
    edited.gsm = QStringLiteral("3330000000");
    // The e-mail and the fax are filled in to prove that edit_profile leaves them out. Fields not
    // set here, such as the address, are expected as null instead of being omitted, and gsm
    // travels under the key "mobile".
    edited.email = QStringLiteral("never@sent.test");
    edited.fax = QStringLiteral("never");
    edited.mailingList = 1;
    OrderQuatationDTO dto;
    // Product, copies and pages are strings and stay strings in the body; fashion_data is not set
    // here but is still expected as null.
    dto.quoteDetails.push_back({QStringLiteral("1011"), QStringLiteral("1"), QStringLiteral("20")});

    // Bodies are compared as text, so the position of a key counts: access_token opens most of
    // them but comes fourth in create_new_profile. get_categories occurs three times because the
    // request varies: id 0 asks for two levels with 1, id 10 sends 0, and the product list omits
    // that key. Keep the doLogin case last: a successful login replaces the stored customer, whose
    // token the other cases expect as UT.
    const std::vector<BodyCase> cases = {
        {"auth", op([] { return EndpointCall::doAuthenticate(); }),
         R"({"client_id":"0test000-0000-4000-8000-000000000001","client_secret":"0test0000-0000-4000-8000000000000002","device_serial_number":"o","device_model_os":"Kelvora Studio"})"},
        {"login", op([] { return EndpointCall::doCheckAccountExists("demo@kelvora.example", "0", "pw"); }),
         "{\"access_token\":" + AT
             + R"(,"client_version":"15","email":"demo@kelvora.example","password":"pw","name":"","login_type":"0","user_id_apple":"","check_email_exists":1})"},
        {"google_auth", op([] { return EndpointCall::doGoogleAuth("code-1"); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"google_code":"code-1"})"},
        {"polling_login", op([] { return EndpointCall::doPollingLogin("APPLE"); }),
         "{\"access_token\":" + AT + R"(,"polling_mode":1000,"apple_sub":"APPLE"})"},
        {"create_new_profile", op([] { return EndpointCall::doCreateNewProfile("new@kelvora.example", 1, "pw"); }),
         R"({"email":"new@kelvora.example","password":"pw","mailing_list":1,"access_token":)" + AT
             + R"(,"client_version":"15"})"},
        {"resend_activation_mail", op([] { return EndpointCall::doResendMail("a@kelvora.example"); }),
         R"({"email":"a@kelvora.example","access_token":)" + AT + "}"},
        {"reset_password", op([] { return EndpointCall::doForgotPassword("a@kelvora.example"); }),
         R"({"email":"a@kelvora.example","access_token":)" + AT + "}"},
        {"reset_email", op([] { return EndpointCall::doResetEmail("b@kelvora.example"); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"email":"b@kelvora.example"})"},
        {"edit_profile", op([edited] { return EndpointCall::doEditProfile(edited); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT
             + R"(,"name":"Mario Rossi","address":null,"civic":null,"city":null,"province":null,"zip_code":null,"near":null,"id_nation":null,"phone":null,"mobile":"3330000000","vat_number":null,"fiscal_code":null,"email_pec":null,"unique_code_fe":null,"public_administration":null,"mailing_list":1})"},
        {"delete_profile", op([] { return EndpointCall::doDeleteProfile("a@kelvora.example"); }),
         "{\"access_token\":" + AT + R"(,"email":"a@kelvora.example","token_user":)" + UT + "}"},
        {"logout", op([] { return EndpointCall::doLogout(); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"data_is_deleted":0})"},
        {"nations_list", op([] { return EndpointCall::doGetNationList(); }), "{\"access_token\":" + AT + "}"},
        {"municipalities_data", op([] { return EndpointCall::doGetMuncipalties("Mil", ""); }),
         "{\"access_token\":" + AT + R"(,"zip_code":"","city":"Mil"})"},
        {"get_app_setup", op([] { return EndpointCall::doGetAppSetup(); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"client_version":"15"})"},
        {"get_categories", op([] { return EndpointCall::doGetCategoryList(0); }),
         "{\"access_token\":" + AT + R"(,"id":0,"client_version":"15","get_two_level":1})"},
        {"get_categories", op([] { return EndpointCall::doGetCategoryList(10); }),
         "{\"access_token\":" + AT + R"(,"id":10,"client_version":"15","get_two_level":0})"},
        {"get_categories", op([] { return EndpointCall::doGetProductList(20); }),
         "{\"access_token\":" + AT + R"(,"id":20,"client_version":"15"})"},
        {"get_product", op([] { return EndpointCall::doGetProductDetails(101, "category"); }),
         "{\"access_token\":" + AT + R"(,"id":101,"type":"category"})"},
        {"get_product_design", op([] { return EndpointCall::doGetProductDesign(1011); }),
         "{\"access_token\":" + AT + R"(,"id":1011,"token_user":)" + UT
             + R"(,"theme_name":"","id_option":0,"fashion_data":null})"},
        {"get_elements_design", op([] { return EndpointCall::doGetItemsDesign(2); }),
         "{\"access_token\":" + AT + R"(,"data_check":"","id_design_type":2})"},
        {"get_compatible_products", op([] { return EndpointCall::doGetCompatibleProducts(0, 2011, "1.5"); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT
             + R"(,"client_version":"15","product_type":0,"id_product":2011,"aspect_ratio":"1.5"})"},
        {"get_client_message", op([] { return EndpointCall::doGetClientMessage(); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"client_version":"15","message_type":"HOME"})"},
        {"get_quote", op([dto] { return EndpointCall::doGetOrderQuatation(dto, true); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT
             + R"(,"write_log":1,"quote_details":[{"id_product":"1011","number_of_copies":"1","number_of_pages":"20","fashion_data":null}]})"},
        {"get_order_list", op([] { return EndpointCall::doGetMyOrderList(); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + "}"},
        {"get_orderdetails", op([] { return EndpointCall::doGetOrderDetails("5001"); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"id":"5001"})"},
        {"get_custom_promotions", op([] { return EndpointCall::doGetCustomPromotions(); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"client_version":"15"})"},
        {"set_custom_promotion", op([] { return EndpointCall::doSetCustomPromotion("DEMO20"); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"promotion_code":"DEMO20","id_promotion":0})"},
        {"insert_into_cart", op([] { return EndpointCall::doInsertInToCart({}); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"preorder_list":[]})"},
        {"convert_json_to_wxml", op([] { return EndpointCall::doConvertJsonToWxml(ProjectComposerModel{}); }),
         "{\"access_token\":" + AT + ",\"token_user\":" + UT + R"(,"client_version":"15","project_composer_model":)"
             + kvjson::dumpCompact(ProjectComposerModel{}.toJson()) + "}"},
        {"set_stat_app", op([] { return SetStatApp::SendDataStat(); }),
         "{\"access_token\":" + AT
             + R"(,"type_stat":"0","key_stat":"SELF_COMPOSITION_STUDIO","description_stat":"Autocompomposizione STUDIO","value_stat":"1"})"},
        {"login", op([] { return EndpointCall::doLogin({}, "demo@kelvora.example", "0", "", "demo1234", ""); }),
         "{\"access_token\":" + AT
             + R"(,"client_version":"15","email":"demo@kelvora.example","password":"demo1234","name":"","login_type":"0","user_id_apple":""})"},
    };
    for (const BodyCase &c : cases) {
        // Adds the endpoint to a failure message, as the assertions below are shared by the whole
        // table.
        SCOPED_TRACE(c.endpoint);
        // Endpoints such as login and get_categories occur more than once, so requests of earlier
        // cases must be gone before bodyOf looks one up.
        lab->clearRequests();
        // The "logout" case ends the customer's session at the lab.
        lab->issueUserToken(kUserToken.toStdString());
        // An exception here ends the whole test, because without a completed call there may be no
        // body to compare. A mismatch on the next line is recorded and the loop goes on.
        ASSERT_NO_THROW(runTask(c.call()));
        EXPECT_EQ(bodyOf(c.endpoint), c.body);
    }
}

TEST_F(EndpointTest, UserTokenWaysDifferOnlyWhenTheCustomerHasNone)
{
    EXPECT_EQ(runTask(EndpointCall::userTokenWayA()), Json(kUserToken.toStdString()));
    // The customer record stays but its token is null: way A passes the null on, way B turns it
    // into an empty string.
    storeCustomer(Json(nullptr));
    EXPECT_EQ(runTask(EndpointCall::userTokenWayA()), Json(nullptr));
    EXPECT_EQ(runTask(EndpointCall::userTokenWayB()), Json(""));
    // With the record gone altogether, both ways agree on the empty string.
    runTask(AppLocalStorage::remove(AppLocalStorage::keys.customer));
    EXPECT_EQ(runTask(EndpointCall::userTokenWayA()), Json(""));
    EXPECT_EQ(runTask(EndpointCall::userTokenWayB()), Json(""));
}

TEST_F(EndpointTest, RequestsThatNeverLeaveTheClient)
{
    // Two letters of a city are not enough, even with a zip code beside them; the three letters
    // "Mil" in the table above do lead to a request.
    EXPECT_TRUE(runTask(EndpointCall::doGetMuncipalties("Mi", "20121")).empty());
    // A quotation without any line gives an empty optional, while the upload below, with nothing
    // to send, throws.
    EXPECT_FALSE(runTask(EndpointCall::doGetOrderQuatation(OrderQuatationDTO{}, false)).has_value());
    EXPECT_THROW(runTask(EndpointCall::doUploadImage({}, QString(), true, 0)), KvException);
    // Checked once at the end, so it covers the three calls together.
    EXPECT_TRUE(lab->requests().empty());
}

TEST_F(EndpointTest, AppSetupReplies)
{
    // A reply with nothing but its code is valid, and missing fields get defaults. Comparing
    // userIsLogged with 0 also proves that it holds a value, since an empty optional does not
    // equal 0.
    lab->scriptOnce("get_app_setup", FakeLab::Script::reply({{"code", 200}}));
    AppSetupModel bare = runTask(EndpointCall::doGetAppSetup());
    EXPECT_EQ(bare.userIsLogged, 0);
    EXPECT_EQ(bare.linkUpdate, QString());
    EXPECT_EQ(bare.mandatoryUpdate, 0);

    // With code 500 the fields of the reply are ignored: user_is_logged is 1 on the wire, yet the
    // model leaves it unset. Callers can thus tell "unknown" from the 0 of the case above.
    lab->scriptOnce("get_app_setup", FakeLab::Script::reply({{"code", 500}, {"user_is_logged", 1}}));
    AppSetupModel fallback = runTask(EndpointCall::doGetAppSetup());
    EXPECT_FALSE(fallback.userIsLogged.has_value());
    EXPECT_EQ(fallback.deleteFoldersNoProject, 0);

    // A number sent as text is not converted. Unlike code 500, which yields a fallback model, this
    // mistake reaches the caller as an exception.
    lab->scriptOnce("get_app_setup", FakeLab::Script::reply({{"code", 200}, {"enabled_google_login", "1"}}));
    EXPECT_ANY_THROW(runTask(EndpointCall::doGetAppSetup()));
}

TEST_F(EndpointTest, QuotationReadsStrictlyAndNeverFails)
{
    OrderQuatationDTO dto;
    dto.quoteDetails.push_back({QStringLiteral("2011"), QStringLiteral("3"), QStringLiteral("0")});
    auto quote = runTask(EndpointCall::doGetOrderQuatation(dto, false));
    ASSERT_TRUE(quote.has_value());
    ASSERT_EQ(quote->productsDetails.size(), 1u);
    EXPECT_EQ(quote->productsDetails[0].idProduct, 2011);
    const Json quoteBody = lab->requestsTo("get_quote").back().json();
    // The second argument of the call becomes write_log: false gives 0 here, true gives 1 in the
    // body table.
    EXPECT_EQ(JsonIn(quoteBody).integer("write_log"), 0);

    // Missing lists are read as empty ones, and shipments holds an empty list instead of being
    // unset.
    lab->scriptOnce("get_quote", FakeLab::Script::reply({{"code", 200}}));
    quote = runTask(EndpointCall::doGetOrderQuatation(dto, false));
    ASSERT_TRUE(quote.has_value());
    EXPECT_TRUE(quote->productsDetails.empty());
    ASSERT_TRUE(quote->shipments.has_value());
    EXPECT_TRUE(quote->shipments->empty());

    // The raw text fixes how the number is written. This field must arrive as a decimal number: a
    // plain 0 makes the reader refuse the whole quote, which comes back as an empty optional and
    // not as an exception, whereas 0.0 below is accepted.
    lab->scriptOnce("get_quote",
                    FakeLab::Script::status(200, R"({"code":200,"double_product_price_discount_shipping":0})"));
    EXPECT_FALSE(runTask(EndpointCall::doGetOrderQuatation(dto, false)).has_value());
    lab->scriptOnce("get_quote",
                    FakeLab::Script::status(200, R"({"code":200,"double_product_price_discount_shipping":0.0})"));
    EXPECT_TRUE(runTask(EndpointCall::doGetOrderQuatation(dto, false)).has_value());
    // Code 200 does not suffice: with a message and the status "error" the result is empty.
    lab->scriptOnce("get_quote", FakeLab::Script::reply({{"code", 200}, {"message", "x"}, {"status", "error"}}));
    EXPECT_FALSE(runTask(EndpointCall::doGetOrderQuatation(dto, false)).has_value());
}

TEST_F(EndpointTest, ReplyCodesOfPromotionDeletionAndMessages)
{
    lab->scriptOnce("set_custom_promotion", FakeLab::Script::reply({{"code", 201}, {"message", "Attivata"}}));
    EXPECT_EQ(runTask(EndpointCall::doSetCustomPromotion("X")), std::optional<QString>(QStringLiteral("Attivata")));
    // A refused promotion gives an empty optional and its message is lost to the caller; a refused
    // deletion, further down, throws.
    lab->scriptOnce("set_custom_promotion", FakeLab::Script::reply({{"code", 0}, {"message", "no"}}));
    EXPECT_FALSE(runTask(EndpointCall::doSetCustomPromotion("X")).has_value());

    lab->scriptOnce("delete_profile", FakeLab::Script::reply({{"code", 201}, {"message", "Richiesta ricevuta"}}));
    EXPECT_EQ(runTask(EndpointCall::doDeleteProfile("a@b.test")),
              std::optional<QString>(QStringLiteral("Richiesta ricevuta")));
    lab->scriptOnce("delete_profile", FakeLab::Script::reply({{"code", 0}}));
    // The text of the exception matters, which EXPECT_THROW would not show. FAIL is reached just
    // when the call returns normally.
    try {
        runTask(EndpointCall::doDeleteProfile("a@b.test"));
        FAIL();
    } catch (const KvException &e) {
        // The refusal came without a message, so the exception carries an empty text and no
        // substitute.
        EXPECT_TRUE(e.message().isEmpty());
    }
    lab->scriptOnce("delete_profile", FakeLab::Script::status(500));
    try {
        runTask(EndpointCall::doDeleteProfile("a@b.test"));
        FAIL();
    } catch (const KvException &e) {
        // An HTTP failure, unlike a refusal by code, gets this fixed text.
        EXPECT_EQ(e.message(), QStringLiteral("errore comunicazione dati"));
    }

    // Both replies have an empty list, so the code alone decides: 0 means no answer, 1 means an
    // answer with no messages. Callers must test the optional before they look at the list.
    lab->scriptOnce("get_client_message", FakeLab::Script::reply({{"code", 0}, {"messages", Json::array()}}));
    EXPECT_FALSE(runTask(EndpointCall::doGetClientMessage()).has_value());
    lab->scriptOnce("get_client_message", FakeLab::Script::reply({{"code", 1}, {"messages", Json::array()}}));
    auto messages = runTask(EndpointCall::doGetClientMessage());
    ASSERT_TRUE(messages.has_value());
    EXPECT_TRUE(messages->empty());

    // The reply does hold one item, but code 0 makes the result empty regardless.
    lab->scriptOnce("get_elements_design",
                    FakeLab::Script::reply({{"code", 0}, {"item_list", Json::array({Json::object()})}}));
    EXPECT_TRUE(runTask(EndpointCall::doGetItemsDesign(1)).empty());
    // An object in place of the array is an error, not an empty list.
    lab->scriptOnce("get_categories", FakeLab::Script::reply({{"code", 200}, {"categories", Json::object()}}));
    EXPECT_ANY_THROW(runTask(EndpointCall::doGetCategoryList(0)));
    // One category and two products are sent, so the size of the result shows which list was read:
    // 1 means the categories.
    lab->scriptOnce("get_categories",
                    FakeLab::Script::reply({{"code", 200},
                                            {"categories", Json::array({{{"id", 1}}})},
                                            {"products", Json::array({{{"id", 2}}, {{"id", 3}}})}}));
    EXPECT_EQ(runTask(EndpointCall::doGetCategoryList(5)).size(), 1u);
}

TEST_F(EndpointTest, LoginStoresTheCustomerOrHandsOver)
{
    // Not active: the record carries the message and the e-mail; nothing stored.
    lab->scriptOnce("login",
                    FakeLab::Script::reply({{"code", -133}, {"message", "Non attivo"}, {"kv_value", "x@y.test"}}));
    auto inactive = runTask(EndpointCall::doLogin({}, "x@y.test", "0", "", "pw", ""));
    ASSERT_TRUE(inactive.has_value());
    // The record is a carrier, not a real customer: the reply code sits in id, the message in name
    // and kv_value in email. A caller must check for -133 before using it as a customer.
    EXPECT_EQ(inactive->id, -133);
    EXPECT_EQ(inactive->name, QStringLiteral("Non attivo"));
    EXPECT_EQ(inactive->email, QStringLiteral("x@y.test"));
    // 77 is the customer stored by the fixture, so the inactive login has not replaced it.
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).id, 77);

    // Without kv_value there is no address to hand back, so the same code now throws, with a fixed
    // sentence appended to the server's message.
    lab->scriptOnce("login", FakeLab::Script::reply({{"code", -133}, {"message", "Non attivo"}}));
    try {
        runTask(EndpointCall::doLogin({}, "x@y.test", "0", "", "pw", ""));
        FAIL();
    } catch (const KvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Non attivo Nessuna email associata al profilo utente"));
    }

    // Another customer while unsaved work ("Project") exists: hand over.
    runTask(AppLocalStorage::setLocalData(QStringLiteral("Project"), Json("x")));
    // Becomes true only if the callback runs and its reply contains the customer, so one flag
    // checks both.
    bool handedOver = false;
    // The demo customer is 4242 and the stored one 77. With the project present, the login hands
    // the reply to the callback, returns nothing and leaves 77 in place; what to do next is up to
    // the caller.
    auto none = runTask(EndpointCall::doLogin([&](const Json &reply) { handedOver = reply.contains("customer"); },
                                              "demo@kelvora.example", "0", "", "demo1234", ""));
    EXPECT_FALSE(none.has_value());
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).id, 77);

    // Without it the new customer is stored, its token only in the keyring.
    runTask(AppLocalStorage::remove(QStringLiteral("Project")));
    auto user = runTask(EndpointCall::doLogin({}, "demo@kelvora.example", "0", "", "demo1234", ""));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->id, 4242);
    // The crash reporter is told about the new customer too, both as its user id and under a
    // custom key.
    EXPECT_EQ(crash->userId, QStringLiteral("4242"));
    EXPECT_EQ(crash->customKeys.value(QStringLiteral("IDUTENTE")), QStringLiteral("4242"));
    ASSERT_TRUE(user->tokenUser.has_value());
    EXPECT_EQ(credentials->secrets.value(QStringLiteral("userToken")), *user->tokenUser);
    EXPECT_FALSE(storeFileText().contains(*user->tokenUser));
    // The token is absent from the store file, yet getUserModel returns it, so reading the
    // customer has to join the record with the secret. Code that reads the file directly would
    // miss it.
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).tokenUser, user->tokenUser);
    // Login also fills separate entries for the shipping address and the mailing list, not just
    // the customer record.
    EXPECT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.shippingAddress)).has_value());
    EXPECT_EQ(runTask(AppLocalStorage::getLocalData(QStringLiteral("mailing_list"))), Json(1));
}

TEST_F(EndpointTest, GoogleTokensAreKeptOnlyForAGrantedLogin)
{
    // Plants a refresh token from an earlier login, to see whether a later reply without one wipes
    // it.
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.googleRefreshToken, Json("old-refresh-token")));
    // Code 200 with an empty access token does not count as granted: the call returns false and no
    // access token is kept.
    lab->scriptOnce("google_auth", FakeLab::Script::reply({{"code", 200}, {"access_token", ""}}));
    EXPECT_FALSE(runTask(EndpointCall::doGoogleAuth("c")));
    EXPECT_FALSE(credentials->secrets.contains(QStringLiteral("googleAccessToken")));

    lab->scriptOnce("google_auth",
                    FakeLab::Script::reply({{"code", 200},
                                            {"access_token", "google-access-1"},
                                            {"user_info", {{"email", "g@x.test"}, {"name", "G"}}}}));
    EXPECT_TRUE(runTask(EndpointCall::doGoogleAuth("c")));
    EXPECT_EQ(credentials->secrets.value(QStringLiteral("googleAccessToken")), QStringLiteral("google-access-1"));
    // The granted reply brought no refresh token, so the earlier one is still there, and it is
    // found among the secrets although it was set through setLocalData.
    EXPECT_EQ(credentials->secrets.value(QStringLiteral("googleRefreshToken")), QStringLiteral("old-refresh-token"));
    EXPECT_EQ(runTask(AppLocalStorage::getUserInfoModel()).email, QStringLiteral("g@x.test"));
}
