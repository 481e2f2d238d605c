#include "utils/KvHttpPost.h"

#include "utils/KvCurl.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QLocale>
#include <QPromise>
#include <QUrl>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Named, not anonymous: batched builds put this file beside the upload
// client, whose helpers have the same names.
namespace kvhttppost {

using Clock = kvcurl::Clock;
using Result = KvHttpPost::Result;
using Cancelled = std::shared_ptr<std::atomic<bool>>;

// How often the network thread looks at the clocks while requests run, and
// while none does (a new request wakes it at once).
constexpr int kPollMs = 20;
constexpr int kRestMs = 1000;

// The languages Qt's network manager names for the system locale: servers
// that localise their messages keep seeing what they saw before.
QByteArray acceptLanguage()
{
    const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return locale.toLatin1() + ",*";
    return locale.toLatin1() + ",en,*";
}

// The sockets of the kept connections, all on the network thread.
//
// A server that writes an answer in two pieces (its headers, then its body,
// as cpp-httplib does) without TCP_NODELAY holds the body back until the
// headers are acknowledged (Nagle). The kernel delays that acknowledgement
// by up to 40 ms on a connection it takes for an interactive one, which a
// kept connection whose requests follow their answers soon always is. So
// once an answer's status line is read, the acknowledgement goes at once
// (TCP_QUICKACK, which the kernel forgets after it): the body follows
// within a round trip.
struct Sockets {
    std::set<curl_socket_t> open;

    void acknowledgeNow() const
    {
        const int on = 1;
        for (curl_socket_t fd : open)
            setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
    }
};

int onSocketClosed(void *sockets, curl_socket_t fd)
{
    static_cast<Sockets *>(sockets)->open.erase(fd);
    return close(fd);
}

struct Job {
    KvHttpPost::Request request;
    Sockets *sockets = nullptr;
    QByteArray url;
    QByteArray languages;
    Cancelled cancelled;
    QPromise<Result> promise;

    kvcurl::Easy easy;
    kvcurl::List headers;
    char errors[CURL_ERROR_SIZE] = {0};
    kvcurl::Reply reply;
    bool tooLarge = false;
    kvcurl::Watch watch;
    kvcurl::Guard guard;
};

// A request's clocks start once it is given its connection (a name looked
// up or a socket opened for it, or a kept connection handed over), not while
// it waits for one behind the host's other requests.
void begin(Job &job)
{
    if (!job.watch.started())
        job.watch.start();
}

int onResolving(void *, void *, void *user)
{
    begin(*static_cast<Job *>(user));
    return 0;
}

int onSocketOpened(void *user, curl_socket_t fd, curlsocktype)
{
    auto *job = static_cast<Job *>(user);
    job->sockets->open.insert(fd);
    begin(*job);
    return CURL_SOCKOPT_OK;
}

int onConnectionReady(void *user, char *, char *, int, int)
{
    begin(*static_cast<Job *>(user));
    return CURL_PREREQFUNC_OK;
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *job = static_cast<Job *>(user);
    const size_t n = size * count;
    job->watch.heard();
    // The bound holds here, on the thread that reads the socket: a short
    // count ends the transfer before another byte is kept.
    if (!kvcurl::keepBody(job->easy.get(), job->reply, data, n)) {
        job->tooLarge = true;
        return 0;
    }
    return n;
}

size_t onHeader(char *line, size_t size, size_t count, void *user)
{
    auto *job = static_cast<Job *>(user);
    job->watch.heard();
    if (size * count > 5 && qstrncmp(line, "HTTP/", 5) == 0)
        job->sockets->acknowledgeNow();
    return job->guard.header(line, size * count) ? size * count : 0;
}

int onProgress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *job = static_cast<Job *>(user);
    job->watch.progress(dlnow, ulnow, ultotal);
    return job->cancelled->load() ? 1 : 0;
}

void complete(Job &job, Result result)
{
    job.promise.addResult(std::move(result));
    job.promise.finish();
}

Result failure(const QString &text)
{
    Result r;
    r.failed = true;
    r.errorText = text;
    return r;
}

