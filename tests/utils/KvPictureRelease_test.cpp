#include "utils/KvPictureRelease.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A picture over pixels of its own whose freeing is seen: the thread that
// let the pixels go.
struct Watched {
    std::unique_ptr<uchar[]> pixels{new uchar[64 * 64 * 4]};
    std::atomic<std::thread::id *> freedOn{nullptr};
    std::thread::id freedId;

    QImage picture()
    {
        return QImage(
            pixels.get(), 64, 64, QImage::Format_ARGB32,
            [](void *self) {
                auto *w = static_cast<Watched *>(self);
                w->freedId = std::this_thread::get_id();
                w->freedOn.store(&w->freedId);
            },
            this);
    }
    bool freed() const { return freedOn.load() != nullptr; }
};

} // namespace

// The UI thread's last reference goes on the release thread, a cache's entry
// of a worker's picture too; a reference others still hold only goes, and a
// worker's own reference is let go where it is.
TEST(KvPictureRelease, TheUiThreadsLastReferenceIsLetGoElsewhere)
{
    const std::thread::id ui = std::this_thread::get_id();
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());

    Watched alone;
    kvpictures::releaseAside(alone.picture());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alone.freed(); }, 5000));
    EXPECT_NE(alone.freedId, ui);

    // A cache's entry a worker made goes aside; one the UI thread made, the
    // UI thread lets go itself.
    Watched cached;
    auto *entry = new kvpictures::Kept(cached.picture(), kvpictures::MadeOn::Worker);
    delete entry;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cached.freed(); }, 5000));
    EXPECT_NE(cached.freedId, ui);
    Watched madeHere;
    delete new kvpictures::Kept(madeHere.picture(), kvpictures::MadeOn::UiThread);
    EXPECT_TRUE(madeHere.freed());
    EXPECT_EQ(madeHere.freedId, ui);

    Watched shared;
    QImage kept = shared.picture();
    kvpictures::releaseAside(kept);
    QTest::qWait(50);
    EXPECT_FALSE(shared.freed());
    kept = QImage();
    EXPECT_TRUE(shared.freed());
    EXPECT_EQ(shared.freedId, ui);

    Watched onWorker;
    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        kvpictures::releaseAside(onWorker.picture());
    }).join();
    EXPECT_TRUE(onWorker.freed());
    EXPECT_EQ(onWorker.freedId, worker);
}
