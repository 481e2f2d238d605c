#pragma once

#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhotoComposer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

// The crop dialog of a photo placed on a page, shared by the element menu and
// the photo header bar. The crop is written into the element it was opened
// for, even when the selection moved while the dialog was up; the callback
// then gets the element selected at that moment.
class KvCropInPage {
public:
    using Callback = std::function<void(const KvElementComposerPtr &)>;

    struct Shape {
        bool freeRatio = false;
        double ratio = 0;
        double previewWidth = 0;
        double previewHeight = 0;
    };

    // The dialog's shape for a photo with this thumbnail size on the current
    // page: held to its layout box when it sits in one, free among presets
    // when the page has a layout but no box holds it, the thumbnail's own
    // shape otherwise. None when the thumbnail has no size.
    static std::optional<Shape> shapeFor(const QString &elementId, double thumbWidth, double thumbHeight);

    // Shows "Seleziona l'area da stampare" and awaits it. "Applica taglio"
    // stores the crop and a cropped thumbnail in the project folder; either
    // answer resets the server identifier and calls `callback`. A dialog
    // closed without an answer, or a thumbnail that cannot be cut, calls
    // nothing.
    static QCoro::Task<> openCropFillDialog(KvPhotoComposerPtr element, QPointer<QWidget> context, Callback callback);

    // The completion on its own: `area` in fractions (left, top, right,
    // bottom), none for "ANNULLA". False when the cropped thumbnail could not
    // be made (the crop area stays set, the callback is not called).
    static QCoro::Task<bool> applyCrop(KvPhotoComposerPtr element, std::optional<QRectF> area, Callback callback);
};
