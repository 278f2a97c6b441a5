// The software blitter: inverse mapping of each covered output pixel into the image, bilinear
// filtering on premultiplied pixels with two channels per 32-bit lane, fixed-point stepping.
#include "platform/sdl/SoftBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

// Pitch counts bytes and may include padding after the last pixel, so the row offset is added to a
// byte pointer before the cast. The cast itself takes for granted 4-byte pixels.
inline uint32_t* Row(SDL_Surface& s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch);
}
inline const uint32_t* Row(const SDL_Surface& s, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch);
}

// Lanes: 0x00RR00BB and 0x00AA00GG of a pixel.
inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t w) {  // w in 0..256
  // The weights add up to 256, so a channel reaches at most 255 * 256 = 65280 and stays inside its
  // 16-bit lane. The mask then drops the upper lane's fraction bits, which the shift pushed into
  // the gap. With a = 10, b = 20, w = 64: (1920 + 1280) >> 8 = 12.
  return ((a * (256 - w) + b * w) >> 8) & 0x00FF00FFu;
}
// A factor of 256 returns the lanes unchanged, which is why callers stretch 0..255 values to
// 0..256 first.
inline uint32_t Scale2(uint32_t lanes, uint32_t f) {  // f in 0..256
  return ((lanes * f) >> 8) & 0x00FF00FFu;
}
// Premultiplied source over an opaque destination.
inline uint32_t Over(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 255) return s;
  // Alpha 0 gives 256 and leaves the destination's colour exact; 128 gives 127. Since a
  // premultiplied channel is no larger than its alpha, the sums below cannot pass 255; a source
  // that is not premultiplied would wrap around.
  const uint32_t k = 256 - a - (a >> 7);  // 255 - a, rescaled to 0..256
  const uint32_t rb = (s & 0x00FF00FFu) + Scale2(d & 0x00FF00FFu, k);
  const uint32_t g = ((s >> 8) & 0xFFu) + ((((d >> 8) & 0xFFu) * k) >> 8);
  return 0xFF000000u | (rb & 0x00FF00FFu) | ((g & 0xFFu) << 8);
}

// The covered output pixels: the rectangle's (turned) bounds, inside the clip and the surface.
bool Bounds(const SDL_Surface& dst, const SDL_Rect& clip, float x, float y, float w, float h, float degrees, int& x0,
            int& y0, int& x1, int& y1) {
  float minX = x, minY = y, maxX = x + w, maxY = y + h;
  if (degrees != 0) {
    const float cx = x + w / 2, cy = y + h / 2, rad = degrees * 3.14159265f / 180;
    const float c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    // Half the width and height of the box around the turned rectangle. A 40 x 20 rectangle at 90
    // degrees gets hw = 10 and hh = 20.
    const float hw = (w * c + h * s) / 2, hh = (w * s + h * c) / 2;
    minX = cx - hw;
    maxX = cx + hw;
    minY = cy - hh;
    maxY = cy + hh;
  }
  // The pixels whose centres lie inside.
  x0 = std::max({clip.x, 0, static_cast<int>(std::ceil(minX - 0.5f))});
  y0 = std::max({clip.y, 0, static_cast<int>(std::ceil(minY - 0.5f))});
  x1 = std::min({clip.x + clip.w, dst.w, static_cast<int>(std::ceil(maxX - 0.5f))});
  y1 = std::min({clip.y + clip.h, dst.h, static_cast<int>(std::ceil(maxY - 0.5f))});
  // The ranges are half-open: x = 10.5 with w = 2 covers columns 10 and 11, and a rectangle
  // starting at 12.5 begins at column 12, so shared edges are neither drawn twice nor left open.
  // An empty range returns false.
  return x0 < x1 && y0 < y1;
}

}  // namespace

// Works in place and must run once per image, as a second pass would darken translucent pixels
// again. Fully transparent pixels become 0 in all channels, which the blitter's early skip looks
// for.
void Premultiply(SDL_Surface& image) {
  for (int y = 0; y < image.h; ++y) {
    uint32_t* row = Row(image, y);
    for (int x = 0; x < image.w; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      if (a == 255) continue;
      // Stretches alpha so that the shift by 8 divides correctly: alpha 128 becomes 129, and a
      // channel of 200 ends as 200 * 129 >> 8 = 100.
      const uint32_t f = a + (a >> 7);
      row[x] = (p & 0xFF000000u) | Scale2(p & 0x00FF00FFu, f) | (Scale2((p >> 8) & 0xFFu, f) << 8);
    }
  }
}

