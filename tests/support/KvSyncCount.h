#pragma once

// Counts the syncs (fsync, fdatasync) that any code of this process asks of
// the disk while one stands: the test program's own definitions of both
// stand in for the C library's, count, and pass each call on.
class KvSyncCount {
public:
    KvSyncCount();
    ~KvSyncCount();
    KvSyncCount(const KvSyncCount &) = delete;
    KvSyncCount &operator=(const KvSyncCount &) = delete;

    int syncs() const;
};
