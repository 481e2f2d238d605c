/*
 * Checks the profile validator on its own and then the account screen as a whole, from viewing and
 * editing the customer to changing the e-mail, resetting the password and asking for deletion. The
 * screen tests prepare the stored customer and the lab's replies first, then call open(), which
 * returns once the screen has read them. After that they act through the widgets and compare three
 * places: what the screen shows, what the lab received and what local storage holds. Replies set
 * with scriptOnce serve one request, so a refusal can be followed by a normal attempt in the same
 * test.
 */
#include "support/ScreenFixture.h"

#include "config/ConstantsKv.h"
#include "screens/AccountProfileScreen.h"
#include "screens/widgets/account/ProfileValidator.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/common/AppInputTypeHead.h"
#include "services/EndpointCall.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"
#include "utils/SimpleModal.h"
#include "widgets/KvNavigate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Removes fields from a complete form and checks which message comes first. With civic and
// zip_code both gone, for example, the civic message is expected, because only the earliest
// failure is reported.
TEST(ProfileValidator, FirstMissingFieldInTheFormsOrder)
{
    const QMap<QString, QString> full = {{"name", "Mario Rossi"}, {"address", "Via Roma"}, {"civic", "1"},
                                         {"city", "Milano"},      {"province", "MI"},      {"zip_code", "20121"}};
    // An empty failure means that the form passes, and validate() must then return true instead of
    // throwing.
    struct Case {
        QStringList emptied;
        QString failure;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"name", "address", "civic", "city", "province", "zip_code"}, ProfileValidator::nameMessage},
        {{"zip_code"}, ProfileValidator::zipMessage},
        {{"zip_code", "civic"}, ProfileValidator::civicMessage}, // civic is checked before the city
        {{"city", "province"}, ProfileValidator::cityMessage},
        {{"province"}, ProfileValidator::provinceMessage},
        {{"address"}, ProfileValidator::addressMessage},
    };
    for (const Case &c : cases) {
        // Every case starts from a fresh copy of the complete form, so removals do not carry over
        // to the next one.
        ProfileValidator v{full};
        for (const QString &key : c.emptied)
            v.fields.remove(key); // an absent value counts as empty
        EXPECT_EQ(v.firstFailure(), c.failure) << c.emptied.join(",").toStdString();
        if (c.failure.isEmpty())
            EXPECT_TRUE(v.validate());
        else
            EXPECT_THROW(v.validate(), KvError);
    }
}

