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

} // namespace
#endif

bool askShortTurnsForUiThread()
{
#ifdef Q_OS_LINUX
    // The nice value the process was started with stays: the attributes set
    // it too, and a lower one than now would be refused anyway.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0)
        return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = SCHED_OTHER;
    attr.nice = nice;
    attr.runtime = kUiTurnNs;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
#else
    return false;
#endif
}

} // namespace KvWorkerThreads
