/*
 * Copies a project model into separate objects. copyOf starts from a plain copy, which still
 * shares its lists with the original, and then replaces each list through copyList and a copier
 * for its items. Pages and texts have copiers that go down into their boxes, layouts and text
 * properties. Null pointers stay null at each step, so entries keep their positions.
 */
#include "composer/KvFrozenDocument.h"

#include "composer/models/LayoutOfPage.h"

namespace kvfrozendocument {

namespace {

TextPropertiesPtr copyText(const TextPropertiesPtr &text)
{
    return text ? std::make_shared<TextProperties>(*text) : nullptr;
}

ElmentDimensionPtr copyBox(const ElmentDimensionPtr &box)
{
    if (!box)
        return nullptr;
    auto out = std::make_shared<ElmentDimension>(*box);
    // The plain copy still points to the original's text properties; without this step an edit
    // there would show in the copy.
    out->textProperties = copyText(box->textProperties);
    return out;
}

ElmentDimensionList copyBoxes(const ElmentDimensionList &boxes)
{
    ElmentDimensionList out;
    out.reserve(boxes.size());
    for (const ElmentDimensionPtr &box : boxes)
        out.push_back(copyBox(box));
    return out;
}

ElmentDimensionListPtr copyBoxList(const ElmentDimensionListPtr &boxes)
{
    return boxes ? std::make_shared<ElmentDimensionList>(copyBoxes(*boxes)) : nullptr;
}

// The plain copy brings the simple fields, then the nested parts are replaced one by one. A shared
// part newly added to the page or layout model must be copied here too.
ComposerPagePtr copyPage(const ComposerPagePtr &page)
{
    if (!page)
        return nullptr;
    auto out = std::make_shared<ComposerPageModel>(*page);
    out->designs = copyBoxes(page->designs);
    if (page->elements) {
        auto layout = std::make_shared<LayoutOfPage>(*page->elements);
        layout->photos = copyBoxList(page->elements->photos);
        layout->texts = copyBoxList(page->elements->texts);
        layout->masks = copyBoxList(page->elements->masks);
        layout->designs = copyBoxList(page->elements->designs);
        out->elements = std::move(layout);
    }
    if (page->margin_cut)
        out->margin_cut = std::make_shared<MarginCut>(*page->margin_cut);
    return out;
}

std::shared_ptr<KvTextComposer> copyText(const std::shared_ptr<KvTextComposer> &text)
{
    if (!text)
        return nullptr;
    auto out = std::make_shared<KvTextComposer>(*text);
    out->textProperties = copyText(text->textProperties);
    return out;
}

// Forms without nested parts: a plain copy is a whole one.
template <class T> std::shared_ptr<T> copyPlain(const std::shared_ptr<T> &item)
{
    return item ? std::make_shared<T>(*item) : nullptr;
}

// A missing list stays null and does not become an empty one.
template <class List, class Copy> std::shared_ptr<List> copyList(const std::shared_ptr<List> &list, Copy copy)
{
    if (!list)
        return nullptr;
    auto out = std::make_shared<List>();
    out->reserve(list->size());
    for (const auto &item : *list)
        out->push_back(copy(item));
    return out;
}

} // namespace

ProjectComposerModel copyOf(const ProjectComposerModel &project)
{
    ProjectComposerModel out = project;
    // The two page lists are copied independently: a page object held by both becomes two objects.
    out.listFullPagesComposer = copyList(project.listFullPagesComposer, copyPage);
    out.listPagesComposer = copyList(project.listPagesComposer, copyPage);
    out.listPhotoComposerInPage =
        copyList(project.listPhotoComposerInPage, copyPlain<KvPhotoComposer>);
    out.listKvClipartComposerInPage =
        copyList(project.listKvClipartComposerInPage, copyPlain<KvClipartComposer>);
    // copyText is overloaded, so its bare name could not be passed as a template argument; the
    // lambda picks the overload.
    out.listTextComposerInPage = copyList(project.listTextComposerInPage,
                                          [](const KvTextComposerPtr &text) { return copyText(text); });
    out.kvPhotoList = copyList(project.kvPhotoList, copyPlain<KvPhoto>);
    return out;
}

} // namespace kvfrozendocument
