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
// posted event once it holds no lock, and the UI thread takes it from there.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>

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
        // The value, or the work's failure thrown.
        T &get()
        {
            if (error)
                std::rethrow_exception(error);
            return *value;
        }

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
    const T &result() const { return m_state->get(); }

    bool await_ready() const noexcept { return m_state->done(); }
    void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
    T await_resume() const { return result(); }

    // Awaits the result and moves it out, for the one who reads it last:
    // what it holds is then let go where that one lets it go, no copy left
    // behind with the hand-over.
    class Taken {
    public:
        explicit Taken(std::shared_ptr<State> state) : m_state(std::move(state)) { }
        bool await_ready() const noexcept { return m_state->done(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
        T await_resume() { return std::move(m_state->get()); }

    private:
        std::shared_ptr<State> m_state;
    };
    Taken take() const { return Taken(m_state); }

private:
    std::shared_ptr<State> m_state;
};

namespace detail {

// A job run on a worker whose every part goes back to the UI thread with its
// result: the job itself, the work and all it captured were made on the UI
// thread, in its heap, and are let go there. Freed on a worker, each would
// take the UI thread's heap lock, and a worker put aside while it held that
// lock (ours run ten nice steps below the UI thread) kept the UI thread's
// next allocation waiting for its turn: 3 to 26 ms beside busy programs.
// What the work made on the worker is the result's and goes where the
// result goes.
//
// The job is itself the event that carries it back: nothing is allocated on
// the worker to hand it over, so the UI thread frees nothing of a worker's
// heap either (that takes the worker's heap lock, held while the worker
// allocates). Qt lets the event go on the UI thread once delivered, or with
// the mailbox's other pending events when the application ends first.
class Landing : public QEvent {
public:
    Landing();
    virtual void land() = 0;
    static QEvent::Type kind();
};

template <typename Work> class Job final : public QRunnable, public Landing {
public:
    Job(Work work, QObject *mailbox) : m_work(std::move(work)), m_mailbox(mailbox) { setAutoDelete(false); }

    void run() override
    {
        m_work();
        // Nothing of this job is touched on the worker once it is posted.
        QCoreApplication::postEvent(m_mailbox, static_cast<Landing *>(this));
    }
    void land() override { m_work.land(); }

private:
    Work m_work;
    QObject *m_mailbox;
};

template <typename Work> void start(QThreadPool *pool, Work work)
{
    pool->start(static_cast<QRunnable *>(new Job<Work>(std::move(work), uiMailbox())));
}

} // namespace detail

// Runs `work` on `pool`. Called on the UI thread.
template <typename F, typename T = std::invoke_result_t<F &>> Later<T> runLater(QThreadPool *pool, F work)
{
    struct Work {
        F work;
        std::shared_ptr<typename Later<T>::State> state;
        std::optional<T> value;
        std::exception_ptr error;

        void operator()()
        {
            try {
                value.emplace(work());
            } catch (...) {
                error = std::current_exception();
            }
        }
        void land() { state->land(std::move(value), std::move(error)); }
    };
    auto state = std::make_shared<typename Later<T>::State>();
    detail::start(pool, Work{std::move(work), state, std::nullopt, nullptr});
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
        Shared(std::vector<In> in, F f, size_t jobs)
            : inputs(std::move(in)), fn(std::move(f)), results(inputs.size()), running(jobs)
        { }
        const std::vector<In> inputs;
        const F fn; // called side by side
        Results results;
        std::atomic<size_t> next{0};
        std::atomic<size_t> running;
        std::exception_ptr error;
        std::atomic_flag failed = ATOMIC_FLAG_INIT;
    };
    // One job per thread the pool may run, each taking the next input until
    // none is left: the UI thread starts a few jobs, not one per input, and
    // each start takes the pool's lock, which its workers take too.
    struct Work {
        std::shared_ptr<Shared> shared;
        std::shared_ptr<typename Later<Results>::State> state;
        bool last = false;

        void operator()()
        {
            Shared &s = *shared;
            for (size_t i = s.next.fetch_add(1); i < s.inputs.size(); i = s.next.fetch_add(1)) {
                try {
                    s.results[i] = s.fn(s.inputs[i]);
                } catch (...) {
                    if (!s.failed.test_and_set())
                        s.error = std::current_exception();
                }
            }
            // Each slot was written by one job only; the last one to end
            // hands them all over.
            last = s.running.fetch_sub(1, std::memory_order_acq_rel) == 1;
        }
        void land()
        {
            if (!last)
                return;
            std::optional<Results> value;
            if (!shared->error)
                value.emplace(std::move(shared->results));
            state->land(std::move(value), shared->error);
        }
    };
    const size_t jobs = std::min(inputs.size(), size_t(std::max(1, pool->maxThreadCount())));
    auto shared = std::make_shared<Shared>(std::move(inputs), std::move(fn), jobs);
    for (size_t j = 0; j < jobs; ++j)
        detail::start(pool, Work{shared, state});
    return Later<Results>(std::move(state));
}

} // namespace kvhandover
