// Decoded pictures in plain RGBA8 and the PNG round trip used for banners, the banner cache and screenshots.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Rows top to bottom, 4 bytes per pixel (red, green, blue, alpha).
// A decoded picture (RGBA8). Named apart from the UI model's Image component, which may show one as a
// texture.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // True when the pixel buffer matches the size, so the image can be uploaded or encoded safely.
    bool valid() const;
};

// Decodes PNG, JPEG, BMP, GIF (first frame), TGA and the other formats stb knows, always to RGBA8.
// Returns nullopt for empty, truncated or unknown data and, when error is given, says why.
std::optional<Picture> decode_image(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
// The same, refusing ("image too large") a picture wider or taller than the limits as its header declares
// it, before any pixel is decoded.
std::optional<Picture> decode_image(std::span<const std::uint8_t> bytes, int max_width, int max_height,
                                    std::string* error = nullptr);

// Encodes an image as PNG. Returns no bytes when the image is empty or its buffer does not match its size.
std::vector<std::uint8_t> encode_png(const Picture& image);

} // namespace engine