// Each test starts with an access token and the logged-in flag set, but without a customer chosen
// here: a test either calls logInDemo or stores its own before open().
class AccountProfileTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
        // This flag is static and outlives the fixture object, so it is set anew for every test.
        ConstantsKv::userIsLogged = true;
    }

    // The demo customer, logged in at the lab (so its edits are kept there).
    void logInDemo()
    {
        QCoro::Task<std::optional<UserModel>> login =
            EndpointCall::doLogin({}, QStringLiteral("demo@kelvora.example"), QStringLiteral("0"), QString(),
                                  QStringLiteral("demo1234"), QString());
        // An assertion inside a helper leaves only the helper. After a failed login the test is
        // marked as failed, but its body still runs on.
        ASSERT_TRUE(runTask(std::move(login)).has_value());
    }

    // Opens the screen on top of a blank one and returns it ready for use. Whatever the screen
    // reads on opening, such as the customer or a scripted setup reply, must be in place before
    // this call.
    AccountProfileScreen *open()
    {
        show(new QWidget);
        auto *screen = new AccountProfileScreen;
        nav->push(screen, KvRoutes::accountProfile);
        // The customer and the nations must both have arrived, since the rows and the preselected
        // nation depend on them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->userModel() && !screen->nations().empty(); }, kvWaitLimitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !lab->requestsTo("get_app_setup").empty(); }, kvWaitLimitMs));
        // The read started on opening is asked again and awaited: the screen
        // then shows the lab's setup.
        runTask(screen->getAppSetup());
        // The tests follow the keyboard's focus, which only the active window
        // has; the window system activates a window some turns after it shows.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return screen;
    }

    // Adds to what the field already holds, so it suits empty fields. Use retype where the form
    // comes filled in.
    static void type(AppInput *input, const QString &text)
    {
        input->lineEdit()->setFocus();
        QTest::keyClicks(input->lineEdit(), text);
    }
    // Backspace removes the selected text first, so the field ends up with exactly the new text,
    // even when that is only blanks.
    static void retype(AppInput *input, const QString &text)
    {
        input->lineEdit()->setFocus();
        input->lineEdit()->selectAll();
        QTest::keyClick(input->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(input->lineEdit(), text);
    }

    // Returns the first visible modal, or null when there is none. Visibility is checked because a
    // closed modal may still be a child of the window.
    SimpleModal *warning() const
    {
        for (SimpleModal *m : window->findChildren<SimpleModal *>())
            if (m->isVisible())
                return m;
        return nullptr;
    }
    // Gives an empty text both when no warning is open and when it has no body label, so tests
    // wait for warning() before they compare.
    QString warningText() const
    {
        SimpleModal *m = warning();
        auto *body = m ? m->findChild<QLabel *>(QStringLiteral("kvDialogBody")) : nullptr;
        return body ? body->text() : QString();
    }
    // An absent dialog gives an empty text instead of failing, which lets tests poll this inside a
    // wait.
    QString dialogBody(const QString &title) const
    {
        KvModalDialog *dialog = kvscreen::dialogTitled(window.get(), title);
        return dialog ? kvscreen::bodyOf(dialog) : QString();
    }
};

// The demo customer is complete, so this covers the plain case: all rows filled but the second, a
// nation that matches the list, and a form that opens with the same values.
TEST_F(AccountProfileTest, ViewShowsTheStoredCustomerTheCreditAndPreselectsTheNation)
{
    logInDemo();
    auto *screen = open();
    EXPECT_EQ(screen->mode(), AccountProfileScreen::View);
    EXPECT_EQ(screen->rowValues(),
              QStringList({"Mario Rossi", "", "Via Roma, 1", "Milano (MI) 20121", "Italia", "SI",
                           "demo@kelvora.example", "demo@kelvora.example"}));
    EXPECT_EQ(screen->creditLine(), QStringLiteral("Prepagato € 0,00 Scadenza ")); // no expiry: nothing after it
    // The setup is also kept in a static model shared beyond the screen, and open() has awaited
    // the read that fills it.
    EXPECT_EQ(ConstantsKv::APPSetupModel.creditPrepag, QStringLiteral("€ 0,00"));
    ASSERT_EQ(screen->nations().size(), 3u);
    ASSERT_TRUE(screen->selectedNation());
    EXPECT_EQ(screen->selectedNation()->idNation, 1);
    EXPECT_TRUE(screen->mailingListTicked());
    screen->grab().save(QDir(docs.path()).filePath("account-view.png"));
    // With KV_SHOTS set, a further copy goes to the directory it names. The result of save() is
    // not checked, so a missing directory does not fail the test.
    if (qEnvironmentVariableIsSet("KV_SHOTS"))
        screen->grab().save(qEnvironmentVariable("KV_SHOTS") + "/account-view.png");

    // Opening the form copies the customer into the fields. The checks below would find empty
    // texts if the form only changed the mode.
    screen->openProfileForm();
    EXPECT_EQ(screen->mode(), AccountProfileScreen::ProfileForm);
    EXPECT_EQ(screen->field(AccountProfileScreen::Name)->text(), QStringLiteral("Mario Rossi"));
    EXPECT_EQ(screen->field(AccountProfileScreen::ZipCode)->text(), QStringLiteral("20121"));
    EXPECT_EQ(screen->field(AccountProfileScreen::Province)->text(), QStringLiteral("MI"));
    EXPECT_EQ(screen->nationChoice()->combo()->currentText(), QStringLiteral("Italia"));
    EXPECT_TRUE(screen->mailingBox()->isChecked());
    EXPECT_TRUE(screen->lowerForm()->isVisibleTo(screen));
    if (qEnvironmentVariableIsSet("KV_SHOTS"))
        screen->grab().save(qEnvironmentVariable("KV_SHOTS") + "/account-form.png");
}

