#pragma once

// How the UI thread shares the processor with the application's own worker
// threads (preview encodes, pictures read ahead) and with other programs.
namespace KvWorkerThreads {

// Called once on the UI thread as the application starts. The thread keeps
// its ordinary share of the processor, but asks the scheduler for short
// turns (half a millisecond): a thread that mostly waits and then has a
// little work, as the UI thread does, is then run soon after it wakes and is
// taken back to soon when another thread held the core meanwhile. With the
// scheduler's default turns, a step of the screen that needs 1 ms of the
// processor could wait 15 ms behind the workers and other programs on a busy
// machine. The short turns stay with the UI thread: the threads and
// programs it starts afterwards (Qt's pooled workers, the network thread,
// the customer's browser) begin with the system's default. A thread started
// as batch or idle work keeps its policy and is left as it is. False where
// the turns are not changed: such a thread, or a system that keeps its
// default (kernels before 6.12 ignore the request, which does no harm).
bool askShortTurnsForUiThread();

// Called on each of the application's own worker threads (preview encodes
// and writes, photos read ahead) as it starts a job; it acts once per
// thread. The thread becomes batch work: ten nice steps below the UI
// thread (a tenth of its weight), with turns longer than the UI thread's
// (3 ms). Where the kernel groups a program's threads (autogroup, a desktop
// session's cgroup), our workers share our group's part of the processor
// with the UI thread: when the UI thread wakes with a step to take, it goes
// before them, and the workers have the rest. Other programs' share is
// unchanged, so the work is no slower beside them than before. A thread
// someone started as idle work stays so. False where nothing was changed.
bool runAsBatchWork();

// Called once on the UI thread as the application starts, before its
// workers: every thread of the application then allocates from a heap of its
// own. The C library shares its heaps once it has made eight for each core
// the process may run on, and hands a later thread the UI thread's heap
// first: pinned to two cores, a preview run's two dozen threads went past
// sixteen, and workers drawing previews took the UI thread's heap lock for
// their own pictures, the UI thread waiting on it while they were put aside.
// The heaps are made as threads need them, so no more are made than threads
// run. False where the C library has no such limit.
bool giveEachThreadItsOwnHeap();

} // namespace KvWorkerThreads
