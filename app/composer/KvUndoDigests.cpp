/*
 * Digests a project piece by piece and builds undo snapshots out of the pieces. digest()
 * serialises the plain fields, then looks each list item up by address in an ItemCache, which
 * compares it with a private copy and works out its digests and frozen form again when the content
 * differs. The entries it met stay in the State, and snapshot() assembles its lists from them, so
 * digest() must come first, on the same project. listsOf() answers from a table that snapshot()
 * and its own earlier calls fill. All of this state is static and held without a lock, so calls
 * must not overlap between threads.
 */
#include "composer/KvUndoDigests.h"

#include "composer/models/ComposerJson.h"

#include <QCryptographicHash>

#include <bit>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace {

using Digest = KvUndoDigests::Digest;

// --- content equality -------------------------------------------------------
// Field by field over every member, stored or not: two objects that compare
// equal here write the same JSON text. Reals compare by their bits, since 0.0
// and -0.0 are equal numbers but different texts. A record that gains a
// member must gain it here too; the size checks below are the reminder.

static_assert(sizeof(double) == sizeof(quint64));

// A NaN equals itself when the bits match, so an item holding one does not count as changed on
// each digest, as it would with ==.
bool eq(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}
// An int argument would be ambiguous between the double, qint64 and bool overloads, so a record
// member of another integer type fails to compile until it gets an overload of its own.
bool eq(qint64 a, qint64 b)
{
    return a == b;
}
bool eq(bool a, bool b)
{
    return a == b;
}
// Strings that still share one buffer are equal without reading a character, which is the usual
// case between an item and its cached copy.
bool eq(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}
// Declared ahead of the templates because they look up eq() for their content where they are
// defined. The record types live outside this unnamed namespace, so a lookup by argument type
// would not find overloads that come later.
bool eq(const FontSize &a, const FontSize &b);
bool eq(const TextProperties &a, const TextProperties &b);
bool eq(const ElmentDimension &a, const ElmentDimension &b);
bool eq(const LayoutOfPage &a, const LayoutOfPage &b);
bool eq(const MarginCut &a, const MarginCut &b);
bool eq(const ComposerPageModel &a, const ComposerPageModel &b);
bool eq(const KvAreaCrop &a, const KvAreaCrop &b);
bool eq(const FilterModel &a, const FilterModel &b);
bool eq(const KvEffectProperties &a, const KvEffectProperties &b);
bool eq(const KvPhoto &a, const KvPhoto &b);
bool eq(const ItemsDetailDesign &a, const ItemsDetailDesign &b);
template <class T> bool eq(const std::optional<T> &a, const std::optional<T> &b);
template <class T> bool eq(const std::shared_ptr<T> &a, const std::shared_ptr<T> &b);
template <class T> bool eq(const std::vector<T> &a, const std::vector<T> &b);

// Two empty optionals are equal, while an empty one and one holding 0 are not. Comparing
// has_value() first also guarantees that *b exists whenever *a does.
template <class T> bool eq(const std::optional<T> &a, const std::optional<T> &b)
{
    return a.has_value() == b.has_value() && (!a || eq(*a, *b));
}

// Compares what is pointed to, with null equal to null alone. The pointer shortcut holds only
// because cached copies are deep: if a copy shared an object with the original, an in-place edit
// would change both and go unnoticed here.
template <class T> bool eq(const std::shared_ptr<T> &a, const std::shared_ptr<T> &b)
{
    if (!a || !b)
        return !a && !b;
    return a == b || eq(*a, *b);
}

// Order counts: the same boxes in another sequence are a different list, as they are in the JSON
// array.
template <class T> bool eq(const std::vector<T> &a, const std::vector<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!eq(a[i], b[i]))
            return false;
    return true;
}

// Compares every listed member of two objects.
#define KV_SAME(member) eq(a.member, b.member)

// The size check misses a member small enough to fit into existing padding, so sizeof staying at
// 48 does not prove that the list below is complete.
static_assert(sizeof(FontSize) == 48, "FontSize changed: update eq()");
bool eq(const FontSize &a, const FontSize &b)
{
    return KV_SAME(size_text) && KV_SAME(font_size);
}

