#pragma once

// Pictures made on worker threads keep their pixels in the workers' own
// heaps, and freeing them takes that heap's lock. A worker making its next
// picture holds that lock, and on a busy machine a worker waits long for its
// next turn: the UI thread that let such a picture go slept until the worker
// had a core again (77 to 216 ms beside busy programs, in the middle of a
// preview run). The UI thread's caches of such pictures therefore hand the
// ones they drop to a thread of their own, which lets them go there.

#include <QImage>

namespace kvpictures {

// Lets `picture` go on the release thread when this is the last reference to
// its pixels and the caller is the UI thread; otherwise only this reference
// goes, here. A picture the release thread cannot take at once (its queue is
// full) goes here too. Only for pictures made on a worker: the UI thread lets
// its own go itself, since the release thread taking the UI thread's heap
// lock would hold the UI thread up the same way.
void releaseAside(QImage picture);

// Where a kept picture's pixels were made.
enum class MadeOn { Worker, UiThread };

// A picture kept in a cache of the UI thread, let go aside when the cache
// drops it if a worker made it.
class Kept : public QImage {
public:
    Kept(const QImage &picture, MadeOn madeOn) : QImage(picture), m_madeOn(madeOn) { }
    ~Kept() override
    {
        if (m_madeOn == MadeOn::Worker)
            releaseAside(std::move(static_cast<QImage &>(*this)));
    }
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;

private:
    MadeOn m_madeOn;
};

} // namespace kvpictures
