/*
 * Builds a stack of four pages whose index equals m_state.step: empty, e-mail, password,
 * registration. Typed text and ticks are written into m_state, and refresh() copies that state
 * into the widgets, so a change of step, tick or busy flag is followed by a call to it. The
 * account check leads from the e-mail page to one of the two password pages. Login and
 * registration share busyAction(), which validates, creates the profile if needed and hands over
 * to onConfirm. Coroutines and button callbacks hold a QPointer, since the panel may be destroyed
 * while a request runs.
 */
#include "screens/widgets/login/LoginKelvora.h"

#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/login/LoginValidator.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvJson.h"
#include "utils/StaticClass.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

AppTypographyWidget *title(const QString &text)
{
    AppTypographyOptions o;
    o.fontSize = 30;
    o.weight = QFont::Bold;
    o.selfAlign = Qt::AlignHCenter;
    return new AppTypographyWidget(text, o);
}

QLabel *line(const QString &text)
{
    // A plain label: it wraps and takes the height the wrapped text needs.
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPixelSize(20);
    l->setFont(f);
    return l;
}

// The eye of the password fields: open while the text is hidden, crossed out
// while it shows.
QIcon eyeIcon(bool crossed)
{
    // 48 device pixels at ratio 2 give a 24 x 24 drawing area, which the coordinates below use and
    // which matches the icon size set in makeEye().
    QPixmap pm(48, 48);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::color(AppColors::textSoft), 2));
    QPainterPath outline;
    // Two quadratic curves between (2, 12) and (22, 12) form the almond. A curve gets only halfway
    // to its control point, so the lids peak at y = 7 and y = 17, which leaves room for the pupil
    // from 8.5 to 15.5.
    outline.moveTo(2, 12);
    outline.quadTo(12, 2, 22, 12);
    outline.quadTo(12, 22, 2, 12);
    p.drawPath(outline);
    p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
    if (crossed)
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
    return QIcon(pm);
}

AppButtonOptions buttonOptions(double width)
{
    AppButtonOptions o;
    o.width = width;
    o.height = 48;
    return o;
}

AppInputOptions passwordOptions()
{
    AppInputOptions po;
    po.bordered = true;
    po.obscureText = true;
    po.placeholder = QStringLiteral("Inserisci la tua password");
    po.width = 500;
    return po;
}

QLabel *heldEmailBox()
{
    auto *box = new QLabel;
    box->setFixedWidth(500);
    box->setTextFormat(Qt::PlainText);
    box->setStyleSheet(
        QStringLiteral("background:%1; padding:8px; border-radius:8px;").arg(AppColors::css(AppColors::shade)));
    return box;
}

// A click flips the state in makePasswordInput(), and refresh() then sets the check mark, icon and
// tooltip from it. The look given here must fit a hidden password, the initial state.
QToolButton *makeEye()
{
    auto *eye = new QToolButton;
    eye->setAutoRaise(true);
    eye->setCheckable(true);
    eye->setIcon(eyeIcon(false));
    eye->setIconSize({24, 24});
    eye->setToolTip(QStringLiteral("Mostra la password"));
    return eye;
}

// The target goes into the href as it is and comes back through linkActivated, so it must be one
// of the words openLink() compares with. Passing the three values in one arg() call keeps a
// percent sign in one of them from being taken for a placeholder.
QString link(const QString &target, const QString &text)
{
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline;\">%3</a>")
        .arg(target, AppColors::color(AppColors::accent).name(), text.toHtmlEscaped());
}

// A tick box followed by a text that may hold links.
QWidget *tickRow(QCheckBox *box, const QString &html, const std::function<void(const QString &)> &onLink)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(box, 0, Qt::AlignTop);
    auto *text = new QLabel(html);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // linkActivated is emitted only while external opening is off; with it on, Qt would try to
    // open a word such as "terms" as an address.
    text->setOpenExternalLinks(false);
    QFont f = text->font();
    f.setPixelSize(14);
    text->setFont(f);
    QObject::connect(text, &QLabel::linkActivated, text, onLink);
    h->addWidget(text, 1);
    row->setFixedWidth(500);
    return row;
}

} // namespace