static_assert(sizeof(TextProperties) == 272, "TextProperties changed: update eq()");
bool eq(const TextProperties &a, const TextProperties &b)
{
    return KV_SAME(font_size) && KV_SAME(font_family) && KV_SAME(font_color) && KV_SAME(text_line)
        && KV_SAME(max_length) && KV_SAME(font_size_list) && KV_SAME(font_weight) && KV_SAME(font_style)
        && KV_SAME(text_decoration) && KV_SAME(bg_color) && KV_SAME(text_align);
}

// Messages that also name deepCopy() belong to records holding shared pointers, here
// textProperties. A new pointer member needs a line in both functions.
static_assert(sizeof(ElmentDimension) == 272, "ElmentDimension changed: update eq() and deepCopy()");
bool eq(const ElmentDimension &a, const ElmentDimension &b)
{
    return KV_SAME(top) && KV_SAME(left) && KV_SAME(width) && KV_SAME(height) && KV_SAME(id) && KV_SAME(scalex)
        && KV_SAME(scaley) && KV_SAME(image_url) && KV_SAME(indexPage) && KV_SAME(tagclipart) && KV_SAME(to_be_print)
        && KV_SAME(GuIdInComposer) && KV_SAME(textProperties) && KV_SAME(elementType);
}

static_assert(sizeof(LayoutOfPage) == 320, "LayoutOfPage changed: update eq() and deepCopy()");
bool eq(const LayoutOfPage &a, const LayoutOfPage &b)
{
    return KV_SAME(dpi) && KV_SAME(type_layout) && KV_SAME(element_template_disabled) && KV_SAME(element_background)
        && KV_SAME(element_background_sx) && KV_SAME(element_background_dx) && KV_SAME(opacity_background)
        && KV_SAME(opacity_background_sx) && KV_SAME(opacity_background_dx) && KV_SAME(icon_url) && KV_SAME(md5_guid)
        && KV_SAME(photos) && KV_SAME(texts) && KV_SAME(masks) && KV_SAME(designs);
}

static_assert(sizeof(MarginCut) == 72, "MarginCut changed: update eq()");
bool eq(const MarginCut &a, const MarginCut &b)
{
    return KV_SAME(margin_color) && KV_SAME(margin_width) && KV_SAME(margin_height) && KV_SAME(margin_border_width)
        && KV_SAME(margin_alfa) && KV_SAME(spine_book);
}

static_assert(sizeof(ComposerPageModel) == 248, "ComposerPageModel changed: update eq() and deepCopy()");
bool eq(const ComposerPageModel &a, const ComposerPageModel &b)
{
    return KV_SAME(description) && KV_SAME(optional) && KV_SAME(index) && KV_SAME(page_type) && KV_SAME(width)
        && KV_SAME(height) && KV_SAME(w_rapp_page_orig_tmb) && KV_SAME(h_rapp_page_orig_tmb) && KV_SAME(dpi)
        && KV_SAME(dpi_quality) && KV_SAME(designs) && KV_SAME(elements) && KV_SAME(margin_cut)
        && KV_SAME(hidden_in_preview) && KV_SAME(page_info_desc) && KV_SAME(copy_photo_all_box);
}

static_assert(sizeof(KvAreaCrop) == 32, "KvAreaCrop changed: update eq()");
bool eq(const KvAreaCrop &a, const KvAreaCrop &b)
{
    return KV_SAME(top) && KV_SAME(left) && KV_SAME(width) && KV_SAME(height);
}

static_assert(sizeof(FilterModel) == 80, "FilterModel changed: update eq()");
bool eq(const FilterModel &a, const FilterModel &b)
{
    return KV_SAME(filterName) && KV_SAME(filterTag) && KV_SAME(fullpathFiltered);
}

