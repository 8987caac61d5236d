// Decoding pictures from bytes and the PNG round trip the banner cache and screenshots rely on.
#include "engine/image/Image.h"

#include "SampleImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::decode_image;
using engine::encode_png;
using engine::Picture;

TEST(Image, PngRoundTripKeepsEveryPixelAndAlpha) {
    const Picture original = imagetest::sample_image();
    const std::vector<std::uint8_t> png = encode_png(original);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[2], 'N');
    EXPECT_EQ(png[3], 'G');

    std::string error = "stale";
    const auto decoded = decode_image(png, &error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->rgba, original.rgba);
}

TEST(Image, ImagesWithoutAlphaDecodeOpaque) {
    // A 1x1 24-bit BMP written by hand: stb expands it to RGBA with alpha 255.
    // clang-format off
    const std::vector<std::uint8_t> bmp = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,         // file header: size 58, pixels at 54
        40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,       // info header: 1x1, one plane, 24 bits
        0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        30, 60, 90, 0};                                         // blue, green, red, row padding
    // clang-format on
    const auto decoded = decode_image(bmp);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->rgba, (std::vector<std::uint8_t>{90, 60, 30, 255}));
}

TEST(Image, BrokenDataFailsWithAReason) {
    const std::vector<std::uint8_t> png = encode_png(imagetest::sample_image());
    const std::string garbage = "<html>502 Bad Gateway</html>";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"text", std::vector<std::uint8_t>(garbage.begin(), garbage.end())},
        {"png signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
        {"truncated png", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"single byte", {0x89}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decode_image(c.bytes, &error).has_value()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(decode_image(c.bytes).has_value()) << c.name << " without an error text";
    }
}

TEST(Image, HugeClaimedSizeIsRefusedBeforeDecoding) {
    // A valid PNG header claiming 60000 x 60000 pixels, with no pixel data behind it.
    std::vector<std::uint8_t> png = encode_png(imagetest::sample_image());
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put32(16, 60000); // IHDR width
    put32(20, 60000); // IHDR height (the CRC no longer matches; stb does not check it)
    std::string error;
    EXPECT_FALSE(decode_image(png, &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(Image, EncodeRefusesImagesWhoseBufferDoesNotMatch) {
    Picture short_buffer = imagetest::sample_image();
    short_buffer.rgba.pop_back();
    Picture no_size;
    Picture negative = imagetest::sample_image();
    negative.width = -3;
    for (const Picture* img : {&short_buffer, &no_size, &negative}) {
        EXPECT_FALSE(img->valid());
        EXPECT_TRUE(encode_png(*img).empty());
    }
    EXPECT_TRUE(imagetest::sample_image().valid());
}
