#include "screens/widgets/preorder/KvCartSameStored.h"

#include "screens/widgets/preorder/KvCartRules.h"

namespace KvCartSameStored {

bool same(const ComposerPageModel &, const ComposerPageModel &)
{
    return false;
}

bool same(const KvPhotoComposer &, const KvPhotoComposer &)
{
    return false;
}

bool same(const KvTextComposer &, const KvTextComposer &)
{
    return false;
}

bool same(const KvClipartComposer &, const KvClipartComposer &)
{
    return false;
}

bool same(const KvPhoto &a, const KvPhoto &b)
{
    return KvCartRules::sameStoredPhoto(a, b);
}

} // namespace KvCartSameStored