TEST_F(AccountProfileTest, PartialCustomerAndSetupWithoutCredit)
{
    // This customer has no address, civic or city, and its id_nation 99 matches none of the
    // nations the lab lists.
    Json customer = Json::object();
    customer["name"] = "Anna";
    customer["province"] = "RM";
    customer["zip_code"] = "00184";
    customer["nation"] = "Atlantide";
    customer["id_nation"] = 99;
    // The value 2 is shown as NO and goes back to the lab as 0 when the form is saved, as checked
    // below.
    customer["mailing_list"] = 2;
    customer["id"] = 5;
    customer["token_user"] = kUserToken.toStdString();
    customer["friend_pass"] = "";
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.customer, customer));
    // Scripted before open(), because the screen asks for the setup as it opens. An empty credit
    // must leave the whole credit line empty, not show a label without an amount.
    lab->script("get_app_setup", FakeLab::Script::reply({{"code", 200}, {"credit_prepag", ""}}));
    auto *screen = open();
    const QStringList rows = screen->rowValues();
    EXPECT_EQ(rows.at(3), QStringLiteral(" (RM) 00184")); // without a city the line begins with " ("
    EXPECT_EQ(rows.at(4), QStringLiteral("Atlantide")); // the stored text, though no nation matches
    EXPECT_EQ(rows.at(5), QStringLiteral("NO"));
    EXPECT_TRUE(screen->creditLine().isEmpty());
    EXPECT_FALSE(screen->selectedNation());
    screen->openProfileForm();
    // Index -1 means that nothing is chosen, and the combo then shows its placeholder. Italia is
    // only a hint here, not a selection, which is why the save below sends 0.
    EXPECT_EQ(screen->nationChoice()->combo()->currentIndex(), -1);
    EXPECT_EQ(screen->nationChoice()->combo()->placeholderText(), QStringLiteral("Italia"));

    // Saving without a chosen nation sends 0 and keeps the stored name of it.
    for (auto [which, text] : {std::pair{AccountProfileScreen::Address, "Via Appia"},
                               {AccountProfileScreen::Civic, "3"},
                               {AccountProfileScreen::City, "Ro"}})
        type(screen->field(which), QString::fromUtf8(text));
    // The loop filled the three texts the customer lacked. Name, province and postcode came from
    // storage, so the form now passes the validator.
    screen->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->mode() == AccountProfileScreen::View; }, kvWaitLimitMs))
        << warningText().toStdString();
    const Json sent = lab->requestsTo("edit_profile").at(0).json();
    EXPECT_EQ(sent["id_nation"], 0);
    EXPECT_EQ(sent["mailing_list"], 0);
    // The id was sent as 0, but the nation's name in storage must survive, or the view would lose
    // the text it showed before.
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).nation, QStringLiteral("Atlantide"));
}

