/*
 * Works out with integer rectangles which cells of the map need drawing. CasterTracker compares
 * each caster's look with the one stored under its key and collects footprints; see() must run for
 * every present caster before finish(), or the caster counts as gone. cover_with_tiles merges a
 * list of regions into fewer rectangles, and split_by_tiles cuts one where the map wraps. Upper
 * edges are exclusive, hence the x1 - 1 wherever the last cell's square is looked up.
 */
#include "app/render/ShadowCache.h"

#include <algorithm>
#include <cstring>

namespace app::render {

namespace {

// Floor division for negative cells too.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Division truncates towards zero, so an inexact negative quotient is one too high: -1 / 4
    // gives 0 and becomes -1, while -4 / 4 is exact and stays -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

TexelRect TexelRect::clipped(const TexelRect& o) const {
    TexelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Disjoint inputs give reversed edges; returning the zero rectangle makes all empty results
    // compare equal.
    if (r.empty()) return {};
    return r;
}

TexelRect TexelRect::united(const TexelRect& o) const {
    // An empty side is skipped, since its coordinates would still stretch the result.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

TexelRect square_at(std::int64_t x, std::int64_t y, int size) {
    return {x, y, x + size, y + size};
}

std::vector<TexelRect> newly_covered(const TexelRect& before, const TexelRect& now) {
    std::vector<TexelRect> out;
    if (now.empty()) return out;
    const TexelRect kept = before.clipped(now);
    if (kept.empty()) {
        out.push_back(now);
        return out;
    }
    // Whole-height strips left and right of what was kept, then the rest above and below it.
    if (now.x0 < kept.x0) out.push_back({now.x0, now.y0, kept.x0, now.y1});
    // For [0, 10) × [0, 10) moving to [2, 12) × [3, 13), this adds [10, 12) × [3, 13) and the last
    // strip [2, 10) × [10, 13): 20 + 24 cells, none twice.
    if (kept.x1 < now.x1) out.push_back({kept.x1, now.y0, now.x1, now.y1});
    if (now.y0 < kept.y0) out.push_back({kept.x0, now.y0, kept.x1, kept.y0});
    if (kept.y1 < now.y1) out.push_back({kept.x0, kept.y1, kept.x1, now.y1});
    return out;
}

std::vector<TexelRect> cover_with_tiles(const std::vector<TexelRect>& dirty, const TexelRect& window,
                                        int tile, std::size_t max_pieces) {
    std::vector<TexelRect> out;
    if (window.empty() || tile <= 0) return out;
    std::vector<char> mark;
    for (std::int64_t t = tile;; t *= 2) {
        out.clear();
        // Squares are numbered from the grid's zero, not the window's corner: window [-3, 9) with
        // t = 4 spans squares -1 to 2, so w is 4.
        const std::int64_t gx0 = floor_div(window.x0, t), gx1 = floor_div(window.x1 - 1, t) + 1;
        const std::int64_t gy0 = floor_div(window.y0, t), gy1 = floor_div(window.y1 - 1, t) + 1;
        const std::int64_t w = gx1 - gx0, h = gy1 - gy0;
        mark.assign(static_cast<std::size_t>(w * h), 0);
        for (const TexelRect& d : dirty) {
            const TexelRect r = d.clipped(window);
            if (r.empty()) continue;
            // A square touched by a single dirty cell is marked whole, so clean cells may be
            // redrawn but no dirty one is missed.
            for (std::int64_t y = floor_div(r.y0, t); y <= floor_div(r.y1 - 1, t); ++y)
                for (std::int64_t x = floor_div(r.x0, t); x <= floor_div(r.x1 - 1, t); ++x)
                    mark[static_cast<std::size_t>((y - gy0) * w + (x - gx0))] = 1;
        }
        // Runs of marked squares along each row; a run the row below had too grows that rectangle.
        std::vector<TexelRect> open; // in grid squares, still growing
        // The extra pass at y == h finds no runs, which closes every rectangle still open.
        for (std::int64_t y = 0; y <= h; ++y) {
            std::vector<TexelRect> runs;
            for (std::int64_t x = 0; y < h && x < w;) {
                if (!mark[static_cast<std::size_t>(y * w + x)]) {
                    ++x;
                    continue;
                }
                const std::int64_t start = x;
                while (x < w && mark[static_cast<std::size_t>(y * w + x)])
                    ++x;
                runs.push_back({start, y, x, y + 1});
            }
            std::vector<TexelRect> next;
            for (TexelRect& o : open) {
                // Only a run with exactly the same ends extends a rectangle; a wider or shifted
                // one starts its own.
                auto same = std::find_if(runs.begin(), runs.end(),
                                         [&](const TexelRect& r) { return r.x0 == o.x0 && r.x1 == o.x1; });
                if (same != runs.end()) {
                    o.y1 = y + 1;
                    next.push_back(o);
                    runs.erase(same);
                } else {
                    // Squares at the rim can reach past the window, so the result is cut back to
                    // it.
                    out.push_back(
                        TexelRect{(gx0 + o.x0) * t, (gy0 + o.y0) * t, (gx0 + o.x1) * t, (gy0 + o.y1) * t}
                            .clipped(window));
                }
            }
            for (const TexelRect& r : runs)
                next.push_back(r);
            open.swap(next);
        }
        // A single square cannot be merged further, so it is returned whatever the limit.
        if (out.size() <= max_pieces || (w <= 1 && h <= 1)) return out;
    }
}

std::vector<TilePiece> split_by_tiles(const TexelRect& r, int size) {
    std::vector<TilePiece> out;
    if (r.empty() || size <= 0) return out;
    const std::int64_t tx0 = floor_div(r.x0, size), tx1 = floor_div(r.x1 - 1, size);
    const std::int64_t ty0 = floor_div(r.y0, size), ty1 = floor_div(r.y1 - 1, size);
    for (std::int64_t ty = ty0; ty <= ty1; ++ty)
        for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
            // With size 8, [6, 10) becomes [6, 8) in tile 0 and [8, 10) in tile 1.
            const TexelRect tile = square_at(tx * size, ty * size, size);
            out.push_back({r.clipped(tile), tx, ty});
        }
    return out;
}

bool CasterLook::operator==(const CasterLook& o) const {
    // The matrix is compared bit by bit, so 0.0 against -0.0 counts as a change and merely costs a
    // redraw.
    return std::memcmp(m, o.m, sizeof m) == 0 && capsule == o.capsule && mesh == o.mesh &&
           footprint == o.footprint;
}

void CasterTracker::reset() {
    casters_.clear();
    dirty_.clear();
}

void CasterTracker::see(const void* key, const CasterLook& look) {
    auto [it, fresh] = casters_.try_emplace(key);
    Entry& e = it->second;
    if (fresh) {
        dirty_.push_back(look.footprint);
    } else if (!(e.look == look)) {
        // The old cells must lose this caster's depth and the new ones gain it.
        dirty_.push_back(e.look.footprint);
        dirty_.push_back(look.footprint);
    }
    e.look = look;
    e.seen = frame_;
}

std::vector<TexelRect> CasterTracker::finish() {
    for (auto it = casters_.begin(); it != casters_.end();) {
        if (it->second.seen != frame_) {
            dirty_.push_back(it->second.look.footprint);
            it = casters_.erase(it);
        } else {
            ++it;
        }
    }
    // Advancing the number makes every remaining entry stale until see() stamps it again.
    ++frame_;
    std::vector<TexelRect> out;
    out.swap(dirty_);
    return out;
}

} // namespace app::render
