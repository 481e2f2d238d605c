#pragma once

#include <string>

// Small PNG pictures drawn on demand, so the demo catalogue needs no image
// files: the same name always gives the same picture.
namespace DemoImages {

// A PNG of `width` x `height` whose colours are derived from `name`.
std::string pngFor(const std::string &name, int width = 96, int height = 96);

} // namespace DemoImages
