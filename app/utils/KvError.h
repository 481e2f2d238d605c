#pragma once

#include <QString>
#include <exception>
#include <string>

// What the application's own failures share: a message, kept both as text
// and as UTF-8 for what().
class KvFailure : public std::exception {
public:
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

protected:
    explicit KvFailure(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) { }

private:
    QString m_message;
    std::string m_utf8;
};

// A failure that carries a text meant for the user: screens show it as it is
// (an empty text shows as "Server Error", through StaticClass::kvFailureText).
class KvError : public KvFailure {
public:
    explicit KvError(QString message) : KvFailure(std::move(message)) { }
};

// A general failure: screens show it as "Exception: " followed by the message.
class KvException : public KvFailure {
public:
    explicit KvException(QString message) : KvFailure(std::move(message)) { }
};

// The text a screen shows for a caught failure.
QString kvErrorText(const std::exception &error);
// The same for whatever is currently being handled inside a catch block.
QString kvCurrentErrorText();
