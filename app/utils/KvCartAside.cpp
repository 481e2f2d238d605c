#include "utils/KvCartAside.h"

#include "utils/AppLocalStorage.h"
#include "utils/KvJson.h"

namespace KvCartAside {

QCoro::Task<bool> namesFolder(QString folder)
{
    try {
        const std::optional<Json> kept =
            co_await AppLocalStorage::getLocalData(AppLocalStorage::keys.listModelItemPreOrderAside);
        if (!kept || kept->is_null())
            co_return false;
        // Matched as a whole JSON text value: the lines could not be read as
        // records, so no field can be trusted to be where it should.
        const std::string text = kvjson::dumpCompact(*kept);
        const std::string quoted = kvjson::dumpCompact(Json(folder.toStdString()));
        co_return text.find(quoted) != std::string::npos;
    } catch (...) {
        co_return true;
    }
}

} // namespace KvCartAside