TEST_F(AccountProfileTest, MunicipalitySuggestionsByCityAndByPostcode)
{
    logInDemo();
    auto *screen = open();
    screen->openProfileForm();
    AppInputTypeHead *city = screen->cityField();
    // retype is needed because the field opens with Milano in it. Typing alone would search for a
    // mixture of both texts.
    retype(city->input(), QStringLiteral("Mo"));
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(50);
    EXPECT_TRUE(lab->requestsTo("municipalities_data").empty()); // two characters ask nothing
    EXPECT_FALSE(city->suggestionsShown());
    // The third character reaches the length at which the lab is asked.
    QTest::keyClicks(city->input()->lineEdit(), QStringLiteral("n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return city->suggestionsShown(); }, kvWaitLimitMs));
    EXPECT_EQ(city->rowCount(), 1);
    // at(0) is the first search ever sent, and it carries Mon. This confirms again that the
    // two-character text sent nothing.
    EXPECT_EQ(lab->requestsTo("municipalities_data").at(0).json()["city"], "Mon");
    EXPECT_FALSE(screen->lowerForm()->isVisibleTo(screen)); // nation, phone ... and the buttons make room
    EXPECT_FALSE(screen->saveButton()->isVisibleTo(screen));
    if (qEnvironmentVariableIsSet("KV_SHOTS"))
        window->grab().save(qEnvironmentVariable("KV_SHOTS") + "/account-suggestions.png");
    // One choice fills three fields: Monza brings its postcode 20900 and its province MB.
    city->chooseRow(0);
    // The lower form comes back when the list closes, so its return is the sign that the choice
    // has been applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->lowerForm()->isVisibleTo(screen); }, kvWaitLimitMs));
    EXPECT_EQ(screen->field(AccountProfileScreen::City)->text(), QStringLiteral("Monza"));
    EXPECT_EQ(screen->field(AccountProfileScreen::ZipCode)->text(), QStringLiteral("20900"));
    EXPECT_EQ(screen->field(AccountProfileScreen::Province)->text(), QStringLiteral("MB"));
    EXPECT_FALSE(city->suggestionsShown());

    AppInputTypeHead *zip = screen->zipField();
    retype(zip->input(), QStringLiteral("001"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return zip->suggestionsShown(); }, kvWaitLimitMs));
    const Json byZip = lab->requestsTo("municipalities_data").back().json();
    // A search by postcode leaves the city empty, although the city field holds Monza at this
    // moment. Sending both would tie the search to the old city.
    EXPECT_EQ(byZip["zip_code"], "001");
    EXPECT_EQ(byZip["city"], "");
    EXPECT_TRUE(screen->lowerForm()->isVisibleTo(screen)); // only the city's list hides the rest
    zip->chooseRow(0);
    // The city reads Monza until the chosen row is applied, so its change to Roma marks the moment
    // when the other two fields can be checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->field(AccountProfileScreen::City)->text() == "Roma"; }, kvWaitLimitMs));
    EXPECT_EQ(screen->field(AccountProfileScreen::Province)->text(), QStringLiteral("RM"));
    // The choice replaces the three typed digits 001 with the full postcode.
    EXPECT_EQ(screen->field(AccountProfileScreen::ZipCode)->text(), QStringLiteral("00184"));
}

// Three saves in a row: one stopped by the form's own check, one refused by the lab, and one
// accepted. The form must stay open with its texts until the last.
TEST_F(AccountProfileTest, SaveChecksTheFormSendsTheRecordAndShowsTheNewValues)
{
    logInDemo();
    auto *screen = open();
    screen->openProfileForm();
    retype(screen->field(AccountProfileScreen::ZipCode), QStringLiteral("   "));
    screen->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return warning() != nullptr; }, kvWaitLimitMs));
    EXPECT_EQ(warningText(), ProfileValidator::zipMessage); // blanks only count as empty
    warning()->close();
    EXPECT_EQ(screen->mode(), AccountProfileScreen::ProfileForm);
    // The check runs before anything is sent, so an incomplete form costs no request.
    EXPECT_TRUE(lab->requestsTo("edit_profile").empty());

    retype(screen->field(AccountProfileScreen::ZipCode), QStringLiteral("20122"));
    retype(screen->field(AccountProfileScreen::Name), QStringLiteral("  Maria Rossi "));
    screen->nationChoice()->combo()->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice. The test emits it by hand so that the screen takes notice.
    Q_EMIT screen->nationChoice()->combo()->activated(1);
    // The demo customer has the box ticked, so one click unticks it. That gives the 0 in the
    // request and the NO in the view.
    screen->mailingBox()->click();
    // Only the next save is refused. The one after it gets the lab's normal answer.
    lab->scriptOnce("edit_profile",
                    FakeLab::Script::reply({{"code", -101}, {"status", "error"}, {"message", "Dati rifiutati"}}));
    screen->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return warning() != nullptr; }, kvWaitLimitMs));
    EXPECT_EQ(warningText(), QStringLiteral("Dati rifiutati"));
    warning()->close();
    EXPECT_EQ(screen->field(AccountProfileScreen::Name)->text(), QStringLiteral("  Maria Rossi ")); // texts kept

    // Saved again without typing anything, which works only because the refusal left the fields,
    // the nation and the box as they were.
    screen->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->mode() == AccountProfileScreen::View; }, kvWaitLimitMs))
        << warningText().toStdString();
    // The refused attempt is in the log as well, so the accepted one is taken from the back.
    const Json sent = lab->requestsTo("edit_profile").back().json();
    // The field still holds blanks around the name. They are trimmed on the way out, and the
    // stored name below is the trimmed one too.
    EXPECT_EQ(sent["name"], "Maria Rossi");
    EXPECT_EQ(sent["zip_code"], "20122");
    // The combo index and the nation's id are different numbers: index 1 is San Marino, whose id
    // is 2.
    EXPECT_EQ(sent["id_nation"], 2);
    EXPECT_EQ(sent["mailing_list"], 0);
    EXPECT_EQ(sent["mobile"], "3330000000"); // the stored customer's mobile
    EXPECT_FALSE(sent["token_user"].get<std::string>().empty());
    const UserModel stored = runTask(AppLocalStorage::getUserModel());
    EXPECT_EQ(stored.name, QStringLiteral("Maria Rossi"));
    EXPECT_EQ(stored.nation, QStringLiteral("San Marino"));
    // The profile form does not edit the id or the e-mail, so saving must carry both over from the
    // stored customer.
    EXPECT_EQ(stored.id, 4242);
    EXPECT_EQ(stored.email, QStringLiteral("demo@kelvora.example"));
    const QStringList rows = screen->rowValues();
    EXPECT_EQ(rows.at(0), QStringLiteral("Maria Rossi"));
    EXPECT_EQ(rows.at(4), QStringLiteral("San Marino"));
    EXPECT_EQ(rows.at(5), QStringLiteral("NO"));
}

