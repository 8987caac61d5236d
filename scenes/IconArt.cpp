// Icons as a few filled shapes each (discs, rings, boxes, polygons, strokes), laid over one another with
// 4 x 4 samples a pixel for smooth edges. Coordinates are pixels, y down; angles are degrees clockwise from
// straight up, as the UI turns its images.
#include "scenes/IconArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace scenes::icon_art {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgba {
    float r, g, b, a = 1.0f;
};

using Shape = std::function<bool(float, float)>;

class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

    // Lays the colour over what is there wherever the shape covers the pixel (partly at the edges).
    void fill(const Shape& inside, Rgba c) {
        constexpr int n = 4;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx)
                        hits += inside(x + (sx + 0.5f) / n, y + (sy + 0.5f) / n) ? 1 : 0;
                if (hits == 0) continue;
                const float a = c.a * static_cast<float>(hits) / (n * n);
                Rgba& d = px_[static_cast<std::size_t>(y) * w_ + x];
                const float out_a = a + d.a * (1.0f - a);
                auto mixc = [&](float s, float dc) {
                    return out_a > 0.0f ? (s * a + dc * d.a * (1.0f - a)) / out_a : 0.0f;
                };
                d = {mixc(c.r, d.r), mixc(c.g, d.g), mixc(c.b, d.b), out_a};
            }
    }

    // Fully clear pixels take the colour of their neighbours, a few pixels out from the shapes: a shrunk or
    // filtered icon then fades to its own colour at the edges, not to black.
    void bleed(int passes) {
        for (int pass = 0; pass < passes; ++pass) {
            std::vector<Rgba> next = px_;
            for (int y = 0; y < h_; ++y)
                for (int x = 0; x < w_; ++x) {
                    Rgba& d = next[static_cast<std::size_t>(y) * w_ + x];
                    if (px_[static_cast<std::size_t>(y) * w_ + x].a > 0.0f || d.r + d.g + d.b > 0.0f)
                        continue;
                    float r = 0, g = 0, b = 0, n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                            const Rgba& o = px_[static_cast<std::size_t>(ny) * w_ + nx];
                            if (o.a <= 0.0f && o.r + o.g + o.b <= 0.0f) continue;
                            r += o.r;
                            g += o.g;
                            b += o.b;
                            n += 1;
                        }
                    if (n > 0) d = {r / n, g / n, b / n, 0.0f};
                }
            px_ = std::move(next);
        }
    }

    engine::Picture picture() {
        bleed(4);
        engine::Picture p;
        p.width = w_;
        p.height = h_;
        p.rgba.reserve(px_.size() * 4);
        auto byte = [](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        for (const Rgba& c : px_) {
            p.rgba.push_back(byte(c.r));
            p.rgba.push_back(byte(c.g));
            p.rgba.push_back(byte(c.b));
            p.rgba.push_back(byte(c.a));
        }
        return p;
    }

  private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// The direction of an angle (clockwise from up) as a screen vector.
std::pair<float, float> dir(float degrees) {
    const float r = degrees * kPi / 180.0f;
    return {std::sin(r), -std::cos(r)};
}

// The angle of a point seen from a centre, 0..360 clockwise from up.
float angle_of(float dx, float dy) {
    float a = std::atan2(dx, -dy) * 180.0f / kPi;
    return a < 0.0f ? a + 360.0f : a;
}

Shape disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0f;
    };
}

// A ring between two radii, over the angles from a0 clockwise to a1 (all of it when a0 == a1).
Shape ring(float cx, float cy, float r0, float r1, float a0 = 0.0f, float a1 = 0.0f) {
    return [=](float x, float y) {
        const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 < r0 * r0 || d2 > r1 * r1) return false;
        if (a0 == a1) return true;
        const float a = angle_of(x - cx, y - cy);
        const float span = std::fmod(a1 - a0 + 720.0f, 360.0f);
        return std::fmod(a - a0 + 720.0f, 360.0f) <= span;
    };
}

Shape box(float x0, float y0, float x1, float y1, float radius = 0.0f) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const float qx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
        const float qy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
        return qx * qx + qy * qy <= radius * radius;
    };
}

