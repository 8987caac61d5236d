// A decoded picture shared by reference between UI images and materials (banners, icons, paint swatches).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Rows top to bottom, 4 bytes per pixel (red, green, blue, alpha).
struct Texture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::string name;

    // True when the pixel buffer matches the size, so the front end can upload it.
    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    }
};

} // namespace engine
