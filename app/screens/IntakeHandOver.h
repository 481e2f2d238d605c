#pragma once

#include "screens/PhotoIntakeArgs.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"

#include <QString>

#include <optional>
#include <vector>

class AppTypographyWidget;
class QLabel;
class QVBoxLayout;
class QWidget;

// Where the photo screens hand over to the editor, the composition choice,
// the cart and the home screen, and the bar at their top. Every step out of
// these screens goes through here, so the screens stay the same when the
// screen that follows them changes.
class IntakeHandOver {
public:
    IntakeHandOver() = delete;

    enum class Target { None, Composer, ComposerType, Prints, Cart, Home };

    // The page editor in composition mode `mode` (0 free, 1 without photos,
    // 2 garment), for the project folder `folder`.
    static void openComposer(QWidget *from, int mode, const PhotoIntakeArgs &args, const QString &folder);
    static void openComposerType(QWidget *from, const PhotoIntakeArgs &args, const QString &folder);
    // The prints screen for the photos, variant and product of `args`.
    static void openPrints(QWidget *from, const PhotoIntakeArgs &args);
    static void openCart(QWidget *from, ModelItemPreOrderPtr line);
    static void openHome(QWidget *from);

    // The bar at the top of a photo screen.
    static QWidget *header(QWidget *parent);
    // A white page with the bar at its top; the screen's rows go below.
    static QVBoxLayout *setUpPage(QWidget *screen);
    // The screen's title, size 24 bold.
    static AppTypographyWidget *title(const QString &text, QWidget *parent);
    // The orange, bold, centred title of a dialog.
    static QLabel *dialogTitle(const QString &text, int pixelSize, QWidget *parent);
    // The pill-shaped buttons of the photo screens (40 high).
    static AppButtonOptions pill(QRgb background, QRgb text, QRgb border, double width);

    // The last hand-over of the run (tests read it).
    static inline Target lastTarget = Target::None;
    static inline int lastComposerMode = -1;
    static inline QString lastFolder;
    static inline std::optional<PhotoIntakeArgs> lastArgs;
    static inline ModelItemPreOrderPtr lastCartLine;

    static void resetForTests();
};
