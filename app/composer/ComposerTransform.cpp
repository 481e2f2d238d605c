/*
 * Turns steps of the selection box and of the arrow keys into positions and sizes of elements in
 * DragDropComposer's working lists. A box step goes through applyStep, whose StepResult joins the
 * flags from alignedGuides in styleGuides to set the look of the four guide lines. Some functions
 * only compute a rectangle, while applyStep and moveFollower write into elements. The code keeps
 * no state of its own and reads the working lists directly, so these must be non-null.
 */
#include "composer/ComposerTransform.h"

#include "composer/DragDropComposer.h"

#include <cmath>

namespace composertransform {

namespace {

bool near(double a, double b)
{
    return std::abs(a - b) <= kGuideTolerance;
}

// Keeps the upper bound when the element is too big to fit.
double clampTo(double v, double lower, double upper)
{
    // The order of min and max matters: with bounds 0 and -30 the max gives at least 0 and the min
    // then settles on -30. std::clamp would be undefined with such bounds.
    return std::min(std::max(v, lower), upper);
}

template <class List> KvElementComposerPtr findByGuid(const List &list, const QString &guid)
{
    for (const auto &e : *list)
        if (e && e->GuIdInComposer == guid)
            return e;
    return {};
}

} // namespace

KvElementComposerPtr selectedFreeElement()
{
    // The selection is looked up again by its identity, so the caller gets the object its list
    // holds, or null once the list has no such entry.
    const KvElementComposerPtr sel = DragDropComposer::selectedElementComposer;
    if (!sel)
        return {};
    if (std::dynamic_pointer_cast<KvPhotoComposer>(sel))
        return sel->inLayout == 1 ? KvElementComposerPtr()
                                  : findByGuid(DragDropComposer::listPhotoComposerInPage, sel->GuIdInComposer);
    if (std::dynamic_pointer_cast<KvTextComposer>(sel))
        return sel->inLayout == 1 ? KvElementComposerPtr()
                                  : findByGuid(DragDropComposer::listTextComposerInPage, sel->GuIdInComposer);
    if (std::dynamic_pointer_cast<KvClipartComposer>(sel))
        return findByGuid(DragDropComposer::listKvClipartComposerInPage, sel->GuIdInComposer);
    return {};
}

QRectF clampingRect(double pageWidth, double pageHeight)
{
    return QRectF(QPointF(-kPageSlack, -kPageSlack), QPointF(pageWidth + kPageSlack, pageHeight + kPageSlack));
}

StepResult applyStep(KvElementComposer &element, const QRectF &rect, double angle, qint64 page)
{
    StepResult out;
    const double left = rect.left();
    const double top = rect.top();
    const double width = rect.right() - rect.left();
    const double height = rect.bottom() - rect.top();
    // Written as a negation so that a NaN width is refused too. Element and followers then stay
    // untouched, position and angle included.
    if (!(width >= kMinWidth))
        return out;
    const bool freePhoto = element.inLayout == 0 && dynamic_cast<const KvPhotoComposer *>(&element) != nullptr;
    if (freePhoto) {
        // The differences need the element's old values, so the followers are handled before its
        // fields are overwritten below.
        const double dLeft = left - element.left;
        const double dTop = top - element.top;
        const double dWidth = width - element.width;
        const double dAngle = angle - element.angle;
        for (const KvPhotoComposerPtr &other : *DragDropComposer::listPhotoComposerInPage) {
            if (!other || other.get() == &element || other->indexPageContained != page || other->isMultiSelected != 1
                || other->GuIdInComposer == element.GuIdInComposer)
                continue;
            other->left += dLeft;
            other->top += dTop;
            // A follower without a proportion (no width or height) keeps its height.
            if (other->width > 0 && other->height > 0)
                other->height += dWidth / (other->width / other->height);
            // Comes after the height, which needs the old proportion: a 200 by 100 follower with
            // dWidth 20 gets height 100 + 20 / 2 = 110, then width 220.
            other->width += dWidth;
            other->angle += dAngle;
            ++out.followers;
        }
    }
    out.moved = top != element.top || left != element.left;
    out.resized = width != element.width || height != element.height;
    element.top = top;
    element.left = left;
    element.width = width;
    element.height = height;
    element.angle = angle;
    out.written = true;
    return out;
}

std::array<bool, 4> alignedGuides(const KvElementComposer &s, qint64 page)
{
    std::array<bool, 4> on{false, false, false, false};
    const double sLeft = s.left, sTop = s.top, sRight = s.left + s.width, sBottom = s.top + s.height;
    auto visit = [&](const KvElementComposer &o) {
        if (o.indexPageContained != page || o.GuIdInComposer == s.GuIdInComposer)
            return;
        const double oLeft = o.left, oRight = o.left + o.width, oTop = o.top, oBottom = o.top + o.height;
        // Each side is tested against both parallel edges of the other element, so touching
        // neighbours count: an element at left 100 with width 200 turns on the left guide of one
        // at left 300.
        on[0] = on[0] || near(oLeft, sLeft) || near(oRight, sLeft);
        on[1] = on[1] || near(oTop, sTop) || near(oBottom, sTop);
        on[2] = on[2] || near(oLeft, sRight) || near(oRight, sRight);
        on[3] = on[3] || near(oTop, sBottom) || near(oBottom, sBottom);
    };
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (e)
            visit(*e);
    for (const KvClipartComposerPtr &e : *DragDropComposer::listKvClipartComposerInPage)
        if (e)
            visit(*e);
    for (const KvTextComposerPtr &e : *DragDropComposer::listTextComposerInPage)
        if (e)
            visit(*e);
    return on;
}

void styleGuides(std::array<LineItem, 4> &guides, const StepResult &step, double angle,
                 const std::array<bool, 4> &aligned)
{
    // The flags from alignedGuides come from unrotated edges, which do not fit a turned element.
    // Hiding changes only the opacity.
    if (angle != 0) {
        hideGuides(guides);
        return;
    }
    const double opacity = (step.moved || step.resized) ? 0.5 : 0.0;
    for (size_t i = 0; i < guides.size(); ++i) {
        guides[i].opacity = opacity;
        guides[i].borderWidth = aligned[i] ? 2 : 1;
        guides[i].color = aligned[i] ? kGuideGreen : kGuideGrey;
    }
}

void hideGuides(std::array<LineItem, 4> &guides)
{
    for (LineItem &g : guides)
        g.opacity = 0;
}

void resetGuides(std::array<LineItem, 4> &guides)
{
    for (LineItem &g : guides) {
        g.opacity = 0;
        g.borderWidth = 1;
        g.color = kGuideGrey;
    }
}

QRectF moveBox(const QRectF &rect, double dx, double dy, double pageWidth, double pageHeight)
{
    // The upper bound subtracts the box's size so that its far edge stops at the slack: on a page
    // 1000 wide, a box 200 wide has its left between -50 and 850.
    const double left = clampTo(rect.left() + dx, -kPageSlack, pageWidth + kPageSlack - rect.width());
    const double top = clampTo(rect.top() + dy, -kPageSlack, pageHeight + kPageSlack - rect.height());
    return QRectF(QPointF(left, top), rect.size());
}

void moveFollower(KvElementComposer &photo, double dx, double dy, double pageWidth, double pageHeight)
{
    photo.left = clampTo(photo.left + dx, 0, pageWidth - photo.width);
    photo.top = clampTo(photo.top + dy, 0, pageHeight - photo.height);
}

QRectF boxFor(const KvElementComposer &e)
{
    const double w = e.width;
    double h = e.height;
    if (const auto *photo = dynamic_cast<const KvPhotoComposer *>(&e);
        photo && e.inLayout == 0 && photo->kvPhoto.AreaCrop) {
        const KvPhoto &p = photo->kvPhoto;
        // Cropped width over cropped height: a 400 by 300 thumbnail with a crop of width 0.5 and
        // height 1 gives 200 / 300, so an element 100 wide gets height 150.
        const double r =
            (double(p.WidthPhoto_TMB) * p.AreaCrop->width) / (double(p.HeightPhoto_TMB) * p.AreaCrop->height);
        // A crop or thumbnail without size has no aspect: the stored height stays.
        if (std::isfinite(r) && r > 0)
            h = w / r;
    }
    return QRectF(e.left, e.top, w, h);
}

} // namespace composertransform
