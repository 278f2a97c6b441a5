// Signed distance functions for the generated art: negative inside, positive outside, in pixels.
// Shapes built from these get clean edges and outlines for free (grow the distance, fill again).
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

struct Vec2 {
  float x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }

inline constexpr float kPi = std::numbers::pi_v<float>;
inline float Radians(float degrees) { return degrees * kPi / 180.0f; }

// Unit vector at `degrees`, measured from +x towards +y (screen down), so -90 points up.
inline Vec2 Dir(float degrees) { return {std::cos(Radians(degrees)), std::sin(Radians(degrees))}; }

// Rotates `p` about `pivot`; evaluating a shape at Rotate(p, c, -a) turns the shape by +a.
inline Vec2 Rotate(Vec2 p, Vec2 pivot, float degrees) {
  const float c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  const Vec2 d = p - pivot;
  return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

inline float Circle(Vec2 p, Vec2 centre, float radius) { return Length(p - centre) - radius; }

// Axis-aligned box with corners rounded by `radius`; `half` is the half extent including it.
inline float Box(Vec2 p, Vec2 centre, Vec2 half, float radius) {
  const float qx = std::abs(p.x - centre.x) - half.x + radius;
  const float qy = std::abs(p.y - centre.y) - half.y + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A stroke from a to b with round caps.
inline float Capsule(Vec2 p, Vec2 a, Vec2 b, float radius) {
  const Vec2 pa = p - a, ba = b - a;
  const float t = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
  return Length(pa - ba * t) - radius;
}

// Not exact away from the edge, but exact enough on it, which is all coverage needs.
inline float Ellipse(Vec2 p, Vec2 centre, float rx, float ry) {
  const float x = p.x - centre.x, y = p.y - centre.y;
  const float k0 = std::hypot(x / rx, y / ry);
  const float k1 = std::hypot(x / (rx * rx), y / (ry * ry));
  if (k1 == 0.0f) return -std::min(rx, ry);
  return k0 * (k0 - 1.0f) / k1;
}

// Any simple polygon, either winding.
inline float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float sign = 1.0f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    d = std::min(d, Dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

// Vertices of a star with `points` tips, the first pointing at `degrees`.
inline std::vector<Vec2> StarPoints(Vec2 centre, int points, float outer, float inner, float degrees = -90.0f) {
  std::vector<Vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back(centre + Dir(degrees + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * r);
  }
  return v;
}

inline std::vector<Vec2> RegularPolygon(Vec2 centre, int sides, float radius, float degrees = -90.0f) {
  std::vector<Vec2> v;
  for (int i = 0; i < sides; ++i) {
    v.push_back(centre + Dir(degrees + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * radius);
  }
  return v;
}

inline float Union(float a, float b) { return std::min(a, b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
// The band of width 2*halfWidth centred on the edge of a shape.
inline float Ring(float d, float halfWidth) { return std::abs(d) - halfWidth; }

}  // namespace assetgen
