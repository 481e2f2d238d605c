#pragma once

// Shared by the benchmark programs: run a task to its end on this thread's
// event loop, and read the process's peak resident memory.

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <type_traits>

template <class T>
T benchRun(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    bool done = false;
    auto waiter = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value = 0;
            } else {
                value = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = waiter();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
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
