// siren-promo-banners: draws the shipped promotion banners (data/promo/banners/) from data/promo/apps.json,
// so the pictures are made by the project itself: a two-colour gradient, a round emblem with the app's
// initial, its name and tagline. Run it again after changing the app list.
//
//   siren-promo-banners data/promo/apps.json data/promo/banners FONT.ttf
#include "engine/image/Image.h"

#include <nlohmann/json.hpp>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Paints one fixed-size banner per app of a JSON list and writes each as a PNG. main() loads the
// list and the font, then draw_banner() builds a Canvas from back to front: gradient, emblem,
// texts, tag. All painting goes through Canvas::blend(), which clips at the edges, so shapes and
// glyphs need no bounds checks of their own. Font measures and draws with the same advances, which
// is what makes centring and shrinking to fit come out right.
constexpr int kWidth = 480, kHeight = 240;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// "#2f6fd8" gives red 0x2f = 47, so 47 / 255 = 0.184. Text of another length or without "#" leaves
// v at 0, which is black.
Rgb parse_colour(const std::string& hex) {
    unsigned v = 0;
    if (hex.size() == 7 && hex[0] == '#') std::sscanf(hex.c_str() + 1, "%06x", &v);
    return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
            static_cast<float>(v & 255) / 255.0f};
}

struct Canvas {
    engine::Picture pic;
    Canvas() {
        pic.width = kWidth;
        pic.height = kHeight;
        pic.rgba.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 255);
    }
    // Mixes the colour over the pixel by coverage `a`: black at 0.25 over a channel of 255 gives
    // 191. Points outside the picture are ignored and coverage above 1 is cut to 1. The picture
    // stays opaque.
    void blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || a <= 0.0f) return;
        a = std::min(a, 1.0f);
        std::uint8_t* p = &pic.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        const float src[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::lround(p[i] * (1.0f - a) + src[i] * 255.0f * a));
        p[3] = 255;
    }
};

class Font {
  public:
    explicit Font(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), {});
        // The empty test comes first because the stb calls read the bytes straight away.
        ok_ = !data_.empty() &&
              stbtt_InitFont(&info_, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
    }
    bool ok() const { return ok_; }

    // Adds up the advances in font units and scales once at the end. There is no kerning here or
    // in draw(), so the measured width matches the drawn one.
    float width(const std::string& text, float px) const {
        const float scale = stbtt_ScaleForPixelHeight(&info_, px);
        int total = 0;
        for (unsigned char ch : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info_, ch, &advance, &bearing);
            total += advance;
        }
        return static_cast<float>(total) * scale;
    }

    // Draws ASCII text with its baseline at y.
    void draw(Canvas& c, const std::string& text, float x, float y, float px, Rgb colour) const {
        const float scale = stbtt_ScaleForPixelHeight(&info_, px);
        for (unsigned char ch : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info_, ch, &advance, &bearing);
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBox(&info_, ch, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0) {
                std::vector<unsigned char> glyph(static_cast<std::size_t>(w) * h);
                stbtt_MakeCodepointBitmap(&info_, glyph.data(), w, h, w, scale, scale, ch);
                // The box is relative to the pen on the baseline, with y0 negative for parts above
                // it. Only the pixel position is rounded; x itself keeps its fraction, so rounding
                // errors do not add up along the text.
                const int ox = static_cast<int>(std::lround(x)) + x0,
                          oy = static_cast<int>(std::lround(y)) + y0;
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i)
                        c.blend(ox + i, oy + j, colour, glyph[static_cast<std::size_t>(j) * w + i] / 255.0f);
            }
            // Outside the size test, since a space has no bitmap but still moves the pen.
            x += static_cast<float>(advance) * scale;
        }
    }

  private:
    // info_ keeps a pointer into these bytes, so they must stay unchanged and in place for as long
    // as the font is used.
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
    bool ok_ = false;
};

// Gives a at t = 0 and b at t = 1; t is not clamped.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

