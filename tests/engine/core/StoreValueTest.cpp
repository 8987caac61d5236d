// Store values: equal means the same kind and the same value, floats by their bits.
#include "engine/core/StoreValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace engine;

namespace {

TEST(StoreValue, EqualityIsByKindAndBits) {
    struct Case {
        StoreValue a, b;
        bool equal;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1, 1, true},
        {1, 1.0f, false}, // another kind is a change
        {0.1f, 0.1f, true},
        {0.0f, -0.0f, false}, // rewriting -0 over 0 is a change
        {nan, nan, true},
        {std::string("Accel"), std::string("Accel"), true},
        {std::string("1"), 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store_values_equal(c.a, c.b), c.equal) << c.a.index() << " vs " << c.b.index();
}

} // namespace
