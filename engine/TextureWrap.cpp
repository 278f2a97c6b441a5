// Cutting triangles along a texture's repeat lines (Sutherland-Hodgman against each repeat).
#include "engine/TextureWrap.h"

#include <cmath>

namespace engine {
namespace {

// Position, colour and coordinates are mixed by the same t, so a new corner on an edge leaves the
// triangle's look unchanged.
RenderVertex Between(const RenderVertex& a, const RenderVertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
          {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)},
          {mix(a.uv.x, b.uv.x), mix(a.uv.y, b.uv.y)}};
}

// A convex polygon of at most three corners plus one per cut.
struct Polygon {
  // Four cuts at most, two per axis, bring a triangle to 7 corners, so 8 places are enough.
  RenderVertex v[8];
  int n = 0;
};

// Keeps the part of `in` where sign * (coordinate axis - limit) >= 0.
void Keep(const Polygon& in, Polygon& out, int axis, float limit, float sign) {
  // `in` and `out` must be different polygons, since the result is emptied before the input is
  // read.
  out.n = 0;
  for (int i = 0; i < in.n; ++i) {
    const RenderVertex& a = in.v[i];
    const RenderVertex& b = in.v[(i + 1) % in.n];
    const float da = sign * ((axis == 0 ? a.uv.x : a.uv.y) - limit);
    const float db = sign * ((axis == 0 ? b.uv.x : b.uv.y) - limit);
    if (da >= 0) out.v[out.n++] = a;
    // The edge crosses the limit: from u 0.5 to 1.5 with limit 1 and sign -1, da is 0.5 and db
    // -0.5, so t = 0.5 and the new corner has u 1. Exactly one distance is negative, so the
    // divisor is not zero.
    if ((da >= 0) != (db >= 0)) out.v[out.n++] = Between(a, b, da / (da - db));
  }
}

}  // namespace

bool TextureWrap::Cut(std::span<const RenderVertex> vertices, std::span<const int32_t> indices) {
  // The test below is written as a negation so that a NaN coordinate counts as outside too.
  bool inside = true;
  for (const RenderVertex& v : vertices)
    if (!(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1)) inside = false;
  if (inside) return false;
  vertices_.clear();
  indices_.clear();
  const size_t n = vertices.size();
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] < 0 || indices[t + 1] < 0 || indices[t + 2] < 0 || static_cast<size_t>(indices[t]) >= n ||
        static_cast<size_t>(indices[t + 1]) >= n || static_cast<size_t>(indices[t + 2]) >= n)
      continue;
    Polygon tri;
    tri.n = 3;
    for (int k = 0; k < 3; ++k) tri.v[k] = vertices[static_cast<size_t>(indices[t + k])];
    float minU = tri.v[0].uv.x, maxU = minU, minV = tri.v[0].uv.y, maxV = minV;
    for (int k = 1; k < 3; ++k) {
      minU = std::fmin(minU, tri.v[k].uv.x);
      maxU = std::fmax(maxU, tri.v[k].uv.x);
      minV = std::fmin(minV, tri.v[k].uv.y);
      maxV = std::fmax(maxV, tri.v[k].uv.y);
    }
    if (!std::isfinite(minU) || !std::isfinite(maxU) || !std::isfinite(minV) || !std::isfinite(maxV)) continue;
    // Moved to the repeat the triangle starts in first, so that large offsets keep their
    // precision in the cuts.
    const float baseU = std::floor(minU), baseV = std::floor(minV);
    for (int k = 0; k < 3; ++k) tri.v[k].uv = {tri.v[k].uv.x - baseU, tri.v[k].uv.y - baseV};
    // u from 2.5 to 4.25 has base 2, becomes 0.5 to 2.25 and covers 3 repeats. The minimum of 1
    // serves a triangle whose u is the same whole number at all corners.
    const int repeatsU = std::max(1, static_cast<int>(std::ceil(maxU - baseU))),
              repeatsV = std::max(1, static_cast<int>(std::ceil(maxV - baseV)));
    // Multiplied as long long because the product of two large counts can overflow an int.
    if (static_cast<long long>(repeatsU) * repeatsV > kMaxRepeats) {
      const int32_t first = static_cast<int32_t>(vertices_.size());
      for (int k = 0; k < 3; ++k) {
        vertices_.push_back(tri.v[k]);
        indices_.push_back(first + k);
      }
      continue;
    }
    // First a column one repeat wide is cut out, then each column is cut into rows, so a piece
    // lies in a single repeat.
    for (int ru = 0; ru < repeatsU; ++ru) {
      Polygon a, b;
      if (repeatsU == 1) {
        a = tri;
      } else {
        Keep(tri, b, 0, static_cast<float>(ru), 1);
        Keep(b, a, 0, static_cast<float>(ru + 1), -1);
      }
      if (a.n < 3) continue;
      for (int rv = 0; rv < repeatsV; ++rv) {
        Polygon c, d;
        if (repeatsV == 1) {
          d = a;
        } else {
          Keep(a, c, 1, static_cast<float>(rv), 1);
          Keep(c, d, 1, static_cast<float>(rv + 1), -1);
        }
        // Fewer than three corners means the triangle does not reach this repeat.
        if (d.n < 3) continue;
        const int32_t first = static_cast<int32_t>(vertices_.size());
        for (int k = 0; k < d.n; ++k) {
          RenderVertex v = d.v[k];
          // Rounding in the cuts can land a hair outside the repeat, so the moved coordinates are
          // clamped.
          v.uv = {std::fmin(1.0f, std::fmax(0.0f, v.uv.x - static_cast<float>(ru))),
                  std::fmin(1.0f, std::fmax(0.0f, v.uv.y - static_cast<float>(rv)))};
          vertices_.push_back(v);
        }
        // A fan from the first corner, which works because the piece is convex: five corners give
        // 0 1 2, 0 2 3 and 0 3 4.
        for (int k = 1; k + 1 < d.n; ++k) {
          indices_.push_back(first);
          indices_.push_back(first + k);
          indices_.push_back(first + k + 1);
        }
      }
    }
  }
  // Holds even when every triangle was dropped; the two lists are then empty.
  return true;
}

}  // namespace engine
