// A small picture with distinct corners, shared by the image and the download tests.
#pragma once

#include "engine/image/Image.h"

namespace imagetest {

// Distinct corners and alphas, so a decode that flips or swaps channels is caught.
inline engine::Picture sample_image() {
    engine::Picture img;
    img.width = 3;
    img.height = 2;
    // clang-format off
    img.rgba = {255, 0, 0, 255,   0, 255, 0, 255,     0, 0, 255, 255,
                10, 20, 30, 40,   200, 100, 50, 0,    255, 255, 255, 128};
    // clang-format on
    return img;
}

} // namespace imagetest