// A convex polygon, its corners in either turning order.
Shape polygon(std::vector<std::pair<float, float>> pts) {
    return [pts = std::move(pts)](float x, float y) {
        int sign = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            auto [ax, ay] = pts[i];
            auto [bx, by] = pts[(i + 1) % pts.size()];
            const float c = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            const int s = c > 0.0f ? 1 : (c < 0.0f ? -1 : 0);
            if (s == 0) continue;
            if (sign == 0) sign = s;
            if (s != sign) return false;
        }
        return true;
    };
}

// A stroke of width 2r from a to b with round ends.
Shape stroke(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        const float vx = bx - ax, vy = by - ay;
        const float len2 = vx * vx + vy * vy;
        float t = len2 > 0.0f ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float dx = x - (ax + vx * t), dy = y - (ay + vy * t);
        return dx * dx + dy * dy <= r * r;
    };
}

Shape any_of(std::vector<Shape> parts) {
    return [parts = std::move(parts)](float x, float y) {
        for (const Shape& s : parts)
            if (s(x, y)) return true;
        return false;
    };
}

// The same shape grown by about `by` pixels all round (checked on eight neighbours): an outline laid under
// the shape itself.
Shape grown(Shape s, float by) {
    return [s = std::move(s), by](float x, float y) {
        if (s(x, y)) return true;
        for (int i = 0; i < 8; ++i) {
            auto [dx, dy] = dir(45.0f * i);
            if (s(x + dx * by, y + dy * by)) return true;
        }
        return false;
    };
}

const Rgba kInk{0.07f, 0.09f, 0.15f, 1.0f};
const Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};

engine::Picture diamond() {
    Canvas c(128, 128);
    Shape crown = polygon({{36, 30}, {92, 30}, {114, 52}, {14, 52}});
    Shape pavilion = polygon({{14, 52}, {114, 52}, {64, 116}});
    Shape gem = any_of({crown, pavilion});
    c.fill(grown(gem, 5.0f), kInk);
    c.fill(gem, {0.36f, 0.80f, 1.0f});
    c.fill(crown, {0.62f, 0.92f, 1.0f});
    c.fill(polygon({{50, 30}, {78, 30}, {86, 52}, {42, 52}}), {0.85f, 0.98f, 1.0f});
    c.fill(polygon({{42, 52}, {64, 116}, {14, 52}}), {0.22f, 0.62f, 0.92f});
    c.fill(polygon({{86, 52}, {114, 52}, {64, 116}}), {0.45f, 0.86f, 1.0f});
    // A glint at the upper right.
    c.fill(polygon({{100, 8}, {104, 20}, {100, 32}, {96, 20}}), kWhite);
    c.fill(polygon({{88, 20}, {100, 16}, {112, 20}, {100, 24}}), kWhite);
    return c.picture();
}

engine::Picture face(bool happy) {
    Canvas c(256, 256);
    const Rgba skin = happy ? Rgba{1.0f, 0.82f, 0.16f} : Rgba{0.46f, 0.62f, 0.96f};
    c.fill(disc(128, 128, 124), kInk);
    c.fill(disc(128, 128, 114), skin);
    // A lighter top for a little roundness.
    c.fill(ellipse(112, 86, 70, 44), {1.0f, 1.0f, 1.0f, 0.18f});
    c.fill(ellipse(88, 100, 14, happy ? 20 : 16), kInk);
    c.fill(ellipse(168, 100, 14, happy ? 20 : 16), kInk);
    if (happy) {
        c.fill(ring(128, 132, 58, 72, 105, 255), kInk);
        auto [ex, ey] = dir(105.0f);
        auto [fx, fy] = dir(255.0f);
        c.fill(disc(128 + ex * 65, 132 + ey * 65, 7), kInk);
        c.fill(disc(128 + fx * 65, 132 + fy * 65, 7), kInk);
        c.fill(disc(70, 150, 16), {1.0f, 0.45f, 0.35f, 0.4f});
        c.fill(disc(186, 150, 16), {1.0f, 0.45f, 0.35f, 0.4f});
    } else {
        c.fill(ring(128, 218, 52, 66, 305, 55), kInk);
        auto [ex, ey] = dir(305.0f);
        auto [fx, fy] = dir(55.0f);
        c.fill(disc(128 + ex * 59, 218 + ey * 59, 7), kInk);
        c.fill(disc(128 + fx * 59, 218 + fy * 59, 7), kInk);
        // A tear under the right eye.
        Shape tear = any_of({disc(172, 150, 11), polygon({{172, 124}, {182, 146}, {162, 146}})});
        c.fill(tear, {0.80f, 0.93f, 1.0f});
    }
    return c.picture();
}

