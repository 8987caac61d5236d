// Math shared by the runtime and the game: glm vectors and quaternions, Euler angles in degrees, colours and
// the small scalar helpers (lerp, move-towards, clamp, repeat, rounding halves to even, Perlin noise).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Axes: y up, z forward, x right. A positive yaw turns forward (0,0,1) towards +x.
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

std::string to_string(const Color& c);
std::string to_string(const Vec3& v);

// lerp(a, b, t) = a + (b - a) * t with t clamped to 0..1.
float lerp(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Color lerp(const Color& a, const Color& b, float t);
// Unclamped interpolation, for callers that extrapolate on purpose.
float lerp_unclamped(float a, float b, float t);

// Moves a towards b by at most max_delta and never past b.
float move_towards(float a, float b, float max_delta);
Vec3 move_towards(const Vec3& a, const Vec3& b, float max_delta);

float clamp(float v, float lo, float hi);
int clamp(int v, int lo, int hi);
// a + b held at the int limits: hand-edited saves near the limit must not wrap a counter round to negative.
int saturating_add(int a, int b);
float clamp01(float v);
// repeat(t, n) = t - floor(t / n) * n: wraps t into [0, n).
float repeat(float t, float length);
// Triangle wave: rises 0..length and falls back, period 2 * length.
float ping_pong(float t, float length);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int round_half_even(float v);

// Angles.
float delta_angle(float current, float target); // shortest signed difference in degrees, -180..180
float move_towards_angle(float current, float target, float max_delta);

// Rotations from Euler angles in degrees, applied roll (z), then pitch (x), then yaw (y).
Quat quat_from_euler(const Vec3& degrees);
// Inverse of quat_from_euler; angles in 0..360.
Vec3 euler_from_quat(const Quat& q);
Quat angle_axis(float degrees, const Vec3& axis);
// Rotation whose forward is `forward` and whose up is as close as possible to `up`; identity for a zero
// vector.
Quat look_rotation(const Vec3& forward, const Vec3& up = kUp);
Quat slerp(const Quat& a, const Quat& b, float t);
// Yaw in degrees of a direction on the ground plane (atan2(x, z)).
float yaw_of(const Vec3& direction);

float distance(const Vec3& a, const Vec3& b);

// The ground part of a vector (its y dropped).
Vec3 flat(const Vec3& v);
// Where a direction points along the ground, unit length; `fallback` when it points (nearly) straight up or
// down. ground_direction(t.forward()) is a vehicle's heading whatever its pitch.
Vec3 ground_direction(const Vec3& direction, const Vec3& fallback = kForward);
// Distance from p to the segment a..b; t_out, when given, gets where the nearest point lies (0 at a, 1 at b).
float segment_distance(const Vec3& p, const Vec3& a, const Vec3& b, float* t_out = nullptr);

// Classic 2D Perlin noise mapped to 0..1.
float perlin_noise(float x, float y);

} // namespace engine
