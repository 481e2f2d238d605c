/*
 * Places incoming lines in a cart held in memory, copies and compares lines and photos, and turns
 * the cart into a price request and the answer back into grouped prices. Lines are shared pointers
 * whose slots may be null: copyOf refuses a null slot, while lookups and quotation pass over it,
 * though it still counts in positions. merge looks the identifier up with find, then replaces,
 * attaches, joins or appends, writing into the line objects it was given. quoteRequest and regroup
 * must walk the same unchanged cart in the same order, because prices are matched to lines by
 * position alone.
 */
#include "screens/widgets/preorder/KvCartRules.h"

#include "utils/KvPrintRules.h"

#include <QHash>

#include <cstring>

const QString KvCartRules::orphanAccessoryText = QStringLiteral(
    "Il prodotto a cui era abbinato questo accessorio non è più nel carrello: l'accessorio è stato aggiunto come "
    "prodotto a sé.");

namespace {

using Cart = KvCartRules::Cart;

// Gives the accessory list for writing and creates it when the line has none. The call alone
// therefore turns a missing list into an empty one, which hasChildren still reports as no
// accessory lines.
std::vector<ModelItemPreOrderPtr> &childrenOf(ModelItemPreOrder &line)
{
    if (!line.items_child_order)
        line.items_child_order.emplace();
    return *line.items_child_order;
}

// Accessory lines are one level deep: lines that an incoming accessory line
// carries below itself are placed beside it, under the same parent.
std::vector<ModelItemPreOrderPtr> takeNested(ModelItemPreOrder &line, const QString &parentId)
{
    std::vector<ModelItemPreOrderPtr> out;
    if (line.items_child_order) {
        for (auto &nested : *line.items_child_order)
            if (nested) {
                // Moving up one level changes the parent, so the identifier is rewritten on the
                // shared line object itself; null slots are dropped on the way.
                nested->product.guidParentInPreOrder = parentId;
                out.push_back(nested);
            }
        // Cleared once its lines are handed on, so that no accessory line hangs both below its
        // former owner and beside it.
        line.items_child_order.reset();
    }
    return out;
}

// Replaces the child at `at`, or appends when `at` is negative or past the end, and puts the
// line's own nested lines right behind it. With children A, B, C and `at` 1, a line X carrying N
// gives A, X, N, C; with -1 it gives A, B, C, X, N.
void placeUnder(ModelItemPreOrder &parent, ModelItemPreOrderPtr line, qsizetype at)
{
    const QString parentId = KvCartRules::idOf(parent);
    line->product.guidParentInPreOrder = parentId;
    auto nested = takeNested(*line, parentId);
    auto &children = childrenOf(parent);
    if (at < 0 || at >= qsizetype(children.size())) {
        children.push_back(line);
        at = qsizetype(children.size()) - 1;
    } else {
        children[size_t(at)] = line;
    }
    // Both branches leave `at` on the index of the line just placed, so the nested lines go in at
    // the next index and later children move back.
    children.insert(children.begin() + at + 1, nested.begin(), nested.end());
}

// The new prints order's photos over the old line's: a new photo takes the
// place of the first old photo of its identifier (the last new one of an
// identifier wins), the others follow in their order. Linear through one
// hash, made of the smaller list: an order of a few photos joined into a
// long line hashes only its own.
KvPhotoListPtr joinPhotos(const KvPhotoList &oldPhotos, const KvPhotoList &newPhotos)
{
    // Starts from the old list of pointers: an old photo without a new counterpart keeps its slot,
    // and the photo objects are shared with the two source lists, not copied.
    auto joined = std::make_shared<KvPhotoList>(oldPhotos);
    std::vector<KvPhotoPtr> aside;
    // Old A, B and new B2 (same identifier as B), C, D: three new against two old, so the old ones
    // are hashed. B2 takes slot 1, C and D wait in `aside`, and the result is A, B2, C, D. The
    // other branch must give the same result for the same input.
    if (newPhotos.size() >= oldPhotos.size()) {
        QHash<QString, size_t> oldIndex;
        oldIndex.reserve(qsizetype(oldPhotos.size()));
        // The contains test keeps the first index of a repeated identifier; a plain insert would
        // overwrite it with the last one.
        for (size_t i = 0; i < oldPhotos.size(); ++i)
            if (oldPhotos[i] && !oldIndex.contains(oldPhotos[i]->Photo_Guid))
                oldIndex.insert(oldPhotos[i]->Photo_Guid, i);
        for (const KvPhotoPtr &photo : newPhotos) {
            if (!photo)
                continue;
            const auto it = oldIndex.constFind(photo->Photo_Guid);
            if (it != oldIndex.constEnd())
                (*joined)[*it] = photo;
            else
                aside.push_back(photo);
        }
    } else {
        // Each identifier's last new photo, and whether it found its place.
        QHash<QString, std::pair<KvPhotoPtr, bool>> newByGuid;
        newByGuid.reserve(qsizetype(newPhotos.size()));
        // A repeated insert overwrites the earlier value, which is how the last new photo of an
        // identifier wins here.
        for (const KvPhotoPtr &photo : newPhotos)
            if (photo)
                newByGuid.insert(photo->Photo_Guid, {photo, false});
        for (size_t i = 0; i < oldPhotos.size(); ++i) {
            const auto it = oldPhotos[i] ? newByGuid.find(oldPhotos[i]->Photo_Guid) : newByGuid.end();
            // The flag stops a second old photo with the same identifier from being replaced too,
            // matching the other branch, where only the first old index is known.
            if (it == newByGuid.end() || it->second)
                continue;
            (*joined)[i] = it->first;
            it->second = true;
        }
        // Walks the new list instead of the hash, since a QHash has no dependable order. Photos
        // whose identifier found a place are left out, including earlier repeats that lost to the
        // last one.
        for (const KvPhotoPtr &photo : newPhotos)
            if (photo && !newByGuid.value(photo->Photo_Guid).second)
                aside.push_back(photo);
    }
    joined->insert(joined->end(), aside.begin(), aside.end());
    return joined;
}

// Both lines' accessory lines: the old ones, an incoming one with the same
// identifier in its place, then the other incoming ones.
void joinChildren(ModelItemPreOrder &merged, const ModelItemPreOrder &old)
{
    std::vector<ModelItemPreOrderPtr> incoming;
    if (merged.items_child_order)
        incoming = *merged.items_child_order;
    // Copies the list but not the lines in it: the old accessory lines are now held by both lines,
    // and later writes to them show through both.
    merged.items_child_order = old.items_child_order;
    const QString parentId = KvCartRules::idOf(merged);
    for (auto &child : incoming) {
        if (!child)
            continue;
        // Stays -1, which placeUnder takes as "append", when no accessory line has this identifier
        // or the incoming one has none.
        qsizetype at = -1;
        if (merged.items_child_order) {
            const QString id = KvCartRules::idOf(*child);
            for (size_t j = 0; j < merged.items_child_order->size() && !id.isEmpty(); ++j)
                if ((*merged.items_child_order)[j] && KvCartRules::idOf(*(*merged.items_child_order)[j]) == id) {
                    at = qsizetype(j);
                    break;
                }
        }
        placeUnder(merged, child, at);
    }
    // Every accessory line must name the joined line as its parent, or a later lookup through
    // guidParentInPreOrder would miss it. merge therefore sets the final identifier before calling
    // this.
    for (auto &child : childrenOf(merged))
        if (child)
            child->product.guidParentInPreOrder = parentId;
}

} // namespace

