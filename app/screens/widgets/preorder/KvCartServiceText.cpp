#include "screens/widgets/preorder/KvCartServiceText.h"

#include "composer/models/ComposerJson.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/KvCartSameStored.h"

#include <QHash>

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Below this many items a line is written on the calling thread: handing
// out the work would cost more than it saves.
constexpr size_t kCartTextParallelFrom = 64;

// The texts' own workers: a write waits for them, so they must not queue
// behind long work (pictures being decoded) on the global pool.
QThreadPool *cartTextPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return &pool;
}

// The items of a record's lists, each written (and, for a copy, first read
// back) on its own. A failure stays with its item and is thrown again in
// the order of the items, as the single-threaded writer meets it.
struct CartTextJobs {
    struct List {
        size_t count;
        std::function<void(size_t)> one;
    };
    std::vector<List> lists;

    void add(size_t count, std::function<void(size_t)> one)
    {
        if (count > 0)
            lists.push_back({count, std::move(one)});
    }

    void run()
    {
        std::vector<std::pair<size_t, size_t>> places;
        for (size_t list = 0; list < lists.size(); ++list)
            for (size_t i = 0; i < lists[list].count; ++i)
                places.emplace_back(list, i);
        std::vector<std::exception_ptr> failures(places.size());
        const auto one = [this, &places, &failures](const std::pair<size_t, size_t> &place) {
            try {
                lists[place.first].one(place.second);
            } catch (...) {
                failures[size_t(&place - places.data())] = std::current_exception();
            }
        };
        if (places.size() >= kCartTextParallelFrom)
            QtConcurrent::blockingMap(cartTextPool(), places, one);
        else
            std::for_each(places.begin(), places.end(), one);
        for (const std::exception_ptr &failure : failures)
            if (failure)
                std::rethrow_exception(failure);
    }
};

// A held item's copy, as reading its stored text back would make it: what
// is never stored stays as a reader leaves it, and nothing is shared with
// the held item.
std::shared_ptr<ElmentDimension> cartCopyOfHeld(const ElmentDimension &held)
{
    auto copy = std::make_shared<ElmentDimension>(held);
    if (copy->textProperties)
        copy->textProperties = std::make_shared<TextProperties>(*copy->textProperties);
    return copy;
}

ElmentDimensionList cartCopyOfHeld(const ElmentDimensionList &held)
{
    ElmentDimensionList copy;
    copy.reserve(held.size());
    for (const ElmentDimensionPtr &box : held)
        copy.push_back(box ? cartCopyOfHeld(*box) : nullptr);
    return copy;
}

ElmentDimensionListPtr cartCopyOfHeld(const ElmentDimensionListPtr &held)
{
    return held ? std::make_shared<ElmentDimensionList>(cartCopyOfHeld(*held)) : nullptr;
}

std::shared_ptr<ComposerPageModel> cartCopyOfHeld(const ComposerPageModel &held)
{
    auto copy = std::make_shared<ComposerPageModel>(held);
    if (held.elements) {
        copy->elements = std::make_shared<LayoutOfPage>(*held.elements);
        copy->elements->photos = cartCopyOfHeld(held.elements->photos);
        copy->elements->texts = cartCopyOfHeld(held.elements->texts);
        copy->elements->masks = cartCopyOfHeld(held.elements->masks);
        copy->elements->designs = cartCopyOfHeld(held.elements->designs);
    }
    copy->designs = cartCopyOfHeld(held.designs);
    if (held.margin_cut)
        copy->margin_cut = std::make_shared<MarginCut>(*held.margin_cut);
    return copy;
}

std::shared_ptr<KvPhoto> cartCopyOfHeld(const KvPhoto &held)
{
    auto copy = std::make_shared<KvPhoto>(held);
    copy->isSent = false;
    return copy;
}

std::shared_ptr<KvPhotoComposer> cartCopyOfHeld(const KvPhotoComposer &held)
{
    auto copy = std::make_shared<KvPhotoComposer>(held);
    copy->isMultiSelected = 0;
    copy->kvPhoto.isSent = false;
    return copy;
}

