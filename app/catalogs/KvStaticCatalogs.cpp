/*
 * Holds the catalogue lists in memory, finds one by id, and turns them into JSON for the catalogue
 * store. Each Save method passes its list to startSave, which announces the change first and then
 * starts setLocalData for a list that has entries. The lists are static and shared by every
 * caller, so lookups see what was last put in them, whether or not it was written.
 */
#include "catalogs/KvStaticCatalogs.h"

#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"

Json StaticProductList::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    // Starting from an array makes an empty list come out as an empty array.
    Json list = Json::array();
    for (const CategoryModel &c : productList)
        list.push_back(c.toJson());
    j["productList"] = list;
    return j;
}

Json StaticMessageDataList::toJson() const
{
    Json j = Json::object();
    j["TAG"] = kvjson::text(tag);
    Json list = Json::array();
    for (const MessageData &m : messageDataList)
        list.push_back(m.toJson());
    j["messageDataList"] = list;
    return j;
}

namespace {

template <class T> Json arrayOf(const std::vector<T> &items)
{
    Json out = Json::array();
    for (const T &item : items)
        out.push_back(item.toJson());
    return out;
}

template <class T> void startSave(const char *key, const std::vector<T> &items)
{
    // Saving follows a change of the lists in memory, which screens show.
    KvChanges::markDirty(KvChanges::Catalogue);
    if (items.empty())
        return;
    // The stored copy is only a convenience: a failed write is not reported.
    kvLaunch(KvStaticCatalogs::setLocalData(QString::fromLatin1(key), arrayOf(items)), "catalogue store");
}

// The pointer leads into the vector itself: adding to, clearing or replacing that list can leave
// it dangling, so use it at once.
const StaticProductList *findIn(const std::vector<StaticProductList> &lists, qint64 id)
{
    for (const StaticProductList &l : lists)
        if (l.id == id)
            return &l;
    return nullptr;
}

} // namespace

const StaticProductList *KvStaticCatalogs::findCatalog(qint64 id)
{
    return findIn(KvCatalogsAll, id);
}
const StaticProductList *KvStaticCatalogs::findProducts(qint64 id)
{
    return findIn(KvProductsAll, id);
}

QCoro::Task<> KvStaticCatalogs::SaveKvCategories()
{
    startSave("KvCategories", KvCategories);
    co_return;
}

QCoro::Task<> KvStaticCatalogs::SaveKvCatalogsAll()
{
    startSave("KvCatalogsAll", KvCatalogsAll);
    co_return;
}

// The store key is the list's name, KvProductsAll, not the method's.
QCoro::Task<> KvStaticCatalogs::SaveKvProductAll()
{
    startSave("KvProductsAll", KvProductsAll);
    co_return;
}

QCoro::Task<> KvStaticCatalogs::SaveKvMessageDataAll()
{
    startSave("KvMessageDataAll", KvMessageDataAll);
    co_return;
}

// Taken by value because startSave passes temporaries, which the coroutine must own.
QCoro::Task<> KvStaticCatalogs::setLocalData(QString key, Json array)
{
    KvKeyValueStore::open(storeName)->setValue(key, array);
    co_return;
}

QCoro::Task<> KvStaticCatalogs::clearLocalData()
{
    KvKeyValueStore::open(storeName)->clear();
    co_return;
}

// Clears memory only; the store and the change marks stay untouched.
void KvStaticCatalogs::resetForTests()
{
    KvCategories.clear();
    KvCatalogsAll.clear();
    KvProductsAll.clear();
    KvMessageDataAll.clear();
}