TEST_F(AccountProfileTest, EnterWalksTheFieldsInTheirOrder)
{
    logInDemo();
    auto *screen = open();
    screen->openProfileForm();
    using F = AccountProfileScreen::Field;
    // Each pair is the field where Enter is pressed and the field that must have the focus next.
    // No value means that none of the fields keeps it, as after Near, while FiscalCode leads back
    // to Name.
    const std::pair<F, std::optional<F>> steps[] = {
        {F::Name, F::Address},    {F::Address, F::Civic},        {F::Civic, F::Near},     {F::Near, std::nullopt},
        {F::Phone, F::VatNumber}, {F::VatNumber, F::FiscalCode}, {F::FiscalCode, F::Name}};
    for (const auto &[from, to] : steps) {
        screen->field(from)->lineEdit()->setFocus();
        QTest::keyClick(screen->field(from)->lineEdit(), Qt::Key_Return);
        // All fields are looked at, not just the target, so a focus that lands elsewhere is
        // caught. The cast from the counter needs the Field values to run from 0 without gaps up
        // to FieldCount.
        for (int f = 0; f < AccountProfileScreen::FieldCount; ++f)
            EXPECT_EQ(screen->field(F(f))->lineEdit()->hasFocus(), to && *to == F(f)) << int(from) << " -> " << f;
    }
}

