#include "utils/KvCurl.h"

#include "utils/KvFiles.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace kvcurl {

namespace {

// Same-host redirects only, so a handful is already generous.
constexpr long kMaxRedirects = 10;
// The blocks a reply is read into beyond its announced length.
constexpr qsizetype kBlockBytes = 256 * 1024;

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool startsWithNoCase(const char *line, size_t size, const char *prefix)
{
    const size_t n = qstrlen(prefix);
    return size >= n && qstrnicmp(line, prefix, n) == 0;
}

// libcurl follows a Location on any 3xx (300, 305, 306 and 399 alike), not
// only on the codes that name a redirect: each is judged.
bool isRedirectStatus(int status)
{
    return status >= 300 && status <= 399;
}

// A URL's scheme and host, as libcurl reads them.
struct Place {
    QString scheme;
    QString host;
};

struct UrlDeleter {
    void operator()(CURLU *u) const { curl_url_cleanup(u); }
};
struct CurlText {
    char *text = nullptr;
    ~CurlText() { curl_free(text); }
};

std::optional<Place> placeOf(CURLU *url)
{
    CurlText scheme;
    CurlText host;
    if (curl_url_get(url, CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK
        || curl_url_get(url, CURLUPART_HOST, &host.text, 0) != CURLUE_OK)
        return std::nullopt;
    return Place{QString::fromUtf8(scheme.text).toLower(), QString::fromUtf8(host.text)};
}

// Where libcurl goes from `base` on `location`, read by libcurl's own parser
// with the flags it follows a redirect with: the rule judges the very
// address that would be connected to, not another parser's reading of it.
std::optional<Place> placeOf(const QByteArray &base, const QByteArray &location = {})
{
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.constData(), 0) != CURLUE_OK)
        return std::nullopt;
    if (!location.isEmpty()
        && curl_url_set(url.get(), CURLUPART_URL, location.constData(), CURLU_URLENCODE | CURLU_ALLOW_SPACE)
            != CURLUE_OK)
        return std::nullopt;
    return placeOf(url.get());
}

// A header's value as libcurl copies it: from the first byte that is not
// white space to the first carriage return (or else line feed), trailing
// white space dropped.
QByteArray headerValue(const char *line, size_t size, size_t nameLength)
{
    QByteArray value(line + nameLength, qsizetype(size - nameLength));
    qsizetype start = 0;
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start])))
        ++start;
    value.remove(0, start);
    qsizetype end = value.indexOf('\r');
    if (end < 0)
        end = value.indexOf('\n');
    if (end >= 0)
        value.truncate(end);
    return value.trimmed();
}

// Same host only; https to https, and plain http only from plain http (so
// on this machine: the first address was refused otherwise); no other
// scheme.
bool allowedRedirect(const Place &origin, const Place &next)
{
    if (next.host.isEmpty() || next.host.compare(origin.host, Qt::CaseInsensitive) != 0)
        return false;
    if (next.scheme == QLatin1String("https"))
        return true;
    return next.scheme == QLatin1String("http") && origin.scheme == QLatin1String("http");
}

} // namespace

void Watch::start()
{
    m_started = true;
    m_startedAt = m_lastHeard = m_lastTaken = Clock::now();
}

void Watch::requestBegins(bool withBody)
{
    const Clock::time_point now = Clock::now();
    m_requestBegun = true;
    m_lastTaken = m_lastHeard = now;
    m_handedWhole = !withBody;
    m_queued = -1;
    m_takenWhole = false;
    m_answering = false;
    m_refusedEarly = false;
    m_redirecting = false;
}

void Watch::answerBegan(int status)
{
    const Clock::time_point now = Clock::now();
    if (isRedirectStatus(status) && !m_redirecting) {
        m_redirecting = true;
        m_redirectAt = now;
    }
    if (m_takenWhole || m_answering)
        return;
    m_answering = true;
    m_answerAt = now;
    m_refusedEarly = status >= 300;
}

void Watch::redirected()
{
    m_requestBegun = false;
    m_answering = false;
    m_refusedEarly = false;
    m_lastHeard = Clock::now();
}

void Watch::progress(curl_off_t received, curl_off_t sent, curl_off_t toSend)
{
    if (received != m_received) {
        m_received = received;
        heard();
    }
    if (sent != m_sent) {
        m_sent = sent;
        m_lastTaken = Clock::now();
        if (!m_bounds.fromRequestSent)
            m_lastHeard = m_lastTaken;
    }
    if (toSend > 0 && sent >= toSend)
        m_handedWhole = true;
}

void Watch::unacknowledged(qint64 bytes)
{
    const Clock::time_point now = Clock::now();
    if (bytes >= 0 && m_queued >= 0 && bytes < m_queued)
        m_lastTaken = now;
    m_queued = bytes;
    if (m_handedWhole && bytes <= 0 && !m_takenWhole) {
        m_takenWhole = true;
        m_takenAt = now;
    }
}

Expiry Watch::expiredSending(Clock::time_point now) const
{
    if (now - m_lastTaken >= std::chrono::milliseconds(m_bounds.stallTimeoutMs))
        return Expiry::Stalled;
    if (m_answering && now - m_answerAt >= std::chrono::milliseconds(m_bounds.totalTimeoutMs))
        return Expiry::Deadline;
    return Expiry::None;
}

