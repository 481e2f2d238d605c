#pragma once

// Shared by the benchmark programs: run a task to its end on this thread's
// event loop, and read the process's peak resident memory.

#include "support/KvTestUtil.h"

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

// Peak resident memory of the process so far (VmHWM), in megabytes.
inline double benchPeakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
