/*
 * Checks a picture widget and the image cache behind it against a local HTTP server that counts
 * requests. Each test points the image host setting at that server and gives the cache an empty
 * temporary folder, then follows the widget from Loading to Loaded or Failed. The request counts
 * show whether a picture came from the network or from a cache, and whether a forbidden address
 * was contacted at all. The last test checks the address rules directly on the cache.
 */
#include "generik_widget/ImagePlaceHolder.h"
#include "generik_widget/KvImageCache.h"
#include "support/KvTestReset.h"

#include "config/KvSettings.h"
#include "platform/KvPlatform.h"

#include "FakeLab.h"
#include "support/KvLoopbackServer.h"
#include "support/KvTestUtil.h"
#include <QBuffer>
#include <QImage>
#include <QMovie>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>

namespace {

// The fake lab serves the catalogue images; every request is counted.
struct ImageServer {
    ImageServer()
    {
        FakeLab::Options o;
        // The image requests made here carry no access token.
        o.checkTokens = false;
        lab = std::make_unique<FakeLab>(o);
        lab->start();
        port = lab->port();
        // Stopping a lab whose accept loop has not started yet never returns:
        // one answered request proves it runs.
        httplib::Client probe("127.0.0.1", port);
        probe.Get("/health");
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
    }
    // Only paths under /image/ count, so the /health probe from the constructor does not disturb
    // the expected numbers.
    int hits() const
    {
        int n = 0;
        for (const auto &r : lab->requests())
            n += r.path.rfind("/image/", 0) == 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<FakeLab> lab;
    int port = 0;
};

// The folder and the server are members, so both exist before SetUp() runs and each test starts
// with an empty disk cache.
class ImagePlaceHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first; the cache folder and image host set below would otherwise be at
        // risk of being undone by it.
        kvResetForTests();
        ASSERT_TRUE(cacheDir.isValid());
        KvImageCache::setCacheDirectory(cacheDir.path());
        KvSettings s = KvSettings::current();
        s.imageHost = QStringLiteral("http://127.0.0.1:%1").arg(server.port);
        KvSettings::setCurrent(s);
    }
    void TearDown() override { kvResetForTests(); }

    // The state is looked at first because a spy sees only later signals: a view that has already
    // settled would use up the whole wait. The first stateChanged ends the wait, so callers still
    // check which state was reached.
    static bool waitSettled(ImagePlaceHolder &view)
    {
        if (view.state() != ImagePlaceHolder::State::Loading)
            return true;
        QSignalSpy spy(&view, &ImagePlaceHolder::stateChanged);
        return spy.wait(kvWaitLimitMs);
    }

    QTemporaryDir cacheDir;
    ImageServer server;
};

TEST_F(ImagePlaceHolderTest, EmptyAddressDrawsNothingButKeepsItsHeight)
{
    // The braces make this an object; with QString() the line would declare a function.
    ImagePlaceHolder view(QString{});
    EXPECT_EQ(view.state(), ImagePlaceHolder::State::Empty);
    EXPECT_EQ(view.minimumHeight(), 30);
    EXPECT_EQ(view.loadingAnimation(), nullptr);
}

TEST_F(ImagePlaceHolderTest, ShowsTheLoaderThenTheImageAndTheSecondTimeComesFromDisk)
{
    ImagePlaceHolder first(server.url("/image/ok.png"), 20, 20);
    ASSERT_EQ(first.state(), ImagePlaceHolder::State::Loading);
    ASSERT_NE(first.loadingAnimation(), nullptr);
    EXPECT_TRUE(first.loadingAnimation()->isValid()) << "the bundled loading animation must be readable";
    ASSERT_TRUE(waitSettled(first));
    EXPECT_EQ(first.state(), ImagePlaceHolder::State::Loaded);
    // The view was built with 20, 20, yet image() keeps the full 96 by 96 picture.
    EXPECT_EQ(first.image().size(), QSize(96, 96));
    EXPECT_EQ(first.loadingAnimation(), nullptr);
    EXPECT_EQ(server.hits(), 1);

    // Memory cleared: the disk cache answers, the server is not asked again.
    QPixmapCache::clear();
    // Loading from disk also puts the picture back into memory, which the third view relies on.
    ImagePlaceHolder second(server.url("/image/ok.png"));
    ASSERT_TRUE(waitSettled(second));
    EXPECT_EQ(second.state(), ImagePlaceHolder::State::Loaded);
    EXPECT_EQ(server.hits(), 1);

    // In memory: shown at once without a loading phase.
    ImagePlaceHolder third(server.url("/image/ok.png"));
    // No waiting here: the state must already be Loaded when the constructor returns.
    EXPECT_EQ(third.state(), ImagePlaceHolder::State::Loaded);
}

