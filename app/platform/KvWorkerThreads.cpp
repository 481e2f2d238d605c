#include "platform/KvWorkerThreads.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <unistd.h>
#endif

namespace KvWorkerThreads {

void giveWayToUiThread()
{
#ifdef Q_OS_LINUX
    // A lower priority (a nice value) would do the first half only: against
    // a program running at the ordinary priority, the worker would get a
    // fraction of a core and the work would take several times as long.
    thread_local const bool batch = [] {
        sched_param none{};
        return sched_setscheduler(gettid(), SCHED_BATCH, &none) == 0;
    }();
    (void)batch;
#endif
}

} // namespace KvWorkerThreads