std::shared_ptr<KvTextComposer> cartCopyOfHeld(const KvTextComposer &held)
{
    auto copy = std::make_shared<KvTextComposer>(held);
    copy->isMultiSelected = 0;
    if (copy->textProperties)
        copy->textProperties = std::make_shared<TextProperties>(*copy->textProperties);
    return copy;
}

std::shared_ptr<KvClipartComposer> cartCopyOfHeld(const KvClipartComposer &held)
{
    auto copy = std::make_shared<KvClipartComposer>(held);
    copy->isMultiSelected = 0;
    return copy;
}

// What finds an item's held counterpart when it is not at the same place:
// an element's or a photo's identifier; a page has none.
const QString *cartHeldKey(const ComposerPageModel &)
{
    return nullptr;
}

const QString *cartHeldKey(const KvElementComposer &element)
{
    return &element.GuIdInComposer;
}

const QString *cartHeldKey(const KvPhoto &photo)
{
    return &photo.Photo_Guid;
}

// The items of a held list with their stored texts (in the held line's
// bytes, or kept from when the line was copied).
template <class T> struct CartHeldItems {
    const std::vector<std::shared_ptr<T>> *items = nullptr;
    std::vector<std::string_view> texts;
    QHash<QString, size_t> byKey;

    bool usable() const { return items && texts.size() == items->size(); }

    // The held item an item may be stored like: the one at its place when
    // that is the same item, else the one of the same identifier.
    std::optional<size_t> counterpart(const T &item, size_t place)
    {
        if (!usable())
            return std::nullopt;
        const QString *key = cartHeldKey(item);
        if (key && key->isEmpty())
            key = nullptr;
        const T *there = place < items->size() ? (*items)[place].get() : nullptr;
        if (there && (!key || *cartHeldKey(*there) == *key))
            return place;
        if (!key)
            return std::nullopt;
        if (byKey.isEmpty()) {
            byKey.reserve(qsizetype(items->size()));
            for (size_t i = 0; i < items->size(); ++i)
                if (const T *held = (*items)[i].get())
                    byKey.insert(*cartHeldKey(*held), i);
        }
        const auto it = byKey.constFind(*key);
        return it == byKey.constEnd() ? std::nullopt : std::optional<size_t>(*it);
    }
};

// One list of a record: its items' texts (and copies), spliced in under `key`.
// An item stored like its held counterpart takes that one's stored text and
// a copy of it: reading the text back would give the same.
template <class T> struct CartTextList {
    explicit CartTextList(const char *listKey) : key(listKey) { }

    const char *key;
    // Each item's text: its held counterpart's, or the one made in `made`.
    std::vector<std::string_view> texts;
    std::vector<std::string> made;
    std::vector<std::shared_ptr<T>> copies;
    std::vector<const T *> held;
    // Where each item's text lies in joined().
    std::vector<kvjson::Span> spans;

    void add(CartTextJobs &jobs, const std::shared_ptr<std::vector<std::shared_ptr<T>>> &items, bool copy,
             const QString &emptyProblem, CartHeldItems<T> *heldItems = nullptr)
    {
        const size_t n = items ? items->size() : 0;
        texts.assign(n, std::string_view());
        made.assign(n, std::string());
        copies.assign(copy ? n : 0, nullptr);
        held.assign(n, nullptr);
        for (size_t i = 0; i < n; ++i) {
            const T *item = (*items)[i].get();
            if (!item)
                throw KvJsonError(QString::fromUtf8(key), emptyProblem);
            if (const std::optional<size_t> was = heldItems ? heldItems->counterpart(*item, i) : std::nullopt) {
                held[i] = (*heldItems->items)[*was].get();
                texts[i] = heldItems->texts[*was];
            }
        }
        jobs.add(n, [this, items, copy](size_t i) { makeOne(*(*items)[i], i, copy); });
    }

    // Whether `item` may take the held item's text: its copy is stored
    // alike, or (written as it is) it is.
    static bool alike(const T &item, const T &heldItem, bool copy)
    {
        if constexpr (std::is_same_v<T, KvPhoto>)
            if (!copy)
                return KvCartRules::sameStoredPhoto(item, heldItem);
        return KvCartSameStored::same(item, heldItem);
    }

    void makeOne(const T &item, size_t i, bool copy)
    {
        if (held[i] && alike(item, *held[i], copy)) {
            if (copy)
                copies[i] = cartCopyOfHeld(*held[i]);
            return;
        }
        if (copy) {
            copies[i] = std::make_shared<T>(T::fromJson(item.toJson()));
            kvjson::dumpCompactInto(copies[i]->toJson(), made[i]);
        } else {
            kvjson::dumpCompactInto(item.toJson(), made[i]);
        }
        texts[i] = made[i];
    }

    QByteArray joined()
    {
        qsizetype size = 2;
        for (const std::string_view &t : texts)
            size += qsizetype(t.size()) + 1;
        QByteArray out;
        out.reserve(size);
        out += '[';
        spans.assign(texts.size(), kvjson::Span());
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += ',';
            spans[i].begin = size_t(out.size());
            out.append(texts[i].data(), qsizetype(texts[i].size()));
            spans[i].end = size_t(out.size());
        }
        out += ']';
        return out;
    }

    // The items' spans, placed at `at`.
    std::vector<kvjson::Span> spansAt(qsizetype at) const
    {
        std::vector<kvjson::Span> out = spans;
        for (kvjson::Span &span : out) {
            span.begin += size_t(at);
            span.end += size_t(at);
        }
        return out;
    }
};

