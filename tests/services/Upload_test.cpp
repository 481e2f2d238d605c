/*
 * Exercises EndpointCall::doUploadImage from the file on disk to the multipart request, and from
 * the server's answer to the id, negative code or error text the caller receives. The fixture
 * stores an access token and a customer before each test, and its helpers create files, redirect
 * the backend and turn a failure into a string. The lab answers unless pointAt sends the uploads
 * to a StalledListener or a DiscardServer, which must already be listening because its URL goes
 * into the settings.
 */
#include "support/LabFixture.h"

#include "DiscardServer.h"
#include "StalledListener.h"
#include "services/EndpointCall.h"
#include "utils/KvError.h"
#include "utils/KvIds.h"

#include <QFile>

class UploadTest : public LabTest {
protected:
    // An upload sends both the access token and the customer's user token, so both are stored
    // here. LocalFailuresAreLoggedAndReported shows what changes when either is absent.
    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
        storeCustomer();
    }

    // The bytes depend only on the position: 7, 38, 69 and so on, wrapping at 256, so index 9
    // gives 286 & 255 = 30. Files of equal size therefore have equal content and the same MD5,
    // whatever their names.
    QString makeFile(const QString &name, int size)
    {
        const QString path = docs.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 31 + 7) & 0xFF);
        // The file is flushed and closed when f is destroyed on return, so the caller finds it
        // complete.
        f.write(bytes);
        return path;
    }

    // Keeps the order in which the parts were recorded, since the tests compare order as well as
    // names.
    std::vector<std::string> partNames(const FakeLab::Request &r)
    {
        std::vector<std::string> names;
        for (const auto &p : r.parts)
            names.push_back(p.name);
        return names;
    }

    // Both limits are in milliseconds. The endpoint reset follows setCurrent so that the next URL
    // is built from the new root.
    void pointAt(const std::string &baseUrl, int connectMs, int receiveMs)
    {
        KvSettings s = KvSettings::current();
        s.backendRoot = QString::fromStdString(baseUrl);
        s.uploadConnectTimeoutMs = connectMs;
        s.uploadReceiveTimeoutMs = receiveMs;
        KvSettings::setCurrent(s);
        RestEndpoint::resetForTests();
    }

    // Only a KvError becomes a string; other exceptions pass through to the test. An upload that
    // succeeds gives a marker text, so a comparison with an expected error fails readably.
    QString uploadFailure(const QString &path)
    {
        try {
            runTask(EndpointCall::doUploadImage({}, path, true, 40));
        } catch (const KvError &e) {
            return e.message();
        }
        return QStringLiteral("(no failure)");
    }
};

