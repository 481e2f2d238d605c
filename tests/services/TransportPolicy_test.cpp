// The one transport policy, rule by rule, against each client of the lab:
// the JSON requests, the photo upload and the pictures. Every peer is a
// loopback server started here, whose misbehaviour lasts far longer than
// the bounds the clients are given, so a client without the rule shows it
// by succeeding, by waiting, or by reading a stream to its end.

#include "support/LabFixture.h"

#include "StalledListener.h"
#include "generik_widget/KvImageCache.h"
#include "screens/widgets/upload/KvUploadRun.h"
#include "utils/KvError.h"
#include "utils/KvHttpPost.h"
#include "utils/KvMultipartUpload.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string smallPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A plain HTTP/1.1 peer on 127.0.0.1, written on sockets so that it can do
// what a library server never does: leave bytes behind a 204, trickle,
// flood, stay silent. As a proxy it answers nothing but records the first
// line of what it is asked. Given a `window`, every connection it takes
// has a receive buffer of that size from its start, a kept connection too.
class RawPeer {
public:
    explicit RawPeer(bool proxy = false, int window = 0) : m_proxy(proxy), m_png(smallPng())
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (window > 0)
            ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &window, sizeof(window));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(m_listener, 64) != 0)
            return;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { acceptAll(); });
    }
    ~RawPeer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        ::close(m_listener);
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(m_mutex);
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
            threads.swap(m_threads);
        }
        for (auto &t : threads)
            t.join();
    }

    QString url(const std::string &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromStdString(path));
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int hits(const std::string &path) const
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_hits.find(path);
        return it == m_hits.end() ? 0 : it->second;
    }
    // The most connections the client held open at once.
    int mostOpen() const
    {
        const std::lock_guard lock(m_mutex);
        return m_mostOpen;
    }
    // How much of the last request's body was read so far.
    size_t bodyBytes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_bodyBytes;
    }
    std::vector<std::string> firstLines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The client closed its end while an answer was still being sent.
    bool clientLeft() const { return m_clientLeft; }
    void reset()
    {
        const std::lock_guard lock(m_mutex);
        m_hits.clear();
        m_lines.clear();
        m_clientLeft = false;
    }

