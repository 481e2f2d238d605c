#include "utils/NetworkCallUtils.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "utils/KvAccessToken.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvHttpPost.h"
#include "utils/KvIds.h"
#include "utils/KvMultipartUpload.h"
#include "utils/KvServerFailure.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// The text of a reply body: UTF-8 for JSON without a charset, the named
// charset when there is one, Latin-1 otherwise.
QString decodeBody(const QByteArray &bytes, const QString &contentType)
{
    QString charset;
    bool json = false;
    const QStringList parts = contentType.split(QLatin1Char(';'));
    if (!parts.isEmpty())
        json = parts.first().trimmed().compare(QLatin1String("application/json"), Qt::CaseInsensitive) == 0;
    for (int i = 1; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            charset = p.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith(QLatin1Char('"')) && charset.endsWith(QLatin1Char('"')))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
        return QString::fromUtf8(bytes);
    }
    if (json)
        return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
}

void console(const QString &line)
{
    qInfo().noquote() << KvDataLog::redact(line);
}

// The parser's and the network's own texts help us, not the customer: they
// go to the log and the customer reads one short sentence.
[[noreturn]] void failUnreadable(const QString &technical)
{
    console(QStringLiteral("Risposta del server non valida: ") + technical);
    throw KvError(KvServerFailure::unreadableReplyText);
}

[[noreturn]] void failUnreachable(const QString &url, const QString &technical)
{
    console(QStringLiteral("Errore di rete ") + url + QStringLiteral(" - ") + technical);
    throw KvError(KvServerFailure::unreachableText);
}

// The lab's replies are a few megabytes at most. A bigger one, or one whose
// lists would build more records than any screen shows, is refused before
// it is parsed: it would take hundreds of megabytes and freeze the screen.
constexpr qint64 kMaxReplyBytes = 32LL * 1024 * 1024;
constexpr size_t kMaxReplyValues = 1000000;
constexpr size_t kMaxReplyListItems = 100000;
// Replies above this size are decoded and parsed off the UI thread.
constexpr qsizetype kParseInPlaceBytes = 256 * 1024;

const QString tooLargeText = QString::fromUtf8("La risposta del server è troppo grande per essere letta.");

// The text of a reply as one JSON object; anything else throws with the
// parser's own words (for the log, never for the customer).
Json parseObjectText(const QString &text)
{
    Json reply;
    try {
        reply = kvjson::parse(text.toUtf8());
    } catch (const KvJsonError &e) {
        throw KvException(e.message());
    }
    if (!reply.is_object())
        throw KvException(QStringLiteral("atteso un oggetto, trovato ") + kvjson::kindName(reply));
    return reply;
}

Json parseObject(const QString &text)
{
    try {
        return parseObjectText(text);
    } catch (const KvException &e) {
        failUnreadable(e.message());
    }
}

// What parsing a JSON text would build, counted on the text alone (outside
// strings, without recursion): the values it holds (list items and object
// members at any depth) and the length of its longest list. Only containers
// up to kvjson::kMaxDepth deep are counted; deeper ones do not parse anyway.
struct Census {
    size_t values = 0;
    size_t longestList = 0;
};

// Counts one character outside strings at a time.
class CensusCount {
public:
    CensusCount() { m_open.reserve(64); }

    void take(char c)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            return;
        if (m_deeper > 0) {
            if (c == '[' || c == '{')
                ++m_deeper;
            else if (c == ']' || c == '}')
                --m_deeper;
            return;
        }
        if (c == ']' || c == '}') {
            close();
            return;
        }
        if (!m_open.empty()) {
            m_open.back().filled = true;
            if (c == ',')
                ++m_open.back().commas;
        }
        if (c == '[' || c == '{') {
            if (m_open.size() >= size_t(kvjson::kMaxDepth))
                m_deeper = 1;
            else
                m_open.push_back({c == '[', false, 0});
        }
    }

    Census result() const { return m_out; }

private:
    struct Open {
        bool list;
        bool filled;
        size_t commas;
    };

    void close()
    {
        if (m_open.empty())
            return;
        const Open closed = m_open.back();
        m_open.pop_back();
        const size_t items = closed.filled ? closed.commas + 1 : 0;
        m_out.values += items;
        if (closed.list)
            m_out.longestList = std::max(m_out.longestList, items);
    }

    Census m_out;
    std::vector<Open> m_open;
    size_t m_deeper = 0; // containers opened beyond kMaxDepth, not counted
};

Census census(std::string_view text)
{
    CensusCount count;
    kvjson::scanOutsideStrings(text, [&count](char c) {
        count.take(c);
        return true;
    });
    return count.result();
}

