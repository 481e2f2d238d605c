#include "generik_widget/ImagePlaceHolder.h"
#include "generik_widget/KvImageCache.h"

#include "config/KvSettings.h"
#include "platform/KvPlatform.h"

#include <QBuffer>
#include <QImage>
#include <QMovie>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace {

// Serves test images on 127.0.0.1 and counts the requests it answers.
class ImageServer {
public:
    ImageServer()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        png = buffer.data().toStdString();
        server.Get("/image/ok.png", [this](const httplib::Request &, httplib::Response &res) {
            ++hits;
            res.set_content(png, "image/png");
        });
        server.Get("/image/not-an-image.png", [this](const httplib::Request &, httplib::Response &res) {
            ++hits;
            res.set_content("<html>no</html>", "text/html");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the loop runs would leave it running for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ImageServer()
    {
        server.stop();
        thread.join();
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)); }

    httplib::Server server;
    std::string png;
    std::atomic<int> hits{0};
    int port = 0;
    std::thread thread;
};

class ImagePlaceHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlatform::resetForTests();
        ASSERT_TRUE(cacheDir.isValid());
        KvImageCache::resetForTests();
        KvImageCache::setCacheDirectory(cacheDir.path());
        KvSettings s = KvSettings::current();
        s.imageHost = QStringLiteral("http://127.0.0.1:%1").arg(server.port);
        KvSettings::setCurrent(s);
    }
    void TearDown() override
    {
        KvImageCache::resetForTests();
        KvSettings::resetForTests();
    }

    static bool waitSettled(ImagePlaceHolder &view)
    {
        if (view.state() != ImagePlaceHolder::State::Loading)
            return true;
        QSignalSpy spy(&view, &ImagePlaceHolder::stateChanged);
        return spy.wait(5000);
    }

    QTemporaryDir cacheDir;
    ImageServer server;
};

TEST_F(ImagePlaceHolderTest, EmptyAddressDrawsNothingButKeepsItsHeight)
{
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
    EXPECT_EQ(first.image().size(), QSize(40, 20));
    EXPECT_EQ(first.loadingAnimation(), nullptr);
    EXPECT_EQ(server.hits.load(), 1);

    // Memory cleared: the disk cache answers, the server is not asked again.
    QPixmapCache::clear();
    ImagePlaceHolder second(server.url("/image/ok.png"));
    ASSERT_TRUE(waitSettled(second));
    EXPECT_EQ(second.state(), ImagePlaceHolder::State::Loaded);
    EXPECT_EQ(server.hits.load(), 1);

    // In memory: shown at once without a loading phase.
    ImagePlaceHolder third(server.url("/image/ok.png"));
    EXPECT_EQ(third.state(), ImagePlaceHolder::State::Loaded);
}

TEST_F(ImagePlaceHolderTest, FailuresShowTheErrorMark)
{
    const QString addresses[] = {
        server.url("/image/missing.png"),       // 404
        server.url("/image/not-an-image.png"), // not decodable
        QStringLiteral("http://127.0.0.1:1/x.png"), // nobody listening
        QStringLiteral("file:///etc/hostname"),     // not a web address
    };
    for (const QString &address : addresses) {
        ImagePlaceHolder view(address);
        ASSERT_TRUE(waitSettled(view)) << address.toStdString();
        EXPECT_EQ(view.state(), ImagePlaceHolder::State::Failed) << address.toStdString();
    }
}

TEST_F(ImagePlaceHolderTest, PathsWithoutSchemeAreOnTheImageHost)
{
    EXPECT_EQ(KvImageCache::resolve(QStringLiteral("/image/ok.png")).toString(), server.url("/image/ok.png"));
    EXPECT_EQ(KvImageCache::resolve(QStringLiteral("image/ok.png")).toString(), server.url("/image/ok.png"));
    ImagePlaceHolder view(QStringLiteral("/image/ok.png"));
    ASSERT_TRUE(waitSettled(view));
    EXPECT_EQ(view.state(), ImagePlaceHolder::State::Loaded);
}

} // namespace
