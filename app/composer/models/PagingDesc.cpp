#include "composer/models/PagingDesc.h"

#include "composer/models/ComposerJson.h"

PagingDesc::PagingDesc(qint64 index_, QString description_)
    : index(index_)
    , description(std::move(description_))
{
}

Json PagingDesc::toJson() const
{
    Json out = composerjson::objectWithRoom(2);
    composerjson::put(out, "index", index);
    composerjson::put(out, "description", kvjson::text(description));
    return out;
}
