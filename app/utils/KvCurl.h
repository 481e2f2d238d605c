#pragma once

// The transport policy of every HTTP client of the application (the JSON
// requests, the photo upload, the pictures), written once here and applied
// by each of them to its libcurl handle and in its own callbacks:
// - TLS 1.2 at least, the peer's certificate and name checked;
// - plain http only to a loopback host, https to any other; no other scheme;
// - redirects followed only to the same host, over https (or plain http
//   when that host is a loopback one), whatever the 3xx code (libcurl
//   follows a Location on any), the target read by libcurl's own URL parser;
// - the proxy the environment names (http_proxy, https_proxy, no_proxy) for
//   every host but a loopback one, which is always reached straight;
// - a silence time-out and a total deadline, checked by the client's own
//   loop (`Watch`), however steadily a trickle comes;
// - a cap on the reply's bytes, held where they are read (`Reply`);
// - a connection whose reply may have left bytes behind on it (a status
//   that carries no body by the protocol: a peer that sends one anyway would
//   poison the next request) is closed, never kept for reuse.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace kvcurl {

inline void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// CURL and CURLM are both void: one deleter each.
struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM *h) const { curl_multi_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

using Clock = std::chrono::steady_clock;

struct Bounds {
    // Nothing sent or received for this long (connecting included) ends the
    // transfer. For a request whose body may take long to send
    // (`fromRequestSent`), only the peer's silence once it has taken the
    // whole request counts.
    int idleTimeoutMs = 60000;
    // The transfer ends once this long has passed since it began or, for a
    // request whose body may take long to send (`fromRequestSent`), since the
    // peer took its last byte or began to answer: a slow but moving upload is
    // never cut.
    int totalTimeoutMs = 120000;
    bool fromRequestSent = false;
    // With `fromRequestSent`: while the request is on its way, the transfer
    // ends once the peer has taken none of it for this long (a peer that
    // stopped reading, whatever it sends meanwhile).
    int stallTimeoutMs = 60000;
    // Reading stops before the reply's body would pass this.
    qint64 maxReplyBytes = 32LL * 1024 * 1024;
};

// Why a transfer was ended by its bounds. `Refused`: an error answer that
// began while the request was still on its way did not end within the
// silence allowed. `Redirect`: the request did not go again within the
// silence allowed from a 3xx's status line (its headers or its body were
// still coming).
enum class Expiry { None, Silence, Deadline, Stalled, Refused, Redirect };

// The clocks of one transfer. Fed by the client's callbacks, looked at by
// its loop on the thread that runs the transfer.
//
// libcurl counts a request's bytes as they are handed to the socket, not as
// the peer takes them: a kernel send buffer of several megabytes drains into
// a slow link for many seconds while no new byte is handed over. So for a
// request whose body may take long to send, what the peer has taken is read
// from the socket itself (`unacknowledged`): the request is out once every
// byte of it was acknowledged, and it moves while that queue shrinks.
//
// A redirect that libcurl follows sends the request again, on the same
// connection or a new one: the 3xx is no answer to the request, and the
// request sent again is watched from its start, as the first one was. The
// peer takes no body while its 3xx comes, so that answer is bounded as an
// error before the body is: from its status line until the request goes
// again, however its headers or its body trickle, the silence allowed.
class Watch {
public:
    explicit Watch(const Bounds &bounds = Bounds()) : m_bounds(bounds) { }

    // The clocks start: the transfer has a connection, or is making one.
    void start();
    bool started() const { return m_started; }
    // With `fromRequestSent`: the connection is ready (its TLS handshake and
    // a proxy's tunnel made) and the request begins to go out, the first time
    // or again after a redirect: whatever the request sent before had taken
    // or heard counts no more. Until then it is the peer's turn, and its
    // silence counts as once the request is out. A request without a body
    // (a 303's GET) is out once its bytes were acknowledged.
    void requestBegins(bool withBody = true);
    // Progress as libcurl counts it: any byte that moves either way ends a
    // silence; a byte handed over is one the socket had room for.
    void progress(curl_off_t received, curl_off_t sent, curl_off_t toSend);
    // A header or a body byte arrived.
    void heard() { m_lastHeard = Clock::now(); }
    // An answer to the request began (its status line came, not a 1xx):
    // one that begins before the peer has taken the whole request starts the
    // deadline, whatever the peer still reads. An error status (300 and
    // above) then means that nothing more of the request will be sent
    // (libcurl stops sending on one): the answer must end within the
    // silence allowed, counted from its status line, however it trickles.
    // A 3xx, whenever it comes, has that long from its status line until
    // the request goes again.
    void answerBegan(int status);
    // The answer that began is a redirect libcurl follows: no answer. It is
    // the peer's turn until the request goes again, still within the bound
    // of the 3xx.
    void redirected();
    // Bytes handed to the socket that the peer has not acknowledged yet, as
    // the kernel counts them; negative when that cannot be read (the request
    // then counts as out once it was handed over whole).
    void unacknowledged(qint64 bytes);
    Expiry expired(Clock::time_point now = Clock::now()) const;

private:
    Expiry expiredSending(Clock::time_point now) const;

    Bounds m_bounds;
    bool m_started = false;
    Clock::time_point m_startedAt{};
    Clock::time_point m_lastHeard{};
    curl_off_t m_received = 0;
    curl_off_t m_sent = 0;
    // Requests whose body may take long to send.
    bool m_requestBegun = false;
    bool m_handedWhole = false;
    qint64 m_queued = -1;
    Clock::time_point m_lastTaken{};
    bool m_takenWhole = false;
    Clock::time_point m_takenAt{};
    bool m_answering = false;
    Clock::time_point m_answerAt{};
    bool m_refusedEarly = false;
    // A 3xx's answer is coming, or the request it names has not gone yet.
    bool m_redirecting = false;
    Clock::time_point m_redirectAt{};
};

// Bytes handed to a TCP socket that its peer has not acknowledged (sent or
// not yet sent); -1 when the socket cannot tell.
qint64 unacknowledgedBytes(curl_socket_t socket);

// What the policy watches in a transfer's headers, from its own header
// callback: the status of each response, the redirects it would follow, and
// whether its connection may be kept.
class Guard {
public:
    // Applies the policy's options to `h` for a transfer to `url`, whose
    // header callback hands every line to `header`.
    void apply(CURL *h, const QUrl &url, const Bounds &bounds);
    // False: the line names a redirect the policy refuses; the client's
    // callback then returns 0, which ends the transfer before it is followed.
    bool header(const char *line, size_t size);
    bool refusedRedirect() const { return m_refusedRedirect; }
    // The status of the response whose headers are coming (0 before any).
    int status() const { return m_status; }
    // The response whose headers came is a 3xx naming a Location the policy
    // allows, which libcurl follows once its headers end.
    bool redirects() const { return m_redirects; }

private:
    CURL *m_easy = nullptr;
    QUrl m_origin;
    int m_status = 0;
    bool m_refusedRedirect = false;
    bool m_redirects = false;
};

// A reply's body as it arrives, held to a cap where the bytes are read.
// Its room grows with the bytes, never to the cap ahead of them (a burst of
// pictures takes the room of what they hold), and no byte is copied while
// it grows: a copy would hold the old and the new block together, and a
// freed block can stay in the process, so a flood would cost half as much
// again as the cap. A body of announced length is read into one block of
// that length; what comes beyond it, or without a length, into blocks of
// its own, joined once when the body is whole.
class Reply {
public:
    explicit Reply(qint64 cap = 0) : m_cap(cap) { }
    // The length the peer announced for the body; negative when none.
    void expect(qint64 length);
    // Keeps `n` more bytes, or refuses them (false) when the body would
    // pass the cap.
    bool keep(const char *data, size_t n);
    qint64 size() const { return m_size; }
    // The whole body; the reply is empty afterwards.
    QByteArray take();

private:
    qint64 m_cap;
    qint64 m_size = 0;
    std::vector<QByteArray> m_blocks;
};

// Keeps the body bytes libcurl hands to a transfer's write callback, room
// for the announced length taken at the first of them; false past the cap.
bool keepBody(CURL *h, Reply &reply, const char *data, size_t n);

// A transfer's own callbacks, all on `state`, and its error text.
struct Callbacks {
    curl_write_callback body;
    curl_write_callback header;
    curl_xferinfo_callback progress;
};
void wire(CURL *h, void *state, const Callbacks &callbacks, char *errors);

} // namespace kvcurl
