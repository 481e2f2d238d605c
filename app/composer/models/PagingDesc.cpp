/*
 * Fills one drop-down entry and writes it as JSON; the class has no reader, so its JSON only goes
 * out.
 */
#include "composer/models/PagingDesc.h"

#include "composer/models/ComposerJson.h"

PagingDesc::PagingDesc(qint64 index_, QString description_) : index(index_), description(std::move(description_))
{ }

Json PagingDesc::toJson() const
{
    Json out = kvjson::objectWithRoom(2);
    kvjson::put(out, "index", index);
    kvjson::put(out, "description", kvjson::text(description));
    return out;
}
