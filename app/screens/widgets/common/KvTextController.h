#pragma once

#include <QObject>
#include <QString>

// Holds the text of a field across rebuilds, so the caller owns the text and
// the view can be rebuilt at will.
class KvTextController : public QObject {
    Q_OBJECT
public:
    explicit KvTextController(const QString &text = {}, QObject *parent = nullptr) : QObject(parent), m_text(text) { }
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};
