#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/MarginCut.h"

#include <QPointF>
#include <QString>
#include <cmath>
#include <optional>

// The fixed sizes of the editor's areas, measured once from the window at the
// first frame (W = window width, H = window height less the app header).
struct ComposerAreas {
    double screenWidth = 0;
    double screenHeight = 0;
    double toolbarHeight = 0;
    double leftBarWidth = 0;
    double leftPanelWidth = 0;
    double headerBarHeight = 0;
    double footerHeight = 0;
    double rightBarWidth = 0;
    double workHeight = 0;
    double leftPanelHeight = 0;
    double centralWidth = 0;
    double pageAreaWidth = 0;
    double pageAreaHeight = 0;

    static ComposerAreas measure(double windowWidth, double windowHeightBelowHeader);
};

// Where and how large the current page is drawn inside the page area, with
// its cut bands and spine. Pure: the caller publishes the scale and writes
// the page fields the fit asks for (see applyTo).
struct PageFit {
    double scale = 1;
    double wPage = 0;
    double hPage = 0;
    bool isCover = false;
    double marginBandWidth = 0;
    double marginBandHeight = 0;
    double marginBandOpacity = 1;
    double spineWidth = 0;
    double pageOffsetX = 5;
    double pageOffsetY = 5;
    double wRatio = 1; // page units per on-screen pixel
    double hRatio = 1;
    // The margin record the page ends up with (shared with the static when
    // the page had none).
    MarginCutPtr marginCut;
    bool marginCutWasMissing = false;
    std::optional<qint64> spineToCopy; // the cover's spine taken from the static

    // A page area or page side of 0 leaves no scale: the fit then falls back
    // to a scale of 0 and draws nothing rather than dividing by zero.
    static PageFit compute(const ComposerPageModel &page, double areaWidth, double areaHeight,
                           const MarginCutPtr &pageStatic, const MarginCutPtr &coverStatic);
    // Writes the ratios, the margin record and the cover's spine into the page;
    // without `takeMargin` only the ratios (the margins are not known yet).
    void applyTo(ComposerPageModel &page, bool takeMargin = true) const;
    static MarginCutPtr defaultMargin();
};

// The cover and inner page sizes on screen as last fitted, saved with the
// project and handed to the cart, and the variant's cover kinds the pages
// are fitted and counted by.
struct FittedSizes {
    double wCop = 0, hCop = 0, wPage = 0, hPage = 0;
    qint64 variantCoverType = 0, variantCover = 0;
};

// The text of the once-per-editor size comparison between a stored project
// and what is on screen now; empty when nothing differs.
struct StoredSizes {
    double wCop = 0, hCop = 0, wPage = 0, hPage = 0;
    qint64 storedPageWidth = 0, storedPageHeight = 0;
};
struct ShownSizes {
    double wCop = 0, hCop = 0, wPage = 0, hPage = 0;
    qint64 pageWidth = 0, pageHeight = 0;
};
QString composerSizeCheckText(qint64 pageIndex, const StoredSizes &stored, const ShownSizes &shown);

namespace composergeometry {

// "nessun nome" for an empty name; longer than 30 characters: the first 28
// and " ...".
QString projectNameCaption(const QString &name);

// Shadow offset that keeps falling towards the lower right while the element
// turns; `angle` in radians.
QPointF shadowOffset(double angle);
int angleInDegrees(double angle);
// A shadow is a share of its page, not a number of pixels: its offset and
// blur are those above on a page shown at 800 pixels (the mean of its width
// and height), and scale with the page as shown.
double shadowScale(const PageFit &fit);

// The toolbar's alignment and sizing commands: the change of one
// multi-selected photo `p` relative to the selected element `s`.
enum class AlignCommand { Left, Centres, Right, Top, Middles, Bottom, SameWidth, SameHeight };
void applyAlign(AlignCommand command, const KvElementComposer &s, KvElementComposer &p);

// A real that is safe to store in an element: non-finite becomes `fallback`.
inline double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace composergeometry