void FillRect(SDL_Surface& dst, float x, float y, float w, float h, Tint t, const SDL_Rect& clip) {
  if (t.a <= 0 || w <= 0 || h <= 0) return;
  int x0, y0, x1, y1;
  if (!Bounds(dst, clip, x, y, w, h, 0, x0, y0, x1, y1)) return;
  const uint32_t f = static_cast<uint32_t>(t.a + (t.a >> 7));
  // The colour is premultiplied once here, because Over expects that form for every pixel.
  const uint32_t s = (static_cast<uint32_t>(t.a) << 24) | (Scale2((static_cast<uint32_t>(t.r) << 16) | static_cast<uint32_t>(t.b), f)) |
                     (Scale2(static_cast<uint32_t>(t.g), f) << 8);
  for (int py = y0; py < y1; ++py) {
    uint32_t* row = Row(dst, py);
    for (int px = x0; px < x1; ++px) row[px] = Over(row[px], s);
  }
}

// Expects premultiplied source pixels. Each output pixel is traced back into `from`, blended from
// four neighbours, tinted, then laid over the destination. Neighbours are clamped to `from`, so
// adjoining images in a shared sheet don't bleed in.
void BlitImage(const SDL_Surface& src, const SDL_Rect& from, SDL_Surface& dst, float x, float y, float w, float h,
               float degrees, bool flipX, Tint t, const SDL_Rect& clip) {
  if (t.a <= 0 || w <= 0 || h <= 0 || from.w <= 0 || from.h <= 0) return;
  int x0, y0, x1, y1;
  if (!Bounds(dst, clip, x, y, w, h, degrees, x0, y0, x1, y1)) return;

  // Output pixel centre -> image position (pixel units, centres at +0.5) is affine.
  const float cx = x + w / 2, cy = y + h / 2;
  const float rad = degrees * 3.14159265f / 180, c = std::cos(rad), s = std::sin(rad);
  // Image pixels per output pixel: 64 columns drawn 128 wide give 0.5. A negative kx mirrors
  // around the centre, so the covered area stays the same.
  const float kx = static_cast<float>(from.w) / w * (flipX ? -1.0f : 1.0f), ky = static_cast<float>(from.h) / h;
  // This is the inverse rotation. At 90 degrees a step right in the output moves up the image, so
  // the image's top faces right: positive degrees turn clockwise.
  const float duX = c * kx, dvX = -s * ky;  // per output x
  const float duY = s * kx, dvY = c * ky;   // per output y
  const float fcx = static_cast<float>(from.x) + static_cast<float>(from.w) / 2;
  const float fcy = static_cast<float>(from.y) + static_cast<float>(from.h) / 2;
  const bool turned = degrees != 0;
  // 16.16 fixed point; positions are shifted by half a pixel so that floor gives the left/top tap.
  constexpr float kOne = 65536.0f;
  const int32_t stepU = static_cast<int32_t>(duX * kOne), stepV = static_cast<int32_t>(dvX * kOne);
  const int32_t minU = from.x << 16, maxU = (from.x + from.w) << 16, minV = from.y << 16, maxV = (from.y + from.h) << 16;
  const int lastX = from.x + from.w - 1, lastY = from.y + from.h - 1;
  const bool tinted = t.r < 255 || t.g < 255 || t.b < 255;
  const uint32_t fa = static_cast<uint32_t>(t.a + (t.a >> 7));
  const uint32_t fr = static_cast<uint32_t>(t.r + (t.r >> 7)), fg = static_cast<uint32_t>(t.g + (t.g >> 7)),
                 fb = static_cast<uint32_t>(t.b + (t.b >> 7));

  // fa reaches 256 only at alpha 255, so `plain` means shading would change nothing.
  const bool plain = !tinted && fa >= 256;
  // Wider positions would be cut off in Column's 16-bit fields, so such images take the general
  // loop.
  const bool narrow = lastX <= 0xFFFF;  // columns fit the 16-bit table
  struct Column {
    uint16_t u0, u1, w;
  };
  // Kept between blits: steady frames reuse its storage.
  static thread_local std::vector<Column> columns;
  auto shade = [&](uint32_t pixel) {
    // Tint scales colour alone, while the fade below scales all four channels, which keeps the
    // pixel premultiplied.
    if (tinted) {
      const uint32_t r = (((pixel >> 16) & 0xFFu) * fr) >> 8, g = (((pixel >> 8) & 0xFFu) * fg) >> 8,
                     b = ((pixel & 0xFFu) * fb) >> 8;
      pixel = (pixel & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
    if (fa < 256) pixel = (Scale2((pixel >> 8) & 0x00FF00FFu, fa) << 8) | Scale2(pixel & 0x00FF00FFu, fa);
    return pixel;
  };
  for (int py = y0; py < y1; ++py) {
    uint32_t* out = Row(dst, py);
    // Each row starts afresh from the centre, so rounding in the fixed-point steps builds up
    // across one row at most.
    const float rx = static_cast<float>(x0) + 0.5f - cx, ry = static_cast<float>(py) + 0.5f - cy;
    int32_t u = static_cast<int32_t>((fcx + rx * duX + ry * duY) * kOne);
    int32_t v = static_cast<int32_t>((fcy + rx * dvX + ry * dvY) * kOne);
    // Without a turn, v is constant along a row and u is the same in every row, which allows the
    // shared row pair and column table.
    if (!turned && narrow) {
      // One source row pair for the whole output row, and the columns worked out once per blit.
      const int32_t fv = v - 32768;
      // For v = 10.75, fv is 10.25: row 10 with weight 64 of 256 for row 11. Above the first row's
      // centre iv falls one short, and clamping makes both taps the edge row.
      const int iv = fv >> 16;
      const uint32_t wv = static_cast<uint32_t>(fv & 0xFFFF) >> 8;
      const uint32_t* r0 = Row(src, std::clamp(iv, from.y, lastY));
      const uint32_t* r1 = Row(src, std::clamp(iv + 1, from.y, lastY));
      // Later rows reuse this table, so u advances only here.
      if (py == y0) {
        columns.resize(static_cast<size_t>(x1 - x0));
        for (int px = x0; px < x1; ++px, u += stepU) {
          const int32_t fu = u - 32768;
          const int iu = fu >> 16;
          columns[static_cast<size_t>(px - x0)] = {static_cast<uint16_t>(std::clamp(iu, from.x, lastX)),
                                                   static_cast<uint16_t>(std::clamp(iu + 1, from.x, lastX)),
                                                   static_cast<uint16_t>(static_cast<uint32_t>(fu & 0xFFFF) >> 8)};
        }
      }
      const Column* col = columns.data();
      for (int px = x0; px < x1; ++px, ++col) {
        const uint32_t wu = col->w;
        const uint32_t p00 = r0[col->u0], p10 = r0[col->u1], p01 = r1[col->u0], p11 = r1[col->u1];
        if ((p00 | p10 | p01 | p11) == 0) continue;
        uint32_t pixel;
        // Unscaled images on whole pixels land exactly on source centres and need no blending.
        if (wu == 0 && wv == 0) {
          pixel = p00;
        } else {
          const uint32_t rb = Lerp2(Lerp2(p00 & 0x00FF00FFu, p10 & 0x00FF00FFu, wu), Lerp2(p01 & 0x00FF00FFu, p11 & 0x00FF00FFu, wu), wv);
          const uint32_t ag = Lerp2(Lerp2((p00 >> 8) & 0x00FF00FFu, (p10 >> 8) & 0x00FF00FFu, wu),
                                    Lerp2((p01 >> 8) & 0x00FF00FFu, (p11 >> 8) & 0x00FF00FFu, wu), wv);
          pixel = (ag << 8) | rb;
        }
        if (plain) {
          out[px] = Over(out[px], pixel);
        } else {
          pixel = shade(pixel);
          if ((pixel >> 24) != 0) out[px] = Over(out[px], pixel);
        }
      }
      continue;
    }
    for (int px = x0; px < x1; ++px, u += stepU, v += stepV) {
      // The box around a turned image has corners outside it; without this test clamping would
      // smear edge pixels into them.
      if (u < minU || u >= maxU || v < minV || v >= maxV) continue;
      const int32_t fu = u - 32768, fv = v - 32768;
      const int iu = fu >> 16, iv = fv >> 16;  // arithmetic shift: floor
      const uint32_t wu = static_cast<uint32_t>(fu & 0xFFFF) >> 8, wv = static_cast<uint32_t>(fv & 0xFFFF) >> 8;
      const int u0 = std::clamp(iu, from.x, lastX), u1 = std::clamp(iu + 1, from.x, lastX);
      const uint32_t* r0 = Row(src, std::clamp(iv, from.y, lastY));
      const uint32_t* r1 = Row(src, std::clamp(iv + 1, from.y, lastY));
      const uint32_t p00 = r0[u0], p10 = r0[u1], p01 = r1[u0], p11 = r1[u1];
      if ((p00 | p10 | p01 | p11) == 0) continue;
      const uint32_t rb = Lerp2(Lerp2(p00 & 0x00FF00FFu, p10 & 0x00FF00FFu, wu), Lerp2(p01 & 0x00FF00FFu, p11 & 0x00FF00FFu, wu), wv);
      const uint32_t ag = Lerp2(Lerp2((p00 >> 8) & 0x00FF00FFu, (p10 >> 8) & 0x00FF00FFu, wu),
                                Lerp2((p01 >> 8) & 0x00FF00FFu, (p11 >> 8) & 0x00FF00FFu, wu), wv);
      const uint32_t pixel = shade((ag << 8) | rb);
      // Fading can round a faint pixel's alpha down to 0.
      if ((pixel >> 24) == 0) continue;
      out[px] = Over(out[px], pixel);
    }
  }
}

}  // namespace platform
