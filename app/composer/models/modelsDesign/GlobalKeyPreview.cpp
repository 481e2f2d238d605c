/*
 * Builds pool entries; a free one has an empty guid and a newly generated key.
 */
#include "composer/models/modelsDesign/GlobalKeyPreview.h"

#include "utils/KvIds.h"

GlobalKeyPreview::GlobalKeyPreview(QString guid_, QString key_) : guid(std::move(guid_)), key(std::move(key_))
{ }

GlobalKeyPreview GlobalKeyPreview::makeFree()
{
    return GlobalKeyPreview(QString(), KvIds::uuidV1());
}
