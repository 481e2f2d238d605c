#include "composer/models/KvElementComposer.h"

void KvElementComposer::readCommon(const JsonIn &in)
{
    inLayout = in.integer("inLayout", 0);
    GuIdInComposer = in.requiredString("GuIdInComposer");
    indexPageContained = in.requiredInt("indexPageContained");
    isSelected = in.requiredInt("isSelected");
    isMultiSelected = 0;
}
