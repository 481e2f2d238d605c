#include "platform/KvWorkerThreads.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include <sys/resource.h>

namespace {

// The length of the calling thread's turns as the kernel reports it; none
// where it does not (kernels before their fair scheduler had turns of their
// own per thread).
std::optional<qint64> ownTurnNs()
{
    QFile file(QStringLiteral("/proc/thread-self/sched"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(se\.slice\s*:\s*(\d+))")).match(QString::fromLatin1(file.readAll()));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

} // namespace

// On a thread of its own, so that the test program's threads keep their
// turns. The nice value the thread had stays: a process started at a lower
// priority is not raised. The thread lowers its own priority by one first
// (always allowed, whatever the nice value the tests were started with).
TEST(WorkerThreads, TurnsAskedForKeepTheNiceValue)
{
    const struct {
        const char *thread;
        bool (*ask)();
        qint64 turnNs;
    } cases[] = {
        {"UI thread", &KvWorkerThreads::askShortTurnsForUiThread, 500'000},
        {"worker", &KvWorkerThreads::takeLongTurnsOnWorker, 3'000'000},
    };
    for (const auto &c : cases) {
        bool asked = false;
        std::optional<qint64> before, after;
        int niceBefore = 0;
        int niceAfter = 0;
        std::thread([&] {
            niceBefore = std::min(getpriority(PRIO_PROCESS, 0) + 1, 19);
            setpriority(PRIO_PROCESS, 0, niceBefore);
            before = ownTurnNs();
            asked = c.ask();
            after = ownTurnNs();
            niceAfter = getpriority(PRIO_PROCESS, 0);
        }).join();
        EXPECT_EQ(niceAfter, niceBefore) << c.thread;
        if (!before || !asked)
            GTEST_SKIP() << "this kernel keeps one length of turn for all threads";
        ASSERT_TRUE(after) << c.thread;
        EXPECT_EQ(*after, c.turnNs) << c.thread;
    }
}