static_assert(sizeof(KvEffectProperties) == 144, "KvEffectProperties changed: update eq()");
bool eq(const KvEffectProperties &a, const KvEffectProperties &b)
{
    return KV_SAME(borderWidth) && KV_SAME(borderColor) && KV_SAME(borderColorOpacity) && KV_SAME(boxShadowColor)
        && KV_SAME(boxShadowOpacity) && KV_SAME(boxShadowBlur) && KV_SAME(boxShadowSize) && KV_SAME(applyShadow)
        && KV_SAME(applyBorder);
}

static_assert(sizeof(KvPhoto) == 600, "KvPhoto changed: update eq()");
bool eq(const KvPhoto &a, const KvPhoto &b)
{
    return KV_SAME(Photo_Guid) && KV_SAME(FullPath_ORIG) && KV_SAME(WidthPhoto_ORIG) && KV_SAME(HeightPhoto_ORIG)
        && KV_SAME(photo_id) && KV_SAME(type_send) && KV_SAME(n_copy) && KV_SAME(FullPath_TMB)
        && KV_SAME(WidthPhoto_TMB) && KV_SAME(HeightPhoto_TMB) && KV_SAME(AreaCrop) && KV_SAME(FullPathCrop_TMB)
        && KV_SAME(in_Error) && KV_SAME(info_LastError) && KV_SAME(isSent) && KV_SAME(filterModel)
        && KV_SAME(guidInComposer) && KV_SAME(dateByExif) && KV_SAME(V_O_Q) && KV_SAME(folderPhotoSource)
        && KV_SAME(brightness) && KV_SAME(contrast) && KV_SAME(tagSortOption_Date) && KV_SAME(tagSortOption_VOQ)
        && KV_SAME(tagSortOption_Folder) && KV_SAME(tagSortOption_Name);
}

static_assert(sizeof(ItemsDetailDesign) == 120, "ItemsDetailDesign changed: update eq()");
bool eq(const ItemsDetailDesign &a, const ItemsDetailDesign &b)
{
    return KV_SAME(id) && KV_SAME(id_master) && KV_SAME(actived) && KV_SAME(image_url) && KV_SAME(image_base64)
        && KV_SAME(id_design_type);
}

// Compares the part all elements share. Under the name eq() it would also accept a derived element
// that lacks an overload of its own, and would then silently ignore the derived fields. The
// selection marks are compared too, so selecting an element renews its cache entry.
static_assert(sizeof(KvElementComposer) == 272, "KvElementComposer changed: update sameElement()");
bool sameElement(const KvElementComposer &a, const KvElementComposer &b)
{
    return KV_SAME(inLayout) && KV_SAME(GuIdInComposer) && KV_SAME(indexPageContained) && KV_SAME(isSelected)
        && KV_SAME(isMultiSelected) && KV_SAME(top) && KV_SAME(left) && KV_SAME(width) && KV_SAME(height)
        && KV_SAME(angle) && KV_SAME(zindex) && KV_SAME(opacity) && KV_SAME(kvEffectProperties);
}

static_assert(sizeof(KvPhotoComposer) == 1128, "KvPhotoComposer changed: update eq()");
bool eq(const KvPhotoComposer &a, const KvPhotoComposer &b)
{
    return sameElement(a, b) && KV_SAME(kvPhoto) && KV_SAME(shapePath) && KV_SAME(shapeID) && KV_SAME(filterModel)
        && KV_SAME(fullPathNoFilter_TMB) && KV_SAME(fullPathNoFilter_TMB_CROPPED) && KV_SAME(framePath)
        && KV_SAME(frameID) && KV_SAME(isBackground) && KV_SAME(checkQuality);
}

static_assert(sizeof(KvTextComposer) == 376, "KvTextComposer changed: update eq() and deepCopy()");
bool eq(const KvTextComposer &a, const KvTextComposer &b)
{
    return sameElement(a, b) && KV_SAME(text) && KV_SAME(fullPathPng) && KV_SAME(base64Png) && KV_SAME(textProperties);
}

static_assert(sizeof(KvClipartComposer) == 392, "KvClipartComposer changed: update eq()");
bool eq(const KvClipartComposer &a, const KvClipartComposer &b)
{
    return sameElement(a, b) && KV_SAME(itemsDetailDesign);
}

