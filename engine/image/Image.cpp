// Image decoding and PNG encoding on the compiled stb library (no implementation macros here).
#include "engine/image/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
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
    return decode_image(bytes, INT_MAX, INT_MAX, error);
}

std::optional<Picture> decode_image(std::span<const std::uint8_t> bytes, int max_width, int max_height,
                                    std::string* error) {
    auto fail = [error](std::string why) -> std::optional<Picture> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no data");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("data too large");

    int w = 0, h = 0, channels = 0;
    // The header alone tells the size; a small file claiming a huge picture is refused before decoding.
    // A PNG's own header is read first: stb refuses some huge ones without saying why.
    static constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 24 && std::equal(png_signature, png_signature + 8, bytes.begin()) &&
        std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
        auto be32 = [&](std::size_t at) {
            return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                   (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        };
        const std::uint32_t pw = be32(16), ph = be32(20);
        if (pw > static_cast<std::uint32_t>(max_width) || ph > static_cast<std::uint32_t>(max_height) ||
            static_cast<long long>(pw) * ph > max_pixels)
            return fail("image too large");
    }
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        const char* reason = stbi_failure_reason();
        return fail(reason && *reason ? reason : "unknown format");
    }
    if (static_cast<long long>(w) * h > max_pixels || w > max_width || h > max_height)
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
