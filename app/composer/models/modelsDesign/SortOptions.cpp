/*
 * Builds one choice list entry and writes it as a JSON object with the keys id and description.
 */
#include "composer/models/modelsDesign/SortOptions.h"

#include "composer/models/ComposerJson.h"

SortOptions::SortOptions(qint64 id_, QString description_) : id(id_), description(std::move(description_))
{ }

Json SortOptions::toJson() const
{
    Json out = kvjson::objectWithRoom(2);
    kvjson::put(out, "id", id);
    kvjson::put(out, "description", kvjson::text(description));
    return out;
}