#undef KV_SAME

// --- deep copies --------------------------------------------------------------
// Copies that share no object with the original, so an edit made in place to
// the original never reaches them.

TextPropertiesPtr deepCopy(const TextPropertiesPtr &p)
{
    return p ? std::make_shared<TextProperties>(*p) : nullptr;
}

// Copying the record alone would leave both boxes pointing at one TextProperties, so that pointer
// is replaced with a copy of its own.
ElmentDimensionPtr deepCopy(const ElmentDimensionPtr &box)
{
    if (!box)
        return nullptr;
    auto out = std::make_shared<ElmentDimension>(*box);
    out->textProperties = deepCopy(box->textProperties);
    return out;
}

// A null box stays a null at the same index, so positions in the copy match those in the original.
ElmentDimensionList deepCopy(const ElmentDimensionList &boxes)
{
    ElmentDimensionList out;
    out.reserve(boxes.size());
    for (const auto &box : boxes)
        out.push_back(deepCopy(box));
    return out;
}

ElmentDimensionListPtr deepCopy(const ElmentDimensionListPtr &boxes)
{
    return boxes ? std::make_shared<ElmentDimensionList>(deepCopy(*boxes)) : nullptr;
}

// The plain copy still shares the designs, the layout and the margin with the original, and the
// steps below replace each in turn. Without them, moving a box on the working page would move it
// in the cached copy as well, and the edit would compare as no change.
ComposerPageModel deepCopy(const ComposerPageModel &page)
{
    ComposerPageModel out = page;
    out.designs = deepCopy(page.designs);
    if (page.elements) {
        // The new layout starts with the original's list pointers. Each list is read through that
        // pointer, copied, and only then replaced, so the original layout is left as it was.
        auto layout = std::make_shared<LayoutOfPage>(*page.elements);
        layout->photos = deepCopy(layout->photos);
        layout->texts = deepCopy(layout->texts);
        layout->masks = deepCopy(layout->masks);
        layout->designs = deepCopy(layout->designs);
        out.elements = std::move(layout);
    }
    if (page.margin_cut)
        out.margin_cut = std::make_shared<MarginCut>(*page.margin_cut);
    return out;
}

KvTextComposer deepCopy(const KvTextComposer &text)
{
    KvTextComposer out = text;
    out.textProperties = deepCopy(text.textProperties);
    return out;
}

// Records whose members are all values copy deeply as they are.
KvPhoto deepCopy(const KvPhoto &photo)
{
    return photo;
}
// If this record, KvPhoto or KvClipartComposer gains a shared pointer, a plain copy is no longer
// deep and eq() stops noticing edits made through that pointer.
KvPhotoComposer deepCopy(const KvPhotoComposer &photo)
{
    return photo;
}
KvClipartComposer deepCopy(const KvClipartComposer &design)
{
    return design;
}

// A list of records, each copied deeply.
template <class T> std::shared_ptr<std::vector<std::shared_ptr<T>>>
deepCopyList(const std::shared_ptr<std::vector<std::shared_ptr<T>>> &list)
{
    // A missing list stays missing rather than becoming an empty one, since the two may be written
    // differently.
    if (!list)
        return nullptr;
    auto out = std::make_shared<std::vector<std::shared_ptr<T>>>();
    out->reserve(list->size());
    for (const std::shared_ptr<T> &item : *list)
        out->push_back(item ? std::make_shared<T>(deepCopy(*item)) : nullptr);
    return out;
}

// --- digests ----------------------------------------------------------------

template <class T> constexpr bool kIsElement = std::is_base_of_v<KvElementComposer, T>;

// Constantly false for pages and tray photos, whose types do not derive from KvElementComposer.
// The constexpr branch keeps the mark fields from being compiled for them.
template <class T> bool hasMarks(const T &item)
{
    if constexpr (kIsElement<T>)
        return item.isSelected != 0 || item.isMultiSelected != 0;
    else
        return false;
}

