// Image decoding and PNG encoding on the compiled stb library (no implementation macros here).
#include "engine/image/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>

namespace engine {

namespace {
// A banner or a texture never needs more; a tiny file claiming a huge picture must not exhaust memory.
constexpr long long max_pixels = 8192LL * 8192LL;
} // namespace

bool Picture::valid() const {
    if (width <= 0 || height <= 0) return false;
    return rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
}

std::optional<Picture> decode_image(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Picture> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no data");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("data too large");

    int w = 0, h = 0, channels = 0;
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) &&
        static_cast<long long>(w) * h > max_pixels)
        return fail("image too large");
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        return fail(reason && *reason ? reason : "unknown format");
    }
    if (w <= 0 || h <= 0) {
        // A header that claims no rows or columns (a BMP can) decodes to nothing a game could show.
        stbi_image_free(pixels);
        return fail("image has no pixels");
    }
    Picture img;
    img.width = w;
    img.height = h;
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
    img.rgba.assign(pixels, pixels + size);
    stbi_image_free(pixels);
    if (error) error->clear();
    return img;
}

namespace {
void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
} // namespace

std::vector<std::uint8_t> encode_png(const Picture& image) {
    std::vector<std::uint8_t> out;
    if (!image.valid() || image.width > INT_MAX / 4) return out;
    const int ok = stbi_write_png_to_func(append_bytes, &out, image.width, image.height, 4, image.rgba.data(),
                                          image.width * 4);
    if (!ok) out.clear();
    return out;
}

} // namespace engine
