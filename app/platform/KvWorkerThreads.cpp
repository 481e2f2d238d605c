#include "platform/KvWorkerThreads.h"

#include <QtGlobal>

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

constexpr std::uint64_t kUiTurnNs = 500'000;
// A worker's turn: longer than the UI thread's, so the UI thread goes first
// when it wakes, yet short. A UI thread that has just used more than its
// share of the core (a long step) is not run at once when it wakes; it then
// waits for the turn of the worker holding the core to end, and a turn of
// 20 ms made steps of 1 ms wait 20 ms and more while other programs ran.
constexpr std::uint64_t kWorkerTurnNs = 3'000'000;

// The calling thread's turns set to `turnNs`, its policy and nice value
// kept as they are (a lower nice value than now would be refused anyway).
bool setOwnTurn(std::uint64_t turnNs)
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = nice;
    attr.runtime = turnNs;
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

bool takeLongTurnsOnWorker()
{
#ifdef Q_OS_LINUX
    thread_local const bool taken = setOwnTurn(kWorkerTurnNs);
    return taken;
#else
    return false;
#endif
}

bool takeDefaultTurns()
{
#ifdef Q_OS_LINUX
    // No length asked for: the kernel's own.
    return setOwnTurn(0);
#else
    return false;
#endif
}

} // namespace KvWorkerThreads
