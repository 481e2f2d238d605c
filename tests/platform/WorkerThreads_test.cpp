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
#include <unistd.h>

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
TEST(WorkerThreads, UiThreadTurnsKeepTheNiceValue)
{
    bool asked = false;
    std::optional<qint64> before, after;
    int niceBefore = 0;
    int niceAfter = 0;
    std::thread([&] {
        niceBefore = std::min(getpriority(PRIO_PROCESS, 0) + 1, 19);
        setpriority(PRIO_PROCESS, 0, niceBefore);
        before = ownTurnNs();
        asked = KvWorkerThreads::askShortTurnsForUiThread();
        after = ownTurnNs();
        niceAfter = getpriority(PRIO_PROCESS, 0);
    }).join();
    EXPECT_EQ(niceAfter, niceBefore);
    if (!before || !asked)
        GTEST_SKIP() << "this kernel keeps one length of turn for all threads";
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, 500'000);
}

// A worker becomes batch work ten nice steps below the process's main
// thread (the UI thread), with long turns; a worker already further below
// is not raised.
TEST(WorkerThreads, WorkersRunAsBatchWorkBelowTheUiThread)
{
    const int mainNice = getpriority(PRIO_PROCESS, getpid());
    for (const int startAbove : {0, 12}) {
        bool asked = false;
        int policy = -1;
        int nice = 0;
        std::optional<qint64> turn;
        std::thread([&] {
            setpriority(PRIO_PROCESS, 0, std::min(mainNice + startAbove, 19));
            asked = KvWorkerThreads::runAsBatchWork();
            policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
            nice = getpriority(PRIO_PROCESS, 0);
            turn = ownTurnNs();
        }).join();
        EXPECT_TRUE(asked) << startAbove;
        EXPECT_EQ(policy, SCHED_BATCH) << startAbove;
        EXPECT_EQ(nice, std::min(mainNice + std::max(startAbove, 10), 19)) << startAbove;
        if (turn) {
            EXPECT_EQ(*turn, 3'000'000) << startAbove;
        }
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

// A thread started as batch or idle work stays so: asking for the UI
// thread's turns would make it an ordinary thread again, and idle work is
// already below batch work. The answer says nothing was changed.
TEST(WorkerThreads, BatchAndIdleThreadsKeepTheirPolicy)
{
    const struct {
        const char *name;
        bool (*ask)();
        int policy;
    } cases[] = {
        {"UI thread", &KvWorkerThreads::askShortTurnsForUiThread, SCHED_BATCH},
        {"UI thread", &KvWorkerThreads::askShortTurnsForUiThread, SCHED_IDLE},
        {"worker", &KvWorkerThreads::runAsBatchWork, SCHED_IDLE},
    };
    for (const auto &c : cases) {
        bool set = false;
        bool asked = true;
        int after = -1;
        std::optional<qint64> turnBefore, turnAfter;
        std::thread([&] {
            const sched_param param{};
            set = sched_setscheduler(0, c.policy, &param) == 0;
            turnBefore = ownTurnNs();
            asked = c.ask();
            after = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
            turnAfter = ownTurnNs();
        }).join();
        if (!set)
            continue;
        EXPECT_FALSE(asked) << c.name << " under policy " << c.policy;
        EXPECT_EQ(after, c.policy) << c.name;
        EXPECT_EQ(turnAfter, turnBefore) << c.name;
    }
}
