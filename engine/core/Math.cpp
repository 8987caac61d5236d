// Scalar, angle and rotation helpers on top of glm.
#include "engine/core/Math.h"

#include <glm/gtc/noise.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

// Scalar, vector and rotation helpers that take and return angles in degrees, with radians only
// inside the trigonometry and glm calls. repeat underlies ping_pong, delta_angle and the wrapping
// in euler_from_quat, so a change to its range reaches them all. quat_from_euler and
// euler_from_quat share one rotation order, roll first, then pitch, then yaw, and must change
// together.
std::string to_string(const Color& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return buf;
}

std::string to_string(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
int saturating_add(int a, int b) {
    // Summed in the wider type so that the range can be checked before narrowing.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
float lerp_unclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float move_towards(float a, float b, float max_delta) {
    // Returning b itself once it is within reach prevents overshoot: from 0 to 10 in steps of 3
    // gives 3, 6, 9, 10.
    if (std::fabs(b - a) <= max_delta) return b;
    return a + (b > a ? max_delta : -max_delta);
}

Vec3 move_towards(const Vec3& a, const Vec3& b, float max_delta) {
    Vec3 d = b - a;
    float len = glm::length(d);
    if (len <= max_delta || len == 0.0f) return b;
    return a + d / len * max_delta;
}

float repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    // floor makes negatives wrap upwards: -30 with length 360 gives -30 + 360 = 330. The clamp
    // catches rounding, so the result can equal length.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float ping_pong(float t, float length) {
    t = repeat(t, length * 2.0f);
    // With length 3, t = 4 stays 4 within the doubled range and gives 3 - 1 = 2, on the way back
    // down.
    return length - std::fabs(t - length);
}

int round_half_even(float v) {
    // Ties go to the even number under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(static_cast<double>(v)));
}

float delta_angle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    // Takes the shorter way round: 10 to 350 is 340, which becomes -20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float move_towards_angle(float current, float target, float max_delta) {
    float d = delta_angle(current, target);
    if (-max_delta < d && d < max_delta) return target;
    // The result is not wrapped: 350 towards 10 by at most 15 gives 365.
    return move_towards(current, current + d, max_delta);
}

Quat angle_axis(float degrees, const Vec3& axis) {
    // The axis may have any length except zero, which cannot be normalized.
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat quat_from_euler(const Vec3& deg) {
    return angle_axis(deg.y, kUp) * angle_axis(deg.x, kRight) * angle_axis(deg.z, kForward);
}

Vec3 euler_from_quat(const Quat& qin) {
    // Decompose R = Ry * Rx * Rz. Column-major glm matrix m[col][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
    float sx = -m[2][1]; // -R(1,2)
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Past about 89.2 degrees of pitch the cosine nears zero and the atan2 inputs below lose their
    // meaning.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]); // R(0,2), R(2,2)
        z = std::atan2(m[0][1], m[1][1]); // R(1,0), R(1,1)
    } else {
        // Gimbal lock: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float r) {
        float d = glm::degrees(r);
        d = repeat(d, 360.0f);
        // A tiny negative angle would otherwise wrap to almost 360 instead of reading 0.
        if (d >= 359.9995f) d = 0.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: any right vector perpendicular to forward will do.
        r = glm::cross(Vec3(0, 0, 1), f);
        // Forward may itself lie along z, which leaves the cross product empty again; x is then
        // perpendicular to it.
        if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    // Both inputs are unit length and perpendicular, so u needs no normalizing and the matrix is a
    // pure rotation, as quat_cast requires.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: x axis, y axis, z axis
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, clamp01(t));
}

float yaw_of(const Vec3& d) {
    // Measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
    return glm::degrees(std::atan2(d.x, d.z));
}

float distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

Vec3 flat(const Vec3& v) {
    return Vec3(v.x, 0.0f, v.z);
}

Vec3 ground_direction(const Vec3& direction, const Vec3& fallback) {
    const Vec3 f = flat(direction);
    // A nearly vertical direction has no usable heading; the fallback is returned as given,
    // neither flattened nor normalized.
    return glm::length(f) > 1e-4f ? glm::normalize(f) : fallback;
}

float segment_distance(const Vec3& p, const Vec3& a, const Vec3& b, float* t_out) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment: for a = (0, 0, 0), b = (10, 0, 0) and p =
    // (12, 3, 0), 1.2 becomes 1 and the distance is measured from b. A segment of zero length uses
    // a.
    const float t = len2 > 0.0f ? clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
    if (t_out) *t_out = t;
    return glm::length(p - (a + ab * t));
}

float perlin_noise(float x, float y) {
    // Shifts noise centred on 0 to centre on 0.5; whole-number x and y give exactly that middle
    // value.
    return clamp01(glm::perlin(glm::vec2(x, y)) * 0.5f + 0.5f);
}

} // namespace engine
