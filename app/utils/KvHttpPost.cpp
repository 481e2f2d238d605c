#include "utils/KvHttpPost.h"

#include "utils/KvCurl.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QLocale>
#include <QPromise>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Named, not anonymous: batched builds put this file beside the upload
// client, whose helpers have the same names.
namespace kvhttppost {

using Clock = std::chrono::steady_clock;
using Result = KvHttpPost::Result;
using Cancelled = std::shared_ptr<std::atomic<bool>>;

// How often the network thread looks at the clocks while requests run, and
// while none does (a new request wakes it at once).
constexpr int kPollMs = 20;
constexpr int kRestMs = 1000;
// Redirects are followed as Qt's network manager follows them: never from
// https to plain http, at most this many.
constexpr long kMaxRedirects = 50;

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

struct Job {
    KvHttpPost::Request request;
    QByteArray url;
    QByteArray languages;
    Cancelled cancelled;
    QPromise<Result> promise;

    kvcurl::Easy easy;
    kvcurl::List headers;
    char errors[CURL_ERROR_SIZE] = {0};
    QByteArray reply;
    bool tooLarge = false;
    Clock::time_point lastHeard{};
    curl_off_t sent = 0;
    curl_off_t received = 0;

    void heard() { lastHeard = Clock::now(); }
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *job = static_cast<Job *>(user);
    const size_t n = size * count;
    job->heard();
    // The bound holds here, on the thread that reads the socket: a short
    // count ends the transfer before another byte is kept.
    if (qint64(job->reply.size()) + qint64(n) > job->request.maxReplyBytes) {
        job->tooLarge = true;
        return 0;
    }
    // Room for the longest body at once, so that growing never copies it (a
    // copy holds the old and the new block together): its pages cost nothing
    // until bytes land in them.
    if (job->reply.capacity() == 0)
        job->reply.reserve(qsizetype(job->request.maxReplyBytes));
    job->reply.append(data, qsizetype(n));
    return n;
}

size_t onHeader(char *, size_t size, size_t count, void *user)
{
    static_cast<Job *>(user)->heard();
    return size * count;
}

// Any byte that moves either way ends a silence.
int onProgress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *job = static_cast<Job *>(user);
    if (dlnow != job->received || ulnow != job->sent) {
        job->received = dlnow;
        job->sent = ulnow;
        job->heard();
    }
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
        r.body = std::move(job.reply);
        return r;
    }
    job.reply = QByteArray();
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
    const bool secure = QUrl(request.url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    curl_slist *headers = curl_slist_append(nullptr, QByteArray("Content-type: " + request.contentType).constData());
    // No "Expect: 100-continue": a server that does not answer it would hold
    // a large request for a second.
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, QByteArray("Accept-Language: " + job.languages).constData());
    job.headers.reset(headers);

    curl_easy_setopt(h, CURLOPT_URL, job.url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, job.headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/5.0");
    // Decoded as it arrives: the size bound judges the decompressed body.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    // A body announced beyond the bound is refused before its first byte.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxReplyBytes));
    kvcurl::wire(h, &job, {onBody, onHeader, onProgress}, job.errors, request.local);
}

// The network thread: one multi handle runs every request at once and keeps
// their connections for the next ones.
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
        m_multi.reset(curl_multi_init());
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
                m_multi.reset(curl_multi_init());
                m_closeDone = m_closeAsked;
                closed = true;
            }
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
            curl_multi_poll(m_multi.get(), nullptr, 0, m_running.empty() ? kRestMs : kPollMs, nullptr);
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
        configure(*job);
        job->heard();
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

    // Requests silent too long, and those nobody awaits any more.
    void endStalled()
    {
        const auto now = Clock::now();
        for (auto it = m_running.begin(); it != m_running.end();) {
            Job &job = *it->second;
            const bool dropped = job.cancelled->load();
            const bool silent = now - job.lastHeard >= std::chrono::milliseconds(job.request.idleTimeoutMs);
            if (!dropped && !silent) {
                ++it;
                continue;
            }
            curl_multi_remove_handle(m_multi.get(), it->first);
            Result r = outcomeOf(job, dropped ? CURLE_ABORTED_BY_CALLBACK : CURLE_OPERATION_TIMEDOUT);
            if (silent)
                r.errorText = QStringLiteral("no data for %1 ms").arg(job.request.idleTimeoutMs);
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
    // Replaced only by the network thread, under the mutex; other threads
    // only wake it, under the mutex.
    kvcurl::Multi m_multi;
    static inline std::atomic<bool> s_made{false};
    // The network thread's own.
    std::map<CURL *, std::unique_ptr<Job>> m_running;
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