private:
    struct Asked {
        std::string line;
        std::string path;
        size_t length = 0;
    };

    // Paths answered as soon as the request's head has come, its body left
    // on the connection for the answer to read or not.
    static bool answersEarly(const std::string &path)
    {
        return path.rfind("/moved-early/", 0) == 0 || path.rfind("/moved-early-trickling/", 0) == 0
            || path == "/refuses-early" || path == "/answers-early";
    }

    void acceptAll()
    {
        while (!m_stopping) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            const std::lock_guard lock(m_mutex);
            m_open.push_back(fd);
            m_mostOpen = std::max(m_mostOpen, ++m_openNow);
            m_threads.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Waits for bytes (or the end of the connection) in short steps, so
    // that stopping is never held up.
    bool readable(int fd)
    {
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            const int n = ::poll(&p, 1, 50);
            if (n > 0)
                return true;
            if (n < 0)
                return false;
        }
        return false;
    }

    bool readRequest(int fd, std::string &buffer, Asked &asked)
    {
        size_t end = std::string::npos;
        char chunk[65536];
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readable(fd))
                return false;
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0)
                return false;
            buffer.append(chunk, size_t(n));
        }
        const std::string head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        asked.line = head.substr(0, head.find("\r\n"));
        const size_t from = asked.line.find(' ') + 1;
        asked.path = asked.line.substr(from, asked.line.find(' ', from) - from);
        asked.path = asked.path.substr(0, asked.path.find('?'));
        size_t length = 0;
        for (const char *name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
            const size_t at = head.find(name);
            if (at != std::string::npos)
                length = std::stoul(head.substr(at + qstrlen(name)));
        }
        asked.length = length;
        if (answersEarly(asked.path))
            return true;
        const bool paced =
            asked.path == "/slow-reader" || asked.path == "/steady-reader" || asked.path == "/stops-reading";
        if (paced) {
            // A small window: the kernel takes little more than the reader does.
            int small = 65536;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
        }
        size_t taken = buffer.size();
        while (buffer.size() < length) {
            // Takes the first megabyte (or 64 kB), then reads no more and answers.
            if (asked.path == "/stops-reading" && taken >= (1u << 20))
                return true;
            if (asked.path == "/too-large" && taken >= (64u << 10))
                return true;
            if (!readable(fd))
                return false;
            // The first megabyte slowly, the rest at once; or the whole body
            // at about 1.3 MB/s.
            const bool slow = asked.path == "/steady-reader" || (paced && taken < (1u << 20));
            const size_t want = asked.path == "/steady-reader" ? 32768 : slow ? 16384 : sizeof(chunk);
            const ssize_t n = ::recv(fd, chunk, want, 0);
            if (n <= 0)
                return false;
            taken += size_t(n);
            if (slow)
                std::this_thread::sleep_for(asked.path == "/steady-reader" ? 25ms : 60ms);
            buffer.append(chunk, size_t(n));
            const std::lock_guard lock(m_mutex);
            m_bodyBytes = buffer.size();
        }
        buffer.erase(0, length);
        return true;
    }

    bool send(int fd, const std::string &bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                m_clientLeft = true;
                return false;
            }
            sent += size_t(n);
        }
        return true;
    }

    // Sleeps in short steps; false once stopping.
    bool pause(std::chrono::milliseconds ms)
    {
        for (auto waited = 0ms; waited < ms; waited += 10ms) {
            if (m_stopping)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    void serve(int fd)
    {
        std::string buffer;
        bool owed = false;
        Asked asked;
        while (readRequest(fd, buffer, asked)) {
            {
                const std::lock_guard lock(m_mutex);
                ++m_hits[asked.path];
                m_lines.push_back(asked.line);
            }
            // What the last 204 carried after its end, read by a client that
            // reused the connection as the start of this answer.
            if (owed && !send(fd, "{\"left\":\"behind\"}"))
                break;
            owed = false;
            if (!answer(fd, asked, buffer, owed))
                break;
        }
        {
            const std::lock_guard lock(m_mutex);
            --m_openNow;
        }
        ::close(fd);
    }

    std::string ok(const std::string &body) const
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n\r\n" + body;
    }

    // Reads the rest of a body the answer was sent before, the part of it
    // already read in `buffer`.
    bool takeRest(int fd, std::string &buffer, size_t length)
    {
        char chunk[65536];
        size_t taken = buffer.size();
        while (taken < length) {
            if (!readable(fd))
                return false;
            const ssize_t n = ::recv(fd, chunk, std::min(sizeof(chunk), length - taken), 0);
            if (n <= 0)
                return false;
            taken += size_t(n);
        }
        buffer.clear();
        return true;
    }

    // Reads and drops whatever comes until the client closes its end.
    bool drain(int fd)
    {
        char chunk[65536];
        while (readable(fd) && ::recv(fd, chunk, sizeof(chunk), 0) > 0)
            continue;
        return false;
    }

    // An answer of this status (and these headers) whose body comes a byte
    // at each step, for a minute: never a silence as long as a step. The
    // connection ends with it.
    bool trickle(int fd, const std::string &status, std::chrono::milliseconds step = 2s,
                 const std::string &headers = {})
    {
        const long bytes = long(60s / step);
        if (!send(fd, "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(bytes)
                          + "\r\n\r\n"))
            return false;
        for (long i = 0; i < bytes; ++i)
            if (!pause(step) || !send(fd, "x"))
                return false;
        return false;
    }

    // Reads nothing more, and waits for the client to close its end.
    bool awaitLeaving(int fd)
    {
        while (!m_stopping) {
            pollfd p{fd, POLLRDHUP, 0};
            if (::poll(&p, 1, 50) > 0) {
                m_clientLeft = true;
                break;
            }
        }
        return false;
    }

    // Waits, reading nothing, until `bytes` more of the body are queued on
    // the connection: the client has handed them all.
    bool awaitQueued(int fd, size_t bytes)
    {
        int queued = 0;
        while (!m_stopping && (::ioctl(fd, FIONREAD, &queued) != 0 || size_t(queued) < bytes))
            std::this_thread::sleep_for(10ms);
        return !m_stopping;
    }

    bool answer(int fd, const Asked &asked, std::string &buffer, bool &owed)
    {
        const std::string &path = asked.path;
        if (m_proxy)
            return send(fd, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n") && false;
        if (path == "/ok" || path == "/other" || path == "/slow-reader" || path == "/steady-reader")
            return send(fd, ok(m_png));
        if (path == "/late") {
            // A picture that takes a second to come.
            return pause(1s) && send(fd, ok(m_png));
        }
        if (path == "/stops-reading") {
            // An answer while most of the request is still to come.
            return trickle(fd, "200 OK");
        }
        if (path.rfind("/moved/", 0) == 0 || path.rfind("/moved-early/", 0) == 0) {
            // The code the path names, to another path of this host, which
            // reads the body sent again slowly. Early: before any byte of the
            // body was read, and this connection is closed; what the client
            // still sends is dropped until it has closed its end.
            const std::string code = path.substr(path.rfind('/') + 1);
            const bool early = path.rfind("/moved-early/", 0) == 0;
            if (!send(fd,
                      "HTTP/1.1 " + code + " Moved\r\nLocation: /steady-reader\r\nContent-Length: 0\r\n"
                          + (early ? "Connection: close\r\n\r\n" : "\r\n")))
                return false;
            return !early || drain(fd);
        }
        if (path.rfind("/moved-trickling/", 0) == 0 || path.rfind("/moved-early-trickling/", 0) == 0) {
            // The code the path names, to a path of this host, its own body a
            // byte every 100 ms. Early: once the whole body waits on the
            // connection, none of it read.
            const bool early = path.rfind("/moved-early-trickling/", 0) == 0;
            if (early && !awaitQueued(fd, asked.length - buffer.size()))
                return false;
            return trickle(fd, path.substr(path.rfind('/') + 1) + " Moved", 100ms, "Location: /ok\r\n");
        }
        if (path == "/too-large") {
            // 64 kB of the body read, then refused; the rest never read.
            return send(fd,
                        "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                && awaitLeaving(fd);
        }
        if (path == "/refuses-early") {
            // An error before any byte of the body was read.
            return trickle(fd, "500 Internal Server Error");
        }
        if (path == "/answers-early") {
            // The lab's answer, then the body it answers.
            const std::string reply = R"({"code":200,"id":7})";
            return send(fd,
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                            + std::to_string(reply.size()) + "\r\n\r\n" + reply)
                && takeRest(fd, buffer, asked.length);
        }
        if (path == "/no-content") {
            owed = true;
            return send(fd, "HTTP/1.1 204 No Content\r\n\r\n");
        }
        if (path == "/same-host")
            return send(fd, "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n");
        if (path.rfind("/other-host/", 0) == 0) {
            // Any 3xx the path names, its Location on this machine by another name.
            return send(fd,
                        "HTTP/1.1 " + path.substr(12) + " Elsewhere\r\nLocation: http://localhost:"
                            + std::to_string(m_port) + "/other\r\nContent-Length: 0\r\n\r\n");
        }
        if (path == "/other-scheme")
            return send(fd, "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1:" + std::to_string(m_port)
                                + "/ok\r\nContent-Length: 0\r\n\r\n");
        if (path == "/silent") {
            // Headers, then nothing for a minute.
            if (!send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"))
                return false;
            for (auto waited = 0ms; waited < 60s && !m_stopping; waited += 50ms) {
                pollfd p{fd, POLLIN, 0};
                char c;
                if (::poll(&p, 1, 50) > 0 && ::recv(fd, &c, 1, MSG_PEEK) <= 0) {
                    m_clientLeft = true;
                    break;
                }
            }
            return false;
        }
        if (path == "/trickle") {
            // The whole picture, one byte every 150 ms: about fifteen seconds
            // in all, never a silence longer than that.
            const std::string whole = ok(m_png);
            const size_t head = whole.find("\r\n\r\n") + 4;
            if (!send(fd, whole.substr(0, head)))
                return false;
            for (size_t i = head; i < whole.size(); ++i)
                if (!pause(150ms) || !send(fd, whole.substr(i, 1)))
                    return false;
            return true;
        }
        if (path == "/flood") {
            // No length: megabytes as fast as the loopback goes, ended by the
            // peer only after half a gigabyte.
            if (!send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n"
                              + m_png))
                return false;
            const std::string chunk(1 << 20, 'x');
            for (int i = 0; i < 512 && !m_stopping; ++i)
                if (!send(fd, chunk))
                    return false;
            return false;
        }
        return send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }

    const bool m_proxy;
    const std::string m_png;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_clientLeft{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<int> m_open;
    std::vector<std::thread> m_threads;
    std::map<std::string, int> m_hits;
    std::vector<std::string> m_lines;
    size_t m_bodyBytes = 0;
    int m_openNow = 0;
    int m_mostOpen = 0;
};

// An https server on 127.0.0.1 whose certificate nobody vouches for: made
// here, signed by itself.
class UntrustedTlsServer {
public:
    UntrustedTlsServer()
    {
        EVP_PKEY *key = EVP_RSA_gen(2048);
        X509 *cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                                   -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        m_server = std::make_unique<httplib::SSLServer>(cert, key);
        X509_free(cert);
        EVP_PKEY_free(key);
        auto answer = [this](const httplib::Request &, httplib::Response &res) {
            ++m_answered;
            res.set_content(smallPng(), "image/png");
        };
        m_server->Get("/ok", answer);
        m_server->Post("/ok", answer);
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        while (m_port > 0 && !m_server->is_running())
            std::this_thread::yield();
    }
    ~UntrustedTlsServer()
    {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/ok").arg(m_port); }
    int answered() const { return m_answered; }

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = -1;
    std::atomic<int> m_answered{0};
};

enum class Client { Json, Upload, Picture };

const char *nameOf(Client c)
{
    return c == Client::Json ? "json" : c == Client::Upload ? "upload" : "picture";
}

constexpr int kSilenceMs = 1000;
constexpr int kDeadlineMs = 2000;

} // namespace

class TransportPolicyTest : public LabTest {
protected:
    RawPeer peer;
    QString file;
    int calls = 0;

    void SetUp() override
    {
        LabTest::SetUp();
        KvSettings s = KvSettings::current();
        s.imageHost = peer.base();
        s.requestTimeoutMs = kSilenceMs;
        s.requestTotalTimeoutMs = kDeadlineMs;
        KvSettings::setCurrent(s);
        file = docs.filePath(QStringLiteral("photo.jpg"));
        writeFile(1000);
    }

    void writeFile(int size)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'p'));
    }

    // The fixture's file sent to `url` with the fixture's bounds.
    KvMultipartUpload::Request upload(const QString &url) const
    {
        KvMultipartUpload::Request r;
        r.url = url;
        r.fields = {{"type", "40"}};
        r.filePath = file;
        r.fileName = QStringLiteral("photo.jpg");
        r.contentType = QStringLiteral("image/jpeg");
        r.connectTimeoutMs = 5000;
        r.receiveTimeoutMs = kSilenceMs;
        r.totalTimeoutMs = kDeadlineMs;
        return r;
    }

    // The settings' bounds of an upload as the upload screen sends it.
    void uploadSettings(int receiveMs, int stallMs)
    {
        KvSettings s = KvSettings::current();
        s.uploadConnectTimeoutMs = 5000;
        s.uploadReceiveTimeoutMs = receiveMs;
        s.requestTimeoutMs = stallMs;
        s.requestTotalTimeoutMs = 8000;
        KvSettings::setCurrent(s);
    }

    // The fixture's file sent to `url` as the upload screen sends it: the
    // failure's text, empty when the lab's reply came (into `reply`).
    QString screenUpload(const QString &url, std::optional<Json> *reply = nullptr)
    {
        const Json fields = {{"access_token", "a"}, {"token_user", "u"}, {"type", "0"}, {"filter_name", ""}};
        try {
            std::optional<Json> answer = runTask(NetworkCallUtils::uploadMultipartImage(true, {}, file, fields, url));
            if (reply)
                *reply = std::move(answer);
        } catch (const KvError &e) {
            return e.message();
        }
        return {};
    }

    // `count` pictures of `path` asked for at once, as a page's placeholders
    // ask, each under its own address, with these silence and total bounds.
    std::vector<QCoro::Task<std::optional<QPixmap>>> askPictures(const std::string &path, int count, int silenceMs,
                                                                 int totalMs)
    {
        KvSettings s = KvSettings::current();
        s.requestTimeoutMs = silenceMs;
        s.requestTotalTimeoutMs = totalMs;
        KvSettings::setCurrent(s);
        std::vector<QCoro::Task<std::optional<QPixmap>>> page;
        for (int i = 0; i < count; ++i)
            page.push_back(KvImageCache::load(peer.url(path) + QStringLiteral("?picture=%1").arg(i)));
        return page;
    }

    // True when the client got a whole, successful answer.
    bool fetch(Client client, QString url)
    {
        // Each picture address once: neither cache answers in the network's place.
        url += QStringLiteral("?n=%1").arg(++calls);
        switch (client) {
        case Client::Json: {
            KvHttpPost::Request r;
            r.url = url;
            r.body = "{}";
            r.contentType = "application/json";
            r.idleTimeoutMs = kSilenceMs;
            r.totalTimeoutMs = kDeadlineMs;
            r.maxReplyBytes = 1 << 20;
            const KvHttpPost::Result result = runTask(KvHttpPost::post(r));
            return !result.failed && result.httpStatus == 200;
        }
        case Client::Upload: {
            const KvMultipartUpload::Result result = runTask(KvMultipartUpload::send(upload(url), {}));
            return result.failure == KvMultipartUpload::Result::Failure::None && result.httpStatus == 200;
        }
        case Client::Picture:
            return runTask(KvImageCache::load(url)).has_value();
        }
        return false;
    }
};

