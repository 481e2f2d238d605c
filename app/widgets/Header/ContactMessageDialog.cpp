/*
 * Builds the form with which the customer writes to the support, and sends it. The input fields
 * copy each change into m_selected, m_email and m_message, and sendMail() reads only those
 * members, never the widgets. Pressing the send button checks the form, then awaits the mail
 * service, which reports back through two callbacks: success closes the dialog and confirms over
 * the parent, failure shows the error and leaves the form open. Callbacks hold a guarded pointer,
 * because the dialog can be closed while a message is on its way.
 */
#include "widgets/Header/ContactMessageDialog.h"

#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "utils/KvAsync.h"
#include "utils/KvSendMail.h"
#include "utils/StaticClass.h"
#include "widgets/KvWindowMetrics.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr QRgb kPanel = AppColors::barFill;
constexpr QRgb kLabelGrey = AppColors::outline;
} // namespace

ContactMessageDialog::ContactMessageDialog(QWidget *context, std::vector<SortOptions> reasons, SortOptions selected,
                                           QString storedEmail)
    : KvModalDialog(context, 12),
      m_reasons(std::move(reasons)),
      m_selected(std::move(selected)),
      m_email(std::move(storedEmail))
{
    setObjectName(QStringLiteral("contactMessageDialog"));
    const QSize window = KvWindowMetrics::windowSize(context);
    // Decided once from the stored address: m_email changes later as the customer types, so
    // testing it again would give another answer.
    const bool emailFixed = !m_email.isEmpty();

    auto *heading = new QLabel(title, card());
    heading->setFont(KvFonts::font(KvFonts::fallbackFamily(), 24, QFont::Bold));
    QPalette pal = heading->palette();
    pal.setColor(QPalette::WindowText, AppColors::color(AppColors::accent));
    heading->setPalette(pal);
    cardLayout()->addWidget(heading);

    auto *panel = new QFrame(card());
    panel->setObjectName(QStringLiteral("contactPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the panel's object name, so its background and rounded corners do not
    // spread to the fields inside.
    panel->setStyleSheet(QStringLiteral("#contactPanel { background: %1; border-radius: 10px; }")
                             .arg(AppColors::css(AppColors::color(kPanel))));
    // Sized once from the window as it is now: 1200x800 gives a panel of 840x480.
    panel->setFixedSize(qRound(window.width() * 0.7), qRound(window.height() * 0.6));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addSpacing(20);

    auto *reasonRow = new QHBoxLayout;
    reasonRow->setSpacing(0);
    AppTypographyOptions ask;
    ask.fontSize = 20;
    ask.weight = QFont::Normal;
    ask.paddingRight = 10;
    auto *question = new AppTypographyWidget(QStringLiteral("Per cosa ci vuoi contattare?"), ask, panel);
    // One line: the row is only 40 high, and a wrapped question lost its
    // second line.
    question->setMinimumWidth(QFontMetrics(question->textFont()).horizontalAdvance(question->text())
                              + qRound(ask.paddingRight) + 2);
    reasonRow->addWidget(question);
    AppInputDropDownOptions drop;
    drop.menuWidth = 200;
    // The starting choice is handed over as JSON, while the callback below brings back a whole
    // SortOptions.
    drop.selectedValue = m_selected.toJson();
    drop.size = QStringLiteral("md");
    QPointer<ContactMessageDialog> self(this);
    m_reasonsDrop = AppInputDropDown::create<SortOptions>(
        m_reasons,
        [self](const SortOptions &reason) {
            if (!self)
                return;
            // The member is set before the signal goes out, so a listener that asks
            // selectedReason() gets the new reason. The header uses the signal to remember the
            // choice for the next opening.
            self->m_selected = reason;
            Q_EMIT self->reasonChosen(reason);
        },
        QStringLiteral("description"), drop, panel);
    m_reasonsDrop->setFixedWidth(250);
    reasonRow->addWidget(m_reasonsDrop);
    reasonRow->addStretch(1);
    auto *reasonBox = new QWidget(panel);
    reasonBox->setFixedHeight(40);
    reasonBox->setLayout(reasonRow);
    reasonRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(reasonBox);
    column->addSpacing(20);

    AppInputOptions mail;
    mail.width = window.width() * 0.4;
    mail.label = QStringLiteral("La tua Email");
    mail.labelSize = 22;
    mail.labelWeight = QFont::Normal;
    mail.labelColor = AppColors::color(kLabelGrey);
    mail.maxlength = 50;
    mail.autoFocus = !emailFixed;
    mail.placeholder = m_email;
    mail.isReadOnly = emailFixed;
    // A fixed address gets no change handler, so m_email keeps the stored value for as long as the
    // dialog lives.
    if (!emailFixed)
        mail.onChanged = [self](const QString &text) {
            if (self)
                self->m_email = text;
        };
    m_emailField = new AppInput(mail, panel);
    if (emailFixed)
        m_emailField->setText(m_email);
    column->addWidget(m_emailField);
    column->addSpacing(20);

    // Several lines: a message box of this height that kept to one line
    // would hide most of what the customer writes.
    AppInputOptions text;
    text.width = window.width() * 0.65;
    text.heightBox = 240;
    text.isMultiline = true;
    // No upper limit here, unlike the 50 characters of the address; the only bound on the message
    // is the minimum in checkForm().
    text.maxlength = std::nullopt;
    text.label = QStringLiteral("Il tuo messaggio");
    text.labelSize = 22;
    text.labelWeight = QFont::Normal;
    text.labelColor = AppColors::color(kLabelGrey);
    // Keeps m_message up to date while typing; without it sendMail() would find an empty message
    // and refuse the form.
    text.onChanged = [self](const QString &value) {
        if (self)
            self->m_message = value;
    };
    m_messageField = new AppInput(text, panel);
    column->addWidget(m_messageField);
    column->addStretch(1);
    cardLayout()->addWidget(panel);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    AppButtonOptions cancel;
    cancel.width = 100;
    cancel.bgColor = AppColors::color(AppColors::neutralButton);
    m_cancel = new AppButton(
        [self] {
            if (self)
                self->reject();
        },
        QStringLiteral("Annulla"), cancel, card());
    actions->addWidget(m_cancel);
    AppButtonOptions send;
    send.width = 100;
    m_send = new AppButton(
        [self] {
            if (self)
                kvLaunch(self->sendMail(), "ContactMessageDialog::sendMail");
        },
        QStringLiteral("Invia"), send, card());
    actions->addWidget(m_send);
    cardLayout()->addLayout(actions);
}

// The checks run in order and the first that fails decides the text, so an empty form is told
// about the address only. A message of 4 characters such as "Ciao" is refused as too short, one of
// 10 passes. Spaces count, since nothing is trimmed.
std::optional<QString> ContactMessageDialog::checkForm(const QString &email, const QString &message)
{
    if (email.isEmpty())
        return QStringLiteral("Devi inserire una Email valida.");
    if (message.isEmpty())
        return QStringLiteral("Devi inserire una testo valida.");
    if (message.size() < 10)
        return QStringLiteral("il testo inserito è troppo corto.");
    return std::nullopt;
}

// Applied after checkForm(), so the reason put in front does not help a short message over the
// minimum length.
QString ContactMessageDialog::composeText(const QString &reason, const QString &message)
{
    return reason + QStringLiteral(" - ") + message;
}

// Refusals return before m_sending is set, so the customer can correct the form and press again at
// once.
QCoro::Task<> ContactMessageDialog::sendMail()
{
    if (const auto refusal = checkForm(m_email, m_message)) {
        callbackErr(*refusal);
        co_return;
    }
    // One message per press: a second press while the first is on its way
    // would send it twice.
    if (m_sending)
        co_return;
    m_sending = true;
    QPointer<ContactMessageDialog> self(this);
    // Lives in the coroutine's frame, so the sender exists until the awaited send is over.
    KvSend_Mail sender;
    // Named before the await: a lambda built inside the awaited call is a
    // temporary the optimised build may free before the send is done with it.
    const KvSend_Mail::OnSuccess onSent = [self] {
        if (self)
            self->callbackOk();
    };
    // The error may come without a text, in which case an empty string is passed on.
    const KvSend_Mail::OnError onFailed = [self](const std::optional<QString> &error) {
        if (self)
            self->callbackErr(error.value_or(QString()));
    };
    // A named local for the same reason as the callbacks: it has to last until the send is done.
    const QString text = composeText(m_selected.description, m_message);
    co_await sender.sendMessage(m_email, text, onSent, onFailed);
    // Freed again so that a message that failed can be sent once more from the still open form.
    // The dialog may have gone during the await, hence the check.
    if (self)
        self->m_sending = false;
}

// Does not close the dialog: the form keeps its texts under the error message. Used both for
// refusals of the form and for failed sends.
void ContactMessageDialog::callbackErr(const QString &text)
{
    StaticClass::kvMessageDialog(this, QStringLiteral("Errore segnalazione"),
                                 QStringLiteral("Errore: - ") + StaticClass::kvFailureText(text));
}

void ContactMessageDialog::callbackOk()
{
    // Read before closing, and the confirmation is shown over the parent, because this dialog is
    // on its way out once accept() has run. No member is used after that call.
    QWidget *context = parentWidget();
    accept();
    StaticClass::kvMessageDialog(context, QStringLiteral("Invio segnalazione"),
                                 QStringLiteral("La tua segnalazione è stata inviata correttamente"));
}
