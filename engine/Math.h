// Small value types for positions, rotations, scales and colours.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Plain float value types with arithmetic done component by component, passed and returned by
// value. Vec3 carries positions and scales, Quat turns a Vec3, and Rect tests a Vec2 point. The
// defaulted comparisons are exact, with no tolerance for rounding.
struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vec3(float s) : x(s), y(s), z(s) {}
  Vec2 xy() const { return {x, y}; }
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // t is not clamped, so values outside 0..1 extrapolate along the line.
  friend Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};

// Unit quaternion; the game uses rotations about z, but composition is general.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static Quat Identity() { return {}; }
  static Quat FromEulerZ(float degrees) {
    // A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives r = 0.785 and z =
    // w = 0.707.
    float r = degrees * 3.14159265358979f / 360.0f;
    return {0, 0, std::sin(r), std::cos(r)};
  }
  // The result lies within -180..180, so an angle need not come back as it went in: 270 returns as
  // -90.
  float EulerZ() const { return std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z)) * 57.2957795f; }
  // a * b rotates by b first and then by a; swapping the operands changes the result in general.
  friend Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // This is the conjugate, which equals the inverse only at unit length.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Vec3 Rotate(Vec3 v) const {
    // v' = q v q*
    Vec3 u{x, y, z};
    float s = w;
    auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    // The product expanded into vector form. For 90 degrees about z and v = (1, 0, 0), the first
    // two terms vanish and the cross term gives (0, 1, 0).
    return u * (2.0f * dot(u, v)) + v * (s * s - dot(u, u)) + cross(u, v) * (2.0f * s);
  }
  friend bool operator==(Quat a, Quat b) = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color a, Color b) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the minimum corner
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  // All four edges count as inside, so a point on an edge shared by two rectangles is in both.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace engine