const QString kCartEmptyEntry = QStringLiteral("an empty entry cannot be written");
const QString kCartEmptyPhoto = QStringLiteral("an empty photo cannot be written");

// The compact text of `json` with the values of the members named in
// `spliced` replaced by the given texts; empty when one of those members is
// missing or not the stand-in (null or an empty list) the caller put there.
// With `placedAt`, where each spliced text was put.
QByteArray cartSplicedText(const Json &json, const std::map<std::string, const QByteArray *> &spliced,
                           std::map<std::string, qsizetype> *placedAt = nullptr)
{
    qsizetype size = 4096;
    for (const auto &[key, text] : spliced)
        size += text->size();
    QByteArray out;
    out.reserve(size);
    out += '{';
    size_t found = 0;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it != json.begin())
            out += ',';
        out += QByteArray::fromStdString(kvjson::dumpCompact(Json(it.key())));
        out += ':';
        const auto replaced = spliced.find(it.key());
        if (replaced == spliced.end()) {
            out += QByteArray::fromStdString(kvjson::dumpCompact(it.value()));
            continue;
        }
        if (!it.value().is_null() && !(it.value().is_array() && it.value().empty()))
            return QByteArray();
        ++found;
        if (placedAt)
            (*placedAt)[it.key()] = out.size();
        out += *replaced->second;
    }
    out += '}';
    return found == spliced.size() ? out : QByteArray();
}

// The held items of a list with their texts, which lie at `spans` in
// `text`. Unusable when there are not as many.
template <class T>
void cartHold(CartHeldItems<T> &held, const std::shared_ptr<std::vector<std::shared_ptr<T>>> &items,
              std::string_view text, const std::vector<kvjson::Span> &spans)
{
    if (!items || spans.size() != items->size())
        return;
    held.items = items.get();
    held.texts.reserve(spans.size());
    for (const kvjson::Span &span : spans)
        held.texts.push_back(text.substr(span.begin, span.end - span.begin));
}

// The lists of a held book, each item with its stored text: kept from when
// it was copied, else found in the bytes the line is stored as.
struct CartHeldProject {
    CartHeldItems<ComposerPageModel> fullPages;
    CartHeldItems<ComposerPageModel> pages;
    CartHeldItems<KvPhotoComposer> photos;
    CartHeldItems<KvTextComposer> texts;
    CartHeldItems<KvClipartComposer> cliparts;
    CartHeldItems<KvPhoto> tray;
    CartHeldItems<KvPhoto> linePhotos;

