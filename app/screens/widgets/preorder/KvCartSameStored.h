#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"

// Whether two items of a project are stored alike: every value their stored
// form holds is equal, reals bit for bit (-0.0 is not 0.0), the boxes,
// designs and styles they point to compared by what they hold. Members that
// are never stored are not compared. Two items stored alike are read back
// alike and written out alike.
namespace KvCartSameStored {

bool same(const ComposerPageModel &a, const ComposerPageModel &b);
bool same(const KvPhotoComposer &a, const KvPhotoComposer &b);
bool same(const KvTextComposer &a, const KvTextComposer &b);
bool same(const KvClipartComposer &a, const KvClipartComposer &b);
bool same(const KvPhoto &a, const KvPhoto &b);

} // namespace KvCartSameStored
