#include "utils/KvPictureRelease.h"

#include "platform/KvWorkerThreads.h"

#include <QCoreApplication>
#include <QThread>

#include <array>
#include <atomic>
#include <cerrno>
#include <semaphore.h>
#include <thread>

namespace kvpictures {

namespace {

// One queue with a single writer (the UI thread) and a single reader (the
// release thread), without a lock: a lock the release thread held while it
// waited for its turn would hold the UI thread up just the same. Nothing is
// allocated to hand a picture over, so the UI thread never frees memory of
// the release thread's heap either.
class Releaser {
public:
    Releaser()
    {
        sem_init(&m_wake, 0, 0);
        m_thread = std::thread([this] { run(); });
    }
    ~Releaser()
    {
        m_stopping.store(true, std::memory_order_release);
        sem_post(&m_wake);
        m_thread.join();
        sem_destroy(&m_wake);
    }
    Releaser(const Releaser &) = delete;
    Releaser &operator=(const Releaser &) = delete;

    // False when the queue is full.
    bool take(QImage &picture)
    {
        const unsigned head = m_head.load(std::memory_order_relaxed);
        if (head - m_tail.load(std::memory_order_acquire) >= kSlots)
            return false;
        // The slot was emptied by the reader: the picture moves in whole.
        m_slots[head % kSlots] = std::move(picture);
        m_head.store(head + 1, std::memory_order_release);
        sem_post(&m_wake);
        return true;
    }

private:
    static constexpr unsigned kSlots = 32;

    void run()
    {
        // Background work, below the UI thread, as the workers are.
        KvWorkerThreads::runAsBatchWork();
        for (;;) {
            while (sem_wait(&m_wake) != 0 && errno == EINTR) {
            }
            unsigned tail = m_tail.load(std::memory_order_relaxed);
            const unsigned head = m_head.load(std::memory_order_acquire);
            for (; tail != head; ++tail) {
                // Out of its slot before the slot is given back.
                const QImage released = std::move(m_slots[tail % kSlots]);
                m_tail.store(tail + 1, std::memory_order_release);
            }
            if (m_stopping.load(std::memory_order_acquire) && tail == m_head.load(std::memory_order_acquire))
                return;
        }
    }

    std::array<QImage, kSlots> m_slots;
    std::atomic<unsigned> m_head{0};
    std::atomic<unsigned> m_tail{0};
    std::atomic<bool> m_stopping{false};
    sem_t m_wake;
    std::thread m_thread;
};

bool onUiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void releaseAside(QImage picture)
{
    // Only the UI thread writes to the queue; another reference keeps the
    // pixels anyway.
    if (picture.isNull() || !picture.isDetached() || !onUiThread())
        return;
    static Releaser releaser;
    releaser.take(picture);
}

} // namespace kvpictures
