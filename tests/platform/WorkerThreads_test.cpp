#include "platform/KvWorkerThreads.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>

#include <sched.h>
#include <sys/resource.h>

namespace {

// The length of turn in a /proc/.../sched text; none where the kernel
// reports none (kernels before their fair scheduler had turns of their own
// per thread).
std::optional<qint64> turnNsIn(const QByteArray &sched)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(se\.slice\s*:\s*(\d+))")).match(QString::fromLatin1(sched));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

// The length of the calling thread's turns as the kernel reports it.
std::optional<qint64> ownTurnNs()
{
    QFile file(QStringLiteral("/proc/thread-self/sched"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return turnNsIn(file.readAll());
}

// The length of turn a program started by the calling thread begins with.
std::optional<qint64> startedProgramTurnNs()
{
    QProcess cat;
    cat.start(QStringLiteral("cat"), {QStringLiteral("/proc/self/sched")});
    if (!cat.waitForFinished(30'000))
        return std::nullopt;
    return turnNsIn(cat.readAllStandardOutput());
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

// The UI thread's short turns are its own: a thread or a program it starts
// afterwards (Qt's pool, the network thread, the customer's browser) begins
// with the turns every other thread has.
TEST(WorkerThreads, WhatTheUiThreadStartsBeginsWithTheDefaultTurns)
{
    bool asked = false;
    std::optional<qint64> defaultTurn, own, thread, program;
    std::thread([&] {
        defaultTurn = ownTurnNs();
        asked = KvWorkerThreads::askShortTurnsForUiThread();
        own = ownTurnNs();
        std::thread([&] { thread = ownTurnNs(); }).join();
        program = startedProgramTurnNs();
    }).join();
    if (!defaultTurn || !asked)
        GTEST_SKIP() << "this kernel keeps one length of turn for all threads";
    ASSERT_TRUE(own && thread && program);
    EXPECT_EQ(*own, 500'000);
    EXPECT_EQ(*thread, *defaultTurn);
    EXPECT_EQ(*program, *defaultTurn);
}

// A thread started as batch or idle work stays so: asking for a turn would
// make it an ordinary thread again. The answer says nothing was changed.
TEST(WorkerThreads, BatchAndIdleThreadsKeepTheirPolicy)
{
    const struct {
        const char *name;
        bool (*ask)();
    } asks[] = {
        {"UI thread", &KvWorkerThreads::askShortTurnsForUiThread},
        {"worker", &KvWorkerThreads::takeLongTurnsOnWorker},
    };
    for (const int policy : {SCHED_BATCH, SCHED_IDLE}) {
        for (const auto &a : asks) {
            bool set = false;
            bool asked = true;
            int after = -1;
            std::optional<qint64> turnBefore, turnAfter;
            std::thread([&] {
                const sched_param param{};
                set = sched_setscheduler(0, policy, &param) == 0;
                turnBefore = ownTurnNs();
                asked = a.ask();
                after = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
                turnAfter = ownTurnNs();
            }).join();
            if (!set)
                continue;
            EXPECT_FALSE(asked) << a.name << " under policy " << policy;
            EXPECT_EQ(after, policy) << a.name;
            EXPECT_EQ(turnAfter, turnBefore) << a.name;
        }
    }
}
