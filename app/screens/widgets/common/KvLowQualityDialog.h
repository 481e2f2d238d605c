#pragma once

#include <QString>

class ImagePlaceHolder;
class KvModalDialog;
class QWidget;

// Why a photo with the low-quality badge may print badly: the orange title,
// a red warning sign, the lab's illustration (its loading picture while it
// arrives, an error sign when it cannot be had) and "Ok". The page editor
// and the prints screen open the same dialog from their badges.
class KvLowQualityDialog {
public:
    KvLowQualityDialog() = delete;

    static inline const QString title = QStringLiteral("La foto è di bassa qualità");
    // The badges' tooltip.
    static inline const QString badgeTip = QStringLiteral("Foto di bassa qualità");
    // The illustration, on the lab's image host.
    static inline const QString picturePath = QStringLiteral("/image/app/low-quality-photo.png");

    // Opens the dialog over `context`'s window; it deletes itself once it
    // has finished.
    static KvModalDialog *open(QWidget *context);
    static ImagePlaceHolder *illustration(const KvModalDialog *dialog);
};
