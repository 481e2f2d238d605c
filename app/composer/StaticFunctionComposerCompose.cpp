#include "composer/StaticFunctionComposer.h"

#include "composer/DragDropComposer.h"
#include "composer/widgets/LayoutManagement.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"

#include <QDebug>
#include <QRandomGenerator>

#include <cmath>
#include <set>

namespace {

StaticFunctionComposer::RandomSource &randomSource()
{
    static StaticFunctionComposer::RandomSource source;
    return source;
}

qint64 randomBelow(qint64 bound)
{
    if (randomSource())
        return randomSource()(bound);
    return qint64(QRandomGenerator::global()->bounded(quint64(bound)));
}

qint64 boxCount(const LayoutOfPage &layout)
{
    return layout.photos ? qint64(layout.photos->size()) : 0;
}

bool isClassic(const LayoutOfPage &layout)
{
    return layout.element_template_disabled.value_or(0) == 0;
}

bool isEmptyBox(const ElmentDimensionPtr &box)
{
    return box && box->GuIdInComposer.isEmpty();
}

} // namespace

void StaticFunctionComposer::setRandomSource(RandomSource source)
{
    randomSource() = std::move(source);
}

bool StaticFunctionComposer::_isEmptyPages(const ComposerPageModel &page)
{
    if (page.index) {
        const auto &photos = *DragDropComposer::listPhotoComposerInPage;
        if (std::any_of(photos.begin(), photos.end(),
                        [&](const KvPhotoComposerPtr &e) { return e->indexPageContained == *page.index; }))
            return false;
    }
    if (!page.elements)
        return true;
    const bool noPhotos = !page.elements->photos || page.elements->photos->empty();
    const bool noTexts = !page.elements->texts || page.elements->texts->empty();
    return noPhotos && noTexts;
}

QCoro::Task<std::vector<LayoutOfPage>>
StaticFunctionComposer::_layoutSequenceManagement(std::vector<LayoutOfPage> layouts, qint64 q, qint64 r)
{
    std::vector<LayoutOfPage> out;
    try {
        std::set<qint64> counts;
        for (const LayoutOfPage &l : layouts)
            if (boxCount(l) > 0)
                counts.insert(boxCount(l));
        auto known = [&](qint64 n) { return counts.count(n) > 0; };
        qint64 previous = 0;
        const qint64 turns = r;
        for (qint64 turn = 0; turn < turns; ++turn) {
            const double quotient = double(q) / double(r);
            const double x = quotient < 1 ? 1.0 : quotient;
            qint64 n = qint64(std::round(x));
            if (n >= 2 && r >= 3) {
                n = n + randomBelow(3) - 1;
                if (n == previous)
                    n = n + randomBelow(3) - 1;
                if (!known(n) && n > 2) {
                    n += quotient > 4 ? 1 : -1;
                    if (!known(n)) {
                        n += quotient > 6 ? 1 : -1;
                        if (!known(n) && n > 2)
                            n -= 1;
                    }
                }
                previous = n;
            }
            std::vector<const LayoutOfPage *> candidates;
            for (const LayoutOfPage &l : layouts)
                if (boxCount(l) == n)
                    candidates.push_back(&l);
            const LayoutOfPage &chosen =
                candidates.empty() ? layouts.at(0) : *candidates.at(size_t(randomBelow(qint64(candidates.size()))));
            out.push_back(chosen.clone());
            r -= 1;
            q -= boxCount(chosen);
        }
    } catch (...) {
        qWarning().noquote() << "_layoutSequenceManagement:" << kvCurrentErrorText();
    }
    co_return out;
}

