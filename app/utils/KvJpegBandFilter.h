#pragma once

#include "utils/KvColorKernel.h"

#include <QString>

#include <memory>

class QIODevice;

// Filters a JPEG file into a new JPEG a band of rows at a time: decode a few
// rows, apply the colour matrix, encode them, and go on. Memory stays at a few
// rows whatever the photo's size, where decoding the whole photo first takes
// four bytes per pixel.
//
// It takes only files whose pixels need nothing but the matrix: colour or
// grey JPEGs that an EXIF orientation does not turn and that fit within the
// image allocation limit. Anything else is left to the whole-image path,
// which gives the same pixels for the files taken here.
class KvJpegBandFilter {
public:
    // Opens `path` and reads its header.
    explicit KvJpegBandFilter(const QString &path);
    ~KvJpegBandFilter();
    KvJpegBandFilter(const KvJpegBandFilter &) = delete;
    KvJpegBandFilter &operator=(const KvJpegBandFilter &) = delete;

    // True when the file is a JPEG this filter handles.
    bool suitable() const;

    // Decodes, filters and encodes into `out` at `quality`. False on any
    // failure, with the reason in error(); whatever was written to `out` is
    // then to be discarded. Runs at most once.
    bool run(const KvColorKernel::Matrix &m, int quality, QIODevice &out);
    QString error() const;
    // After a run that succeeded: the MD5 of the bytes written, in
    // lower-case hexadecimal.
    QString md5() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
