/*
 * Draws the login page as a stack of four areas and carries a login from a button press to the
 * screen that follows it. The email panel and the two external buttons hand what they collect to
 * confirmLogin, which awaits the backend and sorts the reply into failure, inactive account or
 * login. What is on view depends on m_state and ConstantsKv::userIsLogged: a method changes these,
 * then calls refresh, which picks the area and sets the visibilities. Awaits and stored callbacks
 * can outlast the screen, so they hold a QPointer and test it before touching a member.
 */
#include "screens/LoginScreen.h"

#include "config/ConstantsKv.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/login/LoginExternal.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/login/LoginPicture.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvSession.h"
#include "utils/StaticClass.h"
#include "widgets/Header/Header.h"
#include "widgets/Navigator.h"

#include <QDebug>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

AppTypographyWidget *loginText(const QString &value, double size, QFont::Weight weight = QFont::Thin)
{
    AppTypographyOptions o;
    o.fontSize = size;
    o.weight = weight;
    o.selfAlign = Qt::AlignHCenter;
    return new AppTypographyWidget(value, o);
}

QLabel *label(double size, bool bold)
{
    auto *l = new QLabel;
    QFont f = l->font();
    f.setPixelSize(qRound(size));
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

AppButtonOptions buttonOptions(double width, double height)
{
    AppButtonOptions o;
    o.width = width;
    o.height = height;
    o.fontSize = 20;
    return o;
}

// A task that is already finished, so that a callback whose screen is gone still returns something
// its caller can await.
QCoro::Task<> nothingToDo()
{
    co_return;
}

} // namespace

// Builds every area up front; refresh then only switches between them. It may run only once all
// the widgets exist, because it uses their pointers without a null test.
LoginScreen::LoginScreen(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    KvDataLog::SendCrashlyticsLog(QStringLiteral("LoginScreen"), QStringLiteral("initState()"),
                                  QStringLiteral("initState"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header =
        new Header({.logoGoesHome = true, .showProjects = true, .showAccount = false, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);

    auto *arrowRow = new QHBoxLayout;
    m_backArrow = new QToolButton(this);
    m_backArrow->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_backArrow->setIconSize({32, 32});
    m_backArrow->setAutoRaise(true);
    m_backArrow->setToolTip(QStringLiteral("Indietro"));
    connect(m_backArrow, &QToolButton::clicked, this, &LoginScreen::goBack);
    arrowRow->addWidget(m_backArrow);
    arrowRow->addStretch();
    column->addLayout(arrowRow);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedSize(600, 500);
    // The id selector keeps the background and border on the card itself; a rule without it would
    // also be taken over by the widgets inside.
    card->setStyleSheet(QStringLiteral("#loginCard { background: white; border: 1px solid %1; }")
                            .arg(AppColors::css(AppColors::frame)));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 2);
    shadow->setColor(AppColors::color(AppColors::cardShadow));
    card->setGraphicsEffect(shadow);
    auto *cardLayout = new QVBoxLayout(card);
    m_area = new QStackedWidget(card);
    cardLayout->addWidget(m_area);
    // The pages must be added in the order of the Area enum, since refresh passes an Area straight
    // to the stack as its index: welcome 0, inactive 1, the blank page 2, the email panel 3.
    m_area->addWidget(buildWelcome());
    m_area->addWidget(buildInactive());
    m_area->addWidget(new QWidget);
    QPointer<LoginScreen> self(this);
    LoginKelvora::Args panelArgs;
    panelArgs.onConfirm = confirmCallback();
    panelArgs.onBack = [self] {
        if (self)
            self->backLogin();
    };
    panelArgs.step = 0;
    m_panel = new LoginKelvora(std::move(panelArgs));
    m_area->addWidget(m_panel);
    column->addStretch();
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addStretch();

    // The logged-in flag can also change outside this screen, so a change marked for the user
    // redraws it. With this as context object, the connection ends when the screen is destroyed.
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        if (areas.testFlag(KvChanges::User))
            refresh();
    });
    refresh();
}

// Wraps confirmLogin for the email panel and both external buttons, so the three share one login
// path. The weak pointer is tested at the moment of the call: a live screen starts a login, a
// destroyed one yields the finished task of nothingToDo.
LoginKelvora::Confirm LoginScreen::confirmCallback()
{
    QPointer<LoginScreen> self(this);
    // Not a coroutine itself: its captures live in the panel or a button,
    // which may be gone when the login resumes.
    return [self](QString email, QString password, QString name, QString type, QString apple) {
        return self ? self->confirmLogin(email, password, name, type, apple) : nothingToDo();
    };
}