TEST_F(TransportPolicyTest, EveryRuleHoldsForEveryClient)
{
    struct Rule {
        std::string name;
        std::string path;
        bool succeeds;
        // The client must have gone away while the answer was still coming.
        bool clientLeaves;
    };
    std::vector<Rule> rules = {
        {"a plain answer", "/ok", true, false},
        {"a redirect to the same host", "/same-host", true, false},
        {"a redirect to another scheme", "/other-scheme", false, false},
        {"a silence after the headers", "/silent", false, true},
        {"an answer that trickles past the deadline", "/trickle", false, true},
        {"a redirect whose own answer trickles past the deadline", "/moved-trickling/307", false, true},
        {"an endless answer past the cap", "/flood", false, true},
    };
    // libcurl follows a Location on any 3xx, whatever the code says.
    for (const std::string code : {"300", "301", "302", "303", "304", "305", "306", "307", "308", "399"})
        rules.push_back({"a " + code + " to another host", "/other-host/" + code, false, false});
    for (Client client : {Client::Json, Client::Upload, Client::Picture}) {
        for (const Rule &rule : rules) {
            SCOPED_TRACE(std::string(nameOf(client)) + ": " + rule.name);
            peer.reset();
            EXPECT_EQ(fetch(client, peer.url(rule.path)), rule.succeeds);
            EXPECT_EQ(peer.hits("/other"), 0) << "followed a redirect off the host";
            if (rule.clientLeaves) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clientLeft(); }, kvWaitLimitMs));
            }
        }
        // A 204 whose peer sent a body anyway: the next request must not
        // read that body as the start of its answer.
        SCOPED_TRACE(nameOf(client));
        fetch(client, peer.url("/no-content"));
        EXPECT_TRUE(fetch(client, peer.url("/ok"))) << "a connection was reused after bytes were left on it";
        EXPECT_TRUE(fetch(client, peer.url("/ok")));
    }
}

