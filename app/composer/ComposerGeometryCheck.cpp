#include "composer/ComposerGeometryCheck.h"

#include "composer/DragDropComposer.h"
#include "composer/models/LayoutOfPage.h"

#include <cmath>
#include <set>

namespace geometrycheck {

namespace {

// The room the canvas keeps around an element for its shadow and handles.
constexpr double kOutside = 16;

QString pageLabel(const ComposerPageModel &p)
{
    if (!p.page_info_desc.isEmpty())
        return p.page_info_desc;
    if (p.description && !p.description->isEmpty())
        return *p.description;
    return QStringLiteral("pag. ") + QString::number(p.index.value_or(0));
}

} // namespace

bool pageHasSize(const ComposerPageModel &page)
{
    return page.width.value_or(0) > 0 && page.height.value_or(0) > 0;
}

bool fitsPicture(double width, double height, double dpr)
{
    const double w = (width + 2 * kOutside) * dpr;
    const double h = (height + 2 * kOutside) * dpr;
    // Written so that a side that is not a number does not fit either.
    return w <= kMaxPictureSide && h <= kMaxPictureSide;
}

QStringList pagesWithBadGeometry(const QSizeF &window, double dpr)
{
    std::set<qint64> bad;
    auto check = [&](const auto &list) {
        if (!list)
            return;
        for (const auto &e : *list)
            if (e && !fitsPicture(e->width, e->height, dpr))
                bad.insert(e->indexPageContained);
    };
    check(DragDropComposer::listPhotoComposerInPage);
    check(DragDropComposer::listTextComposerInPage);
    check(DragDropComposer::listKvClipartComposerInPage);
    QStringList out;
    for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
        if (!page)
            continue;
        const qint64 index = page->index.value_or(0);
        bool fits = pageHasSize(*page) && !bad.count(index);
        // Layout boxes are in page units, drawn at the page's on-screen
        // scale: the page is never drawn larger than the window.
        if (fits && page->elements && page->elements->photos) {
            const double w = double(*page->width), h = double(*page->height);
            for (const ElmentDimensionPtr &box : *page->elements->photos)
                if (box
                    && !fitsPicture(double(box->width.value_or(0)) / w * window.width(),
                                    double(box->height.value_or(0)) / h * window.height(), dpr))
                    fits = false;
        }
        if (!fits)
            out << pageLabel(*page);
    }
    return out;
}

} // namespace geometrycheck