// Builds the page for both the logged-in and the logged-out customer; refresh decides whether the
// logout button or the two external buttons show. The page has no parent here and belongs to the
// stack once the constructor adds it.
QWidget *LoginScreen::buildWelcome()
{
    auto *page = new QWidget;
    auto *c = new QVBoxLayout(page);
    c->addStretch();
    c->addWidget(new LoginPicture(page), 0, Qt::AlignHCenter);
    c->addWidget(loginText(welcomeTitle, 30, QFont::Bold));
    for (const QString &line : {QStringLiteral("Accedi per continuare o crea il tuo account"),
                                QStringLiteral("e ottieni il bonus di benvenuto")}) {
        QLabel *l = label(20, false);
        l->setText(line);
        c->addWidget(l);
    }
    QPointer<LoginScreen> self(this);
    AppButtonOptions eo = buttonOptions(300, 52);
    eo.bgColor = AppColors::color(AppColors::accent);
    eo.borderColor = AppColors::color(AppColors::fieldFrame);
    eo.borderWidth = 1;
    m_emailButton = new AppButton(
        [self] {
            if (self)
                self->openEmailPanel();
        },
        emailButtonText, eo);
    c->addWidget(m_emailButton, 0, Qt::AlignHCenter);
    m_or = loginText(QStringLiteral("oppure"), 20);
    c->addWidget(m_or);
    m_logoutButton = new AppButton(
        [self] {
            if (self)
                self->askLogout();
        },
        QStringLiteral("Esci"), buttonOptions(300, 52));
    c->addWidget(m_logoutButton, 0, Qt::AlignHCenter);
    m_google = new LoginGoogle(confirmCallback());
    c->addWidget(m_google, 0, Qt::AlignHCenter);
    m_apple = new LoginApple(confirmCallback());
    c->addWidget(m_apple, 0, Qt::AlignHCenter);
    c->addStretch();
    return page;
}

// Builds the page for an account that is not active. Its texts stay empty here, because message
// and address arrive only with a login reply; refresh copies them in from m_state.
QWidget *LoginScreen::buildInactive()
{
    auto *page = new QWidget;
    auto *c = new QVBoxLayout(page);
    c->addStretch();
    c->addWidget(new LoginPicture(page), 0, Qt::AlignHCenter);
    c->addWidget(loginText(inactiveTitle, 30, QFont::Bold));
    m_inactiveText = label(20, false);
    m_inactiveText->setContentsMargins(20, 20, 20, 20);
    c->addWidget(m_inactiveText);
    m_inactiveEmailText = label(22, true);
    c->addWidget(m_inactiveEmailText);
    m_noEmailText = label(20, false);
    m_noEmailText->setText(noEmailText);
    c->addWidget(m_noEmailText);
    QPointer<LoginScreen> self(this);
    m_resendButton = new AppButton(
        [self] {
            // A second press while a request is under way is dropped here, even if it was queued
            // before refresh hid the button.
            if (self && !self->m_state.isResending)
                kvLaunch(self->doResendMail(), "LoginScreen::doResendMail");
        },
        QStringLiteral("Richiedi email di attivazione "), buttonOptions(300, 48));
    c->addWidget(m_resendButton, 0, Qt::AlignHCenter);
    m_resendLoader = new AppLoader;
    c->addWidget(m_resendLoader, 0, Qt::AlignHCenter);
    m_homeButton = new AppButton(
        [self] {
            if (self)
                self->goReturnRouteOrHome();
        },
        QStringLiteral("Torna alla home"), buttonOptions(300, 48));
    c->addWidget(m_homeButton, 0, Qt::AlignHCenter);
    c->addStretch();
    return page;
}

// Derives the area from the state instead of storing it, so the two cannot disagree. With the
// email panel closed, a non-empty inactive message selects Inactive and an empty one Welcome. With
// it open, a logged-in customer gets the blank page, so the form is not seen again before the
// screen closes.
LoginScreen::Area LoginScreen::area() const
{
    if (!m_state.showEmailPanel)
        return m_state.inactiveMessage.isEmpty() ? Welcome : Inactive;
    return ConstantsKv::userIsLogged ? Empty : EmailPanel;
}

