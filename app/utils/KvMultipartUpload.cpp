#include "utils/KvMultipartUpload.h"

#include "utils/KvCurl.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

namespace {

using Clock = kvcurl::Clock;
using Result = KvMultipartUpload::Result;

// Blocks of this size are read from the file and handed to the socket: a
// 200 MB photo archive goes out in 200 reads and writes instead of tens of
// thousands.
constexpr long kBlockSize = 1L << 20;
// A reply larger than this is no answer of the lab's.
constexpr qsizetype kMaxReply = 16 << 20;
// How often the worker looks at the clock while waiting on the socket, and
// how often at most it tells the caller of the progress.
constexpr int kPollMs = 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(50);

QString kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("hostNotFound");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("connectionRefused");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("connectionError");
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("connectionClosed");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("badCertificate");
    case CURLE_READ_ERROR:
        return QStringLiteral("fileReadError");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("timeout");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("cancel");
    default:
        return QStringLiteral("unknown");
    }
}

// What the worker shares with the calling thread while it runs.
struct Shared {
    // Lives on the calling thread; progress reports are queued to it, so
    // none runs after the task has finished and deleted it.
    QPointer<QObject> relay;
    KvMultipartUpload::Progress progress;

    void report(qint64 sent, qint64 total)
    {
        if (!progress || !relay)
            return;
        QMetaObject::invokeMethod(
            relay.data(), [p = progress, sent, total] { p(sent, total); }, Qt::QueuedConnection);
    }
};

// Set once the application is quitting: every upload still running ends at
// its next look, so none keeps the process alive after its window closed.
std::atomic<bool> &closing()
{
    static std::atomic<bool> flag{false};
    return flag;
}

struct Transfer {
    std::shared_ptr<Shared> shared;
    CURL *easy = nullptr;
    kvcurl::Reply reply{kMaxReply};
    bool replyTooLarge = false;
    // The request body's bytes in all and those handed to the socket, as
    // libcurl counts them for the request now going out.
    curl_off_t total = 0;
    curl_off_t handed = 0;
    // What the peer has taken of it at the last look, and what the caller
    // was last told.
    qint64 taken = 0;
    qint64 lastReported = -1;
    Clock::time_point lastReportAt{};
    kvcurl::Watch watch;
    kvcurl::Guard guard;
    // The connection's socket, from which what the peer has taken is read.
    curl_socket_t socket = CURL_SOCKET_BAD;
    bool requestBegun = false;
};

// What the peer has taken of the request body: what was handed to the
// socket less what the socket still holds unacknowledged.
void noteTaken(Transfer &t, qint64 unacknowledged)
{
    const qint64 handed = qint64(t.handed);
    t.taken = unacknowledged < 0 ? handed : std::max<qint64>(0, handed - unacknowledged);
}

int onSocketOpened(void *user, curl_socket_t fd, curlsocktype)
{
    static_cast<Transfer *>(user)->socket = fd;
    return CURL_SOCKOPT_OK;
}

int onSocketClosed(void *user, curl_socket_t fd)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->socket == fd) {
        // The last look at what the peer took of the request: a peer that
        // refused it early may have answered and been left between two
        // looks of the loop.
        noteTaken(*t, kvcurl::unacknowledgedBytes(fd));
        t->socket = CURL_SOCKET_BAD;
    }
    return close(fd);
}

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->watch.heard();
    if (!kvcurl::keepBody(t->easy, t->reply, data, n)) {
        t->replyTooLarge = true;
        return 0; // ends the transfer with a write error
    }
    return n;
}

size_t onHeader(char *line, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->watch.heard();
    if (!t->guard.header(line, n))
        return 0;
    // A proxy's answer to the tunnel's CONNECT comes before the request.
    if (!t->requestBegun)
        return n;
    if (n >= 5 && qstrnicmp(line, "HTTP/", 5) == 0) {
        // An interim (1xx) status is no answer. A 3xx is taken for one until
        // its headers show that libcurl follows it.
        if (t->guard.status() >= 200)
            t->watch.answerBegan(t->guard.status());
    } else if (n > 0 && (line[0] == '\r' || line[0] == '\n') && t->guard.redirects()) {
        // The redirect's headers ended: libcurl sends the request again, and
        // the watch starts over when it does.
        t->requestBegun = false;
        t->watch.redirected();
    }
    return n;
}

// The connection is ready (a proxy's tunnel included) and the request is
// about to go: the first time, or again after a redirect (a 303's GET
// carries no body).
int onRequestBegins(void *user, char *, char *, int, int)
{
    auto *t = static_cast<Transfer *>(user);
    char *method = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_METHOD, &method);
    const bool withBody = !method || (qstrcmp(method, "GET") != 0 && qstrcmp(method, "HEAD") != 0);
    t->requestBegun = true;
    t->taken = 0;
    t->watch.requestBegins(withBody);
    return CURL_PREREQFUNC_OK;
}