// A reply body made into its JSON object, or the failure's text.
struct ParsedReply {
    Json json;
    QString failure;
    bool tooLarge = false;
};

ParsedReply parseReply(const QByteArray &bytes, const QString &contentType)
{
    ParsedReply out;
    try {
        const QByteArray utf8 = decodeBody(bytes, contentType).toUtf8();
        const Census counted = census(std::string_view(utf8.constData(), size_t(utf8.size())));
        if (counted.values > kMaxReplyValues || counted.longestList > kMaxReplyListItems) {
            out.tooLarge = true;
            out.failure = QStringLiteral("%1 values, longest list %2").arg(counted.values).arg(counted.longestList);
            return out;
        }
        out.json = parseObjectText(QString::fromUtf8(utf8));
    } catch (const KvFailure &e) {
        out.failure = e.message();
    } catch (const std::exception &e) {
        out.failure = QString::fromLocal8Bit(e.what());
    }
    return out;
}

std::optional<qint64> codeOf(const Json &reply)
{
    auto it = reply.find("code");
    if (it == reply.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (d == double(qint64(d)))
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<QString> replyText(const Json &reply, const char *key)
{
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_string())
        return std::nullopt;
    return kvjson::toQString(*it);
}

QString codeText(const Json &reply)
{
    auto it = reply.find("code");
    if (it == reply.end())
        return QStringLiteral("null");
    return it->is_string() ? kvjson::toQString(*it) : QString::fromStdString(it->dump());
}

// A failure that carries the server's message; a generic error without one.
[[noreturn]] void failWithMessage(const Json &reply)
{
    if (auto message = replyText(reply, "message"))
        throw KvError(*message);
    throw KvException(QStringLiteral("La risposta del server non contiene un messaggio"));
}

} // namespace

void NetworkCallUtils::closeConnections()
{
    KvHttpPost::closeIdleConnections();
}

void NetworkCallUtils::resetForTests()
{
    refreshTokenState = 0;
    KvAccessToken::resetForTests();
    ConstantsKv::tokenRefreshed = false;
    // Closing kept-alive connections lets a test's lab stop at once.
    closeConnections();
}

QCoro::Task<std::optional<bool>> NetworkCallUtils::isInternetConnected()
{
    try {
        const KvSettings &settings = KvSettings::current();
        const QString probe = settings.probeHost();
        // The loopback interface has no kind of its own: a backend on this
        // machine (the local lab) is reachable whatever the other interfaces do.
        if (!KvLinks::isLoopbackHost(QUrl(settings.backendRoot).host()) || !KvLinks::isLoopbackHost(probe)) {
            const auto kinds = KvPlatform::reachability().activeInterfaces();
            const bool usable = kinds.contains(IReachability::Kind::Mobile) || kinds.contains(IReachability::Kind::Wifi)
                || kinds.contains(IReachability::Kind::Ethernet);
            if (!usable)
                co_return false;
        }
        co_return co_await KvPlatform::reachability().resolves(probe);
    } catch (...) {
        console(QStringLiteral("isInternetConnected: ") + kvCurrentErrorText());
        co_return std::nullopt;
    }
}

QCoro::Task<> NetworkCallUtils::doRefreshToken()
{
    co_await KvAccessToken::renew();
}