    explicit CartHeldProject(const KvCartServiceText::HeldLine &held)
    {
        const ModelItemPreOrder &line = *held.line;
        const ProjectComposerModel &project = *line.project_composer_model;
        if (const KvCartServiceText::ItemTexts *kept = held.texts.get()) {
            const std::string_view in(kept->projectText.constData(), size_t(kept->projectText.size()));
            cartHold(fullPages, project.listFullPagesComposer, in, kept->fullPages);
            cartHold(pages, project.listPagesComposer, in, kept->pages);
            cartHold(photos, project.listPhotoComposerInPage, in, kept->photos);
            cartHold(texts, project.listTextComposerInPage, in, kept->texts);
            cartHold(cliparts, project.listKvClipartComposerInPage, in, kept->cliparts);
            cartHold(tray, project.kvPhotoList, in, kept->tray);
            cartHold(linePhotos, line.kv_photos,
                     std::string_view(kept->photosText.constData(), size_t(kept->photosText.size())), kept->linePhotos);
            return;
        }
        // Found in the stored bytes only where they are known to say what
        // the reader read; otherwise nothing is held and every item is
        // written anew, as for a cart not yet read.
        const std::string_view text(held.bytes.constData(), size_t(held.bytes.size()));
        const auto lineMembers = KvCartServiceText::members(text, {0, text.size()});
        if (!lineMembers)
            return;
        const auto projectAt = lineMembers->find("\"project_composer_model\"");
        if (projectAt == lineMembers->end())
            return;
        const auto projectMembers = KvCartServiceText::members(text, projectAt->second);
        if (!projectMembers)
            return;
        const auto hold = [text](auto &list, const auto &items, const auto &members, std::string_view quotedKey) {
            if (const auto spans = KvCartServiceText::memberItems(text, members, quotedKey))
                cartHold(list, items, text, *spans);
        };
        hold(linePhotos, line.kv_photos, *lineMembers, "\"kv_photos\"");
        const auto &members = *projectMembers;
        hold(fullPages, project.listFullPagesComposer, members, "\"listFullPagesComposer\"");
        hold(pages, project.listPagesComposer, members, "\"listPagesComposer\"");
        hold(photos, project.listPhotoComposerInPage, members, "\"listPhotoComposerInPage\"");
        hold(texts, project.listTextComposerInPage, members, "\"listTextComposerInPage\"");
        hold(cliparts, project.listKvClipartComposerInPage, members, "\"listKvClipartComposerInPage\"");
        hold(tray, project.kvPhotoList, members, "\"kvPhotoList\"");
    }
};

// A project's six lists, written (or copied and written) item by item.
struct CartProjectLists {
    CartTextList<ComposerPageModel> fullPages{"listFullPagesComposer"};
    CartTextList<ComposerPageModel> pages{"listPagesComposer"};
    CartTextList<KvPhotoComposer> photos{"listPhotoComposerInPage"};
    CartTextList<KvTextComposer> texts{"listTextComposerInPage"};
    CartTextList<KvClipartComposer> cliparts{"listKvClipartComposerInPage"};
    CartTextList<KvPhoto> tray{"kvPhotoList"};
    QByteArray joined[6];

    // Adds the items' tasks in the order toJson() writes the lists; items
    // stored like those of `held` take their texts (and copies).
    void add(CartTextJobs &jobs, const ProjectComposerModel &project, bool copy, CartHeldProject *held = nullptr)
    {
        fullPages.add(jobs, project.listFullPagesComposer, copy, kCartEmptyEntry, held ? &held->fullPages : nullptr);
        pages.add(jobs, project.listPagesComposer, copy, kCartEmptyEntry, held ? &held->pages : nullptr);
        photos.add(jobs, project.listPhotoComposerInPage, copy, kCartEmptyEntry, held ? &held->photos : nullptr);
        texts.add(jobs, project.listTextComposerInPage, copy, kCartEmptyEntry, held ? &held->texts : nullptr);
        cliparts.add(jobs, project.listKvClipartComposerInPage, copy, kCartEmptyEntry,
                     held ? &held->cliparts : nullptr);
        tray.add(jobs, project.kvPhotoList, copy, kCartEmptyPhoto, held ? &held->tray : nullptr);
    }