// The environment's proxy carries every request to another machine, and
// none to this one; plain http to another machine is refused before any
// byte leaves, proxy or not.
TEST_F(TransportPolicyTest, TheProxyRuleAndPlainHttpOnlyOnThisMachine)
{
    RawPeer proxy(true);
    const QByteArray names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"};
    std::map<QByteArray, QByteArray> saved;
    for (const QByteArray &name : names) {
        saved[name] = qgetenv(name.constData());
        qunsetenv(name.constData());
    }
    const QByteArray through = proxy.base().toUtf8();
    qputenv("http_proxy", through);
    qputenv("https_proxy", through);
    for (Client client : {Client::Json, Client::Upload, Client::Picture}) {
        SCOPED_TRACE(nameOf(client));
        proxy.reset();
        EXPECT_TRUE(fetch(client, peer.url("/ok")));
        EXPECT_TRUE(proxy.firstLines().empty()) << "this machine was reached through the proxy";

        EXPECT_FALSE(fetch(client, QStringLiteral("https://lab.example/api/probe")));
        const std::vector<std::string> asked = proxy.firstLines();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().rfind("CONNECT lab.example:443 ", 0), 0u) << asked.front();

        proxy.reset();
        EXPECT_FALSE(fetch(client, QStringLiteral("http://lab.example/api/probe")));
        EXPECT_TRUE(proxy.firstLines().empty()) << "plain http left for another machine";
    }
    for (const QByteArray &name : names) {
        if (saved[name].isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), saved[name]);
    }
}

