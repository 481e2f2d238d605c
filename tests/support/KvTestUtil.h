#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>

#include "utils/KvHandOver.h"

#include <exception>
#include <optional>
#include <type_traits>

// The limit of every wait for the program in the tests. It is a safety net
// against a hang, not a schedule: a wait returns as soon as its event
// happens, so only a failing run pays it, and it is large so that a loaded
// machine (sanitizers, tests in parallel) never fails a run that is slow.
inline constexpr int kvWaitLimitMs = 30000;

// Runs a task to completion on the current thread's event loop and returns
// its value (rethrowing its failure).
template <class T> T runTask(QCoro::Task<T> task)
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

template <class T> QCoro::Task<T> awaitLater(kvhandover::Later<T> later)
{
    co_return co_await later;
}

// Waits on the current thread's event loop for a result handed over from a
// worker, and returns it (rethrowing its failure).
template <class T> T runLater(kvhandover::Later<T> later)
{
    return runTask(awaitLater(std::move(later)));
}
