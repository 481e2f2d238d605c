#pragma once

// How the application's own worker threads (preview encodes, pictures read
// ahead of the page) share the processor with the UI thread.
namespace KvWorkerThreads {

// Called on a worker thread before its work (once per thread is enough):
// the thread keeps its full share of the processor against other programs,
// so its work is not starved on a busy machine, but it is scheduled as
// batch work: waking up, it never takes the processor from the UI thread,
// which instead takes it back from the worker as soon as it has work.
void giveWayToUiThread();

} // namespace KvWorkerThreads