TEST_F(UploadTest, FileIsSentAfterTheTextFieldsInTheirOrder)
{
    // The space and the upper-case extension are deliberate: the name must arrive unchanged and
    // the type must still be image/jpeg.
    const QString path = makeFile(QStringLiteral("Foto Mare.JPG"), 300000);
    QList<QPair<qint64, qint64>> progress;
    const auto id = runTask(EndpointCall::doUploadImage(
        [&](qint64 s, qint64 t) {
            progress.append({s, t});
        },
        path, true, 41));
    ASSERT_TRUE(id.has_value());
    EXPECT_GT(*id, 0);

    const auto requests = lab->requestsTo("uploads");
    ASSERT_EQ(requests.size(), 1u);
    const FakeLab::Request &r = requests.front();
    // Searched for rather than compared, because a multipart header also carries a boundary.
    EXPECT_NE(r.header("Content-Type").find("multipart/form-data"), std::string::npos);
    EXPECT_EQ(
        partNames(r),
        (std::vector<std::string>{"access_token", "token_user", "type", "MD5", "filter_name", "type_send", "file"}));
    const QString md5 = *KvIds::md5OfFile(path);
    EXPECT_EQ(r.part("access_token")->content, kAccessToken.toStdString());
    EXPECT_EQ(r.part("token_user")->content, kUserToken.toStdString());
    EXPECT_EQ(r.part("type")->content, "0");
    EXPECT_EQ(r.part("MD5")->content, md5.toStdString());
    EXPECT_EQ(r.part("filter_name")->content, "");
    EXPECT_EQ(r.part("type_send")->content, "41");
    const FakeLab::Part *file = r.part("file");
    EXPECT_EQ(file->filename, "Foto Mare.JPG");
    EXPECT_EQ(file->contentType, "image/jpeg");
    EXPECT_EQ(file->size, 300000u);
    EXPECT_EQ(file->md5, md5.toStdString());
    EXPECT_FALSE(lab->uploadedFile(md5.toStdString()).empty());

    ASSERT_FALSE(progress.isEmpty());
    for (int i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(progress.last().first, progress.last().second);
    // The total counts the whole request body, with text fields and boundaries, so it exceeds the
    // 300000 bytes of the file.
    EXPECT_GT(progress.last().second, 300000);

    // Asking by MD5 alone now finds it: same id, no file part, progress (0, 1).
    progress.clear();
    // Without clearing, front() below would return the first upload instead of the check.
    lab->clearRequests();
    EXPECT_EQ(runTask(EndpointCall::doUploadImage(
                  [&](qint64 s, qint64 t) {
                      progress.append({s, t});
                  },
                  path, false, 0)),
              id);
    const FakeLab::Request check = lab->requestsTo("uploads").front();
    EXPECT_EQ(partNames(check),
              (std::vector<std::string>{"access_token", "token_user", "type", "MD5", "filter_name", "type_send"}));
    EXPECT_EQ(check.part("type_send")->content, "0");
    // The loop below would pass on an empty list, so at least one report is required first.
    ASSERT_FALSE(progress.isEmpty());
    for (const auto &p : progress)
        EXPECT_EQ(p, (QPair<qint64, qint64>(0, 1)));
}

TEST_F(UploadTest, UnknownFileByMd5AndFileNamesWithoutExtension)
{
    const QString path = makeFile(QStringLiteral("senza_estensione"), 1000);
    // With the third argument false only the digest is sent; a file the server does not know gives
    // -1, not an empty optional.
    EXPECT_EQ(runTask(EndpointCall::doUploadImage({}, path, false, 0)), std::optional<qint64>(-1));
    runTask(EndpointCall::doUploadImage({}, path, true, 40));
    // The check by MD5 was recorded first and has no file part, so the upload is the last request.
    EXPECT_EQ(lab->requestsTo("uploads").back().part("file")->contentType, "application/octet-stream");
}

// Code 200 gives the id, or an empty optional when there is none. Another code is returned as a
// number, even when it arrives as text: "-202" becomes -202. A code that is no number, or is
// missing, gives -666.
TEST_F(UploadTest, ReplyCodesBecomeResults)
{
    const QString path = makeFile(QStringLiteral("a.png"), 10);
    const std::vector<std::pair<Json, std::optional<qint64>>> cases = {
        {{{"code", 200}, {"id", 55}}, 55}, {{{"code", 200}}, std::nullopt},
        {{{"code", "-202"}}, -202},        {{{"code", -1}}, -1},
        {{{"code", "boh"}}, -666},         {{{"message", "x"}}, -666},
    };
    for (const auto &[reply, expected] : cases) {
        SCOPED_TRACE(reply.dump());
        lab->scriptOnce("uploads", FakeLab::Script::reply(reply));
        EXPECT_EQ(runTask(EndpointCall::doUploadImage({}, path, true, 40)), expected);
    }
    // An empty body with status 200 is no failure: the caller gets an empty optional.
    lab->scriptOnce("uploads", FakeLab::Script::status(200, ""));
    EXPECT_FALSE(runTask(EndpointCall::doUploadImage({}, path, true, 40)).has_value());
}

TEST_F(UploadTest, LocalFailuresAreLoggedAndReported)
{
    const QString missing = docs.filePath(QStringLiteral("assente.jpg"));
    EXPECT_EQ(uploadFailure(missing), QStringLiteral("[uploadMultipartImage] - File Not existsSync: ") + missing);
    // The test waits for the record instead of reading it at once, since it may be written after
    // the upload has failed.
    ASSERT_TRUE(waitForLogRecords(KvDataLog::CodeLogError_OrderUploadImagesPage));
    const Json record = logRecords(KvDataLog::CodeLogError_OrderUploadImagesPage).front();
    // A match at position 0 means that the description starts with this text.
    EXPECT_EQ(record["description"].get<std::string>().rfind("uploadMultipartImage (", 0), 0u);
    EXPECT_NE(record["description"].get<std::string>().find(
                  "Eccezione generica catch - [uploadMultipartImage] - File Not existsSync"),
              std::string::npos);

    // A stored customer without a user token: a field that is not a text;
    // nothing is sent.
    storeCustomer(Json(nullptr));
    const QString path = makeFile(QStringLiteral("b.jpg"), 10);
    EXPECT_THROW(runTask(EndpointCall::doUploadImage({}, path, true, 40)), KvException);
    EXPECT_TRUE(lab->requestsTo("uploads").empty());
    // Two records in total: the missing file's and this one.
    EXPECT_TRUE(waitForLogRecords(KvDataLog::CodeLogError_OrderUploadImagesPage, 2));

    // No access token stored: one is obtained first, and the file goes.
    storeCustomer();
    runTask(AppLocalStorage::remove(AppLocalStorage::keys.accessToken));
    EXPECT_TRUE(runTask(EndpointCall::doUploadImage({}, path, true, 40)).has_value());
    // The count covers the whole test, so the earlier attempts did not authenticate.
    EXPECT_EQ(lab->requestsTo("auth").size(), 1u);
}

TEST_F(UploadTest, HttpErrorsAndTimeOuts)
{
    const QString path = makeFile(QStringLiteral("c.jpg"), 200000);
    // HTTP errors and both timeouts share this beginning; the text after it tells them apart.
    const QString prefix = QStringLiteral("[uploadMultipartImage] - Errore di connessione per invio foto. Eccezione ");

    lab->scriptOnce("uploads", FakeLab::Script::status(500, "{}"));
    QString failure = uploadFailure(path);
    EXPECT_TRUE(failure.startsWith(prefix)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("] - generica - error: "))) << failure.toStdString();

    {
        // The connection succeeds but no answer comes, so the 300 ms receive limit runs out. The
        // 5000 ms connect limit is kept long so that it cannot be the one that fires.
        StalledListener silent(StalledListener::Mode::AcceptsButNeverAnswers);
        ASSERT_TRUE(silent.isListening());
        pointAt(silent.baseUrl(), 5000, 300);
        failure = uploadFailure(path);
        EXPECT_TRUE(failure.startsWith(prefix)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral(" receiveTimeout - "))) << failure.toStdString();
    }
    {
        // The limits are swapped: the connection is not accepted, so now the 300 ms connect limit
        // must end the attempt.
        StalledListener full(StalledListener::Mode::NeverAccepts);
        ASSERT_TRUE(full.isListening());
        pointAt(full.baseUrl(), 300, 5000);
        failure = uploadFailure(path);
        EXPECT_TRUE(failure.startsWith(prefix)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral(" connectTimeout - "))) << failure.toStdString();
    }
    // Both listeners are gone by now; closing here leaves no connection to them for a following
    // test.
    NetworkCallUtils::closeConnections();
}