// Searches depth first: a top-level line, then its accessory lines, then the next top-level line.
// The first match wins, and the indexes returned count null slots, so they can be used directly on
// the same list, but only until it changes.
template <class Line>
std::optional<KvCartRules::Place> KvCartRules::find(const std::vector<std::shared_ptr<Line>> &cart, const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    // The identifiers are compared where they are held: no copy per line.
    const auto named = [&id](const ModelItemPreOrder &line) {
        return line.guidInPreOrder && *line.guidInPreOrder == id;
    };
    for (size_t i = 0; i < cart.size(); ++i) {
        if (!cart[i])
            continue;
        if (named(*cart[i]))
            return Place{qsizetype(i), -1};
        if (cart[i]->items_child_order)
            for (size_t j = 0; j < cart[i]->items_child_order->size(); ++j) {
                const auto &child = (*cart[i]->items_child_order)[j];
                if (child && named(*child))
                    return Place{qsizetype(i), qsizetype(j)};
            }
    }
    return std::nullopt;
}
// The template bodies are in this source file, so each line type used elsewhere needs its explicit
// instantiation here; without it the program does not link.
template std::optional<KvCartRules::Place> KvCartRules::find(const Cart &, const QString &);
template std::optional<KvCartRules::Place> KvCartRules::find(const Lines &, const QString &);

