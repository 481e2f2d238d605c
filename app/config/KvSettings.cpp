/*
 * Builds the application's settings in layers and keeps the copy the whole process reads. A table
 * with one row per setting drives both passes of load: first the JSON file, then the environment,
 * each overwriting what came before. Sources remembers which layer supplied a value, so that a
 * refusal can name the place to mend. Rules on addresses, host name, archive key and wait scale
 * are checked once, on the merged result. Loading returns a new object or throws; the process-wide
 * copy changes only through setCurrent or resetForTests.
 */
#include "config/KvSettings.h"

#include "utils/KvError.h"
#include "utils/KvJson.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Built with the defaults on first use, so current() works even before setCurrent was called.
// References handed out by current() stay valid, but show the new values after a replacement.
// Access is not locked.
KvSettings &holder()
{
    static KvSettings settings;
    return settings;
}

// What a refused value should have been, told to the customer in the
// application's language (the JSON reader's own words are for the log).
const QString kExpectedText = QStringLiteral("atteso un testo");
const QString kExpectedFlag = QStringLiteral("atteso true o false");
const QString kExpectedMs = QStringLiteral("attesi millisecondi maggiori di 0");
const QString kExpectedNumber = QStringLiteral("atteso un numero");

// One row per setting: its key in the file, its environment variable, how
// to read it from text (environment) or JSON (file), and what a refused
// value should have been.
struct Field {
    // The two readers signal a bad value by throwing; load catches that and reports `expected`
    // together with the source. A setting without a row here is never read from the file or the
    // environment.
    const char *key;
    const char *env;
    std::function<void(KvSettings &, const JsonIn &)> fromJson;
    std::function<void(KvSettings &, const QString &)> fromText;
    QString expected;
};

// The pointer to member lets one pair of readers serve every text setting. Text is taken as it
// stands, untrimmed, and an empty one is accepted.
Field textField(const char *key, const char *env, QString KvSettings::*member)
{
    return {key, env,
            [key, member](KvSettings &s, const JsonIn &in) {
                if (auto v = in.optString(key))
                    s.*member = *v;
            },
            [member](KvSettings &s, const QString &v) { s.*member = v; }, kExpectedText};
}

Field flagField(const char *key, const char *env, bool KvSettings::*member)
{
    return {key, env,
            [key, member](KvSettings &s, const JsonIn &in) {
                if (auto v = in.optFlag(key))
                    s.*member = *v;
            },
            [member](KvSettings &s, const QString &v) {
                // Case and outer spaces are ignored, so " TRUE " is true, while "yes" or an empty
                // variable is refused.
                const QString t = v.trimmed().toLower();
                if (t == QLatin1String("1") || t == QLatin1String("true"))
                    s.*member = true;
                else if (t == QLatin1String("0") || t == QLatin1String("false"))
                    s.*member = false;
                else
                    throw KvError(kExpectedFlag);
            },
            kExpectedFlag};
}

// A time-out in milliseconds. 0 is refused with the negative values: it
// would end every request at once (or, read as "no limit", leave a caller
// waiting for ever on a lab that never answers).
Field timeoutField(const char *key, const char *env, int KvSettings::*member)
{
    return {key, env,
            [key, member](KvSettings &s, const JsonIn &in) {
                if (auto v = in.optInt(key)) {
                    // The upper bound keeps the conversion to int from cutting the value:
                    // 2147483647 is accepted, 2147483648 refused.
                    if (*v <= 0 || *v > std::numeric_limits<int>::max())
                        throw KvError(kExpectedMs);
                    s.*member = int(*v);
                }
            },
            [member](KvSettings &s, const QString &v) {
                bool ok = false;
                const int n = v.trimmed().toInt(&ok);
                // toInt also fails on empty text, on "12.5" and on numbers beyond int, so those
                // are refused along with 0 and negatives.
                if (!ok || n <= 0)
                    throw KvError(kExpectedMs);
                s.*member = n;
            },
            kExpectedMs};
}

const std::vector<Field> &fields()
{
    // Built once, on first use. The order of the rows is the order of reading, so with several
    // unreadable values in one source the first row is the one reported.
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
             // Only the number format is checked here; the sign is checked at the end of load, for
             // file and environment alike.
             bool ok = false;
             const double d = v.trimmed().toDouble(&ok);
             if (!ok)
                 throw KvError(kExpectedNumber);
             s.waitScale = d;
         },
         kExpectedNumber},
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

// Where each setting's value came from, so that a refusal names the place
// the customer (or the installer) has to mend.
class Sources {
public:
    explicit Sources(QString filePath) : m_file(std::move(filePath)) { }

    // Together these two make the source marked last the one that refuse names: a file entry drops
    // the environment mark, and an environment mark is looked up first.
    void fromFile(const char *key) { m_env.erase(key); m_inFile.insert(key); }
    void fromEnvironment(const char *key, const char *env) { m_env[key] = env; }

