#pragma once

// A QApplication that times every event the UI thread handles (the outermost
// dispatch only), for benchmarks of how long the screen could not answer,
// and every frame: from the end of one paint to the end of the next.
//
// A frame is what the eye sees: a page change whose work is split into
// events of 10 ms each still shows late if three of them run before the
// paint. A frame starts when a paint ends, or when the UI thread next has
// work after it went idle (nothing was due on screen while it waited), and
// ends when a paint ends; frames over 16 ms are the dropped ones.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include "BenchUtil.h"
#include "platform/KvWorkerThreads.h"

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

// KV_BENCH_STALL_LOG_MS=200: while one step of the UI thread has lasted
// longer, a watcher looks at the thread every 5 ms; when the step ends it
// names how often it found the thread running or ready for a core (R),
// asleep (S: a lock, a wait) or waiting for the disk (D), and the kernel
// function it slept in. A step that stops for seconds is then told apart:
// the scheduler, a lock, or the disk.
class BenchStallWatch {
public:
    BenchStallWatch()
    {
        const char *ms = std::getenv("KV_BENCH_STALL_LOG_MS");
        m_overNs = ms ? qint64(std::atof(ms) * 1e6) : 0;
        if (m_overNs <= 0)
            return;
        m_path = "/proc/self/task/" + std::to_string(long(syscall(SYS_gettid)));
        m_clock.start();
        m_watcher = std::thread([this] { watch(); });
    }
    ~BenchStallWatch()
    {
        if (!m_watcher.joinable())
            return;
        m_stop = true;
        m_watcher.join();
    }
    BenchStallWatch(const BenchStallWatch &) = delete;
    BenchStallWatch &operator=(const BenchStallWatch &) = delete;
    void stepStarts()
    {
        if (m_overNs > 0)
            m_stepStartNs = m_clock.nsecsElapsed();
    }
    // The samples of the step that ended, "R 12, D 40 (jbd2_log_wait_commit)".
    void stepEnds()
    {
        if (m_overNs <= 0)
            return;
        m_stepStartNs = -1;
        const std::lock_guard lock(m_mutex);
        if (m_samples.empty())
            return;
        std::string line;
        for (const auto &[what, count] : m_samples)
            line += (line.empty() ? "" : ", ") + what + " " + std::to_string(count);
        std::fprintf(stderr, "stalled step, the UI thread seen every 5 ms: %s\n", line.c_str());
        m_samples.clear();
    }

private:
    void watch()
    {
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const qint64 start = m_stepStartNs;
            if (start < 0 || m_clock.nsecsElapsed() - start < m_overNs)
                continue;
            std::ifstream stat(m_path + "/stat");
            std::string statLine;
            std::getline(stat, statLine);
            const size_t close = statLine.rfind(')');
            const std::string state = close != std::string::npos && close + 2 < statLine.size()
                ? statLine.substr(close + 2, 1)
                : "?";
            std::string wchan;
            if (state != "R")
                std::getline(std::ifstream(m_path + "/wchan"), wchan);
            const std::lock_guard lock(m_mutex);
            ++m_samples[wchan.empty() ? state : state + " (" + wchan + ")"];
        }
    }
    qint64 m_overNs = 0;
    std::string m_path;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_stepStartNs{-1};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::map<std::string, int> m_samples;
    std::thread m_watcher;
};

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <time.h>

