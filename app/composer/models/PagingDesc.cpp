#include "composer/models/PagingDesc.h"

PagingDesc::PagingDesc(qint64 index_, QString description_)
    : index(index_)
    , description(std::move(description_))
{
}

Json PagingDesc::toJson() const
{
    Json out = Json::object();
    out["index"] = index;
    out["description"] = kvjson::text(description);
    return out;
}