Expiry Watch::expired(Clock::time_point now) const
{
    if (!m_started)
        return Expiry::None;
    const auto idle = std::chrono::milliseconds(m_bounds.idleTimeoutMs);
    const auto total = std::chrono::milliseconds(m_bounds.totalTimeoutMs);
    if (!m_bounds.fromRequestSent) {
        if (now - m_lastHeard >= idle)
            return Expiry::Silence;
        return now - m_startedAt >= total ? Expiry::Deadline : Expiry::None;
    }
    // Every trickled byte of a 3xx resets the silence, and a peer that
    // answers one takes no body meanwhile: its status line starts a bound
    // of its own.
    if (m_redirecting && now - m_redirectAt >= idle)
        return Expiry::Redirect;
    if (!m_requestBegun)
        return now - m_lastHeard >= idle ? Expiry::Silence : Expiry::None;
    if (m_refusedEarly)
        return now - m_answerAt >= idle ? Expiry::Refused : Expiry::None;
    if (!m_takenWhole)
        return expiredSending(now);
    // The peer has the whole request: its answer is waited for as a JSON
    // request's is.
    if (now - std::max(m_lastHeard, m_takenAt) >= idle)
        return Expiry::Silence;
    const Clock::time_point from = m_answering ? std::min(m_answerAt, m_takenAt) : m_takenAt;
    return now - from >= total ? Expiry::Deadline : Expiry::None;
}

qint64 unacknowledgedBytes(curl_socket_t socket)
{
    int queued = 0;
    if (socket == CURL_SOCKET_BAD || ::ioctl(socket, SIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
}

void Guard::apply(CURL *h, const QUrl &url, const Bounds &bounds)
{
    m_easy = h;
    m_origin = url;
    const bool loopback = KvLinks::isLoopbackHost(url.host());
    // No scheme but these, and plain http only to this machine: the first
    // address and every redirect alike.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, loopback && !isHttps(url) ? "http,https" : "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // A body announced beyond the cap is refused before its first byte.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(bounds.maxReplyBytes));
    // The environment's proxy for the world; this machine straight.
    if (loopback)
        curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
}

bool Guard::header(const char *line, size_t size)
{
    if (startsWithNoCase(line, size, "HTTP/")) {
        const QByteArray status(line, qsizetype(size));
        const QList<QByteArray> words = status.simplified().split(' ');
        m_status = words.size() > 1 ? words[1].toInt() : 0;
        m_redirects = false;
        // By the protocol these carry no body, so libcurl reads none: bytes a
        // peer sends anyway would be read as the next reply's start.
        if (m_status == 204 || m_status == 304)
            curl_easy_setopt(m_easy, CURLOPT_FORBID_REUSE, 1L);
        return true;
    }
    if (!isRedirectStatus(m_status) || !startsWithNoCase(line, size, "Location:"))
        return true;
    const QByteArray location = headerValue(line, size, 9);
    // An empty Location is followed by nobody.
    if (location.isEmpty())
        return true;
    char *current = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &current);
    const QByteArray base = current ? QByteArray(current) : m_origin.toString(QUrl::FullyEncoded).toUtf8();
    const std::optional<Place> origin = placeOf(m_origin.toString(QUrl::FullyEncoded).toUtf8());
    const std::optional<Place> next = placeOf(base, location);
    if (origin && next && allowedRedirect(*origin, *next)) {
        m_redirects = true;
        return true;
    }
    m_refusedRedirect = true;
    return false;
}

void Reply::expect(qint64 length)
{
    if (m_size == 0 && m_blocks.empty() && length > 0)
        m_blocks.emplace_back().reserve(qsizetype(std::min(length, m_cap)));
}

bool Reply::keep(const char *data, size_t n)
{
    if (m_size + qint64(n) > m_cap)
        return false;
    m_size += qint64(n);
    while (n > 0) {
        if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity())
            m_blocks.emplace_back().reserve(kBlockBytes);
        QByteArray &block = m_blocks.back();
        const size_t room = size_t(block.capacity() - block.size());
        const size_t part = std::min(room, n);
        block.append(data, qsizetype(part));
        data += part;
        n -= part;
    }
    return true;
}

bool keepBody(CURL *h, Reply &reply, const char *data, size_t n)
{
    if (reply.size() == 0) {
        curl_off_t length = -1;
        curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        reply.expect(qint64(length));
    }
    return reply.keep(data, n);
}

QByteArray Reply::take()
{
    QByteArray whole;
    if (m_blocks.size() == 1) {
        whole = std::move(m_blocks.front());
    } else {
        whole.reserve(qsizetype(m_size));
        for (const QByteArray &block : m_blocks)
            whole.append(block);
    }
    m_blocks.clear();
    m_size = 0;
    return whole;
}

void wire(CURL *h, void *state, const Callbacks &callbacks, char *errors)
{
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, callbacks.body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, state);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, callbacks.header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, state);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, callbacks.progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, state);
}

} // namespace kvcurl
