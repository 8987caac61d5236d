#include "app/render/ShadowCache.h"

#include <algorithm>
#include <cstring>

namespace app::render {

namespace {

// Floor division for negative cells too.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

TexelRect TexelRect::clipped(const TexelRect& o) const {
    TexelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.empty()) return {};
    return r;
}

TexelRect TexelRect::united(const TexelRect& o) const {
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
    if (kept.x1 < now.x1) out.push_back({kept.x1, now.y0, now.x1, now.y1});
    if (now.y0 < kept.y0) out.push_back({kept.x0, now.y0, kept.x1, kept.y0});
    if (kept.y1 < now.y1) out.push_back({kept.x0, kept.y1, kept.x1, now.y1});
    return out;
}

void merge_rects(std::vector<TexelRect>& rects, std::int64_t slack) {
    std::erase_if(rects, [](const TexelRect& r) { return r.empty(); });
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const TexelRect u = rects[i].united(rects[j]);
                if (rects[i].overlaps(rects[j]) || u.area() <= rects[i].area() + rects[j].area() + slack) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
}

std::vector<TilePiece> split_by_tiles(const TexelRect& r, int size) {
    std::vector<TilePiece> out;
    if (r.empty() || size <= 0) return out;
    const std::int64_t tx0 = floor_div(r.x0, size), tx1 = floor_div(r.x1 - 1, size);
    const std::int64_t ty0 = floor_div(r.y0, size), ty1 = floor_div(r.y1 - 1, size);
    for (std::int64_t ty = ty0; ty <= ty1; ++ty)
        for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
            const TexelRect tile = square_at(tx * size, ty * size, size);
            out.push_back({r.clipped(tile), tx, ty});
        }
    return out;
}

bool CasterLook::operator==(const CasterLook& o) const {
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
    ++frame_;
    std::vector<TexelRect> out;
    out.swap(dirty_);
    return out;
}

} // namespace app::render
