#include "composer/models/modelsDesign/SortOptions.h"

SortOptions::SortOptions(qint64 id_, QString description_)
    : id(id_)
    , description(std::move(description_))
{
}

Json SortOptions::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["description"] = kvjson::text(description);
    return out;
}
