#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"

// Whether two items of a project are stored alike once copied: the copies
// the cart makes of them (each written to its stored form and read back)
// would be written as the same compact text. Told from the members without
// writing them, cheap enough to run on every item of a project. Reals count
// bit for bit (-0.0 is not 0.0); the layout, boxes, styles and margin cut an
// item points to count by what they hold; a member that is never stored,
// or that the reader does not take back, does not count; a member the
// writer or the reader turns into another value (an unset opacity into 1.0,
// an unset path into the empty text) counts as that value.
namespace KvCartSameStored {

bool same(const ComposerPageModel &a, const ComposerPageModel &b);
bool same(const KvPhotoComposer &a, const KvPhotoComposer &b);
bool same(const KvTextComposer &a, const KvTextComposer &b);
bool same(const KvClipartComposer &a, const KvClipartComposer &b);
bool same(const KvPhoto &a, const KvPhoto &b);

} // namespace KvCartSameStored