QCoro::Task<std::optional<Json>> NetworkCallUtils::postCall(Json body, QString url)
{
    const std::optional<bool> connected = co_await isInternetConnected();
    if (connected != true)
        throw KvError(noConnectionText);

    const KvSettings &settings = KvSettings::current();
    KvHttpPost::Request request;
    request.url = url;
    request.body = kvjson::dumpBytes(body);
    request.contentType = "application/json";
    // A lab that never answers, or answers a byte at a time, must not leave
    // a caller (the start above all) waiting for ever: the request fails
    // after this long in silence, or this long in all, as an unreachable lab
    // does.
    request.idleTimeoutMs = settings.requestTimeoutMs;
    request.totalTimeoutMs = settings.requestTotalTimeoutMs;
    // Reading stops at the cap: the body is never held beyond it.
    request.maxReplyBytes = kMaxReplyBytes;
    QCoro::Task<KvHttpPost::Result> posting = KvHttpPost::post(std::move(request));
    const KvHttpPost::Result sent = co_await std::move(posting);
    if (sent.tooLarge) {
        console(QStringLiteral("Errore comando ") + url + QStringLiteral(" postCall: risposta oltre ")
                + QString::number(kMaxReplyBytes) + QStringLiteral(" byte"));
        throw KvError(tooLargeText);
    }

    const int status = sent.httpStatus;
    if (status != 200 && status != 201) {
        // No HTTP answer at all: the transport's own error.
        if (status == 0)
            failUnreachable(url, sent.errorText);
        console(QStringLiteral("Errore comando ") + url + QStringLiteral(" postCall ") + QString::number(status)
                + QStringLiteral(" "));
        co_return std::nullopt;
    }
    // An answer cut short (connection dropped mid-body, a time-out) is no
    // answer.
    if (sent.failed)
        failUnreachable(url, sent.errorText);
    const QByteArray &bytes = sent.body;
    const QString &contentType = sent.contentType;
    ParsedReply parsed;
    if (bytes.size() <= kParseInPlaceBytes) {
        parsed = parseReply(bytes, contentType);
    } else {
        QFuture<ParsedReply> parsing = QtConcurrent::run(parseReply, bytes, contentType);
        parsed = co_await parsing;
    }
    if (parsed.tooLarge) {
        console(QStringLiteral("Errore comando ") + url + QStringLiteral(" postCall: risposta troppo grande (")
                + parsed.failure + QStringLiteral(")"));
        throw KvError(tooLargeText);
    }
    if (!parsed.failure.isEmpty())
        failUnreadable(parsed.failure);
    Json decoded = std::move(parsed.json);

    const std::optional<qint64> code = codeOf(decoded);
    if (code && (*code == -100 || *code == -110 || *code == -120)) {
        if (refreshTokenState == 1)
            co_return std::nullopt;
        // Set before any wait: a second expiry seen meanwhile must not renew again.
        refreshTokenState = 1;
        ConstantsKv::tokenRefreshed = true;
        co_await doRefreshToken();
        console(QStringLiteral("prima volta -") + QString::number(*code));
        throw KvError(QStringLiteral("refreshed_token"));
    }
    if (code == -101) {
        console(replyText(decoded, "message").value_or(QString()));
        failWithMessage(decoded);
    }
    if (code == -133) {
        console(replyText(decoded, "message").value_or(QString()));
        co_return decoded;
    }
    if (replyText(decoded, "status") == QStringLiteral("error")) {
        console(QStringLiteral("Errore comando postCall ") + url + QStringLiteral(" -  ") + codeText(decoded)
                + QStringLiteral(" - ") + replyText(decoded, "message").value_or(QString()));
        failWithMessage(decoded);
    }
    co_return decoded;
}

// --- multipart upload ---------------------------------------------------------

