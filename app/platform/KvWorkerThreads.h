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
// machine. The threads started afterwards inherit the short turns (Qt's
// pooled workers among them); the application's own workers then ask for
// long ones (below). False where the system keeps its default (older
// kernels ignore the request, which does no harm).
bool askShortTurnsForUiThread();

// Called on each of the application's own worker threads (preview encodes
// and writes, photos read ahead) as it starts a job; it acts once per
// thread. The thread keeps its ordinary share of the processor, but asks
// for turns longer than the UI thread's (3 ms): when the UI thread wakes
// with a step to take, the scheduler runs it before our workers, which make
// up their share right after. Other programs are untouched, so a busy
// machine slows the work no more than before. False where the system keeps
// its default.
bool takeLongTurnsOnWorker();

// Gives the calling thread the system's default turns again, its nice value
// kept (for a thread that stands for another program, as the benchmarks'
// lab server does). False where the system keeps its default anyway.
bool takeDefaultTurns();

} // namespace KvWorkerThreads
