// Where the entries of each ground cell start in a list sorted by cell (row by row along z, then along x),
// so the entries of a run of cells in one row are found without a search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class CellIndex {
  public:
    // The key of cell (x, z): sorting by key sorts by z, then x.
    static std::int64_t key(int x, int z) {
        return (static_cast<std::int64_t>(z) << 32) + static_cast<std::int64_t>(x) + (std::int64_t(1) << 31);
    }
    static int x_of(std::int64_t key) {
        return static_cast<int>((key & 0xffffffffLL) - (std::int64_t(1) << 31));
    }
    static int z_of(std::int64_t key) { return static_cast<int>(key >> 32); }

    // Entries 0..n-1, sorted by key; key_of(i) is entry i's cell key. Entries spread over more than
    // kMaxCells cells leave the index unbuilt: then callers search the list themselves.
    template <class KeyOf> void build(std::size_t n, KeyOf key_of) {
        starts_.clear();
        built_ = false;
        if (n == 0) return;
        int x0 = x_of(key_of(0)), x1 = x0;
        const int z0 = z_of(key_of(0)), z1 = z_of(key_of(n - 1));
        for (std::size_t i = 1; i < n; ++i) {
            const int x = x_of(key_of(i));
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
        const std::int64_t nx = std::int64_t(x1) - x0 + 1, nz = std::int64_t(z1) - z0 + 1;
        if (nx * nz > kMaxCells) return;
        x0_ = x0;
        x1_ = x1;
        z0_ = z0;
        z1_ = z1;
        nx_ = static_cast<std::size_t>(nx);
        starts_.assign(static_cast<std::size_t>(nx * nz) + 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            ++starts_[slot(x_of(key_of(i)), z_of(key_of(i))) + 1];
        for (std::size_t i = 1; i < starts_.size(); ++i)
            starts_[i] += starts_[i - 1];
        built_ = true;
    }
    bool built() const { return built_; }
    // The entries [first, last) of cells x_lo..x_hi of row z (none outside the cells the entries cover).
    std::pair<std::size_t, std::size_t> row(int z, int x_lo, int x_hi) const {
        if (z < z0_ || z > z1_ || x_hi < x0_ || x_lo > x1_ || x_lo > x_hi) return {0, 0};
        x_lo = std::max(x_lo, x0_);
        x_hi = std::min(x_hi, x1_);
        return {starts_[slot(x_lo, z)], starts_[slot(x_hi, z) + 1]};
    }

    static constexpr std::int64_t kMaxCells = 1 << 20;

  private:
    std::size_t slot(int x, int z) const {
        return static_cast<std::size_t>(z - z0_) * nx_ + static_cast<std::size_t>(x - x0_);
    }
    std::vector<std::size_t> starts_;
    bool built_ = false;
    int x0_ = 0, x1_ = -1, z0_ = 0, z1_ = -1;
    std::size_t nx_ = 0;
};

} // namespace engine
