#include "support/KvSyncCount.h"

#include <atomic>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::atomic<bool> syncCounting{false};
std::atomic<int> syncsCounted{0};

using SyncCall = int (*)(int);

int countedSync(const char *name, int fd)
{
    // Looked up at each call: cheap beside a sync, and never a stale
    // pointer when the lookup first happens during start-up.
    const auto real = reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, name));
    if (syncCounting.load())
        ++syncsCounted;
    return real ? real(fd) : -1;
}

} // namespace

extern "C" int fdatasync(int fd)
{
    return countedSync("fdatasync", fd);
}

extern "C" int fsync(int fd)
{
    return countedSync("fsync", fd);
}

KvSyncCount::KvSyncCount()
{
    syncsCounted = 0;
    syncCounting = true;
}

KvSyncCount::~KvSyncCount()
{
    syncCounting = false;
}

int KvSyncCount::syncs() const
{
    return syncsCounted.load();
}
