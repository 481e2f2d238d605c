#include "screens/widgets/login/LoginKelvora.h"

#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/login/LoginValidator.h"
#include "services/EndpointCall.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/KvJson.h"
#include "utils/StaticClass.h"
#include "widgets/KvNavigate.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

AppTypographyWidget *line(const QString &text)
{
    AppTypographyOptions o;
    o.fontSize = 20;
    o.selfAlign = Qt::AlignHCenter;
    return new AppTypographyWidget(text, o);
}

AppButtonOptions buttonOptions(double width)
{
    AppButtonOptions o;
    o.width = width;
    o.height = 48;
    return o;
}

} // namespace

LoginKelvora::LoginKelvora(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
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

    // Step 2: the password of a known account.
    auto *pwdPage = new QWidget;
    auto *pc = new QVBoxLayout(pwdPage);
    pc->addWidget(title(QStringLiteral("Bentornato!")));
    pc->addWidget(line(QStringLiteral("Inserisci la tua password")));
    m_heldEmail = new QLabel;
    m_heldEmail->setFixedWidth(500);
    m_heldEmail->setStyleSheet(QStringLiteral("background:#eeeeee; padding:8px; border-radius:8px;"));
    pc->addWidget(m_heldEmail, 0, Qt::AlignHCenter);
    m_eye = new QToolButton;
    m_eye->setAutoRaise(true);
    m_eye->setCheckable(true);
    m_eye->setText(QStringLiteral("👁"));
    m_eye->setToolTip(QStringLiteral("Mostra la password"));
    AppInputOptions po;
    po.bordered = true;
    po.obscureText = true;
    po.placeholder = QStringLiteral("Inserisci la tua password");
    po.width = 500;
    po.suffixIcon = m_eye;
    po.onChanged = [this](const QString &text) { m_state.password = text; };
    po.onFieldSubmitted = [this] { submit(); };
    m_password = new AppInput(po);
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_state.obscurePassword = !m_state.obscurePassword;
        refresh();
    });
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
    m_pages->addWidget(pwdPage);

    refresh();
}

void LoginKelvora::setStep(int step)
{
    m_state.step = step;
    refresh();
}

void LoginKelvora::showStep()
{
    if (m_shownStep == m_state.step)
        return;
    m_shownStep = m_state.step;
    // Each step's fields start empty; the held texts stay.
    if (m_state.step == 1) {
        m_email->setText(QString());
        m_email->lineEdit()->setFocus();
    } else if (m_state.step == 2) {
        m_password->setText(QString());
        m_password->lineEdit()->setFocus();
    }
}

void LoginKelvora::refresh()
{
    const int page = m_state.step == 1 || m_state.step == 2 ? m_state.step : 0;
    m_pages->setCurrentIndex(page);
    showStep();
    m_heldEmail->setText(m_state.email);
    m_password->lineEdit()->setEchoMode(m_state.obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setChecked(!m_state.obscurePassword);
    m_checkButton->setVisible(!m_state.isBusy);
    m_checkLoader->setVisible(m_state.isBusy);
    m_loginButton->setVisible(!m_state.isBusy);
    m_loginLoader->setVisible(m_state.isBusy);
}

void LoginKelvora::goBack()
{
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
    if (m_email->lineEdit()->hasFocus())
        m_password->lineEdit()->setFocus();
    else if (m_password->lineEdit()->hasFocus())
        m_email->lineEdit()->setFocus();
    if (!m_state.email.isEmpty() && !m_state.password.isEmpty())
        kvLaunch(effettualoginKv(), "LoginKelvora::submit");
}

QCoro::Task<> LoginKelvora::doCheckAcountExists()
{
    QPointer<LoginKelvora> self(this);
    try {
        QCoro::Task<std::optional<Json>> check =
            EndpointCall::doCheckAccountExists(m_state.email, QStringLiteral("0"), m_state.password);
        const std::optional<Json> reply = co_await std::move(check);
        if (!self)
            co_return;
        const Json body = reply ? *reply : Json::object(); // JsonIn only refers to it
        const JsonIn in(body);
        const qint64 outcome = in.integer("i_esito", 0);
        if (outcome < 0) {
            StaticClass::kvMessageDialog(this, checkEmailTitle, checkEmailText);
            co_return;
        }
        const int next = outcome == 0 ? 3 : 2;
        qDebug().noquote() << "doCheckAcountExists: " << outcome << " - _newStep: " << next;
        if (next == 3) {
            // Creating an account here is not offered yet.
            KvNavigate::showNotAvailable(this);
            co_return;
        }
        m_state.step = next;
        refresh();
    } catch (const std::exception &e) {
        qWarning().noquote() << "doCheckAcountExists:" << e.what();
    }
}

QCoro::Task<> LoginKelvora::effettualoginKv()
{
    QPointer<LoginKelvora> self(this);
    QString failure;
    try {
        LoginValidator{m_state.email, m_state.password, false, m_state.step}.validate();
        m_state.isBusy = true;
        refresh();
        QCoro::Task<> confirm = m_args.onConfirm(m_state.email, m_state.password, QString(), QStringLiteral("0"), QString());
        co_await std::move(confirm);
    } catch (const KvError &e) {
        failure = e.message().isEmpty() ? QStringLiteral("Server Error") : e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("Server Error");
    }
    if (!self)
        co_return;
    m_state.isBusy = false;
    refresh();
    if (!failure.isEmpty())
        StaticClass::kvMessageDialog(this, loginErrorTitle, failure);
}
