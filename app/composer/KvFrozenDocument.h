#pragma once

#include "composer/models/ProjectComposerModel.h"

// A copy of the editor's document that nobody edits: every page, box,
// element and tray photo copied field by field, nested parts included, so
// that it writes the very text the document would (a copy through JSON would
// fill in defaults) and may be written on a worker while the editor goes on
// editing the original.
namespace kvfrozendocument {

ProjectComposerModel copyOf(const ProjectComposerModel &project);

} // namespace kvfrozendocument
