#include "config/KvSettings.h"

#include "utils/KvError.h"
#include "utils/KvJson.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <limits>
#include <vector>

namespace {

KvSettings &holder()
{
    static KvSettings settings;
    return settings;
}

// One row per setting: its key in the file, its environment variable, and how
// to read it from text (environment) or JSON (file).
struct Field {
    const char *key;
    const char *env;
    std::function<void(KvSettings &, const JsonIn &)> fromJson;
    std::function<void(KvSettings &, const QString &)> fromText;
};

Field textField(const char *key, const char *env, QString KvSettings::*member)
{
    return {key, env,
            [key, member](KvSettings &s, const JsonIn &in) {
                if (auto v = in.optString(key))
                    s.*member = *v;
            },
            [member](KvSettings &s, const QString &v) { s.*member = v; }};
}

Field flagField(const char *key, const char *env, bool KvSettings::*member)
{
    return {key, env,
            [key, member](KvSettings &s, const JsonIn &in) {
                if (auto v = in.optFlag(key))
                    s.*member = *v;
            },
            [env, member](KvSettings &s, const QString &v) {
                const QString t = v.trimmed().toLower();
                if (t == QLatin1String("1") || t == QLatin1String("true"))
                    s.*member = true;
                else if (t == QLatin1String("0") || t == QLatin1String("false"))
                    s.*member = false;
                else
                    throw KvError(QStringLiteral("%1: expected true or false").arg(QString::fromLatin1(env)));
            }};
}

// A time-out in milliseconds. 0 is refused with the negative values: it
// would end every request at once (or, read as "no limit", leave a caller
// waiting for ever on a lab that never answers).
Field timeoutField(const char *key, const char *env, int KvSettings::*member)
{
    return {key, env,
            [key, member](KvSettings &s, const JsonIn &in) {
                if (auto v = in.optInt(key)) {
                    if (*v <= 0 || *v > std::numeric_limits<int>::max())
                        throw KvError(
                            QStringLiteral("Setting %1: expected milliseconds above 0").arg(QString::fromLatin1(key)));
                    s.*member = int(*v);
                }
            },
            [env, member](KvSettings &s, const QString &v) {
                bool ok = false;
                const int n = v.trimmed().toInt(&ok);
                if (!ok || n <= 0)
                    throw KvError(QStringLiteral("%1: expected milliseconds above 0").arg(QString::fromLatin1(env)));
                s.*member = n;
            }};
}

const std::vector<Field> &fields()
{
    static const std::vector<Field> all = {
        textField("backend_root", "KELVORA_BACKEND_ROOT", &KvSettings::backendRoot),
        textField("image_host", "KELVORA_IMAGE_HOST", &KvSettings::imageHost),
        textField("web_site_host", "KELVORA_WEB_SITE_HOST", &KvSettings::webSiteHost),
        textField("client_id", "KELVORA_CLIENT_ID", &KvSettings::clientId),
        textField("client_secret", "KELVORA_CLIENT_SECRET", &KvSettings::clientSecret),
        textField("archive_key", "KELVORA_ARCHIVE_KEY", &KvSettings::archiveKey),
        flagField("crash_reporting_enabled", "KELVORA_CRASH_REPORTING", &KvSettings::crashReportingEnabled),
        textField("crash_api_key", "KELVORA_CRASH_API_KEY", &KvSettings::crashApiKey),
        textField("crash_app_id", "KELVORA_CRASH_APP_ID", &KvSettings::crashAppId),
        textField("crash_messaging_sender_id", "KELVORA_CRASH_MESSAGING_SENDER_ID",
                  &KvSettings::crashMessagingSenderId),
        textField("crash_project_id", "KELVORA_CRASH_PROJECT_ID", &KvSettings::crashProjectId),
        textField("crash_storage_bucket", "KELVORA_CRASH_STORAGE_BUCKET", &KvSettings::crashStorageBucket),
        textField("crash_bundle_id", "KELVORA_CRASH_BUNDLE_ID", &KvSettings::crashBundleId),
        textField("reachability_probe_host", "KELVORA_PROBE_HOST", &KvSettings::reachabilityProbeHost),
        textField("documents_folder", "KELVORA_DOCUMENTS", &KvSettings::documentsFolder),
        textField("pictures_folder", "KELVORA_PICTURES", &KvSettings::picturesFolder),
        {"wait_scale", "KELVORA_WAIT_SCALE",
         [](KvSettings &s, const JsonIn &in) {
             if (auto v = in.optNumber("wait_scale"))
                 s.waitScale = *v;
         },
         [](KvSettings &s, const QString &v) {
             bool ok = false;
             const double d = v.trimmed().toDouble(&ok);
             if (!ok)
                 throw KvError(QStringLiteral("KELVORA_WAIT_SCALE: expected a number"));
             s.waitScale = d;
         }},
        timeoutField("upload_connect_timeout_ms", "KELVORA_UPLOAD_CONNECT_TIMEOUT_MS",
                     &KvSettings::uploadConnectTimeoutMs),
        timeoutField("upload_receive_timeout_ms", "KELVORA_UPLOAD_RECEIVE_TIMEOUT_MS",
                     &KvSettings::uploadReceiveTimeoutMs),
        timeoutField("request_timeout_ms", "KELVORA_REQUEST_TIMEOUT_MS", &KvSettings::requestTimeoutMs),
        timeoutField("request_total_timeout_ms", "KELVORA_REQUEST_TOTAL_TIMEOUT_MS",
                     &KvSettings::requestTotalTimeoutMs),
    };
    return all;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

void checkAddress(const char *name, const QString &value)
{
    const QUrl url(value);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw KvError(QStringLiteral("Setting %1: \"%2\" is not a web address").arg(QString::fromLatin1(name), value));
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        throw KvError(QStringLiteral("Setting %1: plain http is accepted only for a loopback host")
                          .arg(QString::fromLatin1(name)));
}

} // namespace

QString KvSettings::defaultFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(dir).filePath(QStringLiteral("KelvoraStudio/settings.json"));
}

