#pragma once

#include <QString>

// One page preview of the page overview.
class KvImagePreview {
public:
    qint64 index = 0; // page index
    QString file; // PNG file of the preview

    KvImagePreview() = default;
    KvImagePreview(qint64 index, QString file);
};
