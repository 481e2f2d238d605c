#pragma once

// A QApplication that times every event the UI thread handles (the outermost
// dispatch only), for benchmarks of how long the screen could not answer.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Times every event the UI thread handles (the outermost dispatch only): the
// longest one is the longest time the screen could not answer.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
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
        const Depth depth(m_depth);
        if (!outermost || !m_timing)
            return QApplication::notify(receiver, event);
        // Named before the event is handled: a receiver may delete itself
        // while it handles the event (a single-shot timer does).
        const char *className = receiver ? receiver->metaObject()->className() : "nothing";
        const int type = int(event->type());
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = timer.nsecsElapsed();
        // KV_BENCH_STEP_LOG_MS=16 names every longer step on the error
        // output: what received which event.
        if (m_logOverNs > 0 && ns > m_logOverNs)
            std::fprintf(stderr, "long step %.1f ms: event %d to %s\n", double(ns) / 1e6, type, className);
        m_longestNs = std::max(m_longestNs, ns);
        m_busyNs += ns;
        if (ns > 16'000'000)
            ++m_overFrame;
        return handled;
    }
    void startTiming()
    {
        m_longestNs = 0;
        m_busyNs = 0;
        m_overFrame = 0;
        m_timing = true;
    }
    void stopTiming() { m_timing = false; }
    double longestMs() const { return double(m_longestNs) / 1e6; }
    // All the timed events together.
    double busyMs() const { return double(m_busyNs) / 1e6; }
    int overFrame() const { return m_overFrame; }

private:
    int m_depth = 0;
    static qint64 stepLogThresholdNs()
    {
        const char *ms = std::getenv("KV_BENCH_STEP_LOG_MS");
        return ms ? qint64(std::atof(ms) * 1e6) : 0;
    }
    const qint64 m_logOverNs = stepLogThresholdNs();
    bool m_timing = false;
    qint64 m_longestNs = 0;
    qint64 m_busyNs = 0;
    int m_overFrame = 0;
};

inline TimedApplication *timedApp()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