int onProgress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *t = static_cast<Transfer *>(user);
    t->total = ultotal;
    t->handed = ulnow;
    t->watch.progress(dlnow, ulnow, ultotal);
    return closing().load() ? 1 : 0;
}

// Tells the caller what the peer has taken of the request body: what was
// handed to the socket less what the socket still holds unacknowledged (the
// same reading the stall limit judges), so the bar neither fills while a
// send buffer of megabytes drains nor stands still while the peer reads.
// The request's headers sit in that queue too, so the count is a little
// short at first, and exact once the queue is empty. Sent again after a
// redirect, the request starts from nothing, and so does the count. The
// whole body is told only once the peer has answered it with a success
// (`reportEnd`): a peer that took every byte may still refuse them, so until
// then a body taken whole stands a byte short of it.
qint64 shownTaken(const Transfer &t)
{
    return std::min(t.taken, qint64(t.total) - 1);
}

void reportTaken(Transfer &t, qint64 unacknowledged)
{
    if (t.total <= 0)
        return;
    noteTaken(t, unacknowledged);
    const qint64 shown = shownTaken(t);
    const auto now = Clock::now();
    if (shown == t.lastReported || now - t.lastReportAt < kProgressEvery)
        return;
    t.lastReported = shown;
    t.lastReportAt = now;
    t.shared->report(shown, qint64(t.total));
}

// The last word on the progress once the transfer has ended: the whole body
// when the peer was handed all of it and answered with a success; otherwise
// what it had taken at the last look, where an early refusal stopped it (a
// peer that took it all and then refused it leaves the bar a byte short of
// full, not where an earlier look found it).
void reportEnd(Transfer &t, bool succeeded)
{
    if (t.total <= 0)
        return;
    const qint64 total = qint64(t.total);
    const qint64 last = succeeded && t.handed == t.total ? total : shownTaken(t);
    if (last != t.lastReported)
        t.shared->report(last, total);
}

struct MimeDeleter {
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};

Result failed(Result::Failure failure, const QString &kind, const QString &text)
{
    Result result;
    result.failure = failure;
    result.errorKind = kind;
    result.errorText = text;
    return result;
}

// The connection is up once libcurl has timed its making.
bool connected(CURL *h)
{
    curl_off_t connectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    return connectTime > 0;
}

// How a transfer's loop ended.
struct Run {
    kvcurl::Expiry expiry = kvcurl::Expiry::None;
    // Ended by the application quitting.
    bool abandoned = false;
    CURLcode code = CURLE_OK;
};

// Runs the transfer until libcurl ends it, one of its bounds does, or the
// application quits.
Run runToItsEnd(CURLM *multi, CURL *h, Transfer &t)
{
    Run run;
    bool isConnected = false;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK || !running)
            break;
        // Until the connection is up, the connect time-out alone counts.
        if (!isConnected && connected(h)) {
            isConnected = true;
            t.watch.start();
        }
        if (isConnected) {
            const qint64 unacknowledged = kvcurl::unacknowledgedBytes(t.socket);
            t.watch.unacknowledged(unacknowledged);
            reportTaken(t, unacknowledged);
            if ((run.expiry = t.watch.expired()) != kvcurl::Expiry::None)
                break;
        }
        if (closing().load())
            break;
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    run.abandoned = running && closing().load();
    int queued = 0;
    while (CURLMsg *msg = curl_multi_info_read(multi, &queued))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
            run.code = msg->data.result;
    curl_multi_remove_handle(multi, h);
    return run;
}

Result timedOut(Result::Failure failure, int ms)
{
    Result result;
    result.failure = failure;
    result.timeoutMs = ms;
    return result;
}

// What an upload whose loop ended so gives the caller.
Result outcomeOf(const KvMultipartUpload::Request &request, CURL *h, Transfer &t, const Run &run, const char *errors)
{
    if (run.expiry == kvcurl::Expiry::Stalled)
        return failed(Result::Failure::Transport, kindOf(CURLE_SEND_ERROR),
                      QStringLiteral("the peer took no byte of the request for %1 ms").arg(request.stallTimeoutMs));
    if (run.expiry == kvcurl::Expiry::Refused) {
        // The peer refused the request before taking it: its status is the
        // answer, whatever of its reply was still to come.
        Result result;
        result.httpStatus = t.guard.status();
        return result;
    }
    if (run.expiry != kvcurl::Expiry::None) {
        const bool silence = run.expiry == kvcurl::Expiry::Silence || run.expiry == kvcurl::Expiry::Redirect;
        return timedOut(Result::Failure::ReceiveTimeout, silence ? request.receiveTimeoutMs : request.totalTimeoutMs);
    }
    if (run.abandoned)
        return failed(Result::Failure::Transport, kindOf(CURLE_ABORTED_BY_CALLBACK),
                      QStringLiteral("the application is closing"));
    if (run.code == CURLE_OPERATION_TIMEDOUT && !connected(h))
        return timedOut(Result::Failure::ConnectTimeout, request.connectTimeoutMs);
    if (run.code != CURLE_OK)
        return failed(Result::Failure::Transport, t.replyTooLarge ? QStringLiteral("replyTooLarge") : kindOf(run.code),
                      QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(run.code)));
    Result result;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char *type = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
    result.httpStatus = int(status);
    result.contentType = type ? QString::fromLatin1(type) : QString();
    result.body = t.reply.take();
    return result;
}