// What a transfer that ended with `code` gives the caller.
Result outcomeOf(Job &job, CURLcode code)
{
    Result r;
    CURL *h = job.easy.get();
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    r.httpStatus = int(status);
    char *type = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
    r.contentType = type ? QString::fromLatin1(type) : QString();
    if (code == CURLE_OK) {
        r.body = job.reply.take();
        return r;
    }
    job.reply = kvcurl::Reply();
    r.failed = true;
    r.tooLarge = job.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    r.errorText = QString::fromUtf8(job.errors[0] ? job.errors : curl_easy_strerror(code));
    return r;
}

void configure(Job &job)
{
    CURL *h = job.easy.get();
    const KvHttpPost::Request &request = job.request;
    job.url = request.url.toUtf8();
    const bool post = request.method == KvHttpPost::Method::Post;
    curl_slist *headers = nullptr;
    if (post) {
        headers = curl_slist_append(headers, QByteArray("Content-type: " + request.contentType).constData());
        // No "Expect: 100-continue": a server that does not answer it would
        // hold a large request for a second.
        headers = curl_slist_append(headers, "Expect:");
    }
    headers = curl_slist_append(headers, QByteArray("Accept-Language: " + job.languages).constData());
    job.headers.reset(headers);

    curl_easy_setopt(h, CURLOPT_URL, job.url.constData());
    if (post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, job.headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/5.0");
    // Decoded as it arrives: the size bound judges the decompressed body.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    kvcurl::Bounds bounds;
    bounds.idleTimeoutMs = request.idleTimeoutMs;
    bounds.totalTimeoutMs = request.totalTimeoutMs;
    bounds.maxReplyBytes = request.maxReplyBytes;
    job.watch = kvcurl::Watch(bounds);
    job.reply = kvcurl::Reply(request.maxReplyBytes);
    job.guard.apply(h, QUrl(request.url), bounds);
    kvcurl::wire(h, &job, {onBody, onHeader, onProgress}, job.errors);
    curl_easy_setopt(h, CURLOPT_RESOLVER_START_FUNCTION, onResolving);
    curl_easy_setopt(h, CURLOPT_RESOLVER_START_DATA, &job);
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &job);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onConnectionReady);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &job);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosed);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, job.sockets);
}

// At most this many connections to one host at once, as Qt's network
// manager and browsers keep: a page of pictures shares them, the others wait
// their turn (their clocks not running), and a server that serves a few
// connections at a time is never asked for more.
constexpr long kConnectionsPerHost = 6;

kvcurl::Multi makeMulti()
{
    kvcurl::Multi multi(curl_multi_init());
    if (multi)
        curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
    return multi;
}

// The network thread: one multi handle runs every request and keeps their
// connections for the next ones.
class Engine {
public:
    static Engine &instance()
    {
        static Engine engine;
        s_made = true;
        return engine;
    }
    static bool made() { return s_made; }

