// Cell index: the entries of a run of cells in one row, found from the row starts, agree with a search of the
// sorted list, including cells outside the covered ones, negative cells and a list too spread to index.
#include "engine/core/CellIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

using engine::CellIndex;

namespace {

// Compares an index's row lookups with a plain binary search over the same sorted keys. The search
// returns half-open positions and folds an empty result to {0, 0}, so the tests compare lengths
// first and starting positions only where something was found. An index is built from a count and
// a callback that reads keys by position, and is asked for rows afterwards.
std::pair<std::size_t, std::size_t> searched(const std::vector<std::int64_t>& keys, int z, int x0, int x1) {
    if (x0 > x1) return {0, 0};
    auto lo = std::lower_bound(keys.begin(), keys.end(), CellIndex::key(x0, z));
    auto hi = std::upper_bound(lo, keys.end(), CellIndex::key(x1, z));
    if (lo == hi) return {0, 0};
    return {static_cast<std::size_t>(lo - keys.begin()), static_cast<std::size_t>(hi - keys.begin())};
}

std::size_t count(std::pair<std::size_t, std::size_t> r) {
    return r.second - r.first;
}

TEST(CellIndex, KeysSortRowByRowAndDecodeBack) {
    for (auto [x, z] : std::vector<std::pair<int, int>>{{0, 0}, {-3, 7}, {5, -2}, {-40000, -40000}}) {
        EXPECT_EQ(CellIndex::x_of(CellIndex::key(x, z)), x);
        EXPECT_EQ(CellIndex::z_of(CellIndex::key(x, z)), z);
    }
    // The row outweighs the column, so a row's entries lie side by side whatever their x.
    EXPECT_LT(CellIndex::key(100, -1), CellIndex::key(-100, 0));
    EXPECT_LT(CellIndex::key(-1, 3), CellIndex::key(0, 3));
}

TEST(CellIndex, RowsMatchASearchOfTheSortedList) {
    std::vector<std::int64_t> keys;
    // Cell (-4, -3) gives (-28 - 9 + 40) % 4 = 3 equal keys and cell (-1, -3) gives none. The sum
    // is never below 3, so the remainder cannot go negative.
    for (int z = -3; z <= 2; ++z)
        for (int x = -4; x <= 5; ++x)
            for (int k = 0; k < (x * 7 + z * 3 + 40) % 4; ++k) // 0 to 3 entries a cell
                keys.push_back(CellIndex::key(x, z));
    std::sort(keys.begin(), keys.end());
    CellIndex index;
    index.build(keys.size(), [&](std::size_t i) { return keys[i]; });
    ASSERT_TRUE(index.built());
    // Queries reach two cells past the filled area on each side, and x1 starts at x0 - 1 to
    // include a reversed range.
    for (int z = -5; z <= 4; ++z)
        for (int x0 = -6; x0 <= 7; ++x0)
            for (int x1 = x0 - 1; x1 <= 7; ++x1) {
                auto got = index.row(z, x0, x1);
                auto want = searched(keys, z, x0, x1);
                ASSERT_EQ(count(got), count(want)) << z << " " << x0 << ".." << x1;
                if (count(want) > 0) {
                    EXPECT_EQ(got.first, want.first);
                }
            }
}

TEST(CellIndex, EmptyOrTooSpreadListsAreLeftToASearch) {
    CellIndex index;
    index.build(0, [](std::size_t) { return std::int64_t(0); });
    EXPECT_FALSE(index.built());
    EXPECT_EQ(count(index.row(0, -10, 10)), 0u);

    // Only two entries, but they lie 2^31 columns apart in one row.
    const std::vector<std::int64_t> spread = {CellIndex::key(-(1 << 30), 0), CellIndex::key(1 << 30, 0)};
    index.build(spread.size(), [&](std::size_t i) { return spread[i]; });
    EXPECT_FALSE(index.built());
}

} // namespace