    // Never returns, so the checks that call it can go on as if the value were good. A value found
    // in neither source is a built-in default and is reported by its key alone.
    [[noreturn]] void refuse(const char *key, const QString &reason) const
    {
        const auto env = m_env.find(key);
        if (env != m_env.end())
            throw KvError(QStringLiteral("Variabile d'ambiente %1 (impostazione \"%2\"): %3")
                              .arg(QString::fromLatin1(env->second), QString::fromLatin1(key), reason));
        if (m_inFile.count(key))
            throw KvError(QStringLiteral("File delle impostazioni %1, chiave \"%2\": %3")
                              .arg(m_file, QString::fromLatin1(key), reason));
        throw KvError(QStringLiteral("Impostazione \"%1\": %2").arg(QString::fromLatin1(key), reason));
    }

private:
    QString m_file;
    std::set<std::string> m_inFile;
    // The keys are copied into strings so that lookups compare text, not addresses. The values
    // point at the literals of the settings table, which last as long as the program.
    std::map<std::string, const char *> m_env;
};

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

// Spaces, line breaks and other control characters have no place in an
// address or a host name: sent on, they would break a request's first line
// (every request then failing as "unreachable") or its headers.
bool holdsSpaceOrControl(const QString &value)
{
    return std::any_of(value.begin(), value.end(),
                       [](QChar c) { return c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

void checkAddress(const Sources &sources, const char *key, const QString &value)
{
    if (holdsSpaceOrControl(value))
        sources.refuse(key, QStringLiteral("l'indirizzo contiene spazi o a capo"));
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        sources.refuse(key, QStringLiteral("\"%1\" non è un indirizzo https").arg(value));
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        sources.refuse(key,
                       QStringLiteral("http in chiaro è accettato solo per questo computer (un host di loopback)"));
}

// Empty text passes, since probeHost then falls back to the backend's host. The colon test rejects
// a port as well as a scheme, so "localhost:80" is refused.
void checkHostName(const Sources &sources, const char *key, const QString &value)
{
    if (holdsSpaceOrControl(value))
        sources.refuse(key, QStringLiteral("il nome dell'host contiene spazi o a capo"));
    if (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char(':')))
        sources.refuse(key, QStringLiteral("atteso un nome di host, senza schema né percorso"));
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
    Sources sources(filePath);
    // A missing file or an empty path is no error: the defaults simply stand. A file that exists
    // but cannot be opened is one.
    if (!filePath.isEmpty() && QFile::exists(filePath)) {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            throw KvError(QStringLiteral("Impossibile leggere il file delle impostazioni %1: %2")
                              .arg(filePath, file.errorString()));
        Json doc;
        const QByteArray text = file.readAll();
        try {
            doc = kvjson::parse(text);
            JsonIn(doc).requireObject();
        } catch (const KvJsonError &e) {
            // A text that is not JSON says where the reader stopped, so that
            // whoever edits the file by hand finds the fault.
            QString where;
            // The position is added only when the error carries a byte offset; otherwise the
            // message ends without one.
            if (e.byte()) {
                const auto at = kvjson::positionOf(std::string_view(text.constData(), size_t(text.size())), *e.byte());
                where = QStringLiteral(" (riga %1, colonna %2)").arg(at.line).arg(at.column);
            }
            throw KvError(QStringLiteral("File delle impostazioni %1: non contiene un oggetto JSON valido%2")
                              .arg(filePath, where));
        }
        const JsonIn in(doc);
        for (const Field &f : fields()) {
            // Keys the file lacks are skipped before being marked, so their defaults are not
            // blamed on the file. Keys without a row in the table are ignored.
            if (!doc.contains(f.key))
                continue;
            sources.fromFile(f.key);
            try {
                f.fromJson(s, in);
            } catch (const KvFailure &) {
                sources.refuse(f.key, f.expected);
            }
        }
    }
    for (const Field &f : fields()) {
        const QString name = QString::fromLatin1(f.env);
        // A variable that is set but empty still counts: it blanks a text setting, and is refused
        // for a flag, a number or a time-out.
        if (!env.contains(name))
            continue;
        sources.fromEnvironment(f.key, f.env);
        try {
            f.fromText(s, env.value(name));
        } catch (const KvFailure &) {
            sources.refuse(f.key, f.expected);
        }
    }
    // These checks see only the final values. A bad address in the file does no harm when a
    // variable replaces it with a good one, whereas a file value of the wrong type was already
    // refused above.
    checkAddress(sources, "backend_root", s.backendRoot);
    checkAddress(sources, "image_host", s.imageHost);
    checkAddress(sources, "web_site_host", s.webSiteHost);
    checkHostName(sources, "reachability_probe_host", s.reachabilityProbeHost);
    // Measured in UTF-8 bytes, because those bytes are the key: 32 characters with one "é" among
    // them make 33 bytes and are refused. An empty key is let through.
    if (!s.archiveKey.isEmpty() && s.archiveKey.toUtf8().size() != 32)
        sources.refuse("archive_key", QStringLiteral("deve essere di 32 caratteri ASCII"));
    // Written as a negation so that NaN is refused too: every comparison with NaN is false, so a
    // plain "less than 0" test would let it pass.
    if (!(s.waitScale >= 0.0))
        sources.refuse("wait_scale", QStringLiteral("non può essere negativo"));
    return s;
}

KvSettings KvSettings::loadDefault()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    // Setting this variable to empty text gives an empty path, so load reads no file at all and
    // the default one is not consulted.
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
    // Starts from fresh defaults, so nothing a previous test changed survives. The values bypass
    // load and its checks; the loopback addresses keep requests on this computer.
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
    // The folder is static, so repeated resets in one process give the same path, and files
    // written by an earlier test are still there.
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
