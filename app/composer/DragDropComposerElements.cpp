// The element stack of the current page, element insertion, the page
// queries and the rules the element views are drawn by.
#include "composer/DragDropComposer.h"

#include "composer/models/LayoutOfPage.h"
#include "config/ConstantsKv.h"
#include "theme/HexColor.h"
#include "theme/KvFonts.h"
#include "utils/KvIds.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A null entry answers false here, so callers may pass list entries unchecked.
template <class List> bool onPage(const List &e, qint64 page)
{
    return e && e->indexPageContained == page;
}

// The geometry comes from the extracted copy and not from the element itself: a free, cropped
// photo is listed with the height its crop gives, while the element keeps its stored one.
KvPositioned positioned(const KvElementComposerPtr &element)
{
    const KvElementComposer g = DragDropComposer::_extract_data_KvElementComposer(*element);
    KvPositioned p;
    p.element = element;
    p.left = g.left;
    p.top = g.top;
    p.width = g.width;
    p.height = g.height;
    p.zIndex = g.zindex;
    // isEmpty carries the selection mark, so isSelected must be settled before this runs, as
    // buildElementStack does.
    p.isEmpty = element->isSelected == 1;
    return p;
}

// Elements are matched by identifier and not by pointer, so a copy of an element still selects the
// one in the list.
bool sameGuid(const KvElementComposerPtr &selected, const KvElementComposer &e)
{
    return selected && selected->GuIdInComposer == e.GuIdInComposer;
}

} // namespace

// Gives a null page when the list is missing or the index lies outside it, so callers test the
// result before use.
ComposerPagePtr DragDropComposer::currentPage()
{
    const ComposerPageListPtr pages = listPagesComposer;
    if (!pages || indexCurrentPage < 0 || indexCurrentPage >= qint64(pages->size()))
        return {};
    return pages->at(size_t(indexCurrentPage));
}

// The result is in drawing order: photos by zIndex, then designs, then texts, the last two in list
// order. Background photos are left out, as are photos and texts with inLayout set. The isSelected
// marks are rewritten on the way.
KvElementStack DragDropComposer::buildElementStack(const KvElementComposerPtr &selected)
{
    // The first build only shows the document and reports no change. Each later one calls
    // documentChanged, even when nothing but the selection differs.
    if (isFirstRepaintDone)
        documentChanged();
    isFirstRepaintDone = true;
    const qint64 page = indexCurrentPage;
    const bool selectedIsPhoto = bool(std::dynamic_pointer_cast<KvPhotoComposer>(selected));
    const bool selectedIsDesign = bool(std::dynamic_pointer_cast<KvClipartComposer>(selected));
    const bool selectedIsText = bool(std::dynamic_pointer_cast<KvTextComposer>(selected));

    KvElementStack photos;
    for (const KvPhotoComposerPtr &e : *listPhotoComposerInPage) {
        if (!e)
            continue;
        // Cleared before the page test, so that an element of another page does not keep an old
        // mark.
        e->isSelected = 0;
        if (!onPage(e, page) || e->isBackground != 0)
            continue;
        // Marked before the inLayout test: a photo of the layout becomes selected too, though it
        // does not enter the stack.
        if (selectedIsPhoto && sameGuid(selected, *e))
            e->isSelected = 1;
        if (e->inLayout == 0)
            photos.push_back(positioned(e));
    }
    // Sorted before designs and texts are added, so their zIndex cannot move them below a photo.
    // The stable sort keeps list order among equals: photos A, B, C with zIndex 2, 1, 1 come out
    // as B, C, A.
    std::stable_sort(photos.begin(), photos.end(),
                     [](const KvPositioned &a, const KvPositioned &b) { return a.zIndex < b.zIndex; });

    KvElementStack stack = std::move(photos);
    for (const KvClipartComposerPtr &e : *listKvClipartComposerInPage) {
        if (!e)
            continue;
        e->isSelected = 0;
        // Unlike photos and texts, designs are listed whatever their inLayout says.
        if (!onPage(e, page))
            continue;
        if (selectedIsDesign && sameGuid(selected, *e))
            e->isSelected = 1;
        stack.push_back(positioned(e));
    }
    for (const KvTextComposerPtr &e : *listTextComposerInPage) {
        if (!e)
            continue;
        e->isSelected = 0;
        if (!onPage(e, page))
            continue;
        if (selectedIsText && sameGuid(selected, *e))
            e->isSelected = 1;
        if (e->inLayout == 0)
            stack.push_back(positioned(e));
    }
    return stack;
}