engine::Picture draw_banner(const nlohmann::json& app, const Font& font) {
    Canvas c;
    const auto colours = app.value("colors", std::vector<std::string>{"#2f6fd8", "#10203a"});
    const Rgb top = parse_colour(colours.at(0)), bottom = parse_colour(colours.at(1));
    const Rgb white{1, 1, 1};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Dividing by kHeight - 1 makes the last row, 239, reach t = 1 and so the exact bottom
            // colour.
            Rgb px = mix(top, bottom, static_cast<float>(y) / (kHeight - 1));
            // Soft diagonal bands give the flat gradient some depth.
            if (((x + y) / 24) % 2 == 0) px = mix(px, white, 0.04f);
            c.blend(x, y, px, 1.0f);
        }
    // The emblem: a light disc with a darker ring and the app's initial.
    const float cx = 116, cy = 120, r = 78;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Distance from the pixel's centre, hence the 0.5. The edge fades over one pixel: with
            // r = 78, coverage is 1 at d = 77.5, 0.5 at 78 and 0 at 78.5.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float disc = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            // The product of two soft edges, an outer one at 78 and an inner one at 70, leaves a
            // band 8 pixels wide.
            const float ring =
                std::clamp(r - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - (r - 8) + 0.5f, 0.0f, 1.0f);
            c.blend(x, y, mix(top, white, 0.8f), disc);
            c.blend(x, y, bottom, ring * 0.8f);
        }
    const std::string name = app.value("name", std::string("?"));
    const std::string initial = name.substr(0, 1);
    // Measured at the size it is drawn in, so half the width to the left of cx centres the letter.
    const float iw = font.width(initial, 96);
    font.draw(c, initial, cx - iw / 2, cy + 34, 96, bottom);

    // Name (shrunk to fit), then the tagline, then a FREE tag.
    const float left = 214, room = kWidth - left - 20;
    float size = 40;
    // Stops at 18 even if the name is still too wide; the part past the picture's edge is then
    // clipped by blend().
    while (size > 18 && font.width(name, size) > room)
        size -= 1;
    font.draw(c, name, left, 104, size, white);
    const std::string tagline = app.value("tagline", std::string());
    float tsize = 21;
    while (tsize > 12 && font.width(tagline, tsize) > room)
        tsize -= 1;
    font.draw(c, tagline, left, 142, tsize, mix(white, top, 0.25f));
    for (int y = 170; y < 206; ++y)
        for (int x = static_cast<int>(left); x < static_cast<int>(left) + 92; ++x)
            c.blend(x, y, white, 0.92f);
    font.draw(c, "FREE", left + 12, 197, 26, bottom);
    return c.pic;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: siren-promo-banners APPS.json OUT_DIR FONT.ttf\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    // Broken JSON or an unreadable file gives a discarded value instead of an exception, and the
    // check below turns it down. That check also has to come before apps["apps"], since a const
    // lookup needs the key to exist.
    const nlohmann::json apps = nlohmann::json::parse(in, nullptr, false);
    if (!apps.is_object() || !apps.contains("apps")) {
        std::cerr << "siren-promo-banners: " << argv[1] << " has no \"apps\" list\n";
        return 1;
    }
    const Font font(argv[3]);
    if (!font.ok()) {
        std::cerr << "siren-promo-banners: cannot read the font " << argv[3] << "\n";
        return 1;
    }
    std::filesystem::create_directories(argv[2]);
    for (const auto& app : apps["apps"]) {
        const std::string file = app.value("banner", std::string());
        // Entries without a banner name are skipped, as are names with a "/", which would point
        // outside the output folder itself.
        if (file.empty() || file.find('/') != std::string::npos) continue;
        const std::vector<std::uint8_t> png = engine::encode_png(draw_banner(app, font));
        const std::filesystem::path out = std::filesystem::path(argv[2]) / file;
        std::ofstream o(out, std::ios::binary);
        o.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!o) {
            std::cerr << "siren-promo-banners: cannot write " << out << "\n";
            return 1;
        }
        std::cout << out.string() << " " << png.size() << " bytes\n";
    }
    return 0;
}
