#include "platform/KvWorkerThreads.h"

#include <QtGlobal>

#include <QThread>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdint>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace KvWorkerThreads {

#ifdef Q_OS_LINUX
namespace {

// The kernel's own layout of its scheduling attributes (first version);
// the C library offers no wrapper on every system we build on.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime; // for ordinary threads: the length of their turns
    std::uint64_t deadline;
    std::uint64_t period;
};

// SCHED_FLAG_RESET_ON_FORK of <linux/sched.h>, whose other names clash
// with the C library's.
constexpr std::uint64_t kResetOnFork = 0x01;

constexpr std::uint64_t kUiTurnNs = 500'000;
// A worker's turn: longer than the UI thread's, so the UI thread goes first
// when it wakes, yet short. A UI thread that has just used more than its
// share of the core (a long step) is not run at once when it wakes; it then
// waits for the turn of the worker holding the core to end, and a turn of
// 20 ms made steps of 1 ms wait 20 ms and more while other programs ran.
constexpr std::uint64_t kWorkerTurnNs = 3'000'000;
// A worker's nice value above the UI thread's: each step is about a
// quarter less weight, so ten give a worker a tenth of the UI thread's.
// Inside our group the kernel shares a core by weight: with two steps the
// UI thread, though it only needs a little, was still put aside mid-step
// for the workers' turns, and waited about 300 ms a preview run of 100
// pages for them on a quiet machine (about 140 ms with ten). The group's
// share of the cores is split among them by the weight on each, so the
// workers' core keeps less of it while the UI thread has a step to take;
// the UI thread runs so little that beside other programs the preview run
// took no longer with ten steps than with two.
constexpr int kWorkerNiceAbove = 10;

bool readOwnAttr(SchedAttr &attr)
{
    attr = SchedAttr{};
    return syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0;
}

// The calling thread's turns set to `turnNs`, its nice value kept as it is
// (a lower one than now would be refused anyway).
// Only an ordinary thread's turns change: a thread someone started as batch
// or idle work keeps that policy, since asking for a turn would take it out
// of it. The turns stay with this thread: whatever it starts afterwards (a
// thread, a helper program, the customer's browser) begins with the
// system's default, as every other program's threads do.
//
// A kernel that keeps one length of turn for every ordinary thread accepts
// the request and ignores it, and reports no length back: the answer is then
// false.
bool setOwnTurn(std::uint64_t turnNs)
{
    SchedAttr now;
    if (!readOwnAttr(now) || now.policy != SCHED_OTHER)
        return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.flags = kResetOnFork;
    attr.nice = now.nice;
    attr.runtime = turnNs;
    if (syscall(SYS_sched_setattr, 0, &attr, 0) != 0)
        return false;
    SchedAttr after;
    if (!readOwnAttr(after))
        return false;
    return after.runtime == turnNs;
}

// The calling thread made batch work below the UI thread (the process's
// main thread): SCHED_BATCH, its nice value raised to kWorkerNiceAbove above
// the UI thread's (never lowered), long turns. An idle thread is left so.
bool becomeBatchWork()
{
    SchedAttr now;
    if (!readOwnAttr(now) || (now.policy != SCHED_OTHER && now.policy != SCHED_BATCH))
        return false;
    errno = 0;
    const int uiNice = getpriority(PRIO_PROCESS, getpid());
    if (errno != 0)
        return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_BATCH;
    attr.flags = kResetOnFork;
    attr.nice = std::clamp(std::max(now.nice, uiNice + kWorkerNiceAbove), -20, 19);
    attr.runtime = kWorkerTurnNs;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

} // namespace
#endif

bool askShortTurnsForUiThread()
{
#ifdef Q_OS_LINUX
    return setOwnTurn(kUiTurnNs);
#else
    return false;
#endif
}

bool runAsBatchWork()
{
#ifdef Q_OS_LINUX
    thread_local const bool taken = becomeBatchWork();
    return taken;
#else
    return false;
#endif
}

bool giveEachThreadItsOwnHeap()
{
#if defined(__GLIBC__)
    // The limit the C library sets itself on a machine of eight cores, well
    // above the threads the application runs; never below its own.
    constexpr int kHeapsAtLeast = 64;
    return mallopt(M_ARENA_MAX, std::max(kHeapsAtLeast, 8 * QThread::idealThreadCount())) == 1;
#else
    return false;
#endif
}

} // namespace KvWorkerThreads