namespace {

const QString uploadFailurePrefix =
    QStringLiteral("[uploadMultipartImage] - Errore di connessione per invio foto. Eccezione KvHttpError");

QString mediaTypeFor(const QString &fileName)
{
    if (QFileInfo(fileName).suffix().isEmpty())
        return QStringLiteral("application/octet-stream");
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

void logUploadFailure(const QString &text)
{
    KvDataLog::start(KvDataLog::CodeLogError_OrderUploadImagesPage,
                     QStringLiteral("Eccezione generica catch - ") + text, QStringLiteral("NetworkCallUtils"),
                     QStringLiteral("uploadMultipartImage"));
}

// One POST of the form: the lab's reply (none when its body is empty), or a
// failure for a time-out, a transport error or an HTTP status that is not a
// success.
QCoro::Task<std::optional<Json>> sendUploadForm(KvMultipartUpload::Request request, KvMultipartUpload::Progress relay)
{
    const KvMultipartUpload::Result sent = co_await KvMultipartUpload::send(request, relay);

    using Failure = KvMultipartUpload::Result::Failure;
    if (sent.failure == Failure::ConnectTimeout || sent.failure == Failure::ReceiveTimeout) {
        const bool connect = sent.failure == Failure::ConnectTimeout;
        const int ms = sent.timeoutMs;
        throw KvError(uploadFailurePrefix + QLatin1Char(' ')
                      + (connect ? QStringLiteral("connectTimeout") : QStringLiteral("receiveTimeout"))
                      + QStringLiteral(" - nessuna risposta entro ") + QString::number(ms) + QStringLiteral(" ms"));
    }
    if (sent.failure == Failure::Transport || sent.httpStatus < 200 || sent.httpStatus > 299) {
        const bool transport = sent.failure == Failure::Transport;
        throw KvError(uploadFailurePrefix + QStringLiteral(" [type: ")
                      + (transport ? sent.errorKind : QStringLiteral("badResponse"))
                      + QStringLiteral("] - generica - error: ")
                      + (transport ? sent.errorText : QStringLiteral("HTTP ") + QString::number(sent.httpStatus)));
    }

    try {
        if (sent.body.trimmed().isEmpty())
            co_return std::nullopt;
        co_return parseObject(decodeBody(sent.body, sent.contentType));
    } catch (...) {
        logUploadFailure(kvCurrentErrorText());
        throw;
    }
}

// The lab did not take the file: a reply whose "code" is not 200.
bool uploadRefused(const std::optional<Json> &reply)
{
    if (!reply || !reply->is_object())
        return false;
    const auto code = reply->find("code");
    return code == reply->end() || !code->is_number_integer() || code->get<qint64>() != 200;
}

} // namespace

QCoro::Task<std::optional<Json>> NetworkCallUtils::uploadMultipartImage(bool withFile, Progress progress, QString path,
                                                                        Json fields, QString url)
{
    const KvSettings &settings = KvSettings::current();
    KvMultipartUpload::Request request;
    request.url = url;
    request.connectTimeoutMs = settings.uploadConnectTimeoutMs;
    request.receiveTimeoutMs = settings.uploadReceiveTimeoutMs;
    request.totalTimeoutMs = settings.requestTotalTimeoutMs;
    // No send time-out: a peer that takes none of the request for as long
    // as any request may stay silent is one that stopped reading.
    request.stallTimeoutMs = settings.requestTimeoutMs;
    // Whether the digest sent was read from the file's bytes just now, rather
    // than taken from what is known of the file.
    bool hashedNow = false;
    QString md5;
    try {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            throw KvError(QStringLiteral("[uploadMultipartImage] - File Not existsSync: ") + path);
        auto field = [&fields](const char *name) -> QString {
            auto it = fields.find(name);
            if (it == fields.end() || !it->is_string())
                throw KvException(
                    QStringLiteral("Il campo %1 del modulo di invio non è un testo").arg(QString::fromLatin1(name)));
            return kvjson::toQString(*it);
        };
        const QString accessToken = field("access_token");
        const QString userToken = field("token_user");
        const QString type = field("type");
        const QString filterName = field("filter_name");
        const QString typeSend = fields.contains("type_send") ? field("type_send") : QStringLiteral("0");
        {
            QFile readable(path);
            if (!readable.open(QIODevice::ReadOnly))
                throw KvError(QStringLiteral("[uploadMultipartImage] - Impossibile leggere il file: ") + path);
        }
        // The digest the import or the filter already took, or one read of
        // the file off this thread.
        std::optional<QString> digest = KvIds::knownMd5(path);
        if (!digest) {
            QFuture<std::optional<QString>> hashing = QtConcurrent::run([path] { return KvIds::md5OfFile(path); });
            digest = co_await hashing;
            hashedNow = true;
        }
        if (!digest)
            throw KvError(QStringLiteral("[uploadMultipartImage] - Impossibile leggere il file: ") + path);
        md5 = *digest;

        request.fields = {
            {"access_token", accessToken.toUtf8()},
            {"token_user", userToken.toUtf8()},
            {"type", type.toUtf8()},
            {"MD5", md5.toUtf8()},
            {"filter_name", filterName.toUtf8()},
            {"type_send", typeSend.toUtf8()},
        };
        if (withFile) {
            request.filePath = path;
            request.fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            request.contentType = mediaTypeFor(request.fileName);
        }
    } catch (...) {
        logUploadFailure(kvCurrentErrorText());
        throw;
    }

    KvMultipartUpload::Progress relay;
    if (progress) {
        if (withFile)
            relay = progress;
        else
            relay = [progress](qint64, qint64) { progress(0, 1); };
    }
    QCoro::Task<std::optional<Json>> sending = sendUploadForm(request, relay);
    std::optional<Json> reply = co_await std::move(sending);
    if (!withFile || hashedNow || !uploadRefused(reply))
        co_return reply;

    // The file went under a digest that was known, not read: when the store
    // that knew it is damaged, edited or lying, the lab refuses the file for
    // ever. The file is read once more, and only when its bytes give another
    // digest is it sent again, once, under that one.
    QFuture<std::optional<QString>> rehashing = QtConcurrent::run([path] { return KvIds::md5OfFileAgain(path); });
    const std::optional<QString> again = co_await rehashing;
    if (!again || *again == md5)
        co_return reply;
    qWarning().noquote() << "upload: the known digest of" << request.fileName
                         << "was not the file's; it is sent again under its own";
    for (auto &f : request.fields)
        if (f.first == "MD5")
            f.second = again->toUtf8();
    QCoro::Task<std::optional<Json>> resending = sendUploadForm(request, relay);
    std::optional<Json> healed = co_await std::move(resending);
    co_return healed;
}
