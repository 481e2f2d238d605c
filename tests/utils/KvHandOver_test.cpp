#include "utils/KvHandOver.h"

#include "support/KvTestUtil.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

QThreadPool &pool()
{
    static QThreadPool p;
    p.setMaxThreadCount(3);
    return p;
}

struct Made {
    int value = 0;
    QThread *thread = nullptr;
};

// Awaits the squares of `inputs` made on workers, noting the thread it goes
// on on.
QCoro::Task<std::vector<Made>> squares(std::vector<int> inputs, QThread **resumedOn)
{
    auto later = kvhandover::mapLater(&pool(), std::move(inputs), [](const int &i) {
        QThread::usleep(unsigned(64 - i) * 20);
        return Made{i * i, QThread::currentThread()};
    });
    EXPECT_FALSE(later.isDone());
    std::vector<Made> out = co_await later;
    *resumedOn = QThread::currentThread();
    co_return out;
}

// Many jobs side by side: each result lands in its input's place, every job
// ran on a worker, and the awaiting coroutine goes on on the UI thread.
TEST(KvHandOver, MappedResultsComeBackInOrderOnTheUiThread)
{
    std::vector<int> inputs(64);
    for (int i = 0; i < 64; ++i)
        inputs[size_t(i)] = i;
    QThread *resumedOn = nullptr;
    const std::vector<Made> made = runTask(squares(inputs, &resumedOn));
    ASSERT_EQ(made.size(), inputs.size());
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(made[size_t(i)].value, i * i);
        EXPECT_NE(made[size_t(i)].thread, qApp->thread());
    }
    EXPECT_EQ(resumedOn, qApp->thread());

    // Nothing to do is done at once.
    const auto none = kvhandover::mapLater(&pool(), std::vector<int>(), [](const int &i) { return i; });
    EXPECT_TRUE(none.isDone());
    EXPECT_TRUE(none.result().empty());
}

// A result awaited after it came back is taken as it is; a failure of the
// work reaches whoever awaits it, once every other job of the list ended.
TEST(KvHandOver, LateAwaitsAndFailures)
{
    auto later = kvhandover::runLater(&pool(), [] { return QStringLiteral("fatto"); });
    EXPECT_FALSE(later.isDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.isDone(); }, kvWaitLimitMs));
    EXPECT_EQ(runLater(later), QStringLiteral("fatto"));

    auto failing = kvhandover::runLater(&pool(), []() -> int { throw std::runtime_error("rotto"); });
    EXPECT_THROW(runLater(failing), std::runtime_error);

    std::atomic<int> ran = 0;
    auto oneFails = kvhandover::mapLater(&pool(), std::vector<int>{1, 2, 3, 4, 5}, [&ran](const int &i) {
        ++ran;
        if (i == 2)
            throw std::runtime_error("rotto");
        return i;
    });
    EXPECT_THROW(runLater(oneFails), std::runtime_error);
    EXPECT_EQ(ran.load(), 5);
}

// A job's work and all it captured were made on the UI thread, and are let go
// there once its result is back, whether the work ended or failed: let go on
// a worker, they would take the UI thread's heap lock there.
TEST(KvHandOver, WhatAJobHeldIsLetGoOnTheUiThread)
{
    struct Case {
        const char *name;
        std::function<void(std::shared_ptr<int>)> start;
    };
    const std::vector<Case> cases = {
        {"a job", [](std::shared_ptr<int> held) { kvhandover::runLater(&pool(), [held] { return *held; }); }},
        {"a failing job",
         [](std::shared_ptr<int> held) {
             kvhandover::runLater(&pool(), [held]() -> int { throw std::runtime_error("rotto"); });
         }},
        {"a mapped list's function",
         [](std::shared_ptr<int> held) {
             kvhandover::mapLater(&pool(), std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8},
                                  [held](const int &i) { return i * *held; });
         }},
        {"a mapped list's inputs",
         [](std::shared_ptr<int> held) {
             kvhandover::mapLater(&pool(), std::vector<std::shared_ptr<int>>{held, held},
                                  [](const std::shared_ptr<int> &i) { return *i; });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<QThread *> letGoOn = nullptr;
        c.start(std::shared_ptr<int>(new int(7), [&letGoOn](int *p) {
            delete p;
            letGoOn = QThread::currentThread();
        }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return letGoOn.load() != nullptr; }, kvWaitLimitMs));
        EXPECT_EQ(letGoOn.load(), qApp->thread());
    }
}

} // namespace
