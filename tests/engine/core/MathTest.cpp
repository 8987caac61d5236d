// Scalar helpers, rounding, Euler angles and the random source.
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

// Exact halves go to the even neighbour, so 118.5 gives 118 while 119.5 gives 120, and -1.5 gives
// -2. These halves are exact in a float, so they are real ties; 2.4999 and 2.5001 lie just beside
// one and round to the nearest whole number.
TEST(MathTest, RoundHalfToEven) {
    struct Case {
        float in;
        int out;
    } cases[] = {{0.5f, 0},  {1.5f, 2},   {2.5f, 2},    {119.5f, 120}, {118.5f, 118},
                 {-0.5f, 0}, {-1.5f, -2}, {2.4999f, 2}, {2.5001f, 3},  {120.0f, 120}};
    for (auto& c : cases)
        EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
}

// lerp holds its third argument to 0..1, so 1.5 gives the end value 10 and not 15. move_towards
// takes at most one step and never passes the target: 0.9 plus 0.3 would be 1.2, so it stops at 1.
TEST(MathTest, LerpClampsAndMoveTowardsStopsAtTarget) {
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(move_towards(0.0f, 1.0f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(move_towards(0.9f, 1.0f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(move_towards(1.0f, -1.0f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(repeat(5.5f, 2.0f), 1.5f);
    // Negative input wraps upwards into the range: -0.5 becomes 1.5, where std::fmod would keep
    // the sign and give -0.5.
    EXPECT_FLOAT_EQ(repeat(-0.5f, 2.0f), 1.5f);
    // The value turns back at the length: 1.5 is 0.5 past 1, so it comes back to 0.5.
    EXPECT_FLOAT_EQ(ping_pong(1.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(clamp(5, 0, 3), 3);
}

TEST(MathTest, EulerRoundTripAndYawConvention) {
    Vec3 cases[] = {{0, 90, 0}, {10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {0, 0, 90}};
    for (Vec3 e : cases) {
        Vec3 back = euler_from_quat(quat_from_euler(e));
        Quat a = quat_from_euler(e), b = quat_from_euler(back);
        // Different Euler angles can describe one rotation, and q and -q are the same rotation
        // too. So the test compares the rotations, by the absolute dot product, and not the
        // angles.
        EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
    Vec3 f = quat_from_euler({0, 90, 0}) * kForward;
    EXPECT_NEAR(f.x, 1.0f, 1e-5);
    Quat look = look_rotation(Vec3(10, 0, 0));
    EXPECT_NEAR(euler_from_quat(look).y, 90.0f, 1e-3);
    EXPECT_NEAR(yaw_of({1, 0, 0}), 90.0f, 1e-4);
}

TEST(MathTest, GroundDirectionIgnoresPitchAndFallsBackWhenVertical) {
    const Vec3 pitched = quat_from_euler(Vec3(-30.0f, 90.0f, 0.0f)) * kForward; // nose up, facing +x
    const Vec3 g = ground_direction(pitched);
    EXPECT_NEAR(g.x, 1.0f, 1e-5f);
    EXPECT_NEAR(g.y, 0.0f, 1e-6f);
    EXPECT_NEAR(g.z, 0.0f, 1e-5f);
    // A vertical vector leaves nothing to normalise once its height is dropped. The result is then
    // the fallback itself, kForward unless the caller passes another.
    EXPECT_EQ(ground_direction(kUp), kForward);
    EXPECT_EQ(ground_direction(-kUp, Vec3(1.0f, 0.0f, 0.0f)), Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(flat(Vec3(1.0f, 2.0f, 3.0f)), Vec3(1.0f, 0.0f, 3.0f));
}

TEST(MathTest, SegmentDistanceClampsToTheEnds) {
    const Vec3 a(0.0f), b(10.0f, 0.0f, 0.0f);
    struct Case {
        Vec3 p;
        float distance, t;
    };
    // The second point projects to t = -0.4, which is held at 0, so its distance is to the end a:
    // sqrt(4*4 + 3*3) = 5. The third projects to 1.3, is held at 1, and is again 5 away, this time
    // from b.
    for (const Case& c : {Case{{5.0f, 3.0f, 0.0f}, 3.0f, 0.5f}, Case{{-4.0f, 3.0f, 0.0f}, 5.0f, 0.0f},
                          Case{{13.0f, 0.0f, 4.0f}, 5.0f, 1.0f}, Case{{2.0f, 0.0f, 0.0f}, 0.0f, 0.2f}}) {
        float t = -1.0f;
        EXPECT_NEAR(segment_distance(c.p, a, b, &t), c.distance, 1e-5f);
        EXPECT_NEAR(t, c.t, 1e-6f);
    }
    // With both ends equal the length is zero, and dividing by it would give NaN. The call also
    // shows that the t pointer may be left out.
    EXPECT_NEAR(segment_distance(Vec3(3.0f, 4.0f, 0.0f), a, a), 5.0f, 1e-5f); // a point segment
}

TEST(MathTest, PerlinStaysInUnitRangeAndVaries) {
    std::set<int> buckets;
    for (int i = 0; i < 200; ++i) {
        float v = perlin_noise(i * 0.37f, i * 0.11f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        buckets.insert(int(v * 10));
    }
    // A constant result would pass the range checks, so the values must also fall into at least
    // four different tenths.
    EXPECT_GT(buckets.size(), 3u);
}

TEST(RandomTest, SeededDrawsRepeatAndStayInRange) {
    Random a(42), b(42);
    bool seen_lo = false, seen_hi = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.range_int(1, 4);
        EXPECT_EQ(x, b.range_int(1, 4));
        EXPECT_GE(x, 1);
        EXPECT_LE(x, 4);
        seen_lo |= x == 1;
        seen_hi |= x == 4;
        float f = a.range_float(-2.0f, 3.0f);
        // The result is dropped, but the draw keeps b in step with a; without it the next
        // range_int comparison would use different points of the sequence.
        b.range_float(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 3.0f);
    }
    EXPECT_TRUE(seen_lo && seen_hi);
    EXPECT_EQ(a.range_int(5, 5), 5);
    // A reversed range gives its first argument back.
    EXPECT_EQ(a.range_int(5, 2), 5);
}

// The second case would reach 2147483648, one more than an int holds, so it stays at 2147483647.
// The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
TEST(Math, SaturatingAddHoldsAtTheIntLimits) {
    const struct {
        int a, b, sum;
    } cases[] = {
        {2, 3, 5},
        {2147483548, 100, 2147483647},
        {2147483647, 1000, 2147483647},
        {-2147483647 - 1, -1, -2147483647 - 1},
        {2147483647, -1, 2147483646},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}