engine::Picture lock() {
    Canvas c(128, 128);
    Shape shackle = any_of({ring(64, 50, 24, 36, 270, 90), box(28, 50, 40, 66), box(88, 50, 100, 66)});
    c.fill(grown(shackle, 4.0f), kInk);
    c.fill(shackle, {0.82f, 0.85f, 0.90f});
    Shape body = box(18, 60, 110, 118, 12);
    c.fill(grown(body, 4.0f), kInk);
    c.fill(body, {1.0f, 0.78f, 0.18f});
    c.fill(box(18, 60, 110, 72, 12), {1.0f, 0.90f, 0.50f});
    c.fill(any_of({disc(64, 84, 9), polygon({{58, 86}, {70, 86}, {72, 104}, {56, 104}})}), kInk);
    return c.picture();
}

engine::Picture siren() {
    Canvas c(128, 128);
    for (float a : {-70.0f, -35.0f, 0.0f, 35.0f, 70.0f}) {
        auto [dx, dy] = dir(a);
        c.fill(stroke(64 + dx * 46, 78 + dy * 46, 64 + dx * 60, 78 + dy * 60, 5), {1.0f, 0.92f, 0.45f});
    }
    Shape dome = any_of({ring(64, 82, 0, 32, 270, 90), box(32, 82, 96, 96)});
    c.fill(grown(dome, 4.0f), kInk);
    c.fill(dome, {0.95f, 0.18f, 0.14f});
    c.fill(ellipse(54, 70, 8, 12), {1.0f, 1.0f, 1.0f, 0.7f});
    Shape base = box(20, 96, 108, 116, 6);
    c.fill(grown(base, 4.0f), kInk);
    c.fill(base, {0.75f, 0.78f, 0.84f});
    return c.picture();
}

engine::Picture water() {
    Canvas c(128, 128);
    Shape drop = any_of({disc(64, 80, 36), polygon({{64, 8}, {96, 66}, {32, 66}})});
    c.fill(grown(drop, 4.0f), kInk);
    c.fill(drop, {0.30f, 0.72f, 1.0f});
    c.fill(ellipse(50, 84, 9, 16), {1.0f, 1.0f, 1.0f, 0.75f});
    return c.picture();
}

engine::Picture fuel() {
    Canvas c(128, 128);
    Shape hose =
        any_of({stroke(84, 44, 102, 54, 5), stroke(102, 54, 102, 96, 5), stroke(102, 96, 92, 104, 5)});
    c.fill(grown(hose, 3.0f), kInk);
    c.fill(hose, {0.85f, 0.87f, 0.92f});
    Shape body = box(24, 20, 84, 116, 8);
    c.fill(grown(body, 4.0f), kInk);
    c.fill(body, {1.0f, 0.55f, 0.15f});
    c.fill(box(34, 32, 74, 58, 4), {0.95f, 0.97f, 1.0f});
    c.fill(box(18, 108, 90, 120, 3), kInk);
    return c.picture();
}

engine::Picture arrow() {
    Canvas c(128, 128);
    Shape head = polygon({{64, 6}, {114, 62}, {14, 62}});
    Shape shaft = box(44, 56, 84, 120, 4);
    Shape all = any_of({head, shaft});
    c.fill(grown(all, 5.0f), kInk);
    c.fill(all, {1.0f, 0.82f, 0.18f});
    c.fill(polygon({{64, 6}, {64, 62}, {14, 62}}), {1.0f, 0.92f, 0.50f});
    c.fill(box(44, 56, 64, 120), {1.0f, 0.92f, 0.50f});
    return c.picture();
}

