#pragma once

#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/modelsDesign/LineItem.h"
#include "theme/AppColors.h"

#include <QRectF>

#include <array>

// The editor's side of the transformable box and of the arrow keys, as
// plain rules over the working document.
namespace composertransform {

// How far the selected element may stand outside the page on each side.
inline constexpr double kPageSlack = 50.0;
// Below this width a step moves the box but is not written into the element.
inline constexpr double kMinWidth = 50.0;
// Edges closer than this (inclusive) line up.
inline constexpr double kGuideTolerance = 1.0;

inline const QColor kGuideGrey = AppColors::color(AppColors::guide);
inline const QColor kGuideGreen = AppColors::color(AppColors::guideGreen);

// The page grown by the slack on every side.
QRectF clampingRect(double pageWidth, double pageHeight);

struct StepResult {
    bool written = false; // the element took the step
    bool moved = false;
    bool resized = false;
    int followers = 0; // multi-selected photos that moved along
};

// Writes one step of the box (its rectangle and angle) into the element.
// A free photo drags along every other photo of `page` marked as
// multi-selected: same shift and turn, same change of width, the height
// changed in the photo's own proportions.
StepResult applyStep(KvElementComposer &element, const QRectF &rect, double angle, qint64 page);

// Which of the left, top, right and bottom guides line up with an edge of
// another element of the page (free, in a layout box or a background alike).
std::array<bool, 4> alignedGuides(const KvElementComposer &selected, qint64 page);

// The guides after a step: shown at half opacity while an unrotated element
// moves or is resized, green and 2 thick where edges line up; a rotated
// element shows none.
void styleGuides(std::array<LineItem, 4> &guides, const StepResult &step, double angle,
                 const std::array<bool, 4> &aligned);
void hideGuides(std::array<LineItem, 4> &guides);
void resetGuides(std::array<LineItem, 4> &guides);

// The arrow keys: the box moves by (dx, dy) within the page's slack, its
// size kept; photos moving along stay inside the page.
QRectF moveBox(const QRectF &rect, double dx, double dy, double pageWidth, double pageHeight);
void moveFollower(KvElementComposer &photo, double dx, double dy, double pageWidth, double pageHeight);

// The selected element as its list holds it, when it is one the box works
// on: a free photo, a free text or a design element; none otherwise.
KvElementComposerPtr selectedFreeElement();

// The box of a newly selected element: its stored size, except that a free
// cropped photo shows the aspect of its crop.
QRectF boxFor(const KvElementComposer &element);

} // namespace composertransform