// A peer whose certificate is not vouched for gets no request.
TEST_F(TransportPolicyTest, AnUntrustedCertificateIsRefusedByEveryClient)
{
    UntrustedTlsServer tls;
    for (Client client : {Client::Json, Client::Upload, Client::Picture}) {
        SCOPED_TRACE(nameOf(client));
        EXPECT_FALSE(fetch(client, tls.url()));
    }
    EXPECT_EQ(tls.answered(), 0);
}

// The upload's deadline is meant for the answer: a file that takes longer
// than it to go out, on a link that keeps moving, is sent whole.
TEST_F(TransportPolicyTest, AnUploadSlowerThanTheDeadlineIsNotCut)
{
    writeFile(6 << 20);
    KvMultipartUpload::Request r = upload(peer.url("/slow-reader"));
    // The first megabyte alone takes about four seconds to be read.
    r.receiveTimeoutMs = 8000;
    r.totalTimeoutMs = 1000;
    const KvMultipartUpload::Result result = runTask(KvMultipartUpload::send(r, {}));
    EXPECT_EQ(result.failure, KvMultipartUpload::Result::Failure::None) << result.errorText.toStdString();
    EXPECT_EQ(result.httpStatus, 200);
}

// A page of pictures shares six connections, as Qt's network manager and
// browsers keep per host; the others wait their turn, and their clocks do
// not run while they wait: each picture takes a second to come, well within
// the silence allowed, though the last of four rounds begins three seconds
// after it was asked for.
TEST_F(TransportPolicyTest, PicturesShareSixConnectionsAndWaitTheirTurnUncounted)
{
    std::vector<QCoro::Task<std::optional<QPixmap>>> page = askPictures("/late", 24, 2000, 4000);
    int loaded = 0;
    for (auto &picture : page)
        loaded += runTask(std::move(picture)).has_value() ? 1 : 0;
    EXPECT_EQ(loaded, 24);
    EXPECT_EQ(peer.hits("/late"), 24);
    EXPECT_LE(peer.mostOpen(), 6);
}