const QString LoginKelvora::newsletterText =
    QStringLiteral("- Iscriviti e ottieni in anteprima gli sconti e le offerte più convenienti!\n"
                   "- Inviamo 2 email alla settimana, soltanto con le offerte più rilevanti\n"
                   "- Disiscriversi è facile! Se non sarai più interessato basterà cliccare sul link al \n"
                   "  fondo della email senza altro da fare; non richiediamo nessuna spiegazione");

// Adjacent literals are joined without a separator, so a piece that ends in mid-sentence carries
// its own trailing space.
const QString LoginKelvora::termsText = QStringLiteral(
    "Condizioni generali d'uso del servizio Kelvora\n\n"
    "1. Oggetto. Le presenti condizioni regolano l'uso dell'applicazione Kelvora Studio e dei servizi di stampa "
    "fotografica offerti dal laboratorio Kelvora attraverso il proprio sito.\n\n"
    "2. Account. Per ordinare è necessario un account personale. L'utente custodisce la propria password e "
    "risponde delle operazioni fatte con il proprio account.\n\n"
    "3. Contenuti. L'utente garantisce di avere i diritti sulle foto e sui testi che carica e solleva il "
    "laboratorio da ogni pretesa di terzi.\n\n"
    "4. Ordini e pagamenti. Il contratto si conclude sul sito del laboratorio con la conferma dell'ordine; "
    "prezzi, spese di spedizione e tempi di consegna sono quelli indicati al momento dell'acquisto.\n\n"
    "5. Recesso. I prodotti personalizzati sono esclusi dal diritto di recesso; restano salve le garanzie "
    "di legge sui difetti di stampa.\n\n"
    "6. Legge applicabile. Si applica la legge italiana.");

const QString LoginKelvora::privacyText = QStringLiteral(
    "Informativa sul trattamento dei dati personali\n\n"
    "Titolare del trattamento è il laboratorio Kelvora. I dati forniti con la registrazione (indirizzo "
    "e-mail, dati di spedizione e di fatturazione) sono trattati per gestire l'account e gli ordini e, solo "
    "con il consenso dell'utente, per l'invio della newsletter.\n\n"
    "I dati sono conservati per il tempo necessario a queste finalità e non sono ceduti a terzi, salvo i "
    "corrieri e i fornitori che servono a evadere gli ordini.\n\n"
    "L'utente può in ogni momento chiedere l'accesso ai propri dati, la loro rettifica o cancellazione e "
    "revocare il consenso alla newsletter, anche dalla pagina del proprio account.");

LoginKelvora::LoginKelvora(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    // Read from m_args, because args has already been moved from.
    m_state.step = m_args.step;
    auto *row = new QHBoxLayout(this);
    m_back = new QToolButton(this);
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setIconSize({32, 32});
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("Indietro"));
    connect(m_back, &QToolButton::clicked, this, &LoginKelvora::goBack);
    row->addWidget(m_back, 0, Qt::AlignTop);
    m_pages = new QStackedWidget(this);
    row->addWidget(m_pages, 1);

    // Goes null when the panel is destroyed, so a button callback that runs late does nothing.
    QPointer<LoginKelvora> self(this);

    // Step 0: nothing.
    m_pages->addWidget(new QWidget);

    // Step 1: the e-mail.
    auto *emailPage = new QWidget;
    auto *ec = new QVBoxLayout(emailPage);
    ec->addWidget(title(QStringLiteral("Inserisci l'email")));
    ec->addWidget(line(QStringLiteral("Inserisci l'email per continuare")));
    AppInputOptions eo;
    eo.bordered = true;
    eo.placeholder = QStringLiteral("Inserisci la tua email");
    eo.width = 500;
    eo.onChanged = [this](const QString &text) { m_state.email = text; };
    eo.onFieldSubmitted = [this] { submit(); };
    m_email = new AppInput(eo);
    ec->addWidget(m_email, 0, Qt::AlignHCenter);
    m_checkButton = new AppButton(
        [self] {
            // Like the original panel, the check has no busy guard of its own.
            if (self && !self->m_state.isBusy)
                kvLaunch(self->doCheckAcountExists(), "LoginKelvora::doCheckAcountExists");
        },
        QStringLiteral("Accedi con email"), buttonOptions(200));
    ec->addWidget(m_checkButton, 0, Qt::AlignHCenter);
    m_checkLoader = new AppLoader;
    ec->addWidget(m_checkLoader, 0, Qt::AlignHCenter);
    ec->addStretch();
    m_pages->addWidget(emailPage);

    // The pages must be added in this order, as refresh() uses the step as the index: password is
    // 2, registration 3.
    m_pages->addWidget(buildPasswordPage());
    m_pages->addWidget(buildRegisterPage());

    // Must come last: it dereferences widgets of all three pages. It also selects the starting
    // page, then empties and focuses its field.
    refresh();
}