    // `project` without its lists: the rest is written as usual.
    static ProjectComposerModel frameOf(const ProjectComposerModel &project)
    {
        ProjectComposerModel frame = project;
        frame.listFullPagesComposer = std::make_shared<ComposerPageList>();
        frame.listPagesComposer = std::make_shared<ComposerPageList>();
        frame.listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
        frame.listTextComposerInPage = std::make_shared<KvTextComposerList>();
        frame.listKvClipartComposerInPage = std::make_shared<KvClipartComposerList>();
        frame.kvPhotoList = std::make_shared<KvPhotoList>();
        return frame;
    }

    std::map<std::string, const QByteArray *> splices()
    {
        joined[0] = fullPages.joined();
        joined[1] = pages.joined();
        joined[2] = photos.joined();
        joined[3] = texts.joined();
        joined[4] = cliparts.joined();
        joined[5] = tray.joined();
        return {{fullPages.key, &joined[0]}, {pages.key, &joined[1]},    {photos.key, &joined[2]},
                {texts.key, &joined[3]},     {cliparts.key, &joined[4]}, {tray.key, &joined[5]}};
    }
};

} // namespace

namespace KvCartServiceText {

std::optional<std::map<std::string_view, kvjson::Span>> members(std::string_view text, kvjson::Span within)
{
    const std::string_view object = text.substr(within.begin, within.end - within.begin);
    const auto found = kvjson::scanObject(object);
    if (!found)
        return std::nullopt;
    std::map<std::string_view, kvjson::Span> out;
    for (const kvjson::MemberSpan &m : *found) {
        const std::string_view key = object.substr(m.key.begin, m.key.end - m.key.begin);
        if (key.find('\\') != std::string_view::npos)
            return std::nullopt;
        if (!out.emplace(key, kvjson::Span{within.begin + m.value.begin, within.begin + m.value.end}).second)
            return std::nullopt;
    }
    return out;
}

std::optional<std::vector<kvjson::Span>>
memberItems(std::string_view text, const std::map<std::string_view, kvjson::Span> &members, std::string_view quotedKey)
{
    const auto member = members.find(quotedKey);
    if (member == members.end())
        return std::nullopt;
    const kvjson::Span within = member->second;
    const std::string_view value = text.substr(within.begin, within.end - within.begin);
    if (value == "null")
        return std::vector<kvjson::Span>{};
    auto items = kvjson::scanArray(value);
    if (items)
        for (kvjson::Span &item : *items) {
            item.begin += within.begin;
            item.end += within.begin;
        }
    return items;
}

ProjectCopy copyWithText(const ProjectComposerModel &project, const KvPhotoListPtr &photos, const HeldLine &held)
{
    // The members other than the lists go through their JSON form as clone()
    // takes them; the lists' items each on their own.
    const ProjectComposerModel frame = CartProjectLists::frameOf(project);
    auto copy = std::make_shared<ProjectComposerModel>(ProjectComposerModel::fromJson(frame.toJson()));
    CartProjectLists lists;
    CartTextList<KvPhoto> photoTexts{"kvPhotoList"};
    CartTextJobs jobs;
    std::optional<CartHeldProject> was;
    if (held.line && held.line->project_composer_model && !held.bytes.isEmpty())
        was.emplace(held);
    lists.add(jobs, project, true, was ? &*was : nullptr);
    if (photos)
        photoTexts.add(jobs, photos, false, kCartEmptyPhoto, was ? &was->linePhotos : nullptr);
    jobs.run();
    const Json json = copy->toJson();
    *copy->listFullPagesComposer = std::move(lists.fullPages.copies);
    *copy->listPagesComposer = std::move(lists.pages.copies);
    *copy->listPhotoComposerInPage = std::move(lists.photos.copies);
    *copy->listTextComposerInPage = std::move(lists.texts.copies);
    *copy->listKvClipartComposerInPage = std::move(lists.cliparts.copies);
    *copy->kvPhotoList = std::move(lists.tray.copies);
    std::map<std::string, qsizetype> placedAt;
    QByteArray text = cartSplicedText(json, lists.splices(), &placedAt);
    QByteArray photosText = photos ? photoTexts.joined() : QByteArray();
    if (text.isEmpty())
        return ProjectCopy{copy, QByteArray::fromStdString(kvjson::dumpCompact(copy->toJson())), photosText, nullptr};
    auto texts = std::make_shared<ItemTexts>(
        ItemTexts{text, photosText, lists.fullPages.spansAt(placedAt[lists.fullPages.key]),
                  lists.pages.spansAt(placedAt[lists.pages.key]), lists.photos.spansAt(placedAt[lists.photos.key]),
                  lists.texts.spansAt(placedAt[lists.texts.key]), lists.cliparts.spansAt(placedAt[lists.cliparts.key]),
                  lists.tray.spansAt(placedAt[lists.tray.key]), photoTexts.spans});
    return ProjectCopy{std::move(copy), std::move(text), std::move(photosText), std::move(texts)};
}

QByteArray projectText(const ProjectComposerModel &project)
{
    CartProjectLists lists;
    CartTextJobs jobs;
    lists.add(jobs, project, false);
    const Json json = CartProjectLists::frameOf(project).toJson();
    jobs.run();
    QByteArray text = cartSplicedText(json, lists.splices());
    return text.isEmpty() ? QByteArray::fromStdString(kvjson::dumpCompact(project.toJson())) : text;
}

QByteArray photosText(const KvPhotoList &photos)
{
    CartTextList<KvPhoto> list{"kvPhotoList"};
    CartTextJobs jobs;
    list.add(jobs, std::make_shared<KvPhotoList>(photos), false, kCartEmptyPhoto);
    jobs.run();
    return list.joined();
}

QByteArray lineText(const ModelItemPreOrder &line, const QByteArray *projectText, const QByteArray *photosText)
{
    const bool withPhotos = line.kv_photos && !line.kv_photos->empty();
    if (!line.project_composer_model && !withPhotos)
        return QByteArray::fromStdString(kvjson::dumpCompact(line.toJson()));
    // The line without its project and photos ("null" both), the two made
    // side by side on the pool and spliced in.
    ModelItemPreOrder frame = line;
    frame.kv_photos = std::make_shared<KvPhotoList>();
    frame.project_composer_model = nullptr;
    const Json json = frame.toJson();
    CartProjectLists lists;
    CartTextList<KvPhoto> photos{"kvPhotoList"};
    CartTextJobs jobs;
    const bool makeProject = line.project_composer_model && !projectText;
    const bool makePhotos = withPhotos && !photosText;
    std::optional<Json> projectJson;
    if (makePhotos)
        photos.add(jobs, line.kv_photos, false, kCartEmptyPhoto);
    if (makeProject) {
        lists.add(jobs, *line.project_composer_model, false);
        projectJson = CartProjectLists::frameOf(*line.project_composer_model).toJson();
    }
    jobs.run();
    QByteArray madeProject;
    QByteArray madePhotos;
    if (makeProject) {
        madeProject = cartSplicedText(*projectJson, lists.splices());
        if (madeProject.isEmpty())
            madeProject = QByteArray::fromStdString(kvjson::dumpCompact(line.project_composer_model->toJson()));
        projectText = &madeProject;
    }
    if (makePhotos) {
        madePhotos = photos.joined();
        photosText = &madePhotos;
    }
    std::map<std::string, const QByteArray *> spliced;
    if (line.project_composer_model)
        spliced["project_composer_model"] = projectText;
    if (withPhotos)
        spliced["kv_photos"] = photosText;
    QByteArray text = cartSplicedText(json, spliced);
    return text.isEmpty() ? QByteArray::fromStdString(kvjson::dumpCompact(line.toJson())) : text;
}

} // namespace KvCartServiceText