// The largest send buffer the kernel gives a socket of this machine.
qint64 largestSendBuffer()
{
    QFile limits(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
    qint64 largest = 0;
    if (limits.open(QIODevice::ReadOnly))
        largest = limits.readAll().simplified().split(' ').value(2).toLongLong();
    return largest > 0 ? largest : 4 << 20;
}

// A reader that takes the body steadily at about 1.3 MB/s, through a small
// window: the kernel's send buffer fills, and each time it has room again
// about a second has passed since the last byte was handed over, far more
// than the receive time-out. The whole file arrives and the answer is read.
// The progress follows what the reader took: never ahead of it by more than
// its window and the chunk it is reading (what was handed to the socket ran
// megabytes ahead), and moving in small steps while it reads.
TEST_F(TransportPolicyTest, AnUploadOnASlowSteadyLinkIsSentWholeAndShownAsTaken)
{
    const qint64 size = 3 * std::min<qint64>(largestSendBuffer(), 8 << 20);
    writeFile(int(size));
    KvMultipartUpload::Request r = upload(peer.url("/steady-reader"));
    r.receiveTimeoutMs = 300;
    r.totalTimeoutMs = 1000;
    r.stallTimeoutMs = 10000;
    qint64 lastSent = 0;
    qint64 mostAhead = 0;
    qint64 largestStep = 0;
    qint64 total = 0;
    const KvMultipartUpload::Result result = runTask(KvMultipartUpload::send(r, [&](qint64 sent, qint64 all) {
        mostAhead = std::max(mostAhead, sent - qint64(peer.bodyBytes()));
        largestStep = std::max(largestStep, sent - lastSent);
        lastSent = sent;
        total = all;
    }));
    EXPECT_EQ(result.failure, KvMultipartUpload::Result::Failure::None) << result.errorText.toStdString();
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_GT(qint64(peer.bodyBytes()), size);
    EXPECT_GT(lastSent, size);
    EXPECT_EQ(lastSent, total);
    EXPECT_LT(mostAhead, 256 << 10) << "the progress ran ahead of what the peer took";
    EXPECT_LT(largestStep, 1 << 20) << "the progress stood still while the peer read";
}

// A redirect to another path of the same host, answered once the body was
// read or before any of it was, with the codes that keep the request's body:
// the 3xx is no answer, and the body sent again is read at about 1.3 MB/s
// for about two seconds, far past the receive time-out and the deadline
// counted from the 3xx. The request sent again is judged from its start and
// goes whole.
TEST_F(TransportPolicyTest, AnUploadRedirectedToItsOwnHostIsJudgedAsOneRequest)
{
    writeFile(int(5 << 19));
    // The body sent again on a kept connection meets the small window too.
    RawPeer host(false, 65536);
    for (const std::string path : {"/moved/307", "/moved/308", "/moved-early/307", "/moved-early/308"}) {
        SCOPED_TRACE(path);
        host.reset();
        KvMultipartUpload::Request r = upload(host.url(path));
        r.receiveTimeoutMs = 300;
        r.totalTimeoutMs = 1000;
        r.stallTimeoutMs = 10000;
        qint64 lastSent = 0;
        const KvMultipartUpload::Result result =
            runTask(KvMultipartUpload::send(r, [&](qint64 sent, qint64) { lastSent = sent; }));
        EXPECT_EQ(result.failure, KvMultipartUpload::Result::Failure::None) << result.errorText.toStdString();
        EXPECT_EQ(result.httpStatus, 200);
        EXPECT_EQ(host.hits(path), 1);
        EXPECT_EQ(host.hits("/steady-reader"), 1);
        EXPECT_GT(host.bodyBytes(), size_t(5 << 19));
        EXPECT_GT(lastSent, qint64(5 << 19));
    }
}

// A redirect to the same host whose own body trickles, a byte every 100 ms
// for a minute, sent once the body was read whole or while the whole body
// waits unread: no silence ever comes, and the peer takes no body
// meanwhile. The 3xx's answer has the receive time-out from its status
// line; then the upload fails as a receive time-out, told in Italian, and
// the request is not sent again.
TEST_F(TransportPolicyTest, ARedirectWhoseOwnAnswerTricklesEndsTheUpload)
{
    writeFile(200 << 10);
    uploadSettings(1000, 20000);
    RawPeer host(false, 1 << 20);
    for (const std::string path : {"/moved-trickling/307", "/moved-trickling/308", "/moved-early-trickling/307",
                                   "/moved-early-trickling/308"}) {
        SCOPED_TRACE(path);
        host.reset();
        const auto started = std::chrono::steady_clock::now();
        const QString failure = screenUpload(host.url(path));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_TRUE(failure.contains(QStringLiteral("receiveTimeout"))) << failure.toStdString();
        EXPECT_EQ(KvUploadRun::lastErrorFor(failure), QStringLiteral("TimeOut - Controlla la tua connessione."));
        EXPECT_EQ(host.hits("/ok"), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.clientLeft(); }, kvWaitLimitMs));
    }
}

