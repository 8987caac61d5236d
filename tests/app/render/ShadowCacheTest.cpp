// The book-keeping of the sun's kept shadow map: which cells a move of the covered square uncovers, how a
// region is cut along the map's wrap, how dirty cells become few pieces, and which casters leave cells to
// draw again.
#include "app/render/ShadowCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

using namespace app::render;

namespace {

// Every cell of the rectangles, each once.
std::set<std::pair<std::int64_t, std::int64_t>> cells_of(const std::vector<TexelRect>& rects) {
    std::set<std::pair<std::int64_t, std::int64_t>> out;
    for (const TexelRect& r : rects)
        for (std::int64_t y = r.y0; y < r.y1; ++y)
            for (std::int64_t x = r.x0; x < r.x1; ++x)
                out.insert({x, y});
    return out;
}

std::int64_t total_area(const std::vector<TexelRect>& rects) {
    std::int64_t a = 0;
    for (const TexelRect& r : rects)
        a += r.area();
    return a;
}

CasterLook look_at(float x, TexelRect footprint) {
    CasterLook l{};
    l.m[0] = l.m[5] = l.m[10] = l.m[15] = 1.0f;
    l.m[12] = x;
    l.footprint = footprint;
    return l;
}

} // namespace

TEST(ShadowCacheTest, AMovedSquareUncoversExactlyTheCellsItDidNotHold) {
    struct Case {
        std::int64_t dx, dy;
    };
    const Case cases[] = {{0, 0}, {3, 0}, {-5, 0}, {0, 7}, {4, -2}, {-9, -9}, {15, 1}, {40, 0}, {-3, 25}};
    const int n = 16;
    const TexelRect before = square_at(-8, 100, n);
    for (const Case& c : cases) {
        const TexelRect now = square_at(before.x0 + c.dx, before.y0 + c.dy, n);
        const auto strips = newly_covered(before, now);
        // No cell twice, none outside the new square, none the old one held.
        EXPECT_EQ(total_area(strips), static_cast<std::int64_t>(cells_of(strips).size()))
            << c.dx << "," << c.dy;
        std::set<std::pair<std::int64_t, std::int64_t>> expected;
        for (std::int64_t y = now.y0; y < now.y1; ++y)
            for (std::int64_t x = now.x0; x < now.x1; ++x)
                if (!(x >= before.x0 && x < before.x1 && y >= before.y0 && y < before.y1))
                    expected.insert({x, y});
        EXPECT_EQ(cells_of(strips), expected) << c.dx << "," << c.dy;
    }
}

TEST(ShadowCacheTest, RegionsAreCutAlongTheWrapIntoPiecesOfOneRepeat) {
    struct Case {
        TexelRect r;
        std::size_t pieces;
    };
    const int n = 8;
    const Case cases[] = {
        {{1, 1, 7, 7}, 1},     // inside one repeat
        {{-3, 2, 5, 6}, 2},    // across x = 0, negative cells included
        {{6, 6, 10, 10}, 4},   // across both seams
        {{-16, -8, -8, 0}, 1}, // exactly one repeat away from the origin
        {{0, 0, 0, 5}, 0},     // empty
    };
    for (const Case& c : cases) {
        const auto pieces = split_by_tiles(c.r, n);
        EXPECT_EQ(pieces.size(), c.pieces);
        std::vector<TexelRect> cut;
        for (const TilePiece& p : pieces) {
            cut.push_back(p.cells);
            // Each piece lands inside the map once its repeat is taken off.
            EXPECT_GE(p.cells.x0 - p.tx * n, 0);
            EXPECT_LE(p.cells.x1 - p.tx * n, n);
            EXPECT_GE(p.cells.y0 - p.ty * n, 0);
            EXPECT_LE(p.cells.y1 - p.ty * n, n);
        }
        EXPECT_EQ(cells_of(cut), cells_of({c.r}));
        EXPECT_EQ(total_area(cut), c.r.area());
    }
}

TEST(ShadowCacheTest, DirtyCellsAreCoveredByFewDisjointPiecesOfTheGrid) {
    const TexelRect window = square_at(-40, 10, 64);
    struct Case {
        const char* what;
        std::vector<TexelRect> dirty;
        std::size_t max_pieces;
        std::size_t pieces;     // expected count
        std::int64_t most_area; // the pieces cover no more than this
    };
    std::vector<TexelRect> scattered;
    for (int i = 0; i < 12; ++i) // a car every few squares along a diagonal street
        scattered.push_back({-38 + 5 * i, 12 + 5 * i, -36 + 5 * i, 14 + 5 * i});
    const Case cases[] = {
        {"nothing", {}, 8, 0, 0},
        {"outside the map", {{100, 100, 110, 110}}, 8, 0, 0},
        {"one small region: its square", {{-30, 20, -29, 21}}, 8, 1, 64},
        {"half out of the map: clipped", {{-50, 5, -38, 12}}, 8, 1, 64},
        {"a row of squares: one run", {{-40, 10, 24, 12}}, 8, 1, 64 * 8},
        // Far less than the square around them all (4,096 cells), which one merged region would be.
        {"scattered, many pieces allowed", scattered, 64, 12, 1024},
        {"scattered, few allowed: coarser", scattered, 4, 4, 3072},
    };
    for (const Case& c : cases) {
        const auto pieces = cover_with_tiles(c.dirty, window, 8, c.max_pieces);
        EXPECT_LE(pieces.size(), c.pieces) << c.what;
        EXPECT_LE(total_area(pieces), c.most_area) << c.what;
        // Disjoint, inside the map, and every dirty cell of the map covered.
        EXPECT_EQ(total_area(pieces), static_cast<std::int64_t>(cells_of(pieces).size())) << c.what;
        for (const TexelRect& p : pieces)
            EXPECT_EQ(p.clipped(window), p) << c.what;
        std::vector<TexelRect> inside;
        for (const TexelRect& d : c.dirty)
            inside.push_back(d.clipped(window));
        const auto want = cells_of(inside), got = cells_of(pieces);
        EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end())) << c.what;
    }
}

TEST(ShadowCacheTest, OnlyCastersThatCameMovedOrWentLeaveCellsToDraw) {
    CasterTracker t;
    int a = 0, b = 0, c = 0; // keys
    const TexelRect fa{0, 0, 4, 4}, fb{10, 10, 12, 12}, fc{20, 0, 22, 2};
    t.see(&a, look_at(0, fa));
    t.see(&b, look_at(1, fb));
    EXPECT_EQ(cells_of(t.finish()), cells_of({fa, fb})) << "new casters are drawn";

    t.see(&a, look_at(0, fa));
    t.see(&b, look_at(1, fb));
    EXPECT_TRUE(t.finish().empty()) << "nothing changed";

    // a moves (its old and new cells), b goes, c comes.
    const TexelRect fa2{1, 0, 5, 4};
    t.see(&a, look_at(0.5f, fa2));
    t.see(&c, look_at(2, fc));
    EXPECT_EQ(cells_of(t.finish()), cells_of({fa, fa2, fb, fc}));
    EXPECT_EQ(t.size(), 2u);

    // A change of shape alone, in the same cells, redraws them too.
    CasterLook turned = look_at(0.5f, fa2);
    turned.m[1] = 0.3f;
    t.see(&a, turned);
    t.see(&c, look_at(2, fc));
    EXPECT_EQ(cells_of(t.finish()), cells_of({fa2}));

    t.reset();
    EXPECT_EQ(t.size(), 0u);
    EXPECT_TRUE(t.finish().empty());
}