void DragDropComposer::repaintElementsInPage(const KvElementComposerPtr &selected, StackCallback callback,
                                             bool saveListUndoRedo)
{
    // Built even without a callback, because the build also updates the selection marks and
    // reports the change.
    KvElementStack stack = buildElementStack(selected);
    if (!callback)
        return;
    // The callback runs from the event loop, after the caller has returned. Positions are those of
    // this moment, but the elements are shared, so later edits to them are visible to the
    // callback.
    QTimer::singleShot(0, [stack = std::move(stack), callback = std::move(callback), saveListUndoRedo] {
        callback(stack, saveListUndoRedo);
    });
}

// The element's real type chooses the list. The object itself is stored and altered, not a copy,
// and gets a new identifier on each call. A null element or another type changes nothing and the
// callback is not called.
void DragDropComposer::addElementInPage(qint64 pageIndex, qint64 position, const KvElementComposerPtr &element,
                                        StackCallback callback, bool invokeRepaintElementsInPage)
{
    // The position counts through the whole list, which holds the elements of all pages. In a list
    // of 3, positions 0 to 3 insert there; -1 or 4 appends.
    auto insert = [position](auto &list, const auto &e) {
        if (position >= 0 && position <= qint64(list.size()))
            list.insert(list.begin() + position, e);
        else
            list.push_back(e);
    };
    if (auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        photo->indexPageContained = pageIndex;
        photo->GuIdInComposer = KvIds::uuidV1();
        // Makes the photo a free one; otherwise buildElementStack would leave it out.
        photo->inLayout = 0;
        // A photo lacking either side gets width 90 and the thumbnail's aspect: a thumbnail of 180
        // by 120 has factor 2, hence height 60.
        if (photo->width <= 0 || photo->height <= 0) {
            photo->width = 90;
            const double tw = double(photo->kvPhoto.WidthPhoto_TMB);
            const double th = double(photo->kvPhoto.HeightPhoto_TMB);
            // A thumbnail without size gives a square rather than an infinite height.
            photo->height = (tw > 0 && th > 0) ? th / (tw / 90.0) : 90.0;
        }
        insert(*listPhotoComposerInPage, photo);
    } else if (auto text = std::dynamic_pointer_cast<KvTextComposer>(element)) {
        text->indexPageContained = pageIndex;
        text->GuIdInComposer = KvIds::uuidV1();
        // The default box brings its own position; a text that already has a size keeps its place.
        if (text->width <= 0 || text->height <= 0) {
            text->width = 150;
            text->height = 50;
            text->top = 50;
            text->left = 50;
        }
        insert(*listTextComposerInPage, text);
    } else if (auto design = std::dynamic_pointer_cast<KvClipartComposer>(element)) {
        design->indexPageContained = pageIndex;
        design->GuIdInComposer = KvIds::uuidV1();
        insert(*listKvClipartComposerInPage, design);
    } else {
        return;
    }
    // The new element is passed as the selected one, which works because its identifier was set
    // above.
    if (invokeRepaintElementsInPage)
        repaintElementsInPage(element, std::move(callback), true);
}

// Clears all three lists for the page, background photos included, and drops null entries whatever
// the page. The repaint shows the current page, which need not be this one.
void DragDropComposer::removeAllElementsInPage(qint64 pageIndex, StackCallback callback)
{
    auto drop = [pageIndex](auto &list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [pageIndex](const auto &e) { return !e || e->indexPageContained == pageIndex; }),
                   list.end());
    };
    drop(*listPhotoComposerInPage);
    drop(*listTextComposerInPage);
    drop(*listKvClipartComposerInPage);
    // The page gets an empty layout and not a null one.
    if (pageIndex >= 0 && pageIndex < qint64(listPagesComposer->size()))
        listPagesComposer->at(size_t(pageIndex))->elements = std::make_shared<LayoutOfPage>();
    repaintElementsInPage({}, std::move(callback), true);
}

// An empty page list answers true, whereas a missing page, layout or background answers false.
bool DragDropComposer::pageHasBackgound()
{
    if (listPagesComposer->empty())
        return true;
    const ComposerPagePtr page = currentPage();
    QString background = QStringLiteral("#no_background");
    if (page && page->elements && page->elements->element_background)
        background = *page->elements->element_background;
    return !(background == QLatin1String("#no_background") || background.isEmpty());
}

namespace {

// Photos in the layout and background photos count too. Missing effects or an unset flag count as
// off, and a page without photos answers true.
template <class Flag> bool allPhotosOfPage(Flag flag)
{
    const qint64 page = DragDropComposer::indexCurrentPage;
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage) {
        if (!e || e->indexPageContained != page)
            continue;
        if (!e->kvEffectProperties || flag(*e->kvEffectProperties).value_or(0) != 1)
            return false;
    }
    return true;
}