// Clears the marks on a copy, so the user's current selection in the editor is untouched.
template <class T> T withoutMarks(const T &item)
{
    T out = deepCopy(item);
    if constexpr (kIsElement<T>) {
        out.isSelected = 0;
        out.isMultiSelected = 0;
    }
    return out;
}

Digest md5(std::string_view text)
{
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())), QCryptographicHash::Md5);
}

// The buffer is kept between calls so that its memory can be reused. It is shared by all callers,
// so two digests must not run at once.
Digest jsonDigest(const Json &json)
{
    static std::string buffer;
    kvjson::dumpCompactInto(json, buffer);
    return md5(buffer);
}

template <class T> Digest textDigest(const T &item)
{
    return jsonDigest(item.toJson());
}

// What reading an item's JSON form back gives: a snapshot holds its parts as
// they read back, as a copy made through the JSON form would.
template <class T> std::shared_ptr<T> readBack(const Json &json)
{
    return std::make_shared<T>(T::fromJson(json));
}

// The digests of one kind of item, by object.
template <class T> class ItemCache {
public:
    // `copy` is an exact image of the working object, marks included, and serves for comparison.
    // `frozen` has been through JSON and is handed out to snapshots, so a renewal puts a new
    // object in its place and does not alter the one that older snapshots still hold.
    struct Entry {
        std::shared_ptr<const T> copy; // the content the digests were taken of
        Digest marked; // its JSON text as it is
        std::shared_ptr<T> frozen; // read back from that text, marks cleared: a snapshot's part
        Digest stored; // the frozen part's JSON text
        // Generation of the last digest that met this object. Generations start at 1, so the
        // initial 0 means not met yet.
        quint64 seen = 0;
    };
    using List = std::vector<std::shared_ptr<T>>;

    // Digests `list` as it is into `marked` and as a snapshot holds it into
    // `stored`; `pass` gets the entries in list order (none for a hole).
    void digestList(const List &list, quint64 generation, std::vector<Entry *> &pass, QCryptographicHash &marked,
                    QCryptographicHash *stored)
    {
        // The count restarts once per generation, not once per list, because the page cache is
        // filled from two lists in one digest. With 3 full pages and 10 other pages, m_seen ends
        // at 13.
        if (generation != m_generation) {
            m_generation = generation;
            m_seen = 0;
        }
        pass.clear();
        pass.reserve(list.size());
        for (const std::shared_ptr<T> &item : list) {
            // A hole contributes the digest of the JSON text "null" and a null entry, so a list of
            // A and a hole differs from a list of A alone and the snapshot keeps the hole in its
            // place.
            if (!item) {
                static const Digest hole = md5("null");
                marked.addData(hole);
                if (stored)
                    stored->addData(hole);
                pass.push_back(nullptr);
                continue;
            }
            // The address only finds the entry; the comparison below decides whether it still
            // applies, which also covers a new object placed where a freed one was. Pointers to
            // entries stay valid while the map grows, so `pass` may keep them.
            Entry &entry = m_entries[item.get()];
            // An empty `copy` marks an entry just created, or one whose renewal threw, and makes
            // the next digest try again.
            if (!entry.copy || !eq(*entry.copy, *item))
                renew(entry, *item);
            // An object listed twice counts once. Take 5 live objects, one of them listed twice,
            // and 1 stale entry: counting places would give 6, equal to the map's size, and
            // prune() would keep the stale entry.
            if (entry.seen != generation) {
                entry.seen = generation;
                ++m_seen;
            }
            pass.push_back(&entry);
            marked.addData(entry.marked);
            if (stored)
                stored->addData(entry.stored);
        }
    }

    // Drops the entries of objects no list held in this generation.
    void prune(quint64 generation)
    {
        // The map is scanned only when it holds more entries than were seen, so a digest after
        // which no object has gone skips the walk.
        if (generation == m_generation && m_entries.size() > m_seen)
            std::erase_if(m_entries, [generation](const auto &kv) { return kv.second.seen != generation; });
    }

    // Frees the entries that the pass lists in State point to, so those lists must be emptied
    // along with it.
    void clear()
    {
        m_entries.clear();
        m_seen = 0;
    }

private:
    static void renew(Entry &entry, const T &item)
    {
        // Everything is worked out first: a value the writer or the reader
        // refuses throws before the entry changes.
        const Json json = item.toJson();
        Digest marked = jsonDigest(json);
        // Without marks the text already at hand is read back, which saves writing the item a
        // second time.
        std::shared_ptr<T> frozen = readBack<T>(hasMarks(item) ? withoutMarks(item).toJson() : json);
        // Taken from the frozen part, not from `json`: reading back may fill in defaults, so this
        // digest can differ from `marked` even when no mark was set.
        Digest stored = textDigest(*frozen);
        entry.copy = std::make_shared<const T>(deepCopy(item));
        entry.marked = std::move(marked);
        entry.frozen = std::move(frozen);
        entry.stored = std::move(stored);
    }

    // The key is an address that is compared but not followed, so an entry may outlive its object
    // until prune() drops it.
    std::unordered_map<const T *, Entry> m_entries;
    quint64 m_generation = 0;
    size_t m_seen = 0; // entries seen in m_generation
};