TEST_F(UploadTest, DiscardServerTakesALargeFileWithAKnownDigest)
{
    DiscardServer discard;
    ASSERT_TRUE(discard.isListening());
    pointAt(discard.baseUrl(), 5000, 5000);
    const QString path = makeFile(QStringLiteral("archivio.zip"), 3 << 20);
    // A digest known from when the file was written is sent as it is: the
    // file is not read a second time for it.
    const QString known = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The digest is made up and differs from the file's real one, so getting it back proves that
    // the remembered value was used.
    KvIds::rememberMd5(path, known);
    EXPECT_EQ(KvIds::md5OfFile(path), known);
    QList<QPair<qint64, qint64>> progress;
    const auto id = runTask(EndpointCall::doUploadImage(
        [&](qint64 s, qint64 t) {
            progress.append({s, t});
        },
        path, true, 40));
    EXPECT_EQ(id, std::optional<qint64>(1));
    EXPECT_EQ(discard.requests(), 1u);
    // The body holds the 3145728 bytes of the file plus the form fields, so it must be larger.
    EXPECT_GT(discard.lastBodyBytes(), uint64_t(3 << 20));
    ASSERT_FALSE(progress.isEmpty());
    // The last report must equal the byte count the server received, both as sent and as total.
    EXPECT_EQ(progress.last(),
              (QPair<qint64, qint64>(qint64(discard.lastBodyBytes()), qint64(discard.lastBodyBytes()))));

    // Once the file changes, its digest is read again.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    // Closing writes the extra byte to disk, so the file is already one byte longer when its
    // digest is asked for.
    f.close();
    EXPECT_NE(KvIds::md5OfFile(path), known);
}
