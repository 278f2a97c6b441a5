// A floating-point RGBA canvas that the sprite generator paints shapes onto, back to front.
// Colours are straight (not premultiplied) alpha; painting is the usual "over" composite.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assetgen/Shapes.h"

namespace assetgen {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

inline Color Rgb(int r, int g, int b, float a = 1.0f) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, a};
}

inline const Color kWhite = Rgb(255, 255, 255);

inline Color Hsv(float hueDegrees, float s, float v, float a = 1.0f) {
  const float h = std::fmod(hueDegrees, 360.0f) / 60.0f;
  const float c = v * s;
  const float x = c * (1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f));
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  const float m = v - c;
  return {r + m, g + m, b + m, a};
}

inline Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {
    for (Color& c : pixels_) c.a = 0;
  }

  int width() const { return width_; }
  int height() const { return height_; }

  // Shapes painted from now on are scaled by `scale` about `anchor` (a squash or stretch).
  void SetScale(Vec2 anchor, Vec2 scale) {
    anchor_ = anchor;
    scale_ = scale;
  }
  void ResetScale() { SetScale({}, {1, 1}); }

  void Blend(int x, int y, Color c, float coverage) {
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    Color& dst = pixels_[static_cast<std::size_t>(y * width_ + x)];
    const float outA = a + dst.a * (1.0f - a);
    auto channel = [&](float src, float d) { return (src * a + d * dst.a * (1.0f - a)) / outA; };
    dst = {channel(c.r, dst.r), channel(c.g, dst.g), channel(c.b, dst.b), outA};
  }

  // Paints the inside of `shape` (a Vec2 -> distance function) with a colour from `shader`.
  template <class Shape, class Shader>
  void FillShaded(Shape&& shape, Shader&& shader) {
    const float pixelsPerUnit = std::min(scale_.x, scale_.y);
    // One distance at the middle of a tile tells whether the whole tile lies clear of the edge,
    // which spares most of the per-pixel work. The margin allows for shapes whose distance is
    // only approximate (ellipses, unions).
    constexpr int kTile = 8;
    constexpr float kClear = kTile * 0.7072f * 1.5f + 2.0f;
    for (int ty = 0; ty < height_; ty += kTile) {
      for (int tx = 0; tx < width_; tx += kTile) {
        const int x1 = std::min(tx + kTile, width_), y1 = std::min(ty + kTile, height_);
        const Vec2 middle{static_cast<float>(tx + x1) * 0.5f, static_cast<float>(ty + y1) * 0.5f};
        const float dTile = shape(ToLocal(middle)) * pixelsPerUnit;
        if (dTile > kClear) continue;
        const bool inside = dTile < -kClear;
        for (int y = ty; y < y1; ++y) {
          for (int x = tx; x < x1; ++x) {
            const Vec2 local = ToLocal({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // Box-filter coverage of a pixel straddling the edge: cheap and clean enough.
            const float coverage = inside ? 1.0f : std::clamp(0.5f - shape(local) * pixelsPerUnit, 0.0f, 1.0f);
            if (coverage > 0.0f) Blend(x, y, shader(local), coverage);
          }
        }
      }
    }
  }

  template <class Shape>
  void Fill(Shape&& shape, Color c) {
    FillShaded(shape, [c](Vec2) { return c; });
  }

  // Fills `shape` with an outline of `width` around it (drawn first, so it sits outside).
  template <class Shape>
  void FillOutlined(Shape&& shape, Color fill, Color line, float width) {
    Fill([&](Vec2 p) { return shape(p) - width; }, line);
    Fill(shape, fill);
  }

  // Paints every pixel with `shader(p)`, e.g. a gradient or a soft glow with its own alpha.
  template <class Shader>
  void Paint(Shader&& shader) {
    FillShaded([](Vec2) { return -1.0f; }, shader);
  }

  std::vector<std::uint8_t> ToRgba8() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 4);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (const Color& c : pixels_) {
      // An invisible pixel's colour is meaningless; zeroing it keeps the files small.
      if (byte(c.a) == 0) {
        out.insert(out.end(), {0, 0, 0, 0});
        continue;
      }
      out.insert(out.end(), {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
    }
    return out;
  }

 private:
  Vec2 ToLocal(Vec2 p) const {
    return {anchor_.x + (p.x - anchor_.x) / scale_.x, anchor_.y + (p.y - anchor_.y) / scale_.y};
  }

  int width_, height_;
  std::vector<Color> pixels_;
  Vec2 anchor_{};
  Vec2 scale_{1, 1};
};

}  // namespace assetgen
