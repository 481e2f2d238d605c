/*
 * Swaps the layout of the current page while keeping the user's photos and texts, working directly
 * on the editor's shared element lists. A box and its element are tied by one identifier,
 * GuIdInComposer, and an empty one marks a free box. SetLayoutInPage works on a clone: it settles
 * the background, moves photos and then texts from old boxes to new ones in order, adds
 * placeholders, and offers boxes still empty to free photos. Only then does the page receive the
 * clone and the callback run.
 */
#include "composer/widgets/LayoutManagement.h"

#include "composer/DragDropComposer.h"
#include "utils/KvIds.h"
#include "utils/StaticClass.h"

#include <algorithm>

namespace {

// List is deduced from the first argument alone, which lets callers pass a plain lambda as the
// predicate. Elements that stay keep their order.
template <class List> void removeWhere(List &list, const std::function<bool(const typename List::value_type &)> &pred)
{
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

void clearFontSize(const TextPropertiesPtr &style)
{
    if (style)
        style->font_size.reset();
}

} // namespace

// `box` must not be null. The photo is cloned after the old element is erased, so a caller that
// replaces an element must not pass a reference into that same element. The new element goes to
// the end of the list, even when it replaces one.
void LayoutManagement::addKvPhotoInLayout(bool refresh, qint64 pageIndex, const KvPhoto &photo, QString identifier,
                                          const ElmentDimensionPtr &box, const SelectElement &select)
{
    auto &photos = *DragDropComposer::listPhotoComposerInPage;
    if (identifier.isEmpty()) {
        identifier = KvIds::uuidV1();
    } else {
        auto it = std::find_if(photos.begin(), photos.end(),
                               [&](const KvPhotoComposerPtr &e) { return e->GuIdInComposer == identifier; });
        if (it != photos.end())
            photos.erase(it);
    }
    auto element = std::make_shared<KvPhotoComposer>(photo.clone());
    element->inLayout = 1;
    element->GuIdInComposer = identifier;
    element->indexPageContained = pageIndex;
    element->width = double(box->width.value_or(0));
    element->height = double(box->height.value_or(0));
    element->top = double(box->top.value_or(0));
    element->left = double(box->left.value_or(0));
    element->isSelected = 0;
    element->isMultiSelected = 0;
    element->angle = 0.0;
    element->zindex = 0.0;
    element->opacity = 1.0;
    element->shapePath.reset();
    element->shapeID = 0;
    element->framePath.reset();
    element->frameID = 0;
    element->isBackground = 0;
    KvEffectProperties effects;
    effects.applyBorder = 0;
    effects.applyShadow = 0;
    element->kvEffectProperties = effects;
    StaticClass::GetAreaCrop(element->kvPhoto, double(box->width.value_or(0)), double(box->height.value_or(0)));
    // This ties box and photo together: the next layout change finds the photo through it, and the
    // search for empty boxes skips this one.
    box->GuIdInComposer = identifier;
    photos.push_back(element);
    if (refresh && select)
        select(element);
}

void LayoutManagement::addtextsInListText(const ElmentDimensionListPtr &boxes, qint64 pageIndex)
{
    if (!boxes)
        return;
    for (const ElmentDimensionPtr &box : *boxes) {
        // A box that already has an identifier holds a text carried over from the old layout, so
        // it gets no placeholder.
        if (!box || !box->GuIdInComposer.isEmpty())
            continue;
        auto text = std::make_shared<KvTextComposer>(KvTextComposer::placeholder);
        text->inLayout = 1;
        text->indexPageContained = pageIndex;
        text->GuIdInComposer = KvIds::uuidV1();
        text->width = double(box->width.value_or(0));
        text->height = double(box->height.value_or(0));
        text->top = double(box->top.value_or(0));
        text->left = double(box->left.value_or(0));
        if (box->textProperties) {
            // Text and box share one style object, so clearing the font size here clears it in the
            // box as well.
            text->textProperties = box->textProperties;
            clearFontSize(text->textProperties);
        }
        box->GuIdInComposer = text->GuIdInComposer;
        DragDropComposer::listTextComposerInPage->push_back(text);
    }
}

void LayoutManagement::SetLayoutInPage(const LayoutOfPage &layout, const std::function<void(bool repaint)> &done)
{
    const qint64 current = DragDropComposer::indexCurrentPage;
    const ComposerPagePtr page = DragDropComposer::listPagesComposer->at(size_t(current));
    auto fresh = std::make_shared<LayoutOfPage>(layout.clone());
    const LayoutOfPagePtr old = page->elements;
    const bool graphic = fresh->element_template_disabled.value_or(0) == 1;
    auto &photos = *DragDropComposer::listPhotoComposerInPage;
    auto &texts = *DragDropComposer::listTextComposerInPage;
    auto &cliparts = *DragDropComposer::listKvClipartComposerInPage;

    // A graphic layout brings its own background, kept only if it contains "https" in any case;
    // otherwise the "#no_background" marker replaces it. The side backgrounds are blanked and the
    // page's cliparts removed.
    if (graphic) {
        const QString bg = fresh->element_background.value_or(QString());
        if (bg.isEmpty() || !bg.toLower().contains(QLatin1String("https")))
            fresh->element_background = QStringLiteral("#no_background");
        fresh->element_background_sx = QString();
        fresh->element_background_dx = QString();
        removeWhere(cliparts, [&](const KvClipartComposerPtr &e) { return e->indexPageContained == current; });
    } else if (old) {
        // Otherwise the page keeps the background it had. Each of the three values is carried over
        // on its own, so one the old layout never set stays as the new layout defines it.
        if (old->element_background)
            fresh->element_background = old->element_background;
        if (old->element_background_sx)
            fresh->element_background_sx = old->element_background_sx;
        if (old->element_background_dx)
            fresh->element_background_dx = old->element_background_dx;
    }

    const size_t newPhotoBoxes = fresh->photos ? fresh->photos->size() : 0;
    if (old && old->photos) {
        // k counts the filled old boxes, not their positions. With old boxes A, empty, C and two
        // new boxes, A goes to box 0 and C to box 1; with one new box, C is removed. A box whose
        // photo is no longer listed still uses up its number.
        size_t k = 0;
        for (const ElmentDimensionPtr &box : *old->photos) {
            if (!box || box->GuIdInComposer.isEmpty())
                continue;
            auto it = std::find_if(photos.begin(), photos.end(), [&](const KvPhotoComposerPtr &e) {
                return e->GuIdInComposer == box->GuIdInComposer;
            });
            if (k < newPhotoBoxes) {
                if (it != photos.end()) {
                    // Copied first, because the erase may destroy the element that owns the photo.
                    const KvPhoto photo = (*it)->kvPhoto;
                    photos.erase(it);
                    addKvPhotoInLayout(false, current, photo, QString(), fresh->photos->at(k));
                }
            } else if (it != photos.end()) {
                photos.erase(it);
            }
            ++k;
        }
    }

    const size_t newTextBoxes = fresh->texts ? fresh->texts->size() : 0;
    if (old && old->texts) {
        size_t k = 0;
        for (const ElmentDimensionPtr &box : *old->texts) {
            if (!box || box->GuIdInComposer.isEmpty())
                continue;
            if (k < newTextBoxes) {
                const ElmentDimensionPtr &target = fresh->texts->at(k);
                // Unlike photos, texts stay the same elements and keep their identifier; only
                // geometry and style change.
                target->GuIdInComposer = box->GuIdInComposer;
                auto it = std::find_if(texts.begin(), texts.end(), [&](const KvTextComposerPtr &e) {
                    return e->GuIdInComposer == box->GuIdInComposer;
                });
                if (it != texts.end()) {
                    KvTextComposer &text = **it;
                    text.top = double(target->top.value_or(0));
                    text.left = double(target->left.value_or(0));
                    text.width = double(target->width.value_or(0));
                    text.height = double(target->height.value_or(0));
                    // Without a style in the new box the text keeps its own, but the font size is
                    // cleared either way.
                    if (target->textProperties)
                        text.textProperties = target->textProperties;
                    clearFontSize(text.textProperties);
                }
            }
            ++k;
        }
    }

    addtextsInListText(fresh->texts, current);

    if (!fresh->texts)
        fresh->texts = std::make_shared<ElmentDimensionList>();
    // Drops each text of this page that no new box refers to, whatever its inLayout value. That
    // covers texts beyond the last new box; other pages are left alone.
    removeWhere(texts, [&](const KvTextComposerPtr &e) {
        if (e->indexPageContained != current)
            return false;
        return std::none_of(fresh->texts->begin(), fresh->texts->end(),
                            [&](const ElmentDimensionPtr &b) { return b && b->GuIdInComposer == e->GuIdInComposer; });
    });

    bool repaint = false;
    if (fresh->photos && !fresh->photos->empty()) {
        // Collected before any placement, since placing a photo erases from and appends to the
        // list being read. With three free photos and two empty boxes, the first two are placed
        // and the third stays free.
        std::vector<KvPhotoComposerPtr> free;
        for (const KvPhotoComposerPtr &e : photos)
            if (e->indexPageContained == current && e->inLayout == 0 && e->isBackground != 1)
                free.push_back(e);
        size_t next = 0;
        for (const ElmentDimensionPtr &box : *fresh->photos) {
            if (next >= free.size())
                break;
            if (!box || !box->GuIdInComposer.isEmpty())
                continue;
            const KvPhotoComposerPtr element = free[next++];
            photos.erase(std::find(photos.begin(), photos.end(), element));
            addKvPhotoInLayout(false, current, element->kvPhoto, QString(), box);
            repaint = true;
        }
    }

    if (graphic) {
        // Runs after the empty boxes were filled, so only photos that found no place are lost.
        removeWhere(photos,
                    [&](const KvPhotoComposerPtr &e) { return e->indexPageContained == current && e->inLayout == 0; });
        repaint = true;
    }

    // Assigned before the callback, so that `done` already sees the new layout on the page.
    page->elements = fresh;
    if (done)
        done(repaint);
}