// The pass lists hold raw pointers into the caches above them. They stay usable until the next
// digest refills them and prunes, or until the caches are cleared.
struct State {
    quint64 generation = 0;
    ItemCache<ComposerPageModel> pages;
    ItemCache<KvPhotoComposer> photos;
    ItemCache<KvTextComposer> texts;
    ItemCache<KvClipartComposer> cliparts;
    ItemCache<KvPhoto> tray;

    // The entries of the last digest, in list order.
    std::vector<ItemCache<ComposerPageModel>::Entry *> fullPagesPass, pagesPass;
    std::vector<ItemCache<KvPhotoComposer>::Entry *> photosPass;
    std::vector<ItemCache<KvTextComposer>::Entry *> textsPass;
    std::vector<ItemCache<KvClipartComposer>::Entry *> clipartsPass;
    std::vector<ItemCache<KvPhoto>::Entry *> trayPass;
    Json lastHeader; // the JSON form of the last project digested, without its lists

    // The list digests of the snapshots made here, by their pages list.
    struct Known {
        // Weak, so that remembering a snapshot does not keep its pages list in use after the
        // history has dropped it.
        std::weak_ptr<ComposerPageList> pages;
        KvUndoDigests::Lists lists;
    };
    // The pages list alone identifies a snapshot, so one pages list must not be combined with
    // different photo, text or clipart lists.
    std::unordered_map<const ComposerPageList *, Known> snapshots;
};

State &state()
{
    static State s;
    return s;
}

// A missing list digests like an empty one, and a snapshot gets an empty list for it.
template <class T>
const std::vector<std::shared_ptr<T>> &listOrEmpty(const std::shared_ptr<std::vector<std::shared_ptr<T>>> &list)
{
    static const std::vector<std::shared_ptr<T>> empty;
    return list ? *list : empty;
}

// The reset lets one hasher serve list after list; without it each digest would also cover the
// lists before it.
Digest result(QCryptographicHash &hash)
{
    Digest out = hash.result();
    hash.reset();
    return out;
}

// The project without its lists: every other field of its JSON form.
Json headerJson(const ProjectComposerModel &project)
{
    // This copy shares its lists with the working project, so they are exchanged for new empty
    // ones. Clearing them in place would empty the editor's own lists.
    ProjectComposerModel header = project;
    header.listFullPagesComposer = std::make_shared<ComposerPageList>();
    header.listPagesComposer = std::make_shared<ComposerPageList>();
    header.listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
    header.listTextComposerInPage = std::make_shared<KvTextComposerList>();
    header.listKvClipartComposerInPage = std::make_shared<KvClipartComposerList>();
    header.kvPhotoList = std::make_shared<KvPhotoList>();
    return header.toJson();
}

