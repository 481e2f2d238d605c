#pragma once

// A small web server on a loopback address other than the lab's (127.0.0.2
// by default): it answers every path with a PNG, or with a redirect to a
// given address, and counts what it was asked. It stands in for a stranger's
// host in tests of which addresses the application may reach.

#include "DropConnections.h"

#include <QBuffer>
#include <QImage>
#include <QString>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class KvLoopbackServer {
public:
    explicit KvLoopbackServer(std::string address = "127.0.0.2") : m_address(std::move(address))
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        picture.save(&buffer, "png");
        m_png = png.toStdString();
        m_server.Get(".*", [this](const httplib::Request &, httplib::Response &res) {
            ++m_hits;
            const std::string redirect = [this] {
                const std::lock_guard lock(m_mutex);
                return m_redirect;
            }();
            if (!redirect.empty()) {
                res.status = 302;
                res.set_header("Location", redirect);
                return;
            }
            res.set_content(m_png, "image/png");
        });
        m_port = m_server.bind_to_any_port(m_address);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Stopping a server whose accept loop has not started never returns.
        while (m_port > 0 && !m_server.is_running())
            std::this_thread::yield();
    }
    ~KvLoopbackServer()
    {
        m_server.stop();
        dropAcceptedConnections(m_address, m_port);
        if (m_thread.joinable())
            m_thread.join();
    }
    KvLoopbackServer(const KvLoopbackServer &) = delete;
    KvLoopbackServer &operator=(const KvLoopbackServer &) = delete;

    bool running() const { return m_port > 0; }
    int hits() const { return m_hits; }
    // Every answer from now on sends the client on to `location`.
    void redirectTo(const QString &location)
    {
        const std::lock_guard lock(m_mutex);
        m_redirect = location.toStdString();
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://%1:%2%3")
            .arg(QString::fromStdString(m_address))
            .arg(m_port)
            .arg(QLatin1String(path));
    }

private:
    std::string m_address;
    std::string m_png;
    std::mutex m_mutex;
    std::string m_redirect;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    std::atomic<int> m_hits{0};
};