QCoro::Task<> StaticFunctionComposer::selfComposition(std::vector<KvPhotoPtr> photos, std::vector<LayoutOfPage> layouts)
{
    try {
        std::vector<LayoutOfPage> allowed;
        for (const LayoutOfPage &l : layouts)
            if (isClassic(l))
                allowed.push_back(l);

        std::set<QString> placed;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            placed.insert(e->kvPhoto.Photo_Guid);
        std::vector<KvPhotoPtr> unplaced;
        for (const KvPhotoPtr &p : photos)
            if (p && !placed.count(p->Photo_Guid))
                unplaced.push_back(p);
        if (unplaced.empty())
            co_return;

        // The list object may be replaced while we wait; hold the one we work on.
        const ComposerPageListPtr pages = DragDropComposer::listPagesComposer;
        for (const ComposerPagePtr &page : *pages)
            if (page->page_type == KvPageType::Inner && _isEmptyPages(*page))
                page->elements = std::make_shared<LayoutOfPage>(allowed.at(0).clone());

        qint64 freeBoxes = 0;
        qint64 freePages = 0;
        for (const ComposerPagePtr &page : *pages) {
            if (page->page_type != KvPageType::Inner || !page->elements || !page->elements->photos)
                continue;
            const auto &boxes = *page->elements->photos;
            const qint64 filled = std::count_if(boxes.begin(), boxes.end(), [](const ElmentDimensionPtr &b) {
                return b && !b->GuIdInComposer.isEmpty();
            });
            if (filled > 0) {
                freeBoxes += std::count_if(boxes.begin(), boxes.end(), isEmptyBox);
                continue;
            }
            if (page->elements->texts) {
                auto &texts = *DragDropComposer::listTextComposerInPage;
                for (const ElmentDimensionPtr &box : *page->elements->texts) {
                    if (!box)
                        continue;
                    auto it = std::find_if(texts.begin(), texts.end(), [&](const KvTextComposerPtr &t) {
                        return t->GuIdInComposer == box->GuIdInComposer;
                    });
                    if (it != texts.end())
                        texts.erase(it);
                }
            }
            freePages += 1;
            page->elements.reset();
        }

        const std::vector<LayoutOfPage> sequence =
            co_await _layoutSequenceManagement(allowed, qint64(unplaced.size()) - freeBoxes, freePages);

        size_t j = 0;
        size_t u = 0;
        for (const ComposerPagePtr &page : *pages) {
            if (page->page_type == KvPageType::Inner && _isEmptyPages(*page)) {
                if (j >= sequence.size())
                    j = 0;
                page->elements = std::make_shared<LayoutOfPage>(sequence.at(j).clone());
                if (page->elements->texts && !page->elements->texts->empty())
                    LayoutManagement::addtextsInListText(page->elements->texts, page->index.value());
                ++j;
            }
            if (page->page_type == KvPageType::Inner && page->elements && page->elements->photos) {
                for (const ElmentDimensionPtr &box : *page->elements->photos) {
                    if (u < unplaced.size() && isEmptyBox(box)) {
                        const qint64 pageIndex = page->index.value_or(0);
                        LayoutManagement::addKvPhotoInLayout(false, pageIndex, *unplaced[u], QString(), box);
                        ++u;
                        DragDropComposer::indexCurrentPage = pageIndex;
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "selfComposition:" << kvErrorText(e);
    } catch (...) {
        qWarning().noquote() << "selfComposition: failed";
    }
}

void StaticFunctionComposer::_recalculateElement(ElmentDimension &box, double factor)
{
    auto scale = [factor](std::optional<qint64> &v) { v = qint64(std::round(double(v.value_or(0)) * factor)); };
    scale(box.top);
    scale(box.left);
    scale(box.width);
    scale(box.height);
}

void StaticFunctionComposer::_recalculateElement(KvElementComposer &element, double factor)
{
    if (!dynamic_cast<KvPhotoComposer *>(&element) || element.inLayout != 1)
        return;
    element.top *= factor;
    element.left *= factor;
    element.width *= factor;
    element.height *= factor;
}

QCoro::Task<bool> StaticFunctionComposer::chageProductComposer(ComposerPageList &newPages, ComposerPageList oldPages)
{
    try {
        double factor = 0.0;
        qint64 cut = 0;
        for (const ComposerPagePtr &page : newPages) {
            const qint64 i = page->index.value_or(-1);
            if (i >= 0 && i < qint64(oldPages.size())) {
                const ComposerPagePtr &old = oldPages.at(size_t(i));
                if (old->page_type == KvPageType::Inner && page->page_type == KvPageType::Inner) {
                    factor = double(page->width.value_or(1)) / double(old->width.value_or(1));
                    if (old->elements) {
                        for (const ElmentDimensionListPtr &list : {old->elements->photos, old->elements->texts,
                                                                   old->elements->designs, old->elements->masks})
                            if (list)
                                for (const ElmentDimensionPtr &box : *list)
                                    if (box)
                                        _recalculateElement(*box, factor);
                    }
                    page->elements = old->elements;
                }
            } else if (cut == 0) {
                cut = i;
            }
        }
        if (cut > 5) {
            ComposerPageList kept;
            for (const ComposerPagePtr &page : newPages)
                if (page->index.value() < cut)
                    kept.push_back(page);
            newPages = std::move(kept);
        }
        // Without a pair of inner pages there is no factor: boxed photos keep
        // their geometry rather than collapsing to nothing.
        if (factor != 0.0)
            for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
                _recalculateElement(*e, factor);
        co_return true;
    } catch (...) {
        const QString error = kvCurrentErrorText();
        KvDataLog::start(KvDataLog::CodeLogError_ChangeProduct,
                         QStringLiteral("Eccezione durante il travaso di sati tra le pagine - Error: ") + error
                             + QStringLiteral(" - stk: "),
                         QStringLiteral("StaticFunctionComposer"), QStringLiteral("chageProductComposer"));
    }
    co_return false;
}

namespace {

struct Size2 {
    double w = 0;
    double h = 0;
};

Size2 onScreen(const ComposerPageModel &page, double areaW, double areaH)
{
    const double W = double(page.width.value_or(1));
    const double H = double(page.height.value_or(1));
    const double scale = std::min(areaW / W, areaH / H);
    return {W * scale * 0.95, H * scale * 0.95};
}

Size2 savedSize(const ComposerPageModel &page)
{
    return {double(page.width.value_or(0)) / page.w_rapp_page_orig_tmb,
            double(page.height.value_or(0)) / page.h_rapp_page_orig_tmb};
}

bool usable(double v)
{
    return std::isfinite(v) && v > 0.0;
}

bool usable(const Size2 &s)
{
    return usable(s.w) && usable(s.h);
}

// The geometry of the box of `kind` on the editor's page `index` that holds
// `id`; none when that page has no such boxes.
std::optional<std::array<double, 4>> boxOf(qint64 index, const QString &id, bool texts)
{
    const auto &pages = *DragDropComposer::listPagesComposer;
    if (index < 0 || index >= qint64(pages.size()))
        return std::nullopt;
    const LayoutOfPagePtr &layout = pages.at(size_t(index))->elements;
    const ElmentDimensionListPtr list = layout ? (texts ? layout->texts : layout->photos) : nullptr;
    if (!list || list->empty())
        return std::nullopt;
    for (const ElmentDimensionPtr &box : *list)
        if (box && box->GuIdInComposer == id)
            return std::array<double, 4>{double(box->top.value_or(0)), double(box->left.value_or(0)),
                                         double(box->width.value_or(0)), double(box->height.value_or(0))};
    return std::array<double, 4>{0, 0, 0, 0};
}

// The styles of a layout's boxes scaled by `factor`, each record once.
void scaleBoxStyles(const LayoutOfPage *layout, double factor, std::set<const TextProperties *> &scaled)
{
    if (!layout)
        return;
    for (const ElmentDimensionListPtr &list : {layout->photos, layout->texts, layout->masks, layout->designs})
        if (list)
            for (const ElmentDimensionPtr &box : *list)
                if (box && box->textProperties && scaled.insert(box->textProperties.get()).second)
                    DragDropComposer::scaleTextSize(*box->textProperties, factor);
}

// What an element holds in on-screen pixels of its page, scaled by the
// page's factors: a free element's geometry, and for every element its border
// width (a border is drawn in on-screen pixels, in a layout box too).
void scaleOnScreenMeasures(KvElementComposer &e, std::pair<double, double> factors, bool geometry)
{
    const auto [fx, fy] = factors;
    if (fx == 1.0 && fy == 1.0)
        return;
    if (geometry) {
        e.width *= fx;
        e.left *= fx;
        e.height *= fy;
        e.top *= fy;
    }
    if (e.kvEffectProperties && e.kvEffectProperties->borderWidth)
        *e.kvEffectProperties->borderWidth *= std::sqrt(fx * fy);
}

// Free elements are held in on-screen pixels of their page, and a page's
// ratios tell the size it was shown at when they were placed. Each page's
// free elements are scaled from that size to the size the page has in the
// area now, with every measure drawn in on-screen pixels (text sizes, border
// widths; in layout boxes too), and the page's ratios then describe the
// present size, so every
// reader of the project (the next opening, the cart, the lab) converts them
// back to page units alike. `earlier` gives the size for a page whose
// ratios tell nothing (none: its elements stay as they are).
void fitFreeElements(double areaW, double areaH, const std::function<Size2(size_t position)> &earlier)
{
    const ComposerPageList &pages = *DragDropComposer::listPagesComposer;
    std::vector<std::pair<double, double>> factors(pages.size(), {1.0, 1.0});
    for (size_t i = 0; i < pages.size(); ++i) {
        ComposerPageModel *page = pages[i].get();
        if (!page)
            continue;
        const Size2 now = onScreen(*page, areaW, areaH);
        if (!usable(now))
            continue;
        Size2 before = savedSize(*page);
        if (!usable(before) && earlier)
            before = earlier(i);
        if (usable(before))
            factors[i] = {now.w / before.w, now.h / before.h};
        page->w_rapp_page_orig_tmb = double(page->width.value_or(1)) / now.w;
        page->h_rapp_page_orig_tmb = double(page->height.value_or(1)) / now.h;
    }
    // A text placed in a layout box shares the box's style record: each
    // record is scaled once.
    std::set<const TextProperties *> scaled;
    auto factorOf = [&](const KvElementComposer &e) {
        if (e.indexPageContained < 0 || e.indexPageContained >= qint64(factors.size()))
            return std::pair<double, double>{1.0, 1.0};
        return factors[size_t(e.indexPageContained)];
    };
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (e)
            scaleOnScreenMeasures(*e, factorOf(*e), e->inLayout == 0);
    for (const KvClipartComposerPtr &e : *DragDropComposer::listKvClipartComposerInPage)
        if (e)
            scaleOnScreenMeasures(*e, factorOf(*e), true);
    for (const KvTextComposerPtr &e : *DragDropComposer::listTextComposerInPage) {
        if (!e)
            continue;
        const auto [fx, fy] = factorOf(*e);
        scaleOnScreenMeasures(*e, {fx, fy}, e->inLayout == 0);
        // A text's size is in on-screen pixels whether it is free or in a
        // layout box (whose box alone is in page units): drawn in proportion
        // to its page, its glyphs keep their share of the page.
        if (e->textProperties && scaled.insert(e->textProperties.get()).second)
            DragDropComposer::scaleTextSize(*e->textProperties, std::sqrt(fx * fy));
    }
    // A layout box's style is the one a text typed into the box takes: its
    // size is in on-screen pixels as the text's is, and scales alike.
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i])
            scaleBoxStyles(pages[i]->elements.get(), std::sqrt(factors[i].first * factors[i].second), scaled);
}

} // namespace

void StaticFunctionComposer::fitFreeElementsToArea(double areaWidth, double areaHeight)
{
    fitFreeElements(areaWidth, areaHeight, {});
}

void StaticFunctionComposer::changeRatioElements(ProjectComposerModel &project, double areaW, double areaH)
{
    const auto &saved = *project.listPagesComposer;
    const auto &editor = *DragDropComposer::listPagesComposer;
    if (saved.empty() || project.need_change_ratio.value_or(0) == 0 || editor.empty())
        return;
    const Size2 coverNow = onScreen(*editor[0], areaW, areaH);
    const Size2 innerNow = editor.size() >= 4 ? onScreen(*editor[1], areaW, areaH) : Size2{};
    const double CW = double(editor[0]->width.value_or(1));
    const double CH = double(editor[0]->height.value_or(1));
    const double IW = editor.size() > 1 ? double(editor[1]->width.value_or(1)) : 0.0;
    const double IH = editor.size() > 1 ? double(editor[1]->height.value_or(1)) : 0.0;
    const Size2 coverSaved = savedSize(*saved[0]);
    const Size2 innerSaved = saved.size() >= 4 ? savedSize(*saved[1]) : Size2{};
    // The cover's scale must be defined; without it nothing is touched.
    if (!usable(coverSaved) || !usable(coverNow))
        return;

    for (const ComposerPagePtr &page : saved) {
        if (page->index.value_or(0) == 0) {
            page->w_rapp_page_orig_tmb = CW / coverNow.w;
            page->h_rapp_page_orig_tmb = CH / coverNow.h;
        } else if (usable(innerNow)) {
            page->w_rapp_page_orig_tmb = IW / innerNow.w;
            page->h_rapp_page_orig_tmb = IH / innerNow.h;
        }
    }
    // A page of the editor knows the size its own elements were placed at;
    // one that does not takes the project's cover or inner size. Inner pages
    // of short projects (or pages never shown) have neither: their free
    // elements keep their geometry.
    fitFreeElements(areaW, areaH, [&](size_t position) {
        return position < 1 ? coverSaved : (usable(innerSaved) && usable(innerNow) ? innerSaved : Size2{});
    });
    auto place = [](KvElementComposer &e, bool texts) {
        if (const auto box = boxOf(e.indexPageContained, e.GuIdInComposer, texts)) {
            e.top = (*box)[0];
            e.left = (*box)[1];
            e.width = (*box)[2];
            e.height = (*box)[3];
        }
    };
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (e->inLayout != 0)
            place(*e, false);
    for (const KvTextComposerPtr &e : *DragDropComposer::listTextComposerInPage)
        if (e->inLayout != 0)
            place(*e, true);
    project.need_change_ratio = 0;
}
