#pragma once

#include "composer/canvas/ComposerImageStore.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

class ComposerPageModel;
using ComposerPagePtr = std::shared_ptr<ComposerPageModel>;

// The pictures a page draws from local files, and their reading ahead of
// the page's drawing: a page shown then draws from pictures already held,
// and its change reads no file on the UI thread.
namespace composerpagepictures {

// The photos (cropped thumbnail, thumbnail filtered and as it is, for a mask
// box) and the local backgrounds of `page`, as the image store keeps them.
std::vector<ComposerImageStore::Wanted> ofPage(const ComposerPagePtr &page);

// The page at `index` of the pages in use, or none.
ComposerPagePtr pageAt(qint64 index);

// Reads the pictures of page `index` on workers; completes when they are
// held.
QCoro::Task<> prepare(qint64 index);

// Starts reading the pictures of the pages beside `index` (the ones a click
// on the paging strip shows next), without waiting for them.
void prepareAround(qint64 index);

} // namespace composerpagepictures
