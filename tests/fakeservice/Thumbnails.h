#pragma once
#include <string>

namespace fakeservice {

// A small JPEG picture for a sample artwork: a colour field in the given hue
// (0..359) with a motif chosen by `motif`, width x height pixels.
std::string makeThumbnailJpeg(int width, int height, int hue, int motif);

}  // namespace fakeservice
