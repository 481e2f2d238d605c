#include "config/KvSettings.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(KvSettings, DefaultsThenFileThenEnvironment)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(KvFiles::writeAtomic(file, QByteArray(R"({"backend_root": "http://127.0.0.1:8123",
        "image_host": "http://localhost:8123", "client_id": "from-file", "wait_scale": 0.5})")));

    QProcessEnvironment env;
    const KvSettings defaults = KvSettings::load(QString(), env);
    EXPECT_TRUE(defaults.backendRoot.startsWith(QStringLiteral("https://")));
    EXPECT_EQ(defaults.waitScale, 1.0);

    const KvSettings fromFile = KvSettings::load(file, env);
    EXPECT_EQ(fromFile.backendRoot, QStringLiteral("http://127.0.0.1:8123"));
    EXPECT_EQ(fromFile.clientId, QStringLiteral("from-file"));
    EXPECT_EQ(fromFile.waitScale, 0.5);
    EXPECT_EQ(fromFile.webSiteHost, defaults.webSiteHost);

    env.insert(QStringLiteral("KELVORA_CLIENT_ID"), QStringLiteral("from-env"));
    env.insert(QStringLiteral("KELVORA_WAIT_SCALE"), QStringLiteral("0"));
    const KvSettings fromEnv = KvSettings::load(file, env);
    EXPECT_EQ(fromEnv.clientId, QStringLiteral("from-env"));
    EXPECT_EQ(fromEnv.waitScale, 0.0);
    EXPECT_EQ(fromEnv.backendRoot, QStringLiteral("http://127.0.0.1:8123"));
}

TEST(KvSettings, RefusesBadValues)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("settings.json"));
    const char *bad[] = {
        R"({"backend_root": "http://lab.example.com"})",
        R"({"backend_root": "ftp://127.0.0.1"})",
        R"({"wait_scale": "fast"})",
        R"({"archive_key": "short"})",
        // A time-out of 0 would end every request at once.
        R"({"request_timeout_ms": 0})",
        R"({"request_total_timeout_ms": -5})",
        R"({"upload_receive_timeout_ms": 0})",
        R"([1, 2])",
        R"({"backend_root": )",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(KvFiles::writeAtomic(file, QByteArray(text)));
        EXPECT_THROW(KvSettings::load(file, QProcessEnvironment()), KvError);
    }
    // An address that would break a request's first line or leave the
    // machine in clear is refused at load, and the refusal names the file,
    // the key and the reason, in the application's language.
    struct Refusal {
        const char *text;
        const char *key;
        QString reason;
    };
    const QString spaces = QStringLiteral("l'indirizzo contiene spazi o a capo");
    const Refusal badAddresses[] = {
        {R"({"backend_root": "https://lab.example\r\nX-Injected: 1"})", "backend_root", spaces},
        {R"({"backend_root": "https://lab.example/api root"})", "backend_root", spaces},
        {R"({"backend_root": "http://lab.example"})", "backend_root",
         QStringLiteral("http in chiaro è accettato solo per questo computer (un host di loopback)")},
        {R"({"backend_root": 42})", "backend_root", QStringLiteral("atteso un testo")},
        {R"({"image_host": "ftp://127.0.0.1"})", "image_host",
         QStringLiteral("\"ftp://127.0.0.1\" non è un indirizzo https")},
        {R"({"web_site_host": "https://www.lab.example\n"})", "web_site_host", spaces},
        {R"({"reachability_probe_host": "lab.example\r\n"})", "reachability_probe_host",
         QStringLiteral("il nome dell'host contiene spazi o a capo")},
        {R"({"reachability_probe_host": "https://lab.example"})", "reachability_probe_host",
         QStringLiteral("atteso un nome di host, senza schema né percorso")},
        {R"({"request_timeout_ms": 0})", "request_timeout_ms", QStringLiteral("attesi millisecondi maggiori di 0")},
        {R"({"request_timeout_ms": "tanti"})", "request_timeout_ms",
         QStringLiteral("attesi millisecondi maggiori di 0")},
    };
    for (const Refusal &r : badAddresses) {
        SCOPED_TRACE(r.text);
        ASSERT_TRUE(KvFiles::writeAtomic(file, QByteArray(r.text)));
        try {
            KvSettings::load(file, QProcessEnvironment());
            ADD_FAILURE() << "accepted";
        } catch (const KvError &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("File delle impostazioni %1, chiave \"%2\": %3")
                          .arg(file, QString::fromLatin1(r.key), r.reason));
        }
    }
    const std::pair<const char *, const char *> badEnv[] = {
        {"KELVORA_CRASH_REPORTING", "maybe"},
        {"KELVORA_REQUEST_TIMEOUT_MS", "0"},
        {"KELVORA_REQUEST_TOTAL_TIMEOUT_MS", "0"},
        {"KELVORA_REQUEST_TOTAL_TIMEOUT_MS", "-1"},
    };
    for (const auto &[name, value] : badEnv) {
        SCOPED_TRACE(name);
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        try {
            KvSettings::load(QString(), env);
            ADD_FAILURE() << "accepted";
        } catch (const KvError &e) {
            // A value from the environment names its variable.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(name))) << e.message().toStdString();
        }
    }
}

// A settings file edited by hand that is not JSON is refused with the
// line and the column where the refused text begins, counted in characters
// (a byte-order mark not counted); valid JSON that is not an object has no
// place to point at.
TEST(KvSettings, TextThatIsNotJsonIsRefusedWithItsLineAndColumn)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("settings.json"));
    struct Case {
        const char *text;
        QString where;
    };
    const Case cases[] = {
        // A comma before the closing brace, at the head of the third line.
        {"{\n  \"client_id\": \"x\",\n}\n", QStringLiteral(" (riga 3, colonna 1)")},
        // A comma missing at the end of the third line: the next key.
        {"{\n  \"backend_root\": \"http://127.0.0.1:9\",\n  \"client_id\": \"x\"\n  \"client_secret\": \"y\"\n}\n",
         QStringLiteral(" (riga 4, colonna 3)")},
        // The text ends in the middle of the object: the end of its line.
        {"{\"backend_root\": ", QStringLiteral(" (riga 1, colonna 18)")},
        // Accented letters before the fault are one column each.
        {"{\"client_id\": \"perch\xc3\xa9\" ; }", QStringLiteral(" (riga 1, colonna 24)")},
        {"{\"client_id\": \"citt\xc3\xa0\" \"x\"}", QStringLiteral(" (riga 1, colonna 23)")},
        // A byte-order mark is no column.
        {"\xef\xbb\xbf{\"client_id\" \"x\"}", QStringLiteral(" (riga 1, colonna 14)")},
        // Windows line ends; a text token is pointed at by its first character.
        {"{\r\n\"wait_scale\": 0.5\r\n\"client_id\": \"x\"}", QStringLiteral(" (riga 3, colonna 1)")},
        // A broken word is found at the byte after it, but named where it
        // begins; a sound number before an unexpected bracket is not.
        {"{\"crash_reporting_enabled\": tru}", QStringLiteral(" (riga 1, colonna 29)")},
        {"{\"wait_scale\": 1.", QStringLiteral(" (riga 1, colonna 16)")},
        {"{\"wait_scale\": 1]", QStringLiteral(" (riga 1, colonna 17)")},
        // A line break inside a text: the text's opening quote.
        {"{\"client_id\": \"a\nb\"}", QStringLiteral(" (riga 1, colonna 15)")},
        {"", QStringLiteral(" (riga 1, colonna 1)")},
        {"[1, 2]", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(KvFiles::writeAtomic(file, QByteArray(c.text)));
        try {
            KvSettings::load(file, QProcessEnvironment());
            ADD_FAILURE() << "accepted";
        } catch (const KvError &e) {
            EXPECT_EQ(
                e.message(),
                QStringLiteral("File delle impostazioni %1: non contiene un oggetto JSON valido%2").arg(file, c.where));
        }
    }
}

