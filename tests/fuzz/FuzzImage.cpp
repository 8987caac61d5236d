// Fuzz target: the image decoder, which reads banners and cache files that come from outside the game.
#include "engine/image/Image.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto picture = engine::decode_image(std::span<const std::uint8_t>(data, size));
    if (picture && !picture->valid()) __builtin_trap(); // a decoded picture always fits its buffer
    return 0;
}