// Resolves a Place to its line, or to null when an index is out of range or the slot is empty. The
// result shares the object in the cart, so writing through it changes the cart.
template <class Line>
std::shared_ptr<Line> KvCartRules::at(const std::vector<std::shared_ptr<Line>> &cart, const Place &place)
{
    if (place.top < 0 || place.top >= qsizetype(cart.size()) || !cart[size_t(place.top)])
        return nullptr;
    const auto &line = cart[size_t(place.top)];
    if (!place.isChild())
        return line;
    if (!line->items_child_order || place.child >= qsizetype(line->items_child_order->size()))
        return nullptr;
    return (*line->items_child_order)[size_t(place.child)];
}
template ModelItemPreOrderPtr KvCartRules::at(const Cart &, const Place &);
template ModelItemPreOrderConstPtr KvCartRules::at(const Lines &, const Place &);

ModelItemPreOrderPtr KvCartRules::copyOf(const ModelItemPreOrder &line)
{
    // Member by member: a prints line of thousands of photos is copied in a
    // fraction of the time a trip through its stored form takes. The project
    // has no such copy of its own and still goes through its stored form.
    auto copy = std::make_shared<ModelItemPreOrder>(line);
    // The member-wise copy above still shares whatever the line holds by pointer; from here on
    // those parts are replaced one by one with objects of the copy's own.
    copy->product = ProductDetailsModel::fromJson(line.product.toJson());
    copy->product_variation = ProductVariationsModel::fromJson(line.product_variation.toJson());
    // Made even when the line has no photo list, so the copy always has one, possibly empty.
    auto photos = std::make_shared<KvPhotoList>();
    if (line.kv_photos) {
        photos->reserve(line.kv_photos->size());
        for (const KvPhotoPtr &photo : *line.kv_photos) {
            // A null photo or a null accessory line ends the copy with an exception, so callers
            // must be ready for KvJsonError.
            if (!photo)
                throw KvJsonError(QStringLiteral("kvPhotoList"), QStringLiteral("an empty photo cannot be written"));
            auto photoCopy = std::make_shared<KvPhoto>(*photo);
            // As a photo read back from the store: not sent yet, and the
            // texts that read back as empty are empty.
            photoCopy->isSent = false;
            photoCopy->FullPathCrop_TMB = photo->FullPathCrop_TMB.value_or(QString());
            photoCopy->guidInComposer = photo->guidInComposer.value_or(QString());
            photoCopy->dateByExif = photo->dateByExif.value_or(QString());
            photos->push_back(std::move(photoCopy));
        }
    }
    copy->kv_photos = std::move(photos);
    if (line.project_composer_model)
        copy->project_composer_model = std::make_shared<ProjectComposerModel>(line.project_composer_model->clone());
    if (line.items_child_order) {
        if (line.items_child_order->empty()) {
            // Stored as no list at all.
            copy->items_child_order.reset();
        } else {
            // The list itself was already copied with the line, so swapping its pointers for deep
            // copies leaves the original's list alone.
            for (ModelItemPreOrderPtr &child : *copy->items_child_order) {
                if (!child)
                    throw KvJsonError(QStringLiteral("items_child_order"),
                                      QStringLiteral("an empty line cannot be written"));
                child = copyOf(*child);
            }
        }
    }
    // An unset identifier becomes the empty text, which idOf and find treat just like an unset
    // one.
    if (!copy->guidInPreOrder)
        copy->guidInPreOrder = QString();
    return copy;
}

