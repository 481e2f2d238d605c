// A JSON request and a picture end within their bounds in time and memory,
// however the server sends its answer: a trickle that never pauses long
// enough for the silence time-out, or a flood past the size cap as fast as
// the loopback goes.

#include "support/LabFixture.h"

#include "generik_widget/KvImageCache.h"
#include "utils/KvError.h"
#include "utils/KvHttpPost.h"
#include "utils/KvServerFailure.h"

#include <QFile>

#include <httplib.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

#if defined(KV_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const QString kPastTheCapText = QString::fromUtf8("La risposta del server è troppo grande per essere letta.");

// A server on 127.0.0.1 that answers a POST slowly or without end. A
// trickle sends one byte at a time, 25 ms apart, with a Content-Length or in
// chunks, and ends with a whole JSON object after about ten seconds: a
// client without a total bound reads it through and succeeds. A flood sends
// megabyte chunks of a JSON string until the client goes away.
class SlowServer {
public:
    SlowServer()
    {
        m_server.Post("/length", [this](const httplib::Request &, httplib::Response &res) {
            const std::string body = trickledBody();
            res.set_content_provider(
                body.size(), "application/json",
                [this, body](size_t offset, size_t, httplib::DataSink &sink) { return trickle(body, offset, sink); });
        });
        m_server.Post("/chunked", [this](const httplib::Request &, httplib::Response &res) {
            // Of a type the server does not compress: a compressor would hold
            // the trickle back.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](size_t offset, httplib::DataSink &sink) {
                                                 static const std::string body = trickledBody();
                                                 if (offset >= body.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return trickle(body, offset, sink);
                                             });
        });
        // As JSON the server compresses it: a small stream that inflates to
        // the flood. As bytes it goes raw, as fast as the loopback goes.
        m_server.Post("/flood",
                      [this](const httplib::Request &, httplib::Response &res) { flood(res, "application/json"); });
        m_server.Post("/raw-flood", [this](const httplib::Request &, httplib::Response &res) {
            flood(res, "application/octet-stream");
        });
        // A picture that never ends.
        m_server.Get("/raw-flood", [this](const httplib::Request &, httplib::Response &res) {
            flood(res, "application/octet-stream");
        });
        // A picture of a megabyte, whose first byte comes at once and the
        // rest once released.
        m_server.Get("/held", [this](const httplib::Request &, httplib::Response &res) {
            res.set_content_provider(1 << 20, "image/png", [this](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset == 0) {
                    ++m_held;
                    return sink.write("x", 1);
                }
                {
                    std::unique_lock lock(m_mutex);
                    m_wake.wait(lock, [this] { return m_stopping || m_released; });
                    if (m_stopping)
                        return false;
                }
                const std::string rest((1 << 20) - offset, 'x');
                return sink.write(rest.data(), rest.size());
            });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (m_port > 0 && !m_server.is_running())
            std::this_thread::yield();
    }
    ~SlowServer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    QString url(const char *path) const { return base() + QString::fromLatin1(path); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The client went away before the answer was whole.
    bool clientLeft() const { return m_clientLeft; }
    // Answers of "/held" begun so far.
    int held() const { return m_held; }
    void release(bool released)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = released;
        }
        m_wake.notify_all();
    }

private:
    static std::string trickledBody()
    {
        // 400 bytes at one per 25 ms: ten seconds.
        std::string body = R"({"code":0,"message":")";
        body += std::string(400 - body.size() - 2, 'x');
        return body + "\"}";
    }

    bool trickle(const std::string &body, size_t offset, httplib::DataSink &sink)
    {
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(25), [this] { return m_stopping; }))
                return false;
        }
        if (!sink.is_writable() || !sink.write(body.data() + offset, 1))
            return left();
        return true;
    }

    void flood(httplib::Response &res, const char *type)
    {
        res.set_chunked_content_provider(type, [this](size_t offset, httplib::DataSink &sink) {
            static const std::string head = R"({"code":0,"message":")";
            static const std::string chunk(1 << 20, ' ');
            // Ends, far past the cap, only for a client that never stops.
            if (offset > (512u << 20)) {
                sink.write("\"}", 2);
                sink.done();
                return true;
            }
            const std::string &piece = offset == 0 ? head : chunk;
            if (!sink.write(piece.data(), piece.size()))
                return left();
            return true;
        });
    }

    bool left()
    {
        m_clientLeft = true;
        return false;
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_released = false;
    std::atomic<int> m_held{0};
    std::atomic<bool> m_clientLeft{false};
};

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// How much the peak resident memory grew, in kB, while `run` ran.
template <class F> qint64 peakGrowthKb(F run)
{
    // The peak is measured from here (writing 5 resets it).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
        clear.close();
    }
    const qint64 before = statusKb("VmRSS:");
    run();
    return before > 0 ? statusKb("VmHWM:") - before : -1;
}

} // namespace