// Serves both password pages. The two fields write to the same m_state.password and the two eyes
// flip the same obscurePassword, so text made visible on one page is visible on the other too. The
// eye must exist beforehand, as it is connected here and placed in the field.
AppInput *LoginKelvora::makePasswordInput(QToolButton *eye)
{
    AppInputOptions po = passwordOptions();
    po.suffixIcon = eye;
    po.onChanged = [this](const QString &text) { m_state.password = text; };
    po.onFieldSubmitted = [this] { submit(); };
    connect(eye, &QToolButton::clicked, this, [this] {
        m_state.obscurePassword = !m_state.obscurePassword;
        refresh();
    });
    return new AppInput(po);
}

// Also fills member pointers that refresh() uses without a null check, so it has to run before the
// first refresh(). The button and the loader are neighbours in the layout and are shown in turn.
QWidget *LoginKelvora::buildPasswordPage()
{
    QPointer<LoginKelvora> self(this);
    auto *page = new QWidget;
    auto *pc = new QVBoxLayout(page);
    pc->addWidget(title(QStringLiteral("Bentornato!")));
    pc->addWidget(line(QStringLiteral("Inserisci la tua password")));
    m_heldEmail = heldEmailBox();
    pc->addWidget(m_heldEmail, 0, Qt::AlignHCenter);
    m_eye = makeEye();
    m_password = makePasswordInput(m_eye);
    pc->addWidget(m_password, 0, Qt::AlignHCenter);
    m_loginButton = new AppButton(
        [self] {
            if (self && !self->m_state.isBusy)
                kvLaunch(self->effettualoginKv(), "LoginKelvora::effettualoginKv");
        },
        QStringLiteral("Accedi"), buttonOptions(150));
    pc->addWidget(m_loginButton, 0, Qt::AlignHCenter);
    m_loginLoader = new AppLoader;
    pc->addWidget(m_loginLoader, 0, Qt::AlignHCenter);
    pc->addStretch();
    return page;
}

// Like the password page, with two consents added. LoginValidator requires the terms box at step
// 3, while the newsletter tick is only passed on to doCreateNewProfile() as 1 or 0.
QWidget *LoginKelvora::buildRegisterPage()
{
    QPointer<LoginKelvora> self(this);
    auto *page = new QWidget;
    auto *rc = new QVBoxLayout(page);
    rc->addWidget(title(QStringLiteral("Crea il tuo account!")));
    rc->addWidget(line(QStringLiteral("Inserisci la password e ottieni il bonus di benvenuto")));
    m_heldEmailNew = heldEmailBox();
    rc->addWidget(m_heldEmailNew, 0, Qt::AlignHCenter);
    m_eyeNew = makeEye();
    m_newPassword = makePasswordInput(m_eyeNew);
    rc->addWidget(m_newPassword, 0, Qt::AlignHCenter);
    rc->addWidget(line(QStringLiteral("La password deve contenere da 8 a 18 caratteri")));
    const auto onLink = [self](const QString &which) {
        if (self)
            self->openLink(which);
    };
    m_terms = new QCheckBox;
    // toggled also fires for changes made in code, which is why refresh() and restart() block
    // signals when they set the boxes.
    connect(m_terms, &QCheckBox::toggled, this, [this](bool on) {
        m_state.termsAccepted = on;
        refresh();
    });
    rc->addWidget(tickRow(m_terms,
                          QStringLiteral("Ho letto e accetto ")
                              + link(QStringLiteral("terms"), QStringLiteral("i termini duso"))
                              + QStringLiteral(" e l' ")
                              + link(QStringLiteral("privacy"), QStringLiteral("informativa sulla privacy *")),
                          onLink),
                  0, Qt::AlignHCenter);
    m_newsletter = new QCheckBox;
    connect(m_newsletter, &QCheckBox::toggled, this, [this](bool on) {
        m_state.newsletter = on;
        refresh();
    });
    rc->addWidget(tickRow(m_newsletter,
                          QStringLiteral("Si, desidero ricevere la newsletter di Kelvora - ")
                              + link(QStringLiteral("newsletter"), QStringLiteral("per saperne di più")),
                          onLink),
                  0, Qt::AlignHCenter);
    m_registerButton = new AppButton(
        [self] {
            if (self && !self->m_state.isBusy)
                kvLaunch(self->registerloginKv(), "LoginKelvora::registerloginKv");
        },
        QStringLiteral("Crea account"), buttonOptions(150));
    rc->addWidget(m_registerButton, 0, Qt::AlignHCenter);
    m_registerLoader = new AppLoader;
    rc->addWidget(m_registerLoader, 0, Qt::AlignHCenter);
    rc->addStretch();
    return page;
}