TEST_F(AccountProfileTest, EmailChangeChecksBothTextsAndLeavesTheCustomerAsItIs)
{
    logInDemo();
    auto *screen = open();
    // The first pair differs. The other two are equal but blank or empty, so equality alone must
    // not be enough to send.
    const std::pair<QString, QString> wrong[] = {{"a@b.it", "a@c.it"}, {"   ", "   "}, {"", ""}};
    for (const auto &[first, second] : wrong) {
        // Opening the form again empties both fields, which type() relies on because it only adds
        // text.
        screen->openEmailForm();
        type(screen->newEmailField(), first);
        type(screen->confirmEmailField(), second);
        screen->sendEmailButton()->click();
        ASSERT_TRUE(kvscreen::waitForDialog(window.get(), AccountProfileScreen::emailMismatchTitle))
            << first.toStdString();
        EXPECT_EQ(dialogBody(AccountProfileScreen::emailMismatchTitle), AccountProfileScreen::emailMismatchText);
        kvscreen::closeDialogs(window.get());
    }
    // Checked once after the loop: none of the three pairs may have reached the lab.
    EXPECT_TRUE(lab->requestsTo("reset_email").empty());

    // Enter in the first field with both filled sends at once.
    screen->openEmailForm();
    if (qEnvironmentVariableIsSet("KV_SHOTS"))
        window->grab().save(qEnvironmentVariable("KV_SHOTS") + "/account-email.png");
    type(screen->newEmailField(), QStringLiteral("nuova@kelvora.example"));
    type(screen->confirmEmailField(), QStringLiteral("nuova@kelvora.example"));
    screen->newEmailField()->lineEdit()->setFocus();
    // The focus is watched as it moves: a lab that answers before the
    // request's task first waits shows the reply's dialog, and the dialog
    // takes the focus, inside this key press.
    QSignalSpy focusMoves(qApp, &QApplication::focusChanged);
    QTest::keyClick(screen->newEmailField()->lineEdit(), Qt::Key_Return);
    ASSERT_FALSE(focusMoves.isEmpty());
    // focusChanged carries the old widget and then the new one, so at(1) of the first emission is
    // where Enter moved the focus, whatever took it afterwards.
    EXPECT_EQ(focusMoves.first().at(1).value<QWidget *>(), screen->confirmEmailField()->lineEdit());
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), AccountProfileScreen::emailSentTitle));
    EXPECT_EQ(lab->requestsTo("reset_email").at(0).json()["email"], "nuova@kelvora.example");
    EXPECT_EQ(screen->mode(), AccountProfileScreen::EmailForm); // stays open
    // The request alone does not change the customer: the stored e-mail is still the old one after
    // the lab has accepted it.
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).email, QStringLiteral("demo@kelvora.example"));
    kvscreen::closeDialogs(window.get());

    lab->scriptOnce("reset_email",
                    FakeLab::Script::reply({{"code", -101}, {"status", "error"}, {"message", "E-mail già usata"}}));
    // Both fields are still filled because the form stayed open, so the button can send the same
    // address again for the refusal.
    screen->sendEmailButton()->click();
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), AccountProfileScreen::emailFailureTitle));
    EXPECT_EQ(dialogBody(AccountProfileScreen::emailFailureTitle), QStringLiteral("E-mail già usata"));
    // Cancelling returns to the view even after a failed request.
    screen->cancelEmailButton()->click();
    EXPECT_EQ(screen->mode(), AccountProfileScreen::View);
}

TEST_F(AccountProfileTest, PasswordResetAsksFirstAndReportsTheOutcome)
{
    logInDemo();
    auto *screen = open();
    screen->passwordButton()->click();
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), AccountProfileScreen::passwordTitle));
    // The question names the address the mail will go to, so the user can see it before agreeing.
    EXPECT_TRUE(dialogBody(AccountProfileScreen::passwordTitle).endsWith(QStringLiteral("demo@kelvora.example")));
    kvscreen::press(kvscreen::dialogTitled(window.get(), AccountProfileScreen::passwordTitle), "NO");
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(20);
    EXPECT_TRUE(lab->requestsTo("reset_password").empty());

    screen->passwordButton()->click();
    // No wait here, so the question must already be open when click() returns.
    kvscreen::press(kvscreen::dialogTitled(window.get(), AccountProfileScreen::passwordTitle), "SI");
    // The question and the outcome share one title. Waiting for the title could stop at the
    // question, so the body text is awaited instead.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialogBody(AccountProfileScreen::passwordTitle) == AccountProfileScreen::passwordSentText; }, kvWaitLimitMs));
    EXPECT_EQ(lab->requestsTo("reset_password").at(0).json()["email"], "demo@kelvora.example");
    // The outcome has to go before the next round, because the question is looked up by the very
    // same title.
    kvscreen::closeDialogs(window.get());

    lab->scriptOnce("reset_password",
                    FakeLab::Script::reply({{"code", -101}, {"status", "error"}, {"message", "Riprova più tardi"}}));
    screen->passwordButton()->click();
    kvscreen::press(kvscreen::dialogTitled(window.get(), AccountProfileScreen::passwordTitle), "SI");
    // A refusal comes under the same title too, with the lab's message as its body.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialogBody(AccountProfileScreen::passwordTitle) == "Riprova più tardi"; }, kvWaitLimitMs));
}

