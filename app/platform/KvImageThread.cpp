/*
 * Builds the single-thread pool on first use and returns freed heap pages through glibc's
 * malloc_trim; elsewhere the release does nothing.
 */
#include "platform/KvImageThread.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace KvImageThread {

QThreadPool *pool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    (void)configured;
    return &pool;
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace KvImageThread
