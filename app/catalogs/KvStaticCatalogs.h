#pragma once

#include "catalogs/StaticMessageDataList.h"
#include "catalogs/StaticProductList.h"
#include "services/models/CategoryModel.h"
#include "utils/KvJson.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// The catalogue data fetched during this run, so that no category is asked
// for twice. Each list can be written to the catalogue store, which is
// cleared at every start and never read back.
class KvStaticCatalogs {
public:
    KvStaticCatalogs() = delete;

    static inline const QString storeName = QStringLiteral("kelvora_catalog_list");

    static inline std::vector<CategoryModel> KvCategories;
    static inline std::vector<StaticProductList> KvCatalogsAll;
    static inline std::vector<StaticProductList> KvProductsAll;
    static inline std::vector<StaticMessageDataList> KvMessageDataAll;

    // The first cached list of this category, if any.
    static const StaticProductList *findCatalog(qint64 id);
    static const StaticProductList *findProducts(qint64 id);

    // Start writing the list (when not empty) without waiting for the write.
    static QCoro::Task<> SaveKvCategories();
    static QCoro::Task<> SaveKvCatalogsAll();
    static QCoro::Task<> SaveKvProductAll();
    static QCoro::Task<> SaveKvMessageDataAll();

    // Writes one key of the catalogue store once (no retry).
    static QCoro::Task<> setLocalData(QString key, Json array);
    // Empties the catalogue store.
    static QCoro::Task<> clearLocalData();

    static void resetForTests();
};