KvSettings KvSettings::load(const QString &filePath, const QProcessEnvironment &env)
{
    KvSettings s;
    if (!filePath.isEmpty() && QFile::exists(filePath)) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw KvError(QStringLiteral("Cannot read the settings file %1: %2").arg(filePath, file.errorString()));
        try {
            const Json doc = kvjson::parse(file.readAll());
            const JsonIn in = JsonIn(doc).requireObject();
            for (const Field &f : fields())
                f.fromJson(s, in);
        } catch (const KvJsonError &e) {
            throw KvError(QStringLiteral("Settings file %1: %2").arg(filePath, e.message()));
        }
    }
    for (const Field &f : fields()) {
        const QString name = QString::fromLatin1(f.env);
        if (env.contains(name))
            f.fromText(s, env.value(name));
    }
    checkAddress("backend_root", s.backendRoot);
    checkAddress("image_host", s.imageHost);
    checkAddress("web_site_host", s.webSiteHost);
    if (!s.archiveKey.isEmpty() && s.archiveKey.toUtf8().size() != 32)
        throw KvError(QStringLiteral("Setting archive_key: it must be 32 ASCII characters"));
    if (!(s.waitScale >= 0.0))
        throw KvError(QStringLiteral("Setting wait_scale: it must not be negative"));
    return s;
}

KvSettings KvSettings::loadDefault()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString file = env.contains(QStringLiteral("KELVORA_SETTINGS_FILE"))
        ? env.value(QStringLiteral("KELVORA_SETTINGS_FILE"))
        : defaultFilePath();
    return load(file, env);
}

const KvSettings &KvSettings::current()
{
    return holder();
}

void KvSettings::setCurrent(const KvSettings &settings)
{
    holder() = settings;
}

void KvSettings::resetForTests()
{
    KvSettings s;
    s.backendRoot = QStringLiteral("http://127.0.0.1:9");
    s.imageHost = QStringLiteral("http://127.0.0.1:9");
    s.webSiteHost = QStringLiteral("http://127.0.0.1:9");
    s.reachabilityProbeHost = QStringLiteral("localhost");
    s.waitScale = 0.0;
    s.crashReportingEnabled = true;
    // Tests never touch the user's real Documents folder: each test process
    // gets a folder of its own, removed when the process ends.
    static QTemporaryDir testDocuments;
    s.documentsFolder = testDocuments.path();
    holder() = s;
}

QString KvSettings::probeHost() const
{
    return reachabilityProbeHost.isEmpty() ? QUrl(backendRoot).host() : reachabilityProbeHost;
}

QString KvSettings::documentsPath() const
{
    if (!documentsFolder.isEmpty())
        return documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
