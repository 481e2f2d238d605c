#pragma once

#include <string>

// Small PNG pictures drawn on demand, so the demo catalogue needs no image
// files: the same name always gives the same picture.
namespace DemoImages {

// A PNG of `width` x `height` (a small landscape) whose colours and shapes
// are derived from `name`.
std::string pngFor(const std::string &name, int width = 96, int height = 96);

// Pictures of the demo photo book: names under "editor/" give soft
// backgrounds ("cover", "paper") and ornaments with transparency ("heart",
// "star", "ring", "leaf"); any other name falls back to pngFor.
std::string editorPicture(const std::string &name);

// The picture served for an /image/ path (catalogue, product and offer
// pictures at 240 x 180).
std::string pictureFor(const std::string &name);

} // namespace DemoImages
