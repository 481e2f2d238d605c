#pragma once

// Shared by the benchmark programs: run a task to its end on this thread's
// event loop, and read the process's peak resident memory.

#include "support/KvTestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

// The same runner the tests use.
template <class T> T benchRun(QCoro::Task<T> task)
{
    return runTask(std::move(task));
}

// Called where the benchmark's own loop lets the UI thread wait (a timed
// application counts frames from the work that follows).
inline void (*&benchIdleHook())()
{
    static void (*hook)() = nullptr;
    return hook;
}

// Runs the event loop until `done` holds; false when `ms` passed first.
template <class F> bool benchWaitFor(F done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        const qint64 before = timer.elapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A pass that ran out of its time left work behind: no wait.
        if (benchIdleHook() && timer.elapsed() - before < 5)
            benchIdleHook()();
        QThread::usleep(100);
    }
    return true;
}

// Runs the event loop until `done` holds, as an application's own loop
// waits: the thread sleeps until an event comes, instead of looking again
// every tenth of a millisecond. A timer wakes it every 10 ms for a condition
// that changes without an event. False when `ms` passed first.
template <class F> bool benchSleepUntil(F done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(10);
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The time the calling thread has spent ready to run but waiting for a
// core, in nanoseconds (0 where the system does not tell).
// Read without the heap: a step timed by it must not wait for an allocator
// lock a worker holds. The file stays open for the thread, so a reading is
// one system call: the kernel counts a wait for a core when the thread gets
// its core back, and a thread taken off its core at a system call of the
// reading itself has that wait in the figure it reads. A step's clock is
// therefore started after its first reading and stopped before its last
// (see TimedApplication): a wait at the step's start is then never missed.
inline qint64 benchThreadWaitedNs()
{
    thread_local const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[96] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    long long running = 0, waiting = 0;
    return got > 0 && std::sscanf(text, "%lld %lld", &running, &waiting) == 2 ? qint64(waiting) : 0;
}

// A memory figure of /proc/self/status ("VmHWM:", "VmRSS:"), in megabytes.
inline double benchStatusMb(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// The median of figures taken once per iteration (0 when there are none).
inline double benchMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Adds "<name>" (the median), "<name>_min" and "<name>_max" of per-iteration
// figures to the benchmark's counters, so no iteration's figure is lost.
template <class State> void benchReportSpread(State &state, const std::string &name, const std::vector<double> &values)
{
    state.counters[name] = benchMedian(values);
    state.counters[name + "_min"] = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    state.counters[name + "_max"] = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Peak resident memory of the process so far (VmHWM), in megabytes.
inline double benchPeakMb()
{
    return benchStatusMb("VmHWM:");
}

// Resident memory of the process now (VmRSS), in megabytes.
inline double benchResidentMb()
{
    return benchStatusMb("VmRSS:");
}

// ---- anchors: other programs run in the same benchmark run

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

struct BenchChild {
    bool ran = false; // started and exited with status 0
    double seconds = 0; // wall time
    double peakMb = -1; // the program's own peak resident memory; -1 when unknown
};

// Runs `argv` (looked up in PATH) with `extraEnv` ("NAME=value") added to
// this process's environment, its output to /dev/null, and waits for it.
//
// The peak memory comes from GNU time (the "time" package), which starts the
// program and reports its peak alone. The resource usage of a program this
// process starts itself would not do: at exec the kernel carries the peak of
// the process image it replaces into the child's, and that image is this
// benchmark, with its photos and projects in memory.
inline BenchChild benchRunChild(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv = {})
{
    BenchChild result;
    char peakFile[] = "/tmp/kv_bench_peak_XXXXXX";
    const bool timed = access("/usr/bin/time", X_OK) == 0 && mkstemp(peakFile) >= 0;
    std::vector<std::string> command;
    if (timed)
        command = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
    command.insert(command.end(), argv.begin(), argv.end());
    std::vector<char *> args;
    for (const auto &a : command)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore(extraEnv);
    for (char **e = environ; *e; ++e)
        envStore.emplace_back(*e);
    std::vector<char *> env;
    for (auto &e : envStore)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc == 0 && waitpid(pid, &status, 0) == pid) {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (timed) {
        // The last line holds the peak in kilobytes (a failed run adds a line before it).
        std::ifstream in(peakFile);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty())
                last = line;
        if (!last.empty() && std::isdigit(static_cast<unsigned char>(last[0])))
            result.peakMb = std::stod(last) / 1024.0;
        unlink(peakFile);
    }
    return result;
}

// One busy process per core this process may run on (a shell spinning in a
// loop), each pinned to its core, for as long as the object lives: the
// figures taken meanwhile are those of a machine whose cores are all taken.
// Run under `taskset -c 6,7`, the spinners sit on cores 6 and 7 beside the
// benchmark, and the rest of the machine is left alone. The processes are
// ended by their ids.
//
// They stand for the customer's other programs, so each runs in a session
// of its own, as a compile started from a terminal or a program started
// from the desktop does: where the kernel groups processes by session
// (autogroup), each is a scheduling group of its own and takes a group's
// share of its core, not a thread's share inside the benchmark's group. They
// begin with the system's default turns, as every program the UI thread
// starts does.
class BenchBusyCores {
public:
    explicit BenchBusyCores(bool on = true)
    {
        if (!on)
            return;
        cpu_set_t mine;
        CPU_ZERO(&mine);
        if (sched_getaffinity(0, sizeof(mine), &mine) != 0)
            return;
        spawnOnePerCore(mine);
    }
    ~BenchBusyCores()
    {
        for (pid_t pid : m_pids)
            kill(pid, SIGKILL);
        for (pid_t pid : m_pids)
            waitpid(pid, nullptr, 0);
    }
    BenchBusyCores(const BenchBusyCores &) = delete;
    BenchBusyCores &operator=(const BenchBusyCores &) = delete;
    int count() const { return int(m_pids.size()); }
    // The cores they spin on, "6,7".
    std::string cores() const
    {
        std::string out;
        for (int cpu : m_cores) {
            if (!out.empty())
                out += ',';
            out += std::to_string(cpu);
        }
        return out;
    }

private:
    void spawnOnePerCore(const cpu_set_t &cores)
    {
        char *args[] = {const_cast<char *>("sh"), const_cast<char *>("-c"), const_cast<char *>("while :; do :; done"),
                        nullptr};
        posix_spawnattr_t attr;
        if (posix_spawnattr_init(&attr) != 0)
            return;
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &cores))
                continue;
            pid_t pid = 0;
            if (posix_spawnp(&pid, "sh", nullptr, &attr, args, environ) != 0)
                continue;
            m_pids.push_back(pid);
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(pid, sizeof(one), &one);
            m_cores.push_back(cpu);
        }
        posix_spawnattr_destroy(&attr);
    }
    std::vector<pid_t> m_pids;
    std::vector<int> m_cores;
};