namespace {

// Bit for bit, as the stored text tells -0.0 from 0.0.
bool cartSameReal(double a, double b)
{
    // Comparing bytes also makes a NaN equal to an identical NaN, which == would not.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Two missing crops are equal, and a missing one never equals a present one, even if that is all
// zeros.
bool cartSameCrop(const std::optional<KvAreaCrop> &a, const std::optional<KvAreaCrop> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a
        || (cartSameReal(a->top, b->top) && cartSameReal(a->left, b->left) && cartSameReal(a->width, b->width)
            && cartSameReal(a->height, b->height));
}

} // namespace

bool KvCartRules::sameStoredPhoto(const KvPhoto &a, const KvPhoto &b, UnsetTexts unset)
{
    // With AsWritten an unset text differs from an empty one; with AsReadBack they match. copyOf
    // turns these unset texts into empty ones, so a photo and its copy are sure to match only
    // under AsReadBack. isSent is not compared at all.
    const auto sameText = [unset](const std::optional<QString> &x, const std::optional<QString> &y) {
        if (unset == UnsetTexts::AsWritten || (x && y))
            return x == y;
        return (!x || x->isEmpty()) && (!y || y->isEmpty());
    };
    // The identifiers and paths first: they tell most photos apart.
    return a.Photo_Guid == b.Photo_Guid && a.FullPath_ORIG == b.FullPath_ORIG && a.FullPath_TMB == b.FullPath_TMB
        && a.photo_id == b.photo_id && a.type_send == b.type_send && a.n_copy == b.n_copy && a.in_Error == b.in_Error
        && a.info_LastError == b.info_LastError && a.WidthPhoto_ORIG == b.WidthPhoto_ORIG
        && a.HeightPhoto_ORIG == b.HeightPhoto_ORIG && a.WidthPhoto_TMB == b.WidthPhoto_TMB
        && a.HeightPhoto_TMB == b.HeightPhoto_TMB && cartSameCrop(a.AreaCrop, b.AreaCrop)
        && sameText(a.FullPathCrop_TMB, b.FullPathCrop_TMB) && cartSameReal(a.brightness, b.brightness)
        && cartSameReal(a.contrast, b.contrast) && a.filterModel == b.filterModel
        && sameText(a.guidInComposer, b.guidInComposer) && sameText(a.dateByExif, b.dateByExif) && a.V_O_Q == b.V_O_Q
        && a.folderPhotoSource == b.folderPhotoSource && a.tagSortOption_Date == b.tagSortOption_Date
        && a.tagSortOption_VOQ == b.tagSortOption_VOQ && a.tagSortOption_Folder == b.tagSortOption_Folder
        && a.tagSortOption_Name == b.tagSortOption_Name;
}

ModelItemPreOrderPtr KvCartRules::frameOf(const ModelItemPreOrder &line)
{
    // The accessory lines need objects of their own because merge writes parent identifiers into
    // them. Only this one level is copied; anything an accessory line holds below itself stays
    // shared.
    auto copy = std::make_shared<ModelItemPreOrder>(line);
    if (copy->items_child_order)
        for (ModelItemPreOrderPtr &child : *copy->items_child_order)
            if (child)
                child = std::make_shared<ModelItemPreOrder>(*child);
    return copy;
}

KvCartRules::Merged KvCartRules::merge(Cart cart, ModelItemPreOrderPtr line, const std::function<QString()> &newId)
{
    Merged out;
    if (!line) {
        out.cart = std::move(cart);
        return out;
    }
    // newId is called only for a line without an identifier, and before the lookup, so every path
    // below can return a usable lineId.
    if (idOf(*line).isEmpty())
        line->guidInPreOrder = newId();
    const QString id = idOf(*line);
    out.lineId = id;

    // An edited line comes back with its identifier: it takes the place of
    // the line it was made from, wherever that line sits.
    if (const auto place = find(cart, id)) {
        // For a top-level match `parent` is the very line being replaced; for an accessory match
        // it is the line above it.
        ModelItemPreOrder &parent = *cart[size_t(place->top)];
        if (place->isChild()) {
            // Read before placeUnder overwrites the slot, which may release the old accessory
            // line.
            line->num_cpy_composer = (*parent.items_child_order)[size_t(place->child)]->num_cpy_composer;
            placeUnder(parent, line, place->child);
        } else {
            line->num_cpy_composer = parent.num_cpy_composer;
            // The kept accessory lines need no new parent identifier, since the line takes over
            // under the same one.
            if (!hasChildren(*line))
                line->items_child_order = parent.items_child_order;
            line->product.guidParentInPreOrder.clear();
            // Must stay last: this assignment may destroy the object `parent` refers to, so
            // everything taken from it is read above.
            cart[size_t(place->top)] = line;
        }
        out.cart = std::move(cart);
        return out;
    }

    if (isAccessory(*line)) {
        const auto parentPlace = find(cart, line->product.guidParentInPreOrder);
        // A parent that is itself an accessory line counts as gone, which keeps the cart one level
        // deep.
        if (parentPlace && !parentPlace->isChild()) {
            placeUnder(*cart[size_t(parentPlace->top)], line, -1);
        } else {
            // Its parent left the cart meanwhile: the customer still chose
            // it, so it stays as a line of its own.
            line->product.guidParentInPreOrder.clear();
            cart.push_back(line);
            out.message = orphanAccessoryText;
        }
        out.cart = std::move(cart);
        return out;
    }

    if (isPrints(*line)) {
        const auto format = line->product_variation.idProduct;
        for (size_t i = 0; i < cart.size(); ++i) {
            const auto &old = cart[i];
            if (!old || !isPrints(*old) || old->product_variation.idProduct != format)
                continue;
            // The incoming line is the one that survives, filled up with the old line's photos,
            // identifier and accessory lines; its other members, such as num_cpy_composer, stay as
            // they came in.
            line->kv_photos = joinPhotos(old->kv_photos ? *old->kv_photos : KvPhotoList{},
                                         line->kv_photos ? *line->kv_photos : KvPhotoList{});
            // Has to come before joinChildren, which stamps the line's current identifier on all
            // accessory lines, and before lineId is read.
            line->guidInPreOrder = old->guidInPreOrder;
            out.lineId = idOf(*line);
            joinChildren(*line, *old);
            const auto counts = KvPrintRules::count(*line->kv_photos, line->product_variation);
            line->qta_photos_white_bands = counts.whiteBands;
            line->qta_photos_low_quality = counts.lowQuality;
            // `old` is a reference to this slot, so it must not be used as the old line after this
            // assignment.
            cart[i] = line;
            out.cart = std::move(cart);
            return out;
        }
    }

    cart.push_back(line);
    out.cart = std::move(cart);
    return out;
}

// Lists the accessory lines' folders first and the line's own last; a folder used twice appears
// twice.
QStringList KvCartRules::projectFolders(const ModelItemPreOrder &line)
{
    QStringList out;
    const auto add = [&out](const ModelItemPreOrder &l) {
        if (l.project_composer_model && !l.project_composer_model->kvFolderProject.isEmpty())
            out << l.project_composer_model->kvFolderProject;
    };
    if (line.items_child_order)
        for (const auto &child : *line.items_child_order)
            if (child)
                add(*child);
    add(line);
    return out;
}

// `remaining` must no longer hold the removed line, or its own folders would count as in use and
// none would be returned. Folders are matched in lower case: with "P1" and "P2" on the removed
// line and "p1" saved, only "P2" is returned.
QStringList KvCartRules::foldersToDelete(const ModelItemPreOrder &removed, const Cart &remaining,
                                         const std::vector<QString> &savedProjectFolders)
{
    QSet<QString> inUse;
    for (const QString &folder : savedProjectFolders)
        inUse.insert(folder.toLower());
    for (const auto &line : remaining)
        if (line)
            for (const QString &folder : projectFolders(*line))
                inUse.insert(folder.toLower());
    QStringList out;
    for (const QString &folder : projectFolders(removed))
        if (!inUse.contains(folder.toLower()) && !out.contains(folder))
            out << folder;
    return out;
}

// Adds up n_copy over the photos, skipping null slots: copies of 1, 2 and 5 give 8, and a line
// without photos gives 0.
qint64 KvCartRules::photoCopies(const ModelItemPreOrder &line)
{
    qint64 sum = 0;
    if (line.kv_photos)
        for (const auto &photo : *line.kv_photos)
            if (photo)
                sum += photo->n_copy;
    return sum;
}

// With a cover value of 1, 21 pages are priced as 20, but 1 stays 1 and 0 stays 0. With any other
// cover value, 21 stays 21.
qint64 KvCartRules::quotedPageCount(qint64 pagesInUse, qint64 variantCover)
{
    return variantCover == 1 && pagesInUse > 1 ? pagesInUse - 1 : pagesInUse;
}

// The request carries its numbers as text, and a missing product identifier as the word "null". A
// line without a project or page list asks for 0 pages, and an unset cover counts as 0.
OrderQuoteDetails KvCartRules::quoteEntry(const ModelItemPreOrder &line)
{
    OrderQuoteDetails entry;
    entry.idProduct =
        line.product_variation.idProduct ? QString::number(*line.product_variation.idProduct) : QStringLiteral("null");
    // A prints line keeps its copies on its photos; asking the price of the
    // copies the line shows keeps the price and the quantity in step.
    entry.numberOfCopies = QString::number(isPrints(line) ? photoCopies(line) : line.num_cpy_composer);
    qint64 pages = 0;
    if (line.project_composer_model && line.project_composer_model->listPagesComposer)
        pages = qint64(line.project_composer_model->listPagesComposer->size());
    entry.numberOfPages = QString::number(quotedPageCount(pages, line.product_variation.cover.value_or(0)));
    return entry;
}

// Flattens the cart by position: lines A (with a1, a2) and B ask for A, a1, a2, B. Null slots add
// no entry, and regroup must skip exactly the same ones.
template <class Line> OrderQuatationDTO KvCartRules::quoteRequest(const std::vector<std::shared_ptr<Line>> &cart)
{
    OrderQuatationDTO dto;
    for (const auto &line : cart) {
        if (!line)
            continue;
        dto.quoteDetails.push_back(quoteEntry(*line));
        if (line->items_child_order)
            for (const auto &child : *line->items_child_order)
                if (child)
                    dto.quoteDetails.push_back(quoteEntry(*child));
    }
    return dto;
}
template OrderQuatationDTO KvCartRules::quoteRequest(const Cart &);
template OrderQuatationDTO KvCartRules::quoteRequest(const Lines &);

// Walks the cart as quoteRequest does, with `f` as the position in the flat answer. For A (with
// a1, a2) and B, entry 0 goes to A, 1 and 2 below it, and 3 to B. If only two entries came back, A
// keeps a1 and B gets no entry; entries beyond the cart are dropped.
template <class Line>
std::optional<OrderQuotationModel> KvCartRules::regroup(const std::optional<OrderQuotationModel> &reply,
                                                        const std::vector<std::shared_ptr<Line>> &cart)
{
    if (!reply || reply->productsDetails.empty())
        return reply;
    // Copied whole so that the answer's other members survive; only the product list is rebuilt.
    OrderQuotationModel copy = *reply;
    const auto &flat = reply->productsDetails;
    copy.productsDetails.clear();
    size_t f = 0;
    for (const auto &line : cart) {
        if (!line)
            continue;
        // Remembers where this line's entry will be, as its accessory entries are added to it
        // afterwards; index `g` exists only if hasEntry is true.
        const size_t g = copy.productsDetails.size();
        const bool hasEntry = f < flat.size();
        if (hasEntry)
            copy.productsDetails.push_back(flat[f]);
        if (line->items_child_order)
            for (const auto &child : *line->items_child_order) {
                if (!child)
                    continue;
                // Advances for each accessory line even when the answer has run out, so a position
                // always belongs to the same line.
                ++f;
                if (f < flat.size() && hasEntry)
                    copy.productsDetails[g].childDetails.push_back(flat[f]);
            }
        ++f;
    }
    return copy;
}
template std::optional<OrderQuotationModel> KvCartRules::regroup(const std::optional<OrderQuotationModel> &,
                                                                 const Cart &);
template std::optional<OrderQuotationModel> KvCartRules::regroup(const std::optional<OrderQuotationModel> &,
                                                                 const Lines &);

// Builds one line of text and changes nothing. Without a line it gives the action and a fixed
// ending; otherwise a missing project, option or description shows as 0 or as empty text.
QString KvCartRules::logText(const QString &action, const ModelItemPreOrder *line)
{
    if (!line)
        return action + QStringLiteral(" - Visualizzo PreCarrello.");
    const auto *project = line->project_composer_model.get();
    const qint64 option = project && project->productOptionsModel ? project->productOptionsModel->idproduct : 0;
    const qint64 children = line->items_child_order ? qint64(line->items_child_order->size()) : 0;
    return QStringLiteral("[INFO: ") + action + QStringLiteral("] - ") + QStringLiteral("kvFolderProject: ")
        + (project ? project->kvFolderProject : QString()) + QStringLiteral(" - ") + QStringLiteral("projectName: ")
        + (project ? project->projectName : QString()) + QStringLiteral(" - ") + QStringLiteral(" - productID: ")
        + QString::number(line->product_variation.idProduct.value_or(0)) + QStringLiteral(" - description: ")
        + line->product.description.value_or(QString()) + QStringLiteral("[num_cpy: ")
        + QString::number(line->num_cpy_composer) + QStringLiteral(" - num_pages: ") + QString::number(line->num_pages)
        + QStringLiteral("]") + QStringLiteral(" - [qta_photos_low_quality: ")
        + QString::number(line->qta_photos_low_quality) + QStringLiteral(" - qta_photos_white_bands: ")
        + QString::number(line->qta_photos_white_bands) + QStringLiteral("]") + QStringLiteral(" (isCompleted: ")
        + QString::number(project ? project->isCompleted : 0) + QStringLiteral(") ")
        + QStringLiteral(" (idproduct_option: ") + QString::number(option) + QStringLiteral(")")
        + QStringLiteral(" (itemsChild: ") + QString::number(children) + QStringLiteral(")")
        + QStringLiteral(" [kvFullVersion: ") + line->kvFullVersion + QStringLiteral(" ] ");
}
