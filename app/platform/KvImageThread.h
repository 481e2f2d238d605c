#pragma once

class QThreadPool;

// The one thread on which the photo intake decodes, converts and encodes its
// pictures, one after the other.
//
// The allocator gives every thread an arena of its own and keeps what a
// thread freed for that thread's next use. Work spread over the shared pool
// would leave each picture's peak behind in another arena, and the process
// would grow with the number of photos; on one thread the next picture
// reuses what the last one freed.
namespace KvImageThread {

QThreadPool *pool();

// Hands the pages that finished pictures freed back to the system (where
// the allocator can), so that the next picture starts from what the process
// holds without pictures.
void releaseFreedMemory();

} // namespace KvImageThread
