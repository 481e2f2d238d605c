#pragma once

// Shared by the benchmark programs: run a task to its end on this thread's
// event loop, and read the process's peak resident memory.

#include "support/KvTestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <type_traits>

// The same runner the tests use.
template <class T>
T benchRun(QCoro::Task<T> task)
{
    return runTask(std::move(task));
}

// Runs the event loop until `done` holds; false when `ms` passed first.
template <class F>
bool benchWaitFor(F done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
    return true;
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

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

struct BenchChild {
    bool ran = false;   // started and exited with status 0
    double seconds = 0; // wall time
    double peakMb = 0;  // the child's peak resident memory
};

// Runs `argv` (looked up in PATH) with `extraEnv` ("NAME=value") added to
// this process's environment, its output to /dev/null, and waits for it.
inline BenchChild benchRunChild(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv = {})
{
    BenchChild result;
    std::vector<char *> args;
    for (const auto &a : argv)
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
    if (rc != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    result.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// Resets the process's peak resident size to its current size (Linux).
inline void benchResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