TEST(KvSettings, RequestTimeOutsFromFileAndEnvironment)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(KvFiles::writeAtomic(file, QByteArray(R"({"request_timeout_ms": 1500,
        "request_total_timeout_ms": 9000})")));
    QProcessEnvironment env;
    const KvSettings defaults = KvSettings::load(QString(), env);
    EXPECT_EQ(defaults.requestTimeoutMs, 60000);
    EXPECT_EQ(defaults.requestTotalTimeoutMs, 120000);
    const KvSettings fromFile = KvSettings::load(file, env);
    EXPECT_EQ(fromFile.requestTimeoutMs, 1500);
    EXPECT_EQ(fromFile.requestTotalTimeoutMs, 9000);
    env.insert(QStringLiteral("KELVORA_REQUEST_TOTAL_TIMEOUT_MS"), QStringLiteral("4000"));
    EXPECT_EQ(KvSettings::load(file, env).requestTotalTimeoutMs, 4000);
}

TEST(KvLinks, OnlySafeLinksOpenAndOnlyTheLabSeesTheToken)
{
    KvSettings s = KvSettings::current();
    s.webSiteHost = QStringLiteral("https://www.lab.example");
    s.backendRoot = QStringLiteral("http://127.0.0.1:8123");
    KvSettings::setCurrent(s);
    struct Case {
        const char *url;
        bool openable;
        bool lab;
    } cases[] = {
        {"https://www.lab.example/shop?x=1", true, true},
        {"https://www.lab.example.evil.com/", true, false},
        {"https://other.example/", true, false},
        {"http://www.lab.example/", false, false},
        {"http://127.0.0.1:8123/cart", true, true},
        {"http://127.0.0.1:9999/cart", true, false},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(KvLinks::isOpenable(url), c.openable);
        EXPECT_EQ(KvLinks::isLabHost(url), c.lab);
    }
    KvSettings::resetForTests();
}
