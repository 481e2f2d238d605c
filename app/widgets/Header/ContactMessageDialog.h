#pragma once

#include "composer/models/modelsDesign/SortOptions.h"
#include "widgets/KvModalDialog.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class AppButton;
class AppInput;
class AppInputDropDown;

// The header's message to the lab's support: a reason, the customer's e-mail
// (fixed when the stored customer has one) and a message. It stays open with
// its texts until the message has gone.
class ContactMessageDialog : public KvModalDialog {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Invia Segnalazione");

    // `storedEmail` empty: the customer types one.
    ContactMessageDialog(QWidget *context, std::vector<SortOptions> reasons, SortOptions selected, QString storedEmail);

    // The first refusal of the form, none when it may be sent.
    static std::optional<QString> checkForm(const QString &email, const QString &message);
    // The text that reaches the support: reason, " - ", message.
    static QString composeText(const QString &reason, const QString &message);

    QCoro::Task<> sendMail();

    SortOptions selectedReason() const { return m_selected; }
    QString email() const { return m_email; }
    QString message() const { return m_message; }
    AppInputDropDown *reasonsField() const { return m_reasonsDrop; }
    AppInput *emailField() const { return m_emailField; }
    AppInput *messageField() const { return m_messageField; }
    AppButton *sendButton() const { return m_send; }
    AppButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void reasonChosen(const SortOptions &reason);

private:
    void callbackErr(const QString &text);
    void callbackOk();

    std::vector<SortOptions> m_reasons;
    SortOptions m_selected;
    QString m_email;
    QString m_message;
    bool m_sending = false;
    AppInputDropDown *m_reasonsDrop = nullptr;
    AppInput *m_emailField = nullptr;
    AppInput *m_messageField = nullptr;
    AppButton *m_send = nullptr;
    AppButton *m_cancel = nullptr;
};
