#pragma once

#include "utils/KvHandOver.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

// Photos resampled to the pixels a picture puts them down at. Making the
// picture of a photo box is mostly resampling its photo; the canvas has that
// done on workers before it makes the picture, which then only puts the
// result down. The result is the same pixels wherever it is made.
namespace scaledparts {

struct Job {
    QImage image;
    QRect from; // the part of `image` read, in its pixels
    QSize size; // the pixels it is resampled to
    qreal ratio = 1; // the pixels per unit of the device it is drawn on
};

// The job's part of its image resampled to its size, for a device of its
// ratio: halved while it is at least twice as large (so that every source
// pixel counts), then resampled smoothly.
QImage resample(const Job &job);

// A resampling large enough that a worker's hand-over costs less than doing
// it where it is asked for.
bool worthAWorker(const Job &job);

// The result of a job finished before, or a null image.
QImage find(const Job &job);
// Keeps `part` as the result of `job`; the oldest go first once
// they hold more than a few pages of pictures.
void keep(const Job &job, const QImage &part);

// While one lives on a thread, drawing a resampled photo there lists what
// would be resampled on a worker instead of drawing it, and draws nothing:
// a dry run of a picture that gives its jobs.
class Listing {
public:
    explicit Listing(std::vector<Job> &jobs);
    ~Listing();
    Listing(const Listing &) = delete;
    Listing &operator=(const Listing &) = delete;

private:
    std::vector<Job> *m_outer;
};
// The list of the dry run in progress on this thread, if any.
std::vector<Job> *listing();

// Resamples the jobs on the workers; the results in the order of `jobs`.
kvhandover::Later<std::vector<QImage>> resampleLater(std::vector<Job> jobs);

} // namespace scaledparts