// An element with this identifier on another page is not found; the result is then a null pointer.
template <class List> auto findOnPage(const List &list, const QString &guid) -> typename List::element_type::value_type
{
    for (const auto &e : *list)
        if (e && e->GuIdInComposer == guid && e->indexPageContained == DragDropComposer::indexCurrentPage)
            return e;
    return {};
}

} // namespace

bool DragDropComposer::hasBorderAllPhoto()
{
    return allPhotosOfPage([](const KvEffectProperties &p) { return p.applyBorder; });
}

bool DragDropComposer::hasShadowAllPhoto()
{
    return allPhotosOfPage([](const KvEffectProperties &p) { return p.applyShadow; });
}

KvTextComposerPtr DragDropComposer::getKvTextLayout(const QString &guid)
{
    return findOnPage(listTextComposerInPage, guid);
}

KvPhotoComposerPtr DragDropComposer::getKvPhotoLayout(const QString &guid)
{
    return findOnPage(listPhotoComposerInPage, guid);
}

// Returns a plain base object, so the type of the element is lost. Fields not assigned here keep
// their defaults; inLayout, for instance, is carried over for photos only.
KvElementComposer DragDropComposer::_extract_data_KvElementComposer(const KvElementComposer &e)
{
    KvElementComposer g;
    g.top = e.top;
    g.left = e.left;
    g.width = e.width;
    g.height = e.height;
    g.isSelected = e.isSelected;
    g.angle = e.angle;
    g.GuIdInComposer = e.GuIdInComposer;
    g.zindex = e.zindex;
    if (auto photo = dynamic_cast<const KvPhotoComposer *>(&e)) {
        g.inLayout = e.inLayout;
        g.kvEffectProperties = e.kvEffectProperties;
        const KvPhoto &p = photo->kvPhoto;
        // The height follows from the width and the aspect of the cropped part. A thumbnail of 400
        // by 300 with a crop of 0.5 by 1 gives r = 200 / 300, so a width of 90 gives a height of
        // 135.
        if (e.inLayout == 0 && p.AreaCrop) {
            const double r =
                (double(p.WidthPhoto_TMB) * p.AreaCrop->width) / (double(p.HeightPhoto_TMB) * p.AreaCrop->height);
            // A crop or thumbnail without size has no aspect: keep the stored height.
            if (std::isfinite(r) && r > 0)
                g.height = e.width / r;
        }
    } else if (dynamic_cast<const KvTextComposer *>(&e)) {
        g.kvEffectProperties = e.kvEffectProperties;
    }
    return g;
}

// Sets checkQuality to 1 when the cropped original has fewer pixels than the printed size needs.
// Areas are compared, not sides, so a surplus in one direction can make up for a lack in the
// other.
void DragDropComposer::doNeedToshowWarning(KvPhotoComposer &photo)
{
    double w = photo.width;
    double h = photo.height;
    // Only free photos are divided by the page scale; sizes in the layout are used as they are.
    if (photo.inLayout == 0) {
        w /= scalePageQuality;
        h /= scalePageQuality;
    }
    // Resolution comes from the current page, not from the photo's indexPageContained, so the
    // photo's page should be the current one.
    const ComposerPagePtr page = currentPage();
    const double dpi = double(page && page->dpi ? *page->dpi : 300);
    const double q = double(page && page->dpi_quality ? *page->dpi_quality : 100);
    // With dpi 300 and quality 100, a photo of 285 by 190 becomes 300 by 200, then 100 by 66.7, so
    // about 6667 pixels are needed. An original of 100 by 60 has 6000 and is marked.
    const double needed = (w / 0.95 / dpi * q) * (h / 0.95 / dpi * q);
    double available = double(photo.kvPhoto.WidthPhoto_ORIG) * double(photo.kvPhoto.HeightPhoto_ORIG);
    if (photo.kvPhoto.AreaCrop)
        available = (double(photo.kvPhoto.WidthPhoto_ORIG) * photo.kvPhoto.AreaCrop->width)
            * (double(photo.kvPhoto.HeightPhoto_ORIG) * photo.kvPhoto.AreaCrop->height);
    // A comparison with a value that is not a number cannot tell: enough quality.
    const bool low = std::isfinite(needed) && std::isfinite(available) && available < needed;
    photo.checkQuality = low ? 1 : 0;
}

