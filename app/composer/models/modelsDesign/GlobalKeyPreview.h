#pragma once

#include <QString>

// One entry of the pool of render targets for text elements: the element
// that uses it (empty when free) and the key its view is rendered under.
class GlobalKeyPreview {
public:
    QString guid;
    QString key;

    GlobalKeyPreview(QString guid, QString key);

    // A free entry with a key of its own.
    static GlobalKeyPreview makeFree();
};
