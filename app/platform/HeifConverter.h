#pragma once

#include "platform/KvPlatform.h"

// HEIC/HEIF to JPEG with libheif. Decoding runs on a worker thread and is
// awaited; the target is written atomically, so a failed conversion leaves
// no half-written file.
class HeifConverter : public IHeicConverter {
public:
    QCoro::Task<std::optional<QString>> toJpeg(QString source, QString target, int quality) override;

    // The conversion itself, blocking; an empty text on success, otherwise
    // why it failed.
    static QString convert(const QString &source, const QString &target, int quality);
};