// The whole pool is searched for the text before a free entry is claimed, so a text keeps its key
// and does not take a second one.
QString DragDropComposer::textPoolKey(const QString &guid)
{
    for (const GlobalKeyPreview &entry : listGlobalKeyPreview_Text)
        if (entry.guid == guid)
            return entry.key;
    for (GlobalKeyPreview &entry : listGlobalKeyPreview_Text)
        if (entry.guid.isEmpty()) {
            entry.guid = guid;
            return entry.key;
        }
    // The pool is full: the text is still drawn, it only cannot be rendered
    // to an image on its own.
    return {};
}

// Replaces the entries together with their keys, whereas freeTextPool normally keeps the keys.
void DragDropComposer::resetTextPool()
{
    std::vector<GlobalKeyPreview> pool;
    pool.reserve(kTextPoolSize);
    for (size_t i = 0; i < kTextPoolSize; ++i)
        pool.push_back(GlobalKeyPreview::makeFree());
    listGlobalKeyPreview_Text = std::move(pool);
}

void DragDropComposer::freeTextPool()
{
    // Only a pool of the wrong size, such as one not yet filled, is rebuilt.
    if (listGlobalKeyPreview_Text.size() != kTextPoolSize) {
        resetTextPool();
        return;
    }
    for (GlobalKeyPreview &entry : listGlobalKeyPreview_Text)
        entry.guid.clear();
}

namespace {

// The fallback also serves for text that HexColor rejects by throwing. It must itself be valid,
// since a throw from the catch block reaches the caller.
QColor colorOr(const std::optional<QString> &hex, const char *fallback)
{
    const QString text = hex && !hex->isEmpty() ? *hex : QString::fromLatin1(fallback);
    try {
        return HexColor(text);
    } catch (...) {
        return HexColor(QString::fromLatin1(fallback));
    }
}

} // namespace

// A size that is missing, unreadable, not finite, zero or negative is drawn at 16.
double DragDropComposer::drawnTextSize(const TextProperties &p)
{
    bool ok = false;
    const double size = p.font_size ? p.font_size->toDouble(&ok) : 0.0;
    return ok && std::isfinite(size) && size > 0 ? size : 16.0;
}

void DragDropComposer::scaleTextSize(TextProperties &p, double factor)
{
    // A page shown at its saved size (up to rounding) keeps its texts' bytes.
    if (!std::isfinite(factor) || factor <= 0 || std::abs(factor - 1.0) < 1e-9)
        return;
    // Hundredths of a pixel: far below what a glyph shows, and short text.
    QString text = QString::number(drawnTextSize(p) * factor, 'f', 2);
    // Two decimals are always written, so trimming stops at the point at the latest: "20.00"
    // becomes "20." and then "20", not "2".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // Scaling starts from the drawn size, so a text without one, scaled by 0.5, is stored as "8".
    p.font_size = text;
}

// Also writes to the properties it reads: a missing size, an unknown family and a missing
// alignment are filled in, so asking for the style can change the document.
DragDropComposer::TextStyle DragDropComposer::getTextWithProperties(TextProperties &p)
{
    TextStyle style;
    style.color = colorOr(p.font_color, "FF000000");
    // The stored "0" is not drawn as such: drawnTextSize turns it into 16.
    if (!p.font_size || p.font_size->isEmpty())
        p.font_size = QStringLiteral("0");
    const double size = drawnTextSize(p);
    style.pixelSize = size;
    QString family = p.font_family.value_or(ConstantsKv::fontFamily.first());
    if (!KvFonts::hasFamily(family)) {
        family = ConstantsKv::fontFamily.first();
        p.font_family = family;
    }
    QFont font(KvFonts::resolve(family));
    // QFont takes whole pixels above zero, while pixelSize in the style keeps the fraction: 12.5
    // gives a font of 13, and 0.3 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(p.font_weight.value_or(0) != 0 ? QFont::Bold : QFont::Normal);
    font.setItalic(p.font_style.value_or(0) != 0);
    // 0 means no decoration, 1 strikes out, and any other value underlines; the two are not
    // combined.
    const qint64 decoration = p.text_decoration.value_or(0);
    font.setStrikeOut(decoration == 1);
    font.setUnderline(decoration != 0 && decoration != 1);
    style.font = font;
    style.background = colorOr(p.bg_color, "00FFFFFF");
    // A style without alignment is drawn centred; it keeps that in the
    // style itself, since a stored style without it reads back as left.
    if (!p.text_align)
        p.text_align = 1;
    const qint64 align = *p.text_align;
    style.alignment = align == 0 ? Qt::AlignLeft : align == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    return style;
}