Result transfer(const KvMultipartUpload::Request &request, const std::shared_ptr<Shared> &shared)
{
    kvcurl::initOnce();
    // Made first, so that it outlives the multi handle, whose cleanup closes
    // the connection through the transfer's own callback.
    Transfer t;
    t.shared = shared;
    kvcurl::Easy easy(curl_easy_init());
    kvcurl::Multi multi(curl_multi_init());
    if (!easy || !multi)
        return failed(Result::Failure::Transport, QStringLiteral("unknown"),
                      QStringLiteral("the HTTP client could not start"));
    CURL *h = easy.get();
    t.easy = h;
    char errors[CURL_ERROR_SIZE] = {0};

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(h));
    for (const auto &[name, value] : request.fields) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_name(part, name.constData());
        curl_mime_data(part, value.constData(), size_t(value.size()));
    }
    if (!request.filePath.isEmpty()) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_name(part, "file");
        // The length is taken here, before anything is sent.
        if (curl_mime_filedata(part, QFile::encodeName(request.filePath).constData()) != CURLE_OK)
            return failed(Result::Failure::Transport, kindOf(CURLE_READ_ERROR),
                          QStringLiteral("cannot read ") + request.filePath);
        curl_mime_filename(part, request.fileName.toUtf8().constData());
        curl_mime_type(part, request.contentType.toUtf8().constData());
    }
    // No "Expect: 100-continue": a server that does not answer it would
    // hold every upload for a second.
    kvcurl::List headers(curl_slist_append(nullptr, "Expect:"));

    // No send time-out: while the request goes out, only a peer that takes
    // none of it for the stall limit ends it. The receive time-out is the
    // silence allowed once the peer has the whole request, and the total
    // deadline counts from then, so that a file however large goes out at
    // any speed that keeps moving, while its answer is bounded as a JSON
    // request's.
    kvcurl::Bounds bounds;
    bounds.idleTimeoutMs = request.receiveTimeoutMs;
    bounds.totalTimeoutMs = request.totalTimeoutMs;
    bounds.fromRequestSent = true;
    bounds.stallTimeoutMs = request.stallTimeoutMs;
    bounds.maxReplyBytes = kMaxReply;
    t.watch = kvcurl::Watch(bounds);

    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kBlockSize);
    t.guard.apply(h, QUrl(request.url), bounds);
    kvcurl::wire(h, &t, {onBody, onHeader, onProgress}, errors);
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosed);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &t);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onRequestBegins);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);

    curl_multi_add_handle(multi.get(), h);
    const Run run = runToItsEnd(multi.get(), h, t);
    Result result = outcomeOf(request, h, t, run, errors);
    reportEnd(t, result.failure == Result::Failure::None && result.httpStatus >= 200 && result.httpStatus <= 299);
    return result;
}

// Uploads wait on the network, not on the processor: their own threads,
// never queued behind filters on the shared pool. When the application
// quits, the transfers still running are ended before the pool waits for
// its threads.
struct UploadPool {
    QThreadPool pool;
    UploadPool()
    {
        pool.setMaxThreadCount(4);
        pool.setExpiryTimeout(30000);
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { closing().store(true); });
    }
    ~UploadPool()
    {
        closing().store(true);
        pool.waitForDone();
    }
};

QThreadPool &uploadPool()
{
    static UploadPool uploads;
    return uploads.pool;
}

} // namespace

QCoro::Task<KvMultipartUpload::Result> KvMultipartUpload::send(Request request, Progress progress)
{
    if (closing().load()) {
        Result refused;
        refused.failure = Result::Failure::Transport;
        refused.errorKind = kindOf(CURLE_ABORTED_BY_CALLBACK);
        refused.errorText = QStringLiteral("the application is closing");
        co_return refused;
    }
    QObject relay;
    auto shared = std::make_shared<Shared>();
    shared->relay = &relay;
    shared->progress = std::move(progress);
    // Named, not a temporary inside co_await (GCC 12).
    QFuture<Result> work = QtConcurrent::run(&uploadPool(), [request, shared] { return transfer(request, shared); });
    Result result = co_await work;
    // The reports the transfer queued before it ended reach the caller before
    // the result does. A transfer that had ended by the time it was awaited
    // resumes this task at once, and its last reports (the whole file sent,
    // a check's one report) would otherwise go with the relay.
    QCoreApplication::sendPostedEvents(&relay, QEvent::MetaCall);
    co_return result;
}