// Brings every widget in line with m_state and the logged-in flag. It can be called at any time
// and repeatedly, and a change of state is not seen until it runs.
void LoginScreen::refresh()
{
    const Area now = area();
    // The panel opens as new each time: nothing typed before it was last
    // closed comes back.
    if (now == EmailPanel && m_area->currentIndex() != EmailPanel)
        m_panel->restart(m_state.emailStep);
    m_area->setCurrentIndex(now);
    // At step 1 the email panel is open and its own back action, which ends in backLogin, takes
    // over from the arrow.
    m_backArrow->setVisible(m_state.emailStep == 0);
    const bool logged = ConstantsKv::userIsLogged;
    m_logoutButton->setVisible(logged);
    m_google->setVisible(!logged);
    m_apple->setVisible(!logged);
    m_inactiveText->setText(m_state.inactiveMessage);
    m_inactiveEmailText->setText(m_state.inactiveEmail);
    m_inactiveEmailText->setVisible(!m_state.inactiveEmail.isEmpty());
    m_noEmailText->setVisible(m_state.inactiveEmail.isEmpty());
    // With an address known, exactly one of button and loader shows, depending on isResending.
    // Without one both are hidden, as there is nowhere to send the mail, and the text for a
    // missing address stands in.
    m_resendButton->setVisible(!m_state.inactiveEmail.isEmpty() && !m_state.isResending);
    m_resendLoader->setVisible(!m_state.inactiveEmail.isEmpty() && m_state.isResending);
}

// The flag and the step change together: 1 while the panel is open, 0 when it is closed. backLogin
// and the inactive branch of confirmLogin reset both.
void LoginScreen::openEmailPanel()
{
    m_state.showEmailPanel = true;
    m_state.emailStep = 1;
    refresh();
}

void LoginScreen::backLogin()
{
    m_state.showEmailPanel = false;
    m_state.emailStep = 0;
    refresh();
}

void LoginScreen::goBack()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // A login with a return route stands in the place of the screen that
    // opened it (the cart): going back opens that screen again, as it stands
    // now. Popping would reveal whatever lay beneath it.
    if (m_args.returnRoute && navigator->hasRoute(*m_args.returnRoute)) {
        navigator->replace(navigator->buildRoute(*m_args.returnRoute), *m_args.returnRoute);
        return;
    }
    // Reached without a return route, or with one the navigator does not know.
    navigator->pop();
}

// Leaves after a successful login, and also serves the home button of the inactive page. An
// unknown return route only shows a notice and keeps this screen open.
void LoginScreen::goReturnRouteOrHome()
{
    // In the login's place: nothing comes back to a login screen that has
    // done its work, and a failure further on must not land on it.
    if (!m_args.returnRoute) {
        KvNavigate::goHome(this, KvNavigate::HomeWay::InPlace);
        return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !navigator->hasRoute(*m_args.returnRoute)) {
        KvNavigate::showNotAvailable(this);
        return;
    }
    navigator->replace(navigator->buildRoute(*m_args.returnRoute), *m_args.returnRoute);
}

// Nothing changes until the customer confirms, as all the work sits in the dialog's callback. The
// flag is cleared before refresh, which reads it to bring back the external buttons.
void LoginScreen::askLogout()
{
    QPointer<LoginScreen> self(this);
    KvMessageDialogOptions options;
    options.callBack = [self] {
        // The session forgets the customer and its token whatever the
        // backend answers; the screen shows the logged-out state at once.
        kvLaunch(KvSession::logout(), "LoginScreen::logout");
        ConstantsKv::userIsLogged = false;
        KvChanges::markDirty(KvChanges::User);
        if (self)
            self->refresh();
    };
    StaticClass::kvMessageDialog(this, QStringLiteral("Log out"), QStringLiteral("Vuoi disconnetere il tuo utente?"),
                                 options);
}

