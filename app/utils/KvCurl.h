#pragma once

// The transport policy of every HTTP client of the application (the JSON
// requests, the photo upload, the pictures), written once here and applied
// by each of them to its libcurl handle and in its own callbacks:
// - TLS 1.2 at least, the peer's certificate and name checked;
// - plain http only to a loopback host, https to any other; no other scheme;
// - redirects followed only to the same host, over https (or plain http
//   when that host is a loopback one);
// - the proxy the environment names (http_proxy, https_proxy, no_proxy) for
//   every host but a loopback one, which is always reached straight;
// - a silence time-out and a total deadline, checked by the client's own
//   loop (`Watch`), however steadily a trickle comes;
// - a cap on the reply's bytes, held where they are read (`keep`);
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
    // transfer.
    int idleTimeoutMs = 60000;
    // The transfer ends once this long has passed since it began or, for a
    // request whose body may take long to send (`fromRequestSent`), since its
    // last byte went out: a slow but moving upload is never cut.
    int totalTimeoutMs = 120000;
    bool fromRequestSent = false;
    // Reading stops before the reply's body would pass this.
    qint64 maxReplyBytes = 32LL * 1024 * 1024;
};

// Why a transfer was ended by its bounds.
enum class Expiry { None, Silence, Deadline };

// The clocks of one transfer. Fed by the client's callbacks, looked at by
// its loop on the thread that runs the transfer.
class Watch {
public:
    explicit Watch(const Bounds &bounds = Bounds()) : m_bounds(bounds) { }

    void start();
    // Progress as libcurl counts it: any byte that moves either way ends a
    // silence; the whole request out starts a deadline that counts from it.
    void progress(curl_off_t received, curl_off_t sent, curl_off_t toSend);
    // A header or a body byte arrived.
    void heard() { m_lastHeard = Clock::now(); }
    bool requestSent() const { return m_requestSent; }
    Expiry expired(Clock::time_point now = Clock::now()) const;

private:
    Bounds m_bounds;
    Clock::time_point m_started{};
    Clock::time_point m_lastHeard{};
    Clock::time_point m_deadlineFrom{};
    curl_off_t m_received = 0;
    curl_off_t m_sent = 0;
    bool m_requestSent = false;
};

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

private:
    CURL *m_easy = nullptr;
    QUrl m_origin;
    int m_status = 0;
    bool m_refusedRedirect = false;
};

// Appends `n` bytes of a reply to `reply`, or refuses them (false) when the
// body would pass `cap`. With `reserveCap`, room for the whole cap is taken
// at the first byte, so that growing never copies (a copy holds the old and
// the new block together): its pages cost nothing until bytes land in them.
bool keep(QByteArray &reply, const char *data, size_t n, qint64 cap, bool reserveCap);

// A transfer's own callbacks, all on `state`, and its error text.
struct Callbacks {
    curl_write_callback body;
    curl_write_callback header;
    curl_xferinfo_callback progress;
};
void wire(CURL *h, void *state, const Callbacks &callbacks, char *errors);

} // namespace kvcurl
