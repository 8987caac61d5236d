// The offscreen GL context: a cleared frame reads back with the top row first and survives a PNG round trip.
#include "app/render/OffscreenContext.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace app::render;

TEST(OffscreenContext, ReadsBackTopRowFirstAndRoundTripsThroughPng) {
    std::string error;
    auto ctx = OffscreenContext::create(32, 16, error);
    ASSERT_TRUE(ctx) << error;
    EXPECT_FALSE(ctx->backend().empty());
    ctx->bind();
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Paint the top quarter red: GL's y runs up, so the scissor sits at the top of the viewport.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 12, 32, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    engine::Picture p = ctx->read_pixels();
    ASSERT_EQ(p.width, 32);
    ASSERT_EQ(p.height, 16);
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(p.rgba[0], 255); // top-left: red
    EXPECT_EQ(p.rgba[2], 0);
    const std::size_t bottom = (15u * 32u) * 4u;
    EXPECT_EQ(p.rgba[bottom], 0); // bottom-left: blue
    EXPECT_EQ(p.rgba[bottom + 2], 255);

    auto path = std::filesystem::temp_directory_path() / "siren_offscreen_test.png";
    ASSERT_TRUE(write_png(path.string(), p, &error)) << error;
    engine::Picture back;
    ASSERT_TRUE(read_png(path.string(), back, &error)) << error;
    EXPECT_EQ(back.width, 32);
    EXPECT_EQ(back.height, 16);
    EXPECT_EQ(back.rgba, p.rgba);
    std::filesystem::remove(path);

    ctx->resize(8, 8);
    EXPECT_EQ(ctx->read_pixels().width, 8);
}

TEST(OffscreenContext, BadPngInputIsAnErrorNotACrash) {
    std::string error;
    engine::Picture p;
    EXPECT_FALSE(read_png("/nonexistent/siren.png", p, &error));
    EXPECT_FALSE(error.empty());
    auto path = std::filesystem::temp_directory_path() / "siren_broken.png";
    if (FILE* f = std::fopen(path.string().c_str(), "wb")) {
        std::fputs("\x89PNG broken", f);
        std::fclose(f);
    }
    EXPECT_FALSE(read_png(path.string(), p, &error));
    std::filesystem::remove(path);
    EXPECT_FALSE(write_png(path.string(), engine::Picture{}, &error));
}
