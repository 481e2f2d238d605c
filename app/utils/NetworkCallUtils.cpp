#include "utils/NetworkCallUtils.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "services/EndpointCall.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvIds.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QNetworkRequest requestFor(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    // The local fake lab is never reached through a proxy.
    QNetworkAccessManager &mgr = NetworkCallUtils::manager();
    mgr.setProxy(isLoopbackHost(QUrl(url).host()) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                   : QNetworkProxy(QNetworkProxy::DefaultProxy));
    return request;
}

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

Json parseObject(const QString &text)
{
    Json reply;
    try {
        reply = kvjson::parse(text.toUtf8());
    } catch (const KvJsonError &e) {
        throw KvException(QStringLiteral("Risposta del server non valida: ") + e.message());
    }
    if (!reply.is_object())
        throw KvException(QStringLiteral("Risposta del server non valida: atteso un oggetto, trovato ") + kvjson::kindName(reply));
    return reply;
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

std::optional<QString> textOf(const Json &reply, const char *key)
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
    if (auto message = textOf(reply, "message"))
        throw KvError(*message);
    throw KvException(QStringLiteral("La risposta del server non contiene un messaggio"));
}

void console(const QString &line)
{
    qInfo().noquote() << KvDataLog::redact(line);
}

} // namespace

QNetworkAccessManager &NetworkCallUtils::manager()
{
    static thread_local QPointer<QNetworkAccessManager> mgr;
    if (!mgr) {
        mgr = new QNetworkAccessManager();
        QThread *thread = QThread::currentThread();
        if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
            mgr->setParent(QCoreApplication::instance());
        else
            QObject::connect(thread, &QThread::finished, mgr.data(), &QObject::deleteLater);
    }
    return *mgr;
}

void NetworkCallUtils::resetForTests()
{
    refreshTokenState = 0;
    // Closing kept-alive connections lets a test's lab stop at once.
    ConstantsKv::tokenRefreshed = false;
    manager().clearConnectionCache();
}

QCoro::Task<std::optional<bool>> NetworkCallUtils::isInternetConnected()
{
    try {
        const KvSettings &settings = KvSettings::current();
        const QString probe = settings.probeHost();
        // The loopback interface has no kind of its own: a backend on this
        // machine (the local lab) is reachable whatever the other interfaces do.
        if (!isLoopbackHost(QUrl(settings.backendRoot).host()) || !isLoopbackHost(probe)) {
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
    const QStringList forgotten = {AppLocalStorage::keys.userToken, AppLocalStorage::keys.accessToken, AppLocalStorage::keys.customer,
                                   AppLocalStorage::keys.shippingAddress};
    for (const QString &key : forgotten)
        co_await AppLocalStorage::remove(key);
    const AuthModel auth = co_await EndpointCall::doAuthenticate();
    Json token = nullptr;
    if (auth.accessToken)
        token = auth.accessToken->toStdString();
    co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, token);
}

QCoro::Task<std::optional<Json>> NetworkCallUtils::postCall(Json body, QString url)
{
    const std::optional<bool> connected = co_await isInternetConnected();
    if (connected != true)
        throw KvError(noConnectionText);

    QNetworkRequest request = requestFor(url);
    request.setRawHeader("Content-type", "application/json");
    QNetworkReply *reply = manager().post(request, kvjson::dumpBytes(body));
    co_await reply;
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200 && status != 201) {
        // No HTTP answer at all: the transport's own error.
        if (status == 0)
            throw KvException(reply->errorString());
        console(QStringLiteral("Errore comando ") + url + QStringLiteral(" postCall ") + QString::number(status) + QStringLiteral(" "));
        co_return std::nullopt;
    }
    // An answer cut short (connection dropped mid-body) is no answer.
    if (reply->error() != QNetworkReply::NoError)
        throw KvException(reply->errorString());
    const QString text = decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
    Json decoded = parseObject(text);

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
        console(textOf(decoded, "message").value_or(QString()));
        failWithMessage(decoded);
    }
    if (code == -133) {
        console(textOf(decoded, "message").value_or(QString()));
        co_return decoded;
    }
    if (textOf(decoded, "status") == QStringLiteral("error")) {
        console(QStringLiteral("Errore comando postCall ") + url + QStringLiteral(" -  ") + codeText(decoded) + QStringLiteral(" - ")
                + textOf(decoded, "message").value_or(QString()));
        failWithMessage(decoded);
    }
    co_return decoded;
}

// --- multipart upload ---------------------------------------------------------

