// Book-keeping of the sun's shadow map kept from frame to frame. The map's texels sit on a grid fixed in the
// sun's view (one texel of the map per cell), stored wrapped around: grid cell (x, y) lives in texel
// (x mod size, y mod size). As the covered square follows the camera only the newly covered strips need
// drawing, and of the casters only those that moved, came or went: everything else keeps its depth from
// earlier frames. This part knows no OpenGL; the renderer draws the regions it hands out.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace app::render {

// Grid cells [x0, x1) × [y0, y1).
struct TexelRect {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
    bool overlaps(const TexelRect& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    TexelRect clipped(const TexelRect& o) const;
    TexelRect united(const TexelRect& o) const;
    bool operator==(const TexelRect&) const = default;
};

// The square of `size` cells with its lower corner at (x, y).
TexelRect square_at(std::int64_t x, std::int64_t y, int size);

// Cells of `now` that `before` did not cover, as at most two rectangles.
std::vector<TexelRect> newly_covered(const TexelRect& before, const TexelRect& now);

// The cells of `dirty` within `window`, covered by at most `max_pieces` rectangles: the cells are marked on
// a grid of squares of `tile` cells (coarser, twice at a time, until few enough pieces come out), the marked
// squares joined into runs along each row and runs that repeat on the next rows into one rectangle. Many
// small regions spread over the map (the traffic) so cost a few draws and little more than their own area.
std::vector<TexelRect> cover_with_tiles(const std::vector<TexelRect>& dirty, const TexelRect& window,
                                        int tile, std::size_t max_pieces);

// A rectangle cut along the wrap of a map of `size` texels: each piece lies in one repeat of the map (tile
// tx, ty) and is drawn at texels [x0 - tx × size, x1 - tx × size) × (likewise y).
struct TilePiece {
    TexelRect cells;
    std::int64_t tx = 0, ty = 0;
};
std::vector<TilePiece> split_by_tiles(const TexelRect& r, int size);

// What one shadow caster looked like when the map last held it: a change of any of it redraws the cells
// under it, before and after.
struct CasterLook {
    float m[16];   // world matrix of the unit mesh
    float capsule; // capsule diameter / height (0 for other kinds)
    int mesh;      // mesh slot
    TexelRect footprint;
    bool operator==(const CasterLook& o) const; // by value, footprint included
};

// Tracks the casters frame by frame and gathers the cells to draw again.
class CasterTracker {
  public:
    // Forgets every caster (the map is drawn whole next).
    void reset();
    // One caster seen this frame, keyed by its shape.
    void see(const void* key, const CasterLook& look);
    // Ends the frame: casters not seen since the last end leave their cells dirty. Returns the cells that
    // changed since the last end and clears them.
    std::vector<TexelRect> finish();
    std::size_t size() const { return casters_.size(); }

  private:
    struct Entry {
        CasterLook look;
        std::uint64_t seen = 0;
    };
    std::unordered_map<const void*, Entry> casters_;
    std::vector<TexelRect> dirty_;
    std::uint64_t frame_ = 1;
};

} // namespace app::render