// A lab that ends a 2 MB upload without a success: it reads 64 kB, then
// refuses it (413, the connection to be closed) and reads no more; or it
// reads it whole, then answers a redirect whose own answer trickles. The bar
// is never full, and is left where the lab stopped taking: what it read of
// the refused body (no more than its receive window held), and just short of
// full for the body it took whole, not where the first look found it.
TEST_F(TransportPolicyTest, AnUploadEndedWithoutASuccessLeavesTheBarWhereTheLabStopped)
{
    writeFile(2 << 20);
    RawPeer host(false, 65536);
    struct Case {
        std::string path;
        KvMultipartUpload::Result::Failure failure;
        int status;
        qint64 atLeast; // of the bar's last word; 0: the whole body less a block
        qint64 below; // 0: the whole body
    };
    const Case cases[] = {
        {"/too-large", KvMultipartUpload::Result::Failure::None, 413, 64 << 10, 512 << 10},
        {"/moved-trickling/307", KvMultipartUpload::Result::Failure::ReceiveTimeout, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        host.reset();
        KvMultipartUpload::Request r = upload(host.url(c.path));
        r.receiveTimeoutMs = 1000;
        r.stallTimeoutMs = 20000;
        qint64 last = -1;
        qint64 most = 0;
        qint64 total = 0;
        const KvMultipartUpload::Result result = runTask(KvMultipartUpload::send(r, [&](qint64 sent, qint64 all) {
            last = sent;
            most = std::max(most, sent);
            total = all;
        }));
        EXPECT_EQ(result.failure, c.failure) << result.errorText.toStdString();
        if (c.status) {
            EXPECT_EQ(result.httpStatus, c.status);
        }
        EXPECT_GT(total, qint64(2 << 20));
        EXPECT_LT(most, total) << "the bar filled without a success";
        EXPECT_EQ(last, most);
        EXPECT_GE(last, c.atLeast ? c.atLeast : total - (64 << 10));
        EXPECT_LT(last, c.below ? c.below : total);
    }
}

// An answer that comes before the peer has read any of the body: an error
// ends the upload within the receive time-out, with its status, however
// its text trickles (it used to last until the stall limit); the lab's
// answer with its id is taken, and the body it answers still goes whole.
TEST_F(TransportPolicyTest, AnAnswerBeforeTheBodyIsReadAsTheStatusSays)
{
    writeFile(2 << 20);
    uploadSettings(1000, 20000);
    const auto started = std::chrono::steady_clock::now();
    const QString failure = screenUpload(peer.url("/refuses-early"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(failure.contains(QStringLiteral("[type: badResponse]"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("HTTP 500"))) << failure.toStdString();
    EXPECT_EQ(KvUploadRun::lastErrorFor(failure), QStringLiteral("Controlla la tua connessione."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clientLeft(); }, kvWaitLimitMs));

    std::optional<Json> reply;
    EXPECT_EQ(screenUpload(peer.url("/answers-early"), &reply), QString());
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->value("id", 0), 7);
}

// A peer that takes the connection but never finishes the TLS handshake:
// the handshake is part of connecting, so the connect time-out ends the
// upload, not the far longer stall limit of a request on its way.
TEST_F(TransportPolicyTest, AHandshakeThatNeverEndsIsTheConnectTimeOut)
{
    StalledListener silent(StalledListener::Mode::AcceptsButNeverAnswers);
    ASSERT_TRUE(silent.isListening());
    KvMultipartUpload::Request r = upload(QStringLiteral("https://127.0.0.1:%1/uploads").arg(silent.port()));
    r.connectTimeoutMs = 300;
    r.receiveTimeoutMs = 600000;
    r.stallTimeoutMs = 600000;
    const KvMultipartUpload::Result result = runTask(KvMultipartUpload::send(r, {}));
    EXPECT_EQ(result.failure, KvMultipartUpload::Result::Failure::ConnectTimeout) << result.errorText.toStdString();
    EXPECT_EQ(result.timeoutMs, 300);
}

// A peer that read a megabyte of a 20 MB file, stopped reading and answered
// at once, its answer a byte every two seconds: neither the silence of the
// answer nor the deadline of a request taken whole ever comes, and the old
// client waited for the whole trickle (two minutes). The peer takes nothing
// more, so the upload ends at the stall limit as a connection failure, which
// the upload screen reads as one.
TEST_F(TransportPolicyTest, AnAnswerBeforeTheRequestWasTakenEndsTheUpload)
{
    writeFile(20 << 20);
    uploadSettings(5000, 2000);
    const auto started = std::chrono::steady_clock::now();
    const QString failure = screenUpload(peer.url("/stops-reading"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    EXPECT_TRUE(failure.contains(QStringLiteral("[type: connectionError]"))) << failure.toStdString();
    EXPECT_EQ(KvUploadRun::lastErrorFor(failure), QStringLiteral("Controlla la tua connessione."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.clientLeft(); }, kvWaitLimitMs));
    EXPECT_LT(peer.bodyBytes(), size_t(2 << 20));
}

// An upload whose answer does not come does not hold the process once the
// application quits: the transfer is ended, and the process exits at once
// (the old pool waited for ever). The child is given a minute before an
// alarm ends it, far more than its exit takes.
class TransportPolicyDeathTest : public TransportPolicyTest { };

TEST_F(TransportPolicyDeathTest, AnUploadInFlightDoesNotKeepTheProcessAfterQuitting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            KvMultipartUpload::Request r;
            r.url = peer.url("/silent");
            r.filePath = file;
            r.fileName = QStringLiteral("photo.jpg");
            r.contentType = QStringLiteral("image/jpeg");
            r.receiveTimeoutMs = 600000;
            r.totalTimeoutMs = 600000;
            QCoro::Task<KvMultipartUpload::Result> sending = KvMultipartUpload::send(r, {});
            QTimer::singleShot(300, QCoreApplication::instance(), &QCoreApplication::quit);
            QCoreApplication::exec();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Fifty pictures asked for at once, six of them under way and the others
// waiting for a connection, all of them still unanswered when the
// application quits: the process ends at once and cleanly.
TEST_F(TransportPolicyDeathTest, PicturesInFlightAndWaitingEndCleanlyAtQuit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            std::vector<QCoro::Task<std::optional<QPixmap>>> page = askPictures("/silent", 50, 600000, 600000);
            QTimer::singleShot(300, QCoreApplication::instance(), &QCoreApplication::quit);
            QCoreApplication::exec();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