// Asks for the activation mail again. Success clears the inactive message, so area() falls back to
// Welcome; a failure keeps message and address, so the button returns and the customer can retry.
QCoro::Task<> LoginScreen::doResendMail()
{
    QPointer<LoginScreen> self(this);
    m_state.isResending = true;
    refresh();
    QString failure;
    try {
        // A copy held by the coroutine, so the address does not depend on the screen's state
        // during the request.
        const QString email = m_state.inactiveEmail;
        co_await EndpointCall::doResendMail(email);
    } catch (...) {
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    m_state.isResending = false;
    // An empty text stands for success here, as only the catch block fills it.
    if (failure.isEmpty()) {
        m_state.inactiveMessage.clear();
        refresh();
        co_return;
    }
    // A failed request must not leave the panel waiting for ever.
    refresh();
    StaticClass::kvFailureDialog(this, loginErrorTitle, failure);
}

// Runs one login and acts on its reply. Parameters are taken by value because the coroutine goes
// on after its caller has returned, and references could then dangle.
QCoro::Task<> LoginScreen::confirmLogin(QString email, QString password, QString name, QString loginType,
                                        QString appleUserId)
{
    QPointer<LoginScreen> self(this);
    std::optional<UserModel> user;
    QString failure;
    // Kept apart from the text, so that an exception with an empty message still counts as a
    // failure.
    bool failed = false;
    try {
        const EndpointCall::ChangeUser changeUser = [self](const Json &reply) {
            if (self)
                self->changeUser(reply);
        };
        QCoro::Task<std::optional<UserModel>> login =
            EndpointCall::doLogin(changeUser, email, loginType, name, password, appleUserId);
        user = co_await std::move(login);
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    // The coroutine does not keep the screen alive. From here on members are used, so a destroyed
    // screen must end it.
    if (!self)
        co_return;
    m_state.isResending = false;
    if (failed) {
        KvDataLog::start(KvDataLog::CodeLogError_Login,
                         QStringLiteral("Errore in fase di login Google/Apple. Ecc ") + failure,
                         QStringLiteral("Login"), QStringLiteral("confirmLoginExtern"));
        refresh();
        if (m_state.showEmailPanel)
            m_panel->setStep(m_state.emailStep);
        StaticClass::kvFailureDialog(this, loginErrorTitle, failure);
        co_return;
    }
    refresh();
    // refresh restarts the panel only when it opens, so a panel already on view has to be set to
    // the current step explicitly.
    if (m_state.showEmailPanel)
        m_panel->setStep(m_state.emailStep);
    // A reply without a user or an id leaves the customer on this screen, with no message from
    // here.
    if (!user || !user->id)
        co_return;
    // Id -133 marks an inactive account, and name then carries the message to show. If the reply
    // has no email, the one used for the login stands in: with name "Attiva" and no email, the
    // page shows "Attiva" above the typed address. The panel must be closed too, or area() would
    // not return Inactive.
    if (*user->id == -133) {
        m_state.inactiveMessage = user->name.value_or(QString());
        m_state.inactiveEmail = user->email && !user->email->isEmpty() ? *user->email : email;
        m_state.emailStep = 0;
        m_state.showEmailPanel = false;
        refresh();
        co_return;
    }
    if (*user->id >= 0) {
        ConstantsKv::userIsLogged = true;
        KvChanges::markDirty(KvChanges::User);
        refresh();
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Without a return route the opener still lies beneath this screen, so a pop reveals it.
    if (!m_args.returnRoute) {
        navigator->pop();
        co_return;
    }
    goReturnRouteOrHome();
}

// Handed to doLogin as a callback, for a reply that belongs to another user than the stored
// projects. The dialog's callback keeps its own copy of the reply, because the reference may be
// gone by the time the customer answers.
void LoginScreen::changeUser(const Json &reply)
{
    QPointer<LoginScreen> self(this);
    KvMessageDialogOptions options;
    options.callBack = [self, reply] {
        if (self)
            kvLaunch(self->storeChangedUser(reply), "LoginScreen::changeUser");
    };
    StaticClass::kvMessageDialog(this, changeUserTitle, changeUserText, options);
}

// Stores the new customer once the deletion is confirmed. The old project is removed first: if
// that throws, nothing of the new customer has been written.
QCoro::Task<> LoginScreen::storeChangedUser(Json reply)
{
    QPointer<LoginScreen> self(this);
    const QString projectKey = QStringLiteral("Project");
    co_await AppLocalStorage::remove(projectKey);
    const JsonIn in(reply);
    const ShippingAddress address = ShippingAddress::fromJson(in.object("shippingAddress"));
    const UserModel customer = UserModel::fromJson(in.object("customer"));
    // Absent values are stored as an empty token and 0, so they overwrite what the previous
    // customer left behind.
    const QString token = customer.tokenUser.value_or(QString());
    const qint64 mailingList = customer.mailingList.value_or(0);
    co_await AppLocalStorage::setUserToken(token);
    co_await AppLocalStorage::setUserModel(customer);
    co_await AppLocalStorage::setShippingAddress(address);
    co_await AppLocalStorage::setMailingList(mailingList);
    // Tested only after the last write, so that closing the screen midway does not leave the new
    // customer half stored.
    if (!self)
        co_return;
    m_state.isResending = false;
    refresh();
    // The header's login check after the pop sets the logged-in flag.
    if (customer.id)
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
}
