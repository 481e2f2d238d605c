/*
 * Puts itself in as Qt's message handler, stores each message's text and forwards the message to
 * the handler it replaced.
 */
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Collects Qt's warning and debug lines for the lifetime of the object
// (they still reach the console).
class KvMessageCapture {
public:
    KvMessageCapture()
    {
        // Set before the handler goes in, so the first message already finds its object.
        s_active = this;
        m_previous = qInstallMessageHandler(&KvMessageCapture::handle);
    }
    ~KvMessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    QStringList linesContaining(const QString &part) const { return lines().filter(part); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (KvMessageCapture *self = s_active) {
            {
                // The lock ends before forwarding, so a previous handler that logs again does not
                // meet this non-recursive mutex still held.
                QMutexLocker lock(&self->m_mutex);
                self->m_lines << message;
            }
            if (self->m_previous)
                self->m_previous(type, context, message);
        }
    }

    static inline KvMessageCapture *s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
