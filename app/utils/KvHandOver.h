#pragma once

// Work run on a worker pool whose result comes back to the UI thread, for a
// coroutine to await.
//
// Awaiting a QFuture the same way costs the UI thread on a busy machine: the
// worker tells the UI thread through the future's watcher while it holds the
// future's lock, so the UI thread, woken at once, takes the core from the
// worker and then finds the lock held by the worker it has just put aside.
// It sleeps until the worker has its turn again, often several milliseconds
// behind other programs. Here the worker hands its result over with a plain
// queued call once it holds no lock, and the UI thread takes it from there.

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace kvhandover {

// The UI thread's end of the hand-overs; made on first use, which is on the
// UI thread, and kept for the whole run (a worker ending late still finds it).
QObject *uiMailbox();

template <typename T> class Later {
public:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;

        bool done() const { return value || error; }

        // On the UI thread: the result is here; whoever waits goes on.
        void land(std::optional<T> v, std::exception_ptr e)
        {
            value = std::move(v);
            error = std::move(e);
            for (std::coroutine_handle<> waiter : std::exchange(waiters, {}))
                waiter.resume();
        }
    };

    explicit Later(std::shared_ptr<State> state) : m_state(std::move(state)) { }

    // True once the result has come back to the UI thread.
    bool isDone() const { return m_state->done(); }
    // The result, once done; a failure of the work is thrown here.
    const T &result() const
    {
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

    bool await_ready() const noexcept { return m_state->done(); }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
    T await_resume() const { return result(); }

private:
    std::shared_ptr<State> m_state;
};

namespace detail {

template <typename T>
void handBack(QObject *mailbox, std::shared_ptr<typename Later<T>::State> state, std::optional<T> value,
              std::exception_ptr error)
{
    QMetaObject::invokeMethod(
        mailbox,
        [state = std::move(state), value = std::move(value), error = std::move(error)]() mutable {
            state->land(std::move(value), std::move(error));
        },
        Qt::QueuedConnection);
}

} // namespace detail

// Runs `work` on `pool`. Called on the UI thread.
template <typename F, typename T = std::invoke_result_t<F &>> Later<T> runLater(QThreadPool *pool, F work)
{
    auto state = std::make_shared<typename Later<T>::State>();
    QObject *mailbox = uiMailbox();
    pool->start([state, mailbox, work = std::move(work)]() mutable {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        detail::handBack<T>(mailbox, std::move(state), std::move(value), std::move(error));
    });
    return Later<T>(std::move(state));
}

// Runs `fn` on each input on `pool`, side by side; the results come back
// together, in the inputs' order. Called on the UI thread.
template <typename In, typename F, typename Out = std::invoke_result_t<const F &, const In &>>
Later<std::vector<Out>> mapLater(QThreadPool *pool, std::vector<In> inputs, F fn)
{
    using Results = std::vector<Out>;
    auto state = std::make_shared<typename Later<Results>::State>();
    if (inputs.empty()) {
        state->value.emplace();
        return Later<Results>(std::move(state));
    }
    struct Shared {
        Shared(std::vector<In> in, F f)
            : inputs(std::move(in)), fn(std::move(f)), results(inputs.size()), left(inputs.size())
        { }
        const std::vector<In> inputs;
        const F fn; // called side by side
        Results results;
        std::atomic<size_t> left;
        std::exception_ptr error;
        std::atomic_flag failed = ATOMIC_FLAG_INIT;
    };
    const size_t count = inputs.size();
    auto shared = std::make_shared<Shared>(std::move(inputs), std::move(fn));
    QObject *mailbox = uiMailbox();
    for (size_t i = 0; i < count; ++i) {
        pool->start([shared, state, mailbox, i] {
            try {
                shared->results[i] = shared->fn(shared->inputs[i]);
            } catch (...) {
                if (!shared->failed.test_and_set())
                    shared->error = std::current_exception();
            }
            // The last one to end hands them all over; each slot was
            // written by one job only.
            if (shared->left.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
            std::optional<Results> value;
            if (!shared->error)
                value.emplace(std::move(shared->results));
            detail::handBack<Results>(mailbox, state, std::move(value), shared->error);
        });
    }
    return Later<Results>(std::move(state));
}

} // namespace kvhandover
