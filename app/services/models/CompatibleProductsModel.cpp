/*
 * Reads one compatible product, leaving absent fields empty; three page and id keys are checked
 * for their kind and then dropped.
 */
#include "services/models/CompatibleProductsModel.h"

CompatibleProductsModel CompatibleProductsModel::fromJson(const Json &json)
{
    const JsonIn in = JsonIn(json).requireObject();
    CompatibleProductsModel m;
    m.idParent = in.optInt("id_parent");
    m.idProduct = in.optInt("id_product");
    m.description = in.optString("description");
    for (const char *key : {"num_min_pages", "num_max_pages", "id_fc"})
        (void)in.optInt(key);
    return m;
}