TEST_F(ImagePlaceHolderTest, FailuresShowTheErrorMark)
{
    // The script is absent for the addresses that never reach the lab.
    struct Case {
        const char *what;
        QString address;
        std::optional<FakeLab::Script> script;
    };
    const Case cases[] = {
        {"missing", server.url("/image/missing.png"), FakeLab::Script::status(404)},
        {"not an image", server.url("/image/broken.png"), FakeLab::Script::malformedBody()},
        {"connection dropped", server.url("/image/dropped.png"), FakeLab::Script::drop()},
        {"nobody listening", QStringLiteral("http://127.0.0.1:1/x.png"), std::nullopt},
        {"not a web address", QStringLiteral("file:///etc/hostname"), std::nullopt},
    };
    for (const Case &c : cases) {
        // One-shot, so the fault is used by this view's request and does not leak into the next
        // case.
        if (c.script)
            server.lab->scriptOnce("image", *c.script);
        ImagePlaceHolder view(c.address);
        // An address may be refused at once or fail later; waitSettled() copes with both.
        ASSERT_TRUE(waitSettled(view)) << c.what;
        EXPECT_EQ(view.state(), ImagePlaceHolder::State::Failed) << c.what;
        EXPECT_TRUE(view.image().isNull()) << c.what;
    }
    // A failure is not cached: the next showing asks again and succeeds.
    ImagePlaceHolder retry(server.url("/image/missing.png"));
    // The 404 script was spent in the first case, so the same address now gets the lab's normal
    // picture.
    ASSERT_TRUE(waitSettled(retry));
    EXPECT_EQ(retry.state(), ImagePlaceHolder::State::Loaded);
}

TEST_F(ImagePlaceHolderTest, PathsWithoutSchemeAreOnTheImageHost)
{
    // With or without the leading slash, the path must resolve to the same address, with exactly
    // one slash after the port.
    EXPECT_EQ(KvImageCache::resolve(QStringLiteral("/image/ok.png")).toString(), server.url("/image/ok.png"));
    EXPECT_EQ(KvImageCache::resolve(QStringLiteral("image/ok.png")).toString(), server.url("/image/ok.png"));
    ImagePlaceHolder view(QStringLiteral("/image/ok.png"));
    ASSERT_TRUE(waitSettled(view));
    EXPECT_EQ(view.state(), ImagePlaceHolder::State::Loaded);
}

} // namespace

namespace {

TEST_F(ImagePlaceHolderTest, PicturesComeOnlyFromHttpsOrTheImageHost)
{
    // A stranger on another loopback address, reached over plain http.
    KvLoopbackServer stranger;
    ASSERT_TRUE(stranger.running());
    // Runs the load to its end and reduces the outcome to whether a picture was delivered.
    auto loads = [](const QString &address) { return runTask(KvImageCache::load(address)).has_value(); };
    EXPECT_FALSE(loads(stranger.url("/image/track.png")));
    // Zero hits means the address was refused before a request went out, not that the answer was
    // thrown away.
    EXPECT_EQ(stranger.hits(), 0);

    // The image host itself over plain http (a loopback one) still serves.
    EXPECT_TRUE(loads(server.url("/image/ok.png")));

    // A redirect from a picture address to the stranger is not followed.
    KvLoopbackServer hop("127.0.0.1");
    hop.redirectTo(stranger.url("/image/track.png"));
    KvSettings s = KvSettings::current();
    // The redirecting server has to be the image host, otherwise its plain http address would be
    // refused and the redirect never reached.
    s.imageHost = hop.url("");
    KvSettings::setCurrent(s);
    EXPECT_FALSE(loads(hop.url("/image/hop.png")));
    // One hit here and none at the stranger place the refusal at the redirect itself.
    EXPECT_EQ(hop.hits(), 1);
    EXPECT_EQ(stranger.hits(), 0);
}

} // namespace