namespace {

const QString uploadFailurePrefix = QStringLiteral("[uploadMultipartImage] - Errore di connessione per invio foto. Eccezione KvHttpError");

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const QMetaEnum e = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const char *name = e.valueToKey(error);
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

QHttpPart textPart(const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

QString mediaTypeFor(const QString &fileName)
{
    if (QFileInfo(fileName).suffix().isEmpty())
        return QStringLiteral("application/octet-stream");
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
}

} // namespace

QCoro::Task<std::optional<Json>> NetworkCallUtils::uploadMultipartImage(bool withFile, Progress progress, QString path, Json fields,
                                                                         QString url)
{
    std::unique_ptr<QHttpMultiPart> form;
    try {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            throw KvError(QStringLiteral("[uploadMultipartImage] - File Not existsSync: ") + path);
        const std::optional<QString> md5 = KvIds::md5OfFile(path);
        if (!md5)
            throw KvError(QStringLiteral("[uploadMultipartImage] - Impossibile leggere il file: ") + path);
        auto field = [&fields](const char *name) -> QString {
            auto it = fields.find(name);
            if (it == fields.end() || !it->is_string())
                throw KvException(QStringLiteral("Il campo %1 del modulo di invio non è un testo").arg(QString::fromLatin1(name)));
            return kvjson::toQString(*it);
        };
        const QString accessToken = field("access_token");
        const QString userToken = field("token_user");
        const QString type = field("type");
        const QString filterName = field("filter_name");
        const QString typeSend = fields.contains("type_send") ? field("type_send") : QStringLiteral("0");

        form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        form->append(textPart(QStringLiteral("access_token"), accessToken));
        form->append(textPart(QStringLiteral("token_user"), userToken));
        form->append(textPart(QStringLiteral("type"), type));
        form->append(textPart(QStringLiteral("MD5"), *md5));
        form->append(textPart(QStringLiteral("filter_name"), filterName));
        form->append(textPart(QStringLiteral("type_send"), typeSend));
        if (withFile) {
            const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            auto *file = new QFile(path, form.get());
            if (!file->open(QIODevice::ReadOnly))
                throw KvError(QStringLiteral("[uploadMultipartImage] - Impossibile leggere il file: ") + path);
            QHttpPart part;
            QString quoted = fileName;
            quoted.replace(QLatin1Char('"'), QStringLiteral("%22"));
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(quoted));
            part.setHeader(QNetworkRequest::ContentTypeHeader, mediaTypeFor(fileName));
            // Streamed from disk: the form reads the file as it is sent.
            part.setBodyDevice(file);
            form->append(part);
        }
    } catch (...) {
        const QString text = kvCurrentErrorText();
        KvDataLog::start(KvDataLog::CodeLogError_OrderUploadImagesPage, QStringLiteral("Eccezione generica catch - ") + text,
                         QStringLiteral("NetworkCallUtils"), QStringLiteral("uploadMultipartImage"));
        throw;
    }

    const KvSettings &settings = KvSettings::current();
    QNetworkRequest request = requestFor(url);
    QNetworkReply *reply = manager().post(request, form.get());
    form.release()->setParent(reply);

    // Time-outs: one until the connection carries our first bytes, then one
    // for each silence while waiting for the answer.
    QString timedOut;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QTimer receiveTimer;
    receiveTimer.setSingleShot(true);
    receiveTimer.setInterval(settings.uploadReceiveTimeoutMs);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = QStringLiteral("connectTimeout");
        reply->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = QStringLiteral("receiveTimeout");
        reply->abort();
    });
    bool requestSent = false;
    auto startWaiting = [&] {
        connectTimer.stop();
        if (!requestSent) {
            requestSent = true;
            receiveTimer.start();
        }
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&, withFile](qint64 sent, qint64 total) {
        if (sent > 0)
            connectTimer.stop();
        // Qt closes a transfer with a (0, 0) event, which carries nothing.
        if (progress && total > 0) {
            if (withFile)
                progress(sent, total);
            else
                progress(0, 1);
        }
        if (total > 0 && sent >= total)
            startWaiting();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, startWaiting);
    auto heardBack = [&] {
        connectTimer.stop();
        if (receiveTimer.isActive())
            receiveTimer.start();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, heardBack);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, heardBack);
    connectTimer.start(settings.uploadConnectTimeoutMs);

    co_await reply;
    connectTimer.stop();
    receiveTimer.stop();
    reply->disconnect();
    reply->deleteLater();

    if (!timedOut.isEmpty()) {
        const int ms = timedOut == QLatin1String("connectTimeout") ? settings.uploadConnectTimeoutMs : settings.uploadReceiveTimeoutMs;
        throw KvError(uploadFailurePrefix + QLatin1Char(' ') + timedOut + QStringLiteral(" - nessuna risposta entro ")
                      + QString::number(ms) + QStringLiteral(" ms"));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        const QString kind = reply->error() != QNetworkReply::NoError ? networkErrorName(reply->error()) : QStringLiteral("badResponse");
        throw KvError(uploadFailurePrefix + QStringLiteral(" [type: ") + kind + QStringLiteral("] - generica - error: ")
                      + (reply->error() != QNetworkReply::NoError ? reply->errorString() : QStringLiteral("HTTP ") + QString::number(status)));
    }

    try {
        const QByteArray bytes = reply->readAll();
        if (bytes.trimmed().isEmpty())
            co_return std::nullopt;
        co_return parseObject(decodeBody(bytes, reply->header(QNetworkRequest::ContentTypeHeader).toString()));
    } catch (...) {
        const QString text = kvCurrentErrorText();
        KvDataLog::start(KvDataLog::CodeLogError_OrderUploadImagesPage, QStringLiteral("Eccezione generica catch - ") + text,
                         QStringLiteral("NetworkCallUtils"), QStringLiteral("uploadMultipartImage"));
        throw;
    }
}