TEST_F(AccountProfileTest, DeletionRequestAsksFirstAndLeavesTheAccountInPlace)
{
    logInDemo();
    // Stored before the screen opens, so that the checks after the accepted request can show that
    // this token is left alone as well.
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.googleAccessToken, Json("google-at")));
    auto *screen = open();

    // The first of three replies: a refusal, then an acceptance without a message, then one with a
    // message.
    lab->scriptOnce("delete_profile", FakeLab::Script::reply({{"code", -5}, {"message", "Non ora"}}));
    screen->deleteButton()->click();
    kvscreen::press(kvscreen::dialogTitled(window.get(), AccountProfileScreen::deleteAskTitle), "SI");
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), AccountProfileScreen::deleteFailureTitle));
    // The lab's text appears behind the prefix "Exception: ", unlike in the e-mail and password
    // dialogs, which show it bare.
    EXPECT_EQ(dialogBody(AccountProfileScreen::deleteFailureTitle), QStringLiteral("Exception: Non ora"));
    EXPECT_TRUE(runTask(AppLocalStorage::getUserModel()).id.has_value()); // a refused request changes nothing here
    EXPECT_TRUE(ConstantsKv::userIsLogged);
    kvscreen::closeDialogs(window.get());

    // A reply without a message.
    lab->scriptOnce("delete_profile", FakeLab::Script::reply({{"code", 200}}));
    screen->deleteButton()->click();
    kvscreen::press(kvscreen::dialogTitled(window.get(), AccountProfileScreen::deleteAskTitle), "SI");
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), AccountProfileScreen::deleteDoneTitle));
    // Without a message in the reply the dialog falls back to the screen's default text and does
    // not open empty.
    EXPECT_EQ(dialogBody(AccountProfileScreen::deleteDoneTitle), AccountProfileScreen::deleteDefaultText);
    // Taken from the back, since the refused request came earlier in the log.
    EXPECT_EQ(lab->requestsTo("delete_profile").back().json()["email"], "demo@kelvora.example");
    // The deletion completes through the mail: the customer stays logged in
    // and stored, and the screen stays where it is.
    EXPECT_TRUE(ConstantsKv::userIsLogged);
    EXPECT_TRUE(runTask(AppLocalStorage::getUserModel()).id.has_value());
    // Both tokens must still be among the stored credentials, as a request for deletion does not
    // log the customer out.
    EXPECT_TRUE(credentials->secrets.contains(AppLocalStorage::keys.userToken));
    EXPECT_TRUE(credentials->secrets.contains(AppLocalStorage::keys.googleAccessToken));
    EXPECT_EQ(nav->top(), screen);
    kvscreen::closeDialogs(window.get());

    // The lab's own message when it sends one.
    lab->scriptOnce("delete_profile", FakeLab::Script::reply({{"code", 200}, {"message", "Controlla la posta"}}));
    screen->deleteButton()->click();
    kvscreen::press(kvscreen::dialogTitled(window.get(), AccountProfileScreen::deleteAskTitle), "SI");
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), AccountProfileScreen::deleteDoneTitle));
    // A message in an accepted reply takes the place of the default text and is shown without a
    // prefix.
    EXPECT_EQ(dialogBody(AccountProfileScreen::deleteDoneTitle), QStringLiteral("Controlla la posta"));
    EXPECT_EQ(nav->top(), screen);
}
