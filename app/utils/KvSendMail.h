#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Posts the support message the user typed to "send_internal_email". Exactly
// one of the two callbacks is called per send; it never throws.
class KvSend_Mail {
public:
    using OnSuccess = std::function<void()>;
    // The text to show; none when the server gave no message.
    using OnError = std::function<void(const std::optional<QString> &)>;

    QCoro::Task<> sendMessage(QString emailFrom, QString message, OnSuccess onSuccess, OnError onError);

    // The "email_message" value sent for a message.
    static QString composeMessage(const QString &emailFrom, const QString &message);
};