// Any step other than 3 gives the field of the password page, so the result is not null once the
// constructor has finished, even on the e-mail step.
AppInput *LoginKelvora::passwordInput() const
{
    return m_state.step == 3 ? m_newPassword : m_password;
}

QToolButton *LoginKelvora::eyeButton() const
{
    return m_state.step == 3 ? m_eyeNew : m_eye;
}

void LoginKelvora::openLink(const QString &which)
{
    if (which == QLatin1String("terms"))
        StaticClass::kvMessageDialogWithScroll(this, termsTitle, termsText);
    else if (which == QLatin1String("privacy"))
        StaticClass::kvMessageDialogWithScroll(this, privacyTitle, privacyText);
    else if (which == QLatin1String("newsletter"))
        StaticClass::kvMessageDialog(this, newsletterTitle, newsletterText);
}

void LoginKelvora::restart(int step)
{
    // Resets the texts, the ticks and the busy flag to the defaults of State. The step has to be
    // set after this, or it would be lost.
    m_state = State{};
    m_state.step = step;
    // Makes showStep() run even if the step is unchanged. Without it, restart(1) on a panel
    // already at step 1 would leave the typed text in the field while m_state.email is empty.
    m_shownStep = -1;
    for (QCheckBox *box : {m_terms, m_newsletter}) {
        // Unticking a ticked box would otherwise run its toggled handler, and with it a refresh()
        // in the middle of the reset.
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    refresh();
}

// Keeps the password and the ticks, unlike restart(). Handing over the step already shown leaves
// the typed text and the focus alone, because showStep() then returns early.
void LoginKelvora::setStep(int step)
{
    m_state.step = step;
    refresh();
}

void LoginKelvora::showStep()
{
    // refresh() also follows ticks, eye clicks and busy changes; without this test each of those
    // would wipe the field in use.
    if (m_shownStep == m_state.step)
        return;
    m_shownStep = m_state.step;
    // Each step's fields start empty; the held texts stay.
    if (m_state.step == 1) {
        m_email->setText(QString());
        m_email->lineEdit()->setFocus();
    } else if (m_state.step == 2 || m_state.step == 3) {
        passwordInput()->setText(QString());
        passwordInput()->lineEdit()->setFocus();
    }
}

void LoginKelvora::refresh()
{
    // A step outside 1 to 3 selects the empty page: step 2 gives page 2, step 0 or 4 gives page 0.
    const int page = m_state.step >= 1 && m_state.step <= 3 ? m_state.step : 0;
    m_pages->setCurrentIndex(page);
    showStep();
    for (QLabel *held : {m_heldEmail, m_heldEmailNew})
        held->setText(m_state.email);
    for (AppInput *input : {m_password, m_newPassword})
        input->lineEdit()->setEchoMode(m_state.obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
    for (QToolButton *eye : {m_eye, m_eyeNew}) {
        // The click has already toggled the button by itself; setting it from the state keeps the
        // two from drifting apart. setChecked() does not emit clicked, so the handler is not run
        // again.
        eye->setChecked(!m_state.obscurePassword);
        eye->setIcon(eyeIcon(!m_state.obscurePassword));
        eye->setToolTip(m_state.obscurePassword ? QStringLiteral("Mostra la password")
                                                : QStringLiteral("Nascondi la password"));
    }
    for (QCheckBox *box : {m_terms, m_newsletter}) {
        const QSignalBlocker quiet(box);
        box->setChecked(box == m_terms ? m_state.termsAccepted : m_state.newsletter);
    }
    // Busy hides each button, which also rules out a second click on it, and shows its loader
    // instead. One flag serves all three pages, so they are switched together.
    m_checkButton->setVisible(!m_state.isBusy);
    m_checkLoader->setVisible(m_state.isBusy);
    m_loginButton->setVisible(!m_state.isBusy);
    m_loginLoader->setVisible(m_state.isBusy);
    m_registerButton->setVisible(!m_state.isBusy);
    m_registerLoader->setVisible(m_state.isBusy);
}

void LoginKelvora::goBack()
{
    // Step 1 leaves the panel: it shows the empty page and then tells the owner. Steps 2 and 3
    // both return to the e-mail.
    if (m_state.step < 2) {
        m_state.step = 0;
        refresh();
        if (m_args.onBack)
            m_args.onBack();
        return;
    }
    m_state.step = 1;
    refresh();
}

void LoginKelvora::submit()
{
    QLineEdit *password = passwordInput()->lineEdit();
    if (m_email->lineEdit()->hasFocus())
        password->setFocus();
    else if (password->hasFocus())
        m_email->lineEdit()->setFocus();
    if (!m_state.email.isEmpty() && !m_state.password.isEmpty())
        kvLaunch(effettualoginKv(), "LoginKelvora::submit");
}

QCoro::Task<> LoginKelvora::doCheckAcountExists()
{
    QPointer<LoginKelvora> self(this);
    try {
        // Whether an account exists depends on the e-mail alone: a password
        // typed in an earlier step stays here.
        QCoro::Task<std::optional<Json>> check =
            EndpointCall::doCheckAccountExists(m_state.email, QStringLiteral("0"), QString());
        const std::optional<Json> reply = co_await std::move(check);
        if (!self)
            co_return;
        // No reply is a failed call, not a reply without "i_esito": reading
        // it as 0 would send an existing customer to the registration.
        if (!reply)
            throw KvException(QStringLiteral("nessuna risposta dal server"));
        const JsonIn in(*reply);
        const qint64 outcome = in.integer("i_esito", 0);
        // A negative outcome refuses the address, 0 means no account and a positive value a known
        // one: -1 opens the dialog and keeps the step, 0 leads to step 3, 1 to step 2.
        if (outcome < 0) {
            StaticClass::kvMessageDialog(this, checkEmailTitle, checkEmailText);
            co_return;
        }
        m_state.step = outcome == 0 ? 3 : 2;
        refresh();
    } catch (...) {
        // Failures, including the missing reply thrown above, are logged without a dialog. Nothing
        // here uses the panel, as the exception may arrive after its destruction.
        qWarning().noquote() << "doCheckAcountExists:" << KvDataLog::redact(kvCurrentErrorText());
    }
}

QCoro::Task<> LoginKelvora::effettualoginKv()
{
    return busyAction(false);
}

QCoro::Task<> LoginKelvora::registerloginKv()
{
    return busyAction(true);
}

QCoro::Task<> LoginKelvora::busyAction(bool registering)
{
    QPointer<LoginKelvora> self(this);
    QString failure;
    bool failed = false;
    try {
        // Inside the try, so that a failed check reaches the user through the same dialog as a
        // failed request. The busy flag is set only afterwards: registering at step 3 with a
        // password but without the terms throws termsMessage and sends nothing.
        LoginValidator{m_state.email, m_state.password, m_state.termsAccepted, m_state.step}.validate();
        m_state.isBusy = true;
        refresh();
        // Copies: the panel may be restarted while the request runs.
        const QString email = m_state.email, password = m_state.password;
        // Stays true for a plain login, which therefore goes straight to onConfirm; a registration
        // gets there only if the profile was created.
        bool created = true;
        if (registering) {
            QCoro::Task<bool> create = EndpointCall::doCreateNewProfile(email, m_state.newsletter ? 1 : 0, password);
            created = co_await std::move(create);
        }
        // The panel is tested again because m_args belongs to it and the creation request may have
        // outlived it.
        if (created && self) {
            QCoro::Task<> confirm = m_args.onConfirm(email, password, QString(), QStringLiteral("0"), QString());
            co_await std::move(confirm);
        }
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    // The normal and the failed path both arrive here, possibly after the panel was destroyed, so
    // the test comes before any member is touched.
    if (!self)
        co_return;
    m_state.isBusy = false;
    refresh();
    if (failed)
        StaticClass::kvFailureDialog(this, registering ? registerErrorTitle : loginErrorTitle, failure);
}