// Shares the frozen part wherever it fits. When marks are to be kept, an element that has some is
// read back from its cached copy into a new object, since the frozen part has lost them. With 1 of
// 20 photos selected, 19 are shared and 1 is new.
template <class T, class Entry>
std::shared_ptr<std::vector<std::shared_ptr<T>>> frozenList(const std::vector<Entry *> &pass, bool clearMarks)
{
    auto out = std::make_shared<std::vector<std::shared_ptr<T>>>();
    out->reserve(pass.size());
    for (Entry *entry : pass) {
        if (!entry)
            out->push_back(nullptr);
        else if (clearMarks || !hasMarks(*entry->copy))
            out->push_back(entry->frozen);
        else
            out->push_back(readBack<T>(entry->copy->toJson()));
    }
    return out;
}

// The digest of a list's items as they are, without the caches.
template <class T> Digest plainListDigest(const std::shared_ptr<std::vector<std::shared_ptr<T>>> &list)
{
    // Hashes the 16-byte item digests in order, just as digestList() does for `stored`, so results
    // from both ways can be compared.
    static const Digest hole = md5("null");
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (list)
        for (const auto &item : *list)
            hash.addData(item ? textDigest(*item) : hole);
    return hash.result();
}

void forgetExpiredSnapshots()
{
    std::erase_if(state().snapshots, [](const auto &kv) { return kv.second.pages.expired(); });
}

} // namespace

// The whole digest covers the header's digest and six list digests, 7 times 16 or 112 bytes. Fixed
// lengths keep the lists apart, so an item moved from the end of one list to the start of the next
// still changes the result. Selecting a photo changes `whole` but leaves `unmarked.photos` as it
// was.
KvUndoDigests::Taken KvUndoDigests::digest(const ProjectComposerModel &project)
{
    State &s = state();
    const quint64 generation = ++s.generation;
    QCryptographicHash whole(QCryptographicHash::Md5);
    QCryptographicHash marked(QCryptographicHash::Md5);
    QCryptographicHash stored(QCryptographicHash::Md5);
    Taken taken;

    // Kept for snapshot(), which rebuilds the plain fields from it.
    s.lastHeader = headerJson(project);
    whole.addData(jsonDigest(s.lastHeader));

    // No `stored` digest is taken here or for the tray, as Lists has no place for them: a change
    // in those two lists shows in `whole` alone.
    s.pages.digestList(listOrEmpty(project.listFullPagesComposer), generation, s.fullPagesPass, marked, nullptr);
    whole.addData(result(marked));
    s.pages.digestList(listOrEmpty(project.listPagesComposer), generation, s.pagesPass, marked, &stored);
    whole.addData(result(marked));
    taken.unmarked.pages = result(stored);

    s.photos.digestList(listOrEmpty(project.listPhotoComposerInPage), generation, s.photosPass, marked, &stored);
    whole.addData(result(marked));
    taken.unmarked.photos = result(stored);

    s.texts.digestList(listOrEmpty(project.listTextComposerInPage), generation, s.textsPass, marked, &stored);
    whole.addData(result(marked));
    taken.unmarked.texts = result(stored);

    s.cliparts.digestList(listOrEmpty(project.listKvClipartComposerInPage), generation, s.clipartsPass, marked,
                          &stored);
    whole.addData(result(marked));
    taken.unmarked.cliparts = result(stored);

    s.tray.digestList(listOrEmpty(project.kvPhotoList), generation, s.trayPass, marked, nullptr);
    whole.addData(result(marked));

    // Pruning waits until both page lists are digested; done between them, it would drop entries
    // for pages that only the second list holds.
    s.pages.prune(generation);
    s.photos.prune(generation);
    s.texts.prune(generation);
    s.cliparts.prune(generation);
    s.tray.prune(generation);
    taken.whole = whole.result();
    return taken;
}

