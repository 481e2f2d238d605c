#pragma once

#include <QString>
#include <exception>
#include <string>

// A failure that carries a text meant for the user: screens show it as it is
// (an empty text shows as "Server Error").
class KvError : public std::exception {
public:
    explicit KvError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A general failure: screens show it as "Exception: " followed by the message.
class KvException : public std::exception {
public:
    explicit KvException(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The text a screen shows for a caught failure.
QString kvErrorText(const std::exception &error);
// The same for whatever is currently being handled inside a catch block.
QString kvCurrentErrorText();