// The cores this process may run on, "6,7" (as `taskset -c` takes them).
inline std::string benchPinnedCores()
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof(mine), &mine) != 0)
        return "?";
    std::string out;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mine)) {
            if (!out.empty())
                out += ',';
            out += std::to_string(cpu);
        }
    return out;
}

// The load average of the last minute, as `uptime` gives it.
inline double benchLoad()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The processor time of the whole process so far, in ms.
inline double benchProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct BenchAnchorRun {
    double ms = 0; // wall time, first chunk to last
    double coresKept = 0; // the process's processor time over that wall time
};

// The fair-share anchor: a fixed amount of plain arithmetic in 200 chunks,
// taken in turn by one thread pinned to each core this process may run on,
// timed from the first chunk to the last (about 0.4 s on two quiet cores).
// It stands for any program that keeps every core it was given busy and
// waits for nothing: beside the busy programs it loses what the kernel's
// sharing takes from our group, and nothing of ours. Each thread is pinned:
// left to the kernel, both threads sat on one core in most rounds beside
// the busy programs, and the anchor then kept half a core where a program
// that spreads keeps two thirds of one. A core that is given less takes
// fewer chunks. The cores kept are counted as the run's are: the process's
// processor time over the wall time.
inline BenchAnchorRun benchArithmeticAnchor()
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof(mine), &mine) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &mine))
                cores.push_back(cpu);
    if (cores.empty())
        cores.push_back(-1); // unknown: one thread, left where the kernel puts it
    std::atomic<int> next{0};
    std::vector<double> sums(cores.size(), 0.0);
    std::vector<std::thread> workers;
    const double cpuAtStart = benchProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (size_t t = 0; t < cores.size(); ++t)
        workers.emplace_back([&next, &sum = sums[t], core = cores[t]] {
            if (core >= 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(core, &one);
                pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
            }
            double acc = 0;
            while (next.fetch_add(1) < 200)
                for (long i = 0; i < 4'000'000; ++i)
                    acc += double(i) * 1e-9 / double(1 + (i & 7));
            sum = acc;
        });
    for (std::thread &worker : workers)
        worker.join();
    BenchAnchorRun run;
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpuMs = benchProcessCpuMs() - cpuAtStart;
    run.coresKept = run.ms > 0 ? cpuMs / run.ms : 0;
    // Read the sums so that the arithmetic stays in the program.
    if (std::accumulate(sums.begin(), sums.end(), 0.0) < 0)
        run.ms = -run.ms;
    return run;
}

// Resets the process's peak resident size to its current size (Linux).
inline void benchResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
