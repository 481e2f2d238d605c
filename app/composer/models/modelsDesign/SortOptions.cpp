#include "composer/models/modelsDesign/SortOptions.h"

#include "composer/models/ComposerJson.h"

SortOptions::SortOptions(qint64 id_, QString description_)
    : id(id_)
    , description(std::move(description_))
{
}

Json SortOptions::toJson() const
{
    Json out = composerjson::objectWithRoom(2);
    composerjson::put(out, "id", id);
    composerjson::put(out, "description", kvjson::text(description));
    return out;
}