// Builds from what the last digest() left behind and does not look at `project`, so an edit made
// in between is missing from the result. `taken` must come from that same digest.
ProjectComposerModel KvUndoDigests::snapshot(const ProjectComposerModel &project, const Taken &taken, bool clearMarks)
{
    Q_UNUSED(project);
    State &s = state();
    ProjectComposerModel out = ProjectComposerModel::fromJson(s.lastHeader);
    // Pages and tray photos carry no marks, so their frozen parts are shared whatever `clearMarks`
    // says.
    out.listFullPagesComposer = frozenList<ComposerPageModel>(s.fullPagesPass, true);
    out.listPagesComposer = frozenList<ComposerPageModel>(s.pagesPass, true);
    out.listPhotoComposerInPage = frozenList<KvPhotoComposer>(s.photosPass, clearMarks);
    out.listTextComposerInPage = frozenList<KvTextComposer>(s.textsPass, clearMarks);
    out.listKvClipartComposerInPage = frozenList<KvClipartComposer>(s.clipartsPass, clearMarks);
    out.kvPhotoList = frozenList<KvPhoto>(s.trayPass, true);
    forgetExpiredSnapshots();
    // A snapshot that keeps its marks has lists of its own; they are digested
    // when it is compared.
    if (clearMarks)
        s.snapshots[out.listPagesComposer.get()] = State::Known{out.listPagesComposer, taken.unmarked};
    return out;
}

KvUndoDigests::Lists KvUndoDigests::listsOf(const ProjectComposerModel &snapshot)
{
    State &s = state();
    if (auto it = s.snapshots.find(snapshot.listPagesComposer.get()); it != s.snapshots.end()) {
        // A matching address is not enough, since the list once stored under it may be gone. The
        // weak pointer must still lead to this very list, else the entry is dropped and the
        // digests are worked out below.
        if (it->second.pages.lock() == snapshot.listPagesComposer)
            return it->second.lists;
        s.snapshots.erase(it);
    }
    // A snapshot made elsewhere: its lists as they are.
    Lists lists;
    // Selection marks still set in such a snapshot go into these digests, so it can differ from an
    // otherwise equal one whose marks were cleared.
    lists.pages = plainListDigest(snapshot.listPagesComposer);
    lists.photos = plainListDigest(snapshot.listPhotoComposerInPage);
    lists.cliparts = plainListDigest(snapshot.listKvClipartComposerInPage);
    lists.texts = plainListDigest(snapshot.listTextComposerInPage);
    // A snapshot without a pages list has no key to be remembered by, so it is digested again at
    // each call.
    if (snapshot.listPagesComposer)
        s.snapshots[snapshot.listPagesComposer.get()] = State::Known{snapshot.listPagesComposer, lists};
    return lists;
}

ProjectComposerModel KvUndoDigests::deepCopyOf(const ProjectComposerModel &project)
{
    // The copy starts out sharing all six lists; one left out below would remain shared with the
    // working project.
    ProjectComposerModel out = project;
    out.listFullPagesComposer = deepCopyList(project.listFullPagesComposer);
    out.listPagesComposer = deepCopyList(project.listPagesComposer);
    out.listPhotoComposerInPage = deepCopyList(project.listPhotoComposerInPage);
    out.listKvClipartComposerInPage = deepCopyList(project.listKvClipartComposerInPage);
    out.listTextComposerInPage = deepCopyList(project.listTextComposerInPage);
    out.kvPhotoList = deepCopyList(project.kvPhotoList);
    return out;
}

// Two characters per byte, so 16 bytes give 32 characters; a byte of value 10 becomes "0a".
QString KvUndoDigests::hex(const Digest &digest)
{
    return QString::fromLatin1(digest.toHex());
}

// The pass lists are emptied with the caches because they point into them. The generation and the
// last header remain, so a snapshot() before the next digest() would give the old fields with
// empty lists.
void KvUndoDigests::resetForTests()
{
    State &s = state();
    s.pages.clear();
    s.photos.clear();
    s.texts.clear();
    s.cliparts.clear();
    s.tray.clear();
    s.fullPagesPass.clear();
    s.pagesPass.clear();
    s.photosPass.clear();
    s.textsPass.clear();
    s.clipartsPass.clear();
    s.trayPass.clear();
    s.snapshots.clear();
}