// White, so the image's colour tints it; five spokes so that its spin shows.
engine::Picture drift_wheel() {
    Canvas c(160, 160);
    const float k = 160.0f / 128.0f, m = 80.0f;
    c.fill(ring(m, m, 44 * k, 60 * k), kWhite);
    c.fill(ring(m, m, 22 * k, 30 * k), kWhite);
    for (int i = 0; i < 5; ++i) {
        auto [dx, dy] = dir(72.0f * i);
        c.fill(stroke(m + dx * 26 * k, m + dy * 26 * k, m + dx * 48 * k, m + dy * 48 * k, 5 * k), kWhite);
    }
    c.fill(disc(m, m, 10 * k), kWhite);
    return c.picture();
}

// A hanging dial: the hub near the top, the scale along the arc below it from `empty` (left) round to
// `full` (right), a red band at the empty end.
engine::Picture gauge_face(float empty, float full) {
    Canvas c(kGaugeWidth, kGaugeHeight);
    const float k = kGaugeWidth / 320.0f; // the dial's measures below are for a 320 pixel wide picture
    const float hx = kGaugeWidth * kGaugeHubX, hy = kGaugeHeight * kGaugeHubY;
    const float span = std::fmod(empty - full + 360.0f, 360.0f);
    c.fill(ring(hx, hy, 124 * k, 150 * k, full, empty), {0.10f, 0.12f, 0.18f, 0.9f});
    c.fill(ring(hx, hy, 130 * k, 144 * k, full, empty), {0.92f, 0.94f, 0.98f});
    c.fill(ring(hx, hy, 130 * k, 144 * k, empty - span * 0.2f, empty), {0.92f, 0.22f, 0.16f});
    for (int i = 0; i <= 8; ++i) {
        auto [dx, dy] = dir(full + span * i / 8.0f);
        const float inner = (i % 2 == 0 ? 108.0f : 118.0f) * k;
        c.fill(stroke(hx + dx * inner, hy + dy * inner, hx + dx * 146 * k, hy + dy * 146 * k,
                      (i % 2 == 0 ? 4.0f : 2.5f) * k),
               kInk);
    }
    return c.picture();
}

// The needle drawn at rest pointing `rest` degrees from up about the hub; the UI turns it from there.
engine::Picture gauge_needle(float rest) {
    Canvas c(kGaugeWidth, kGaugeHeight);
    const float k = kGaugeWidth / 320.0f;
    const float hx = kGaugeWidth * kGaugeHubX, hy = kGaugeHeight * kGaugeHubY;
    auto [dx, dy] = dir(rest);
    const float px = -dy * k, py = dx * k; // across the needle
    const float len = 132.0f * k;
    Shape needle = polygon({{hx + px * 8, hy + py * 8},
                            {hx + dx * len + px * 2, hy + dy * len + py * 2},
                            {hx + dx * len - px * 2, hy + dy * len - py * 2},
                            {hx - px * 8, hy - py * 8}});
    c.fill(grown(needle, 3.0f * k), kInk);
    c.fill(needle, {1.0f, 0.36f, 0.14f});
    c.fill(disc(hx, hy, 16 * k), kInk);
    c.fill(disc(hx, hy, 9 * k), {0.85f, 0.87f, 0.92f});
    return c.picture();
}

} // namespace

std::vector<Icon> all() {
    // The fuel gauge reads from empty at the left, 70 gauge degrees before its zero, to full at the right,
    // 120 after it; the refuelling panel's from -70 to 70. A needle at gauge angle a turns a degrees
    // anticlockwise from where it is drawn, so each rests at the middle of its scale pointing down.
    std::vector<Icon> out;
    out.push_back({"diamond", diamond()});
    out.push_back({"happy", face(true)});
    out.push_back({"sad", face(false)});
    out.push_back({"lock", lock()});
    out.push_back({"siren", siren()});
    out.push_back({"water", water()});
    out.push_back({"fuel", fuel()});
    out.push_back({"arrow", arrow()});
    out.push_back({"drift_wheel", drift_wheel()});
    out.push_back({"fuel_face", gauge_face(275.0f, 85.0f)});
    out.push_back({"fuel_needle", gauge_needle(205.0f)});
    out.push_back({"refuel_face", gauge_face(250.0f, 110.0f)});
    out.push_back({"refuel_needle", gauge_needle(180.0f)});
    return out;
}

} // namespace scenes::icon_art