    QFuture<Result> submit(KvHttpPost::Request request, Cancelled cancelled)
    {
        auto job = std::make_unique<Job>();
        job->request = std::move(request);
        job->languages = acceptLanguage();
        job->cancelled = std::move(cancelled);
        job->promise.start();
        QFuture<Result> future = job->promise.future();
        const std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(job));
        curl_multi_wakeup(m_multi.get());
        return future;
    }

    void closeIdleConnections()
    {
        std::unique_lock lock(m_mutex);
        const quint64 wanted = ++m_closeAsked;
        curl_multi_wakeup(m_multi.get());
        m_closed.wait_for(lock, std::chrono::seconds(2), [&] { return m_closeDone >= wanted; });
    }

    ~Engine()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            curl_multi_wakeup(m_multi.get());
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Engine()
    {
        kvcurl::initOnce();
        m_multi = makeMulti();
        m_thread = std::thread([this] { run(); });
    }

    // Takes what was asked since the last turn; false once stopping.
    bool takeIncoming(std::deque<std::unique_ptr<Job>> &taken)
    {
        bool closed = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            taken.swap(m_incoming);
            // Dropping the multi handle closes the connections it kept.
            if (m_closeDone != m_closeAsked && m_running.empty() && taken.empty()) {
                m_multi = makeMulti();
                m_closeDone = m_closeAsked;
                closed = true;
            }
            m_closeWaits = m_closeDone != m_closeAsked;
        }
        if (closed)
            m_closed.notify_all();
        return true;
    }

    void run()
    {
        std::deque<std::unique_ptr<Job>> taken;
        while (takeIncoming(taken)) {
            for (auto &job : taken)
                start(std::move(job));
            taken.clear();
            int active = 0;
            curl_multi_perform(m_multi.get(), &active);
            finishDone();
            endStalled();
            // A close asked while requests ran is done once they have
            // ended, not a rest later.
            curl_multi_poll(m_multi.get(), nullptr, 0, m_running.empty() && !m_closeWaits ? kRestMs : kPollMs,
                            nullptr);
        }
        for (auto &[handle, job] : m_running) {
            curl_multi_remove_handle(m_multi.get(), handle);
            complete(*job, failure(QStringLiteral("the application is closing")));
        }
        m_running.clear();
        const std::lock_guard lock(m_mutex);
        for (auto &job : m_incoming)
            complete(*job, failure(QStringLiteral("the application is closing")));
        m_incoming.clear();
    }

    void start(std::unique_ptr<Job> job)
    {
        job->easy.reset(curl_easy_init());
        if (!job->easy) {
            complete(*job, failure(QStringLiteral("the HTTP client could not start")));
            return;
        }
        job->sockets = &m_sockets;
        configure(*job);
        CURL *h = job->easy.get();
        if (curl_multi_add_handle(m_multi.get(), h) != CURLM_OK) {
            complete(*job, failure(QStringLiteral("the HTTP client could not start")));
            return;
        }
        m_running.emplace(h, std::move(job));
    }

    void finishDone()
    {
        // The messages do not outlive the removal of their handles: read
        // them all first.
        std::vector<std::pair<CURL *, CURLcode>> done;
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(m_multi.get(), &queued))
            if (msg->msg == CURLMSG_DONE)
                done.emplace_back(msg->easy_handle, msg->data.result);
        for (const auto &[handle, code] : done) {
            const auto it = m_running.find(handle);
            if (it == m_running.end())
                continue;
            curl_multi_remove_handle(m_multi.get(), handle);
            complete(*it->second, outcomeOf(*it->second, code));
            m_running.erase(it);
        }
    }

    // Requests silent too long or past their deadline, and those nobody
    // awaits any more.
    void endStalled()
    {
        const auto now = Clock::now();
        for (auto it = m_running.begin(); it != m_running.end();) {
            Job &job = *it->second;
            const bool dropped = job.cancelled->load();
            const kvcurl::Expiry expiry = job.watch.expired(now);
            if (!dropped && expiry == kvcurl::Expiry::None) {
                ++it;
                continue;
            }
            curl_multi_remove_handle(m_multi.get(), it->first);
            Result r = outcomeOf(job, dropped ? CURLE_ABORTED_BY_CALLBACK : CURLE_OPERATION_TIMEDOUT);
            if (!dropped)
                r.errorText = expiry == kvcurl::Expiry::Silence
                    ? QStringLiteral("no data for %1 ms").arg(job.request.idleTimeoutMs)
                    : QStringLiteral("not done within %1 ms").arg(job.request.totalTimeoutMs);
            complete(job, std::move(r));
            it = m_running.erase(it);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_closed;
    std::deque<std::unique_ptr<Job>> m_incoming;
    bool m_stopping = false;
    quint64 m_closeAsked = 0;
    quint64 m_closeDone = 0;
    // Outlives the multi handle, whose cleanup closes the kept sockets.
    Sockets m_sockets;
    // Replaced only by the network thread, under the mutex; other threads
    // only wake it, under the mutex.
    kvcurl::Multi m_multi;
    static inline std::atomic<bool> s_made{false};
    // The network thread's own.
    std::map<CURL *, std::unique_ptr<Job>> m_running;
    bool m_closeWaits = false;
    std::thread m_thread;
};

} // namespace kvhttppost

using kvhttppost::Cancelled;
using kvhttppost::Engine;

QCoro::Task<KvHttpPost::Result> KvHttpPost::post(Request request)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Set however this task ends, destroyed before the answer included: the
    // network thread then drops the request at its next look.
    struct Drop {
        Cancelled flag;
        ~Drop() { flag->store(true); }
    } drop{cancelled};
    QFuture<Result> answer = Engine::instance().submit(std::move(request), cancelled);
    Result result = co_await answer;
    co_return result;
}

void KvHttpPost::closeIdleConnections()
{
    if (Engine::made())
        Engine::instance().closeIdleConnections();
}
