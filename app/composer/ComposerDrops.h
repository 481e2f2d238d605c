#pragma once

#include "composer/ComposerMime.h"
#include "composer/models/ComposerPageModel.h"
#include "composer/models/ElmentDimension.h"
#include "composer/models/KvElementComposer.h"

#include <QPointF>

#include <functional>
#include <optional>

class QMimeData;

// What a payload dragged from the editor's panels does where it is dropped:
// on the page, on a layout photo box, or on an element's view. The rules work
// on the working document and reach the editor only through `Actions`, so a
// test drives them with a built QMimeData and records what they asked for.
namespace composerdrops {

// The text shown when a graphic layout refuses an object.
extern const QString kGraphicLayoutRefusal;

// Where the payload was released, in on-screen page pixels from the page's
// top-left corner: the cursor less the point of the dragged image it holds.
QPointF dropPoint(QPointF cursorOnPage, QPoint hotspot);

// The drop area of a background over the page: 1 left half, 2 whole page,
// 3 right half. Only "pos_first_page" 0 (always the whole page) and 3 (either
// half) compute one; any other value gives none, and the area stays as it was.
std::optional<int> checkAreaDrag(double dropLeft, double pageWidth, qint64 firstPagePosition);

// Puts a theme background on the page by drop area: a page without layout
// gets an empty one holding it as its full background; 0 or 2 set the full
// background and empty both halves, 1 and 3 empty the full one and set that
// half, keeping the other.
void applyBackground(ComposerPageModel &page, const QString &background, int area);

// The elements a drop makes; none for a frame or a shape, which only go onto
// a photo.
KvElementComposerPtr photoElement(const KvPhoto &photo, QPointF at);
KvElementComposerPtr designElement(const ItemsDetailDesign &item, QPointF at);

// What the rules ask of the editor.
struct Actions {
    std::function<void(const QString &text)> refuse; // "Azione non possibile"
    std::function<void(const KvElementComposerPtr &)> addElement; // gives identity and page, selects
    std::function<void(const LayoutOfPage &)> setLayout; // applied, then the editor's layout callback
    std::function<void(const KvElementComposerPtr &)> select; // plain re-selection
    std::function<void()> rebuildPage; // backgrounds, boxes and guides again
    std::function<void()> snapshot; // one undo step
};

enum class Outcome {
    Applied, // the page changed
    Refused, // the page stays as it was (the graphic-layout refusal told the user)
    Ignored, // nothing to do for this payload here
};

struct PageDrop {
    QPointF at; // drop point on the page
    int area = 0; // valueSelected_BG at release
};

// The page target.
Outcome dropOnPage(const composermime::Payload &payload, const PageDrop &drop, const Actions &actions);
// An empty layout photo box of the current page.
Outcome dropOnBox(const composermime::Payload &payload, const ElmentDimensionPtr &box, const Actions &actions);
// The view of a page element (free, or the photo filling a layout box).
Outcome dropOnElement(const composermime::Payload &payload, const KvElementComposerPtr &target, QPointF at,
                      const Actions &actions);

// The same, straight from what the drag carries; Ignored when it carries none
// of ours.
Outcome dropOnPage(const QMimeData &mime, const PageDrop &drop, const Actions &actions);
Outcome dropOnBox(const QMimeData &mime, const ElmentDimensionPtr &box, const Actions &actions);
Outcome dropOnElement(const QMimeData &mime, const KvElementComposerPtr &target, QPointF at, const Actions &actions);

} // namespace composerdrops