// Times every event the UI thread handles (the outermost dispatch only): the
// longest one is the longest time the screen could not answer.
class TimedApplication : public QApplication {
public:
    TimedApplication(int &argc, char **argv) : QApplication(argc, argv)
    {
        // As the application's entry point does.
        KvWorkerThreads::askShortTurnsForUiThread();
        KvWorkerThreads::giveEachThreadItsOwnHeap();
        m_clock.start();
        // Waiting for events: nothing is due on screen.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { idle(); }, Qt::DirectConnection);
        benchIdleHook() = [] {
            if (auto *app = dynamic_cast<TimedApplication *>(QCoreApplication::instance()))
                app->idle();
        };
    }
    ~TimedApplication() override { benchIdleHook() = nullptr; }
    bool notify(QObject *receiver, QEvent *event) override
    {
        // Kept right even when a handler throws: a count left raised would
        // make every later event look nested, and untimed.
        struct Depth {
            int &depth;
            explicit Depth(int &d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        };
        // Objects of other threads have their events sent on those threads:
        // only the UI thread's are timed, and only it counts the depth.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const bool outermost = m_depth == 0;
        if (event->type() == QEvent::Paint)
            m_painted = true;
        if (outermost && m_frameStartNs < 0)
            m_frameStartNs = m_clock.nsecsElapsed();
        const Depth depth(m_depth);
        if (!outermost)
            return QApplication::notify(receiver, event);
        if (!m_timing) {
            const bool handled = QApplication::notify(receiver, event);
            endFrameIfPainted();
            return handled;
        }
        // Named before the event is handled: a receiver may delete itself
        // while it handles the event (a single-shot timer does).
        const char *className = receiver ? receiver->metaObject()->className() : "nothing";
        const int type = int(event->type());
        // The wait for a core is read before the clocks start and after
        // they stop: a thread taken off its core in the reading's own
        // system call counts that wait in the step.
        const qint64 queued0 = m_logOverNs > 0 ? benchThreadWaitedNs() : 0;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu0 = threadCpuNs();
        bool handled = false;
        {
            struct Watched {
                BenchStallWatch &watch;
                explicit Watched(BenchStallWatch &w) : watch(w) { watch.stepStarts(); }
                ~Watched() { watch.stepEnds(); }
            } watched(m_stallWatch);
            handled = QApplication::notify(receiver, event);
        }
        const qint64 cpuNs = threadCpuNs() - cpu0;
        const qint64 ns = timer.nsecsElapsed();
        // KV_BENCH_STEP_LOG_MS=16 names every longer step on the error
        // output: what received which event, how long of it the thread ran,
        // how long it was ready but waited for a core, and how long it slept
        // (a lock, a read, a page of a file: the rest), and when it ended.
        // The wait may take in a little of the readings around the step, so
        // it is bounded by what the step left.
        if (m_logOverNs > 0 && ns > m_logOverNs) {
            const qint64 queuedNs = std::clamp<qint64>(benchThreadWaitedNs() - queued0, 0, ns - cpuNs);
            std::fprintf(stderr,
                         "long step %.1f ms (%.1f ms on the thread, %.1f ms ready for a core, %.1f ms asleep): "
                         "event %d to %s, ended at %.6f\n",
                         double(ns) / 1e6, double(cpuNs) / 1e6, double(queuedNs) / 1e6,
                         double(std::max<qint64>(0, ns - cpuNs - queuedNs)) / 1e6, type, className, monotonicS());
        }
        // KV_BENCH_STEP_CPU_LOG_MS=1.5 names every step that used more of
        // the thread's processor time: the work a busy machine stretches.
        if (m_logCpuOverNs > 0 && cpuNs > m_logCpuOverNs)
            std::fprintf(stderr, "heavy step %.2f ms on the thread (%.1f ms) at %.0f ms: event %d to %s\n",
                         double(cpuNs) / 1e6, double(ns) / 1e6, double(m_clock.nsecsElapsed() - m_timingStartNs) / 1e6,
                         type, className);
        m_longestNs = std::max(m_longestNs, ns);
        m_longestCpuNs = std::max(m_longestCpuNs, cpuNs);
        m_busyNs += ns;
        if (ns > 16'000'000)
            ++m_overFrame;
        endFrameIfPainted();
        return handled;
    }
    // The UI thread waits for work: the next frame starts with it.
    void idle()
    {
        if (m_depth == 0 && !m_painted)
            m_frameStartNs = -1;
    }
    void startTiming()
    {
        m_longestNs = 0;
        m_longestCpuNs = 0;
        m_busyNs = 0;
        m_overFrame = 0;
        m_frames.clear();
        m_frameStartNs = -1;
        m_painted = false;
        m_timingStartNs = m_clock.nsecsElapsed();
        m_timingStartS = monotonicS();
        m_timing = true;
    }
    // With KV_BENCH_STEP_LOG_MS set, the timed stretch is named on the
    // error output in the monotonic clock, to be cut out of a scheduler
    // trace.
    void stopTiming()
    {
        if (m_timing && m_logOverNs > 0)
            std::fprintf(stderr, "timed from %.6f to %.6f\n", m_timingStartS, monotonicS());
        m_timing = false;
    }
    double longestMs() const { return double(m_longestNs) / 1e6; }
    // The most processor time of the UI thread one event took: its own work,
    // whatever the other programs made it wait.
    double longestCpuMs() const { return double(m_longestCpuNs) / 1e6; }
    // All the timed events together.
    double busyMs() const { return double(m_busyNs) / 1e6; }
    // Single events over 16 ms.
    int overFrame() const { return m_overFrame; }
    // Frames (one paint to the next) timed since startTiming, in ms.
    const std::vector<double> &framesMs() const { return m_frames; }
    int framesOver16Ms() const
    {
        return int(std::count_if(m_frames.begin(), m_frames.end(), [](double ms) { return ms > 16.0; }));
    }
    double longestFrameMs() const { return m_frames.empty() ? 0 : *std::max_element(m_frames.begin(), m_frames.end()); }
    // Outside any event: a direct repaint() of the benchmark ends a frame too.
    void paintedOutsideEvents() { endFrameIfPainted(); }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    // The monotonic clock in seconds, as a scheduler trace gives its times
    // (`perf record -k CLOCK_MONOTONIC`).
    static double monotonicS()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    void endFrameIfPainted()
    {
        if (!m_painted)
            return;
        m_painted = false;
        const qint64 now = m_clock.nsecsElapsed();
        if (m_timing && m_frameStartNs >= 0)
            m_frames.push_back(double(now - m_frameStartNs) / 1e6);
        m_frameStartNs = now;
    }
    int m_depth = 0;
    QElapsedTimer m_clock;
    qint64 m_frameStartNs = -1;
    qint64 m_timingStartNs = 0;
    double m_timingStartS = 0;
    bool m_painted = false;
    std::vector<double> m_frames;
    static qint64 stepLogThresholdNs(const char *variable)
    {
        const char *ms = std::getenv(variable);
        return ms ? qint64(std::atof(ms) * 1e6) : 0;
    }
    const qint64 m_logOverNs = stepLogThresholdNs("KV_BENCH_STEP_LOG_MS");
    const qint64 m_logCpuOverNs = stepLogThresholdNs("KV_BENCH_STEP_CPU_LOG_MS");
    BenchStallWatch m_stallWatch;
    bool m_timing = false;
    qint64 m_longestNs = 0;
    qint64 m_longestCpuNs = 0;
    qint64 m_busyNs = 0;
    int m_overFrame = 0;
};

inline TimedApplication *timedApp()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