class TransportBoundsTest : public LabTest {
protected:
    std::unique_ptr<SlowServer> server = std::make_unique<SlowServer>();

    void failsWith(const char *path, const QString &text)
    {
        Json body = Json::object();
        body["access_token"] = kAccessToken.toStdString();
        try {
            runTask(NetworkCallUtils::postCall(body, server->url(path)));
            ADD_FAILURE() << "the request outlived its bounds and succeeded";
        } catch (const KvError &e) {
            EXPECT_EQ(e.message(), text);
        }
        // The transfer itself was ended, not only the wait for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server->clientLeft(); }, kvWaitLimitMs));
    }
};

// Bytes keep coming, each well within the silence time-out: the total bound
// ends the request, which fails as an unreachable lab does.
TEST_F(TransportBoundsTest, ATrickledAnswerEndsAtTheTotalBound)
{
    for (const char *path : {"/length", "/chunked"}) {
        SCOPED_TRACE(path);
        KvSettings s = KvSettings::current();
        s.requestTimeoutMs = 1000;
        s.requestTotalTimeoutMs = 1500;
        KvSettings::setCurrent(s);
        // One per path: each tells whether its own client left.
        server = std::make_unique<SlowServer>();
        failsWith(path, KvServerFailure::unreachableText);
    }
}

// An endless answer as fast as the loopback goes is refused with the cap's
// words, having held little more than the cap itself.
TEST_F(TransportBoundsTest, AFloodIsRefusedAtTheCapWithoutGrowingPastIt)
{
    for (const char *path : {"/flood", "/raw-flood"}) {
        SCOPED_TRACE(path);
        server = std::make_unique<SlowServer>();
        const qint64 grown = peakGrowthKb([&] { failsWith(path, kPastTheCapText); });
        ASSERT_GE(grown, 0);
        // AddressSanitizer keeps freed blocks in quarantine, so under it the
        // peak tells nothing of the transport: the plain build checks it.
        if (!kSanitized) {
            EXPECT_LT(grown, 64 * 1024) << "grew by " << grown / 1024 << " MB";
        }
    }
}

// A picture streamed without end fails at its cap (32 MiB), read where the
// bytes arrive, and costs no more memory than that.
TEST_F(TransportBoundsTest, AnEndlessPictureFailsAtItsCapWithoutGrowingPastIt)
{
    KvSettings s = KvSettings::current();
    s.imageHost = server->base();
    KvSettings::setCurrent(s);
    bool loaded = true;
    const qint64 grown = peakGrowthKb([&] { loaded = runTask(KvImageCache::load(server->url("/raw-flood"))).has_value(); });
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->clientLeft(); }, kvWaitLimitMs));
    ASSERT_GE(grown, 0);
    if (!kSanitized) {
        EXPECT_LT(grown, 48 * 1024) << "grew by " << grown / 1024 << " MB";
    }
}

// The bytes the process has taken from the allocator, reserved or touched.
qint64 allocatedKb()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd) / 1024;
}

// A burst of pictures holds the room of what they announce and bring, not
// of the cap: six pictures of a megabyte (one host's connections), each
// begun and then held, take a few megabytes between them, where room for
// the whole cap each took 192 MB.
TEST_F(TransportBoundsTest, PicturesInFlightHoldTheRoomOfWhatTheyBring)
{
    server->release(true);
    KvHttpPost::Request picture;
    picture.method = KvHttpPost::Method::Get;
    picture.url = server->url("/held");
    ASSERT_EQ(runTask(KvHttpPost::post(picture)).httpStatus, 200);
    server->release(false);
    const int before = server->held();
    const qint64 allocated = allocatedKb();
    std::vector<QCoro::Task<KvHttpPost::Result>> burst;
    for (int i = 0; i < 6; ++i) {
        picture.url = server->url("/held") + QStringLiteral("?p=%1").arg(i);
        burst.push_back(KvHttpPost::post(picture));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->held() == before + 6; }, kvWaitLimitMs));
    // The client's turn to read the first bytes.
    QTest::qWait(100);
    const qint64 grown = allocatedKb() - allocated;
    server->release(true);
    for (auto &answer : burst)
        EXPECT_EQ(runTask(std::move(answer)).body.size(), 1 << 20);
    // AddressSanitizer's allocator answers none of this.
    if (!kSanitized) {
        EXPECT_LT(grown, 32 * 1024) << "grew by " << grown / 1024 << " MB";
    }
}
