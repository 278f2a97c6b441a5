// The software blitter: inverse mapping of each covered output pixel into the image, bilinear
// filtering on premultiplied pixels with two channels per 32-bit lane, fixed-point stepping;
// and the cache of filtered copies that repeating draws blend from.
#include "platform/soft/SoftBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {
namespace {

inline uint32_t* Row(Bitmap& s, int y) { return s.pixels + static_cast<ptrdiff_t>(y) * s.stride; }
inline const uint32_t* Row(const Bitmap& s, int y) { return s.pixels + static_cast<ptrdiff_t>(y) * s.stride; }
// The bits of a float (std::bit_cast is missing from some standard libraries this builds with).
inline uint32_t Bits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// Lanes: 0x00RR00BB and 0x00AA00GG of a pixel.
inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t w) {  // w in 0..256
  return ((a * (256 - w) + b * w) >> 8) & 0x00FF00FFu;
}
inline uint32_t Scale2(uint32_t lanes, uint32_t f) {  // f in 0..256
  return ((lanes * f) >> 8) & 0x00FF00FFu;
}
// Premultiplied source over an opaque destination.
inline uint32_t Over(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 255) return s;
  const uint32_t k = 256 - a - (a >> 7);  // 255 - a, rescaled to 0..256
  const uint32_t rb = (s & 0x00FF00FFu) + Scale2(d & 0x00FF00FFu, k);
  const uint32_t g = ((s >> 8) & 0xFFu) + ((((d >> 8) & 0xFFu) * k) >> 8);
  return 0xFF000000u | (rb & 0x00FF00FFu) | ((g & 0xFFu) << 8);
}

// Whether a float position is small enough for the integer arithmetic of a blit (false for NaN).
bool InRange(float v) { return std::fabs(v) < 16777216.0f; }

// The covered output pixels: the rectangle's (turned) bounds, inside the clip and the surface.
bool Bounds(const Bitmap& dst, const PixelRect& clip, float x, float y, float w, float h, float degrees, int& x0,
            int& y0, int& x1, int& y1) {
  float minX = x, minY = y, maxX = x + w, maxY = y + h;
  if (degrees != 0) {
    const float cx = x + w / 2, cy = y + h / 2, rad = degrees * 3.14159265f / 180;
    const float c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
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
  return x0 < x1 && y0 < y1;
}

}  // namespace

void Premultiply(Bitmap& image) {
  for (int y = 0; y < image.h; ++y) {
    uint32_t* row = Row(image, y);
    for (int x = 0; x < image.w; ++x) {
      const uint32_t p = row[x], a = p >> 24;
      if (a == 255) continue;
      const uint32_t f = a + (a >> 7);
      row[x] = (p & 0xFF000000u) | Scale2(p & 0x00FF00FFu, f) | (Scale2((p >> 8) & 0xFFu, f) << 8);
    }
  }
}

void FillRect(Bitmap& dst, float x, float y, float w, float h, Tint t, const PixelRect& clip) {
  if (t.a <= 0 || !(w > 0) || !(h > 0)) return;
  if (!InRange(x) || !InRange(y) || !InRange(x + w) || !InRange(y + h)) return;
  int x0, y0, x1, y1;
  if (!Bounds(dst, clip, x, y, w, h, 0, x0, y0, x1, y1)) return;
  const uint32_t f = static_cast<uint32_t>(t.a + (t.a >> 7));
  const uint32_t s = (static_cast<uint32_t>(t.a) << 24) | (Scale2((static_cast<uint32_t>(t.r) << 16) | static_cast<uint32_t>(t.b), f)) |
                     (Scale2(static_cast<uint32_t>(t.g), f) << 8);
  for (int py = y0; py < y1; ++py) {
    uint32_t* row = Row(dst, py);
    for (int px = x0; px < x1; ++px) row[px] = Over(row[px], s);
  }
}

namespace {

constexpr float kOne = 65536.0f;  // 16.16 fixed point
// Draws smaller than this (in output pixels) are not worth a cache entry: glyphs, mostly.
constexpr size_t kMinCachedArea = 1024;
constexpr size_t kCacheSlots = 128;

struct Column {
  uint16_t u0, u1, w;
};

// An unturned blit's sampling, in coordinates relative to the integer corner (ox, oy) at or
// below the destination's top-left: output pixel (ox + j, oy + i) samples the image at column
// position u(j) and row position v(i), which depend only on j, i, the corner's offset (fx, fy),
// the size and the image part. That makes the result independent of where a clip starts and
// of the whole-pixel position, which the cache relies on.
struct Straight {
  int ox, oy;
  float fx, fy;
  int j0, j1, i0, i1;  // the covered pixels (centres inside the rectangle), relative
  int64_t u0, stepU;   // 16.16 image position of pixel j0's centre, and per pixel
  float fcy, ky, cyRel;
  int fromX, lastX, fromY, lastY;

  Column Col(int j) const {
    const int64_t fu = u0 + static_cast<int64_t>(j - j0) * stepU - 32768;
    const int64_t iu = fu >> 16;  // arithmetic shift: floor
    return {static_cast<uint16_t>(std::clamp<int64_t>(iu, fromX, lastX)),
            static_cast<uint16_t>(std::clamp<int64_t>(iu + 1, fromX, lastX)),
            static_cast<uint16_t>(static_cast<uint32_t>(fu & 0xFFFF) >> 8)};
  }
  // The two source rows and the weight of the lower one for output row i.
  void RowTaps(const Bitmap& src, int i, const uint32_t*& r0, const uint32_t*& r1, uint32_t& wv) const {
    const int64_t fv =
        static_cast<int64_t>((fcy + (static_cast<float>(i) + 0.5f - cyRel) * ky) * kOne) - 32768;
    const int64_t iv = fv >> 16;
    wv = static_cast<uint32_t>(fv & 0xFFFF) >> 8;
    r0 = Row(src, static_cast<int>(std::clamp<int64_t>(iv, fromY, lastY)));
    r1 = Row(src, static_cast<int>(std::clamp<int64_t>(iv + 1, fromY, lastY)));
  }
};

Straight MakeStraight(const PixelRect& from, float x, float y, float w, float h, bool flipX) {
  Straight s{};
  s.ox = static_cast<int>(std::floor(x));
  s.oy = static_cast<int>(std::floor(y));
  s.fx = x - static_cast<float>(s.ox);
  s.fy = y - static_cast<float>(s.oy);
  s.j0 = static_cast<int>(std::ceil(s.fx - 0.5f));
  s.j1 = static_cast<int>(std::ceil(s.fx + w - 0.5f));
  s.i0 = static_cast<int>(std::ceil(s.fy - 0.5f));
  s.i1 = static_cast<int>(std::ceil(s.fy + h - 0.5f));
  const float kx = static_cast<float>(from.w) / w * (flipX ? -1.0f : 1.0f);
  s.ky = static_cast<float>(from.h) / h;
  const float fcx = static_cast<float>(from.x) + static_cast<float>(from.w) / 2;
  s.fcy = static_cast<float>(from.y) + static_cast<float>(from.h) / 2;
  s.cyRel = s.fy + h / 2;
  s.u0 = static_cast<int64_t>((fcx + (static_cast<float>(s.j0) + 0.5f - (s.fx + w / 2)) * kx) * kOne);
  s.stepU = static_cast<int64_t>(kx * kOne);
  s.fromX = from.x;
  s.lastX = from.x + from.w - 1;
  s.fromY = from.y;
  s.lastY = from.y + from.h - 1;
  return s;
}

// Bilinear filtering of the four taps; 0 where all four are empty.
inline uint32_t Filter(const uint32_t* r0, const uint32_t* r1, Column c, uint32_t wv) {
  const uint32_t p00 = r0[c.u0], p10 = r0[c.u1], p01 = r1[c.u0], p11 = r1[c.u1];
  if ((p00 | p10 | p01 | p11) == 0) return 0;
  const uint32_t wu = c.w;
  if (wu == 0 && wv == 0) return p00;
  const uint32_t rb = Lerp2(Lerp2(p00 & 0x00FF00FFu, p10 & 0x00FF00FFu, wu), Lerp2(p01 & 0x00FF00FFu, p11 & 0x00FF00FFu, wu), wv);
  const uint32_t ag = Lerp2(Lerp2((p00 >> 8) & 0x00FF00FFu, (p10 >> 8) & 0x00FF00FFu, wu),
                            Lerp2((p01 >> 8) & 0x00FF00FFu, (p11 >> 8) & 0x00FF00FFu, wu), wv);
  return (ag << 8) | rb;
}

// The tint applied to a filtered pixel, and the blend of the result.
struct Shader {
  bool tinted, plain;
  uint32_t fa, fr, fg, fb;
  explicit Shader(Tint t)
      : tinted(t.r < 255 || t.g < 255 || t.b < 255),
        fa(static_cast<uint32_t>(t.a + (t.a >> 7))),
        fr(static_cast<uint32_t>(t.r + (t.r >> 7))),
        fg(static_cast<uint32_t>(t.g + (t.g >> 7))),
        fb(static_cast<uint32_t>(t.b + (t.b >> 7))) {
    plain = !tinted && fa >= 256;
  }
  uint32_t Shade(uint32_t pixel) const {
    if (tinted) {
      const uint32_t r = (((pixel >> 16) & 0xFFu) * fr) >> 8, g = (((pixel >> 8) & 0xFFu) * fg) >> 8,
                     b = ((pixel & 0xFFu) * fb) >> 8;
      pixel = (pixel & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
    if (fa < 256) pixel = (Scale2((pixel >> 8) & 0x00FF00FFu, fa) << 8) | Scale2(pixel & 0x00FF00FFu, fa);
    return pixel;
  }
  // Blends one filtered pixel over `out`; an empty one changes nothing.
  void Emit(uint32_t& out, uint32_t pixel) const {
    if (pixel == 0) return;
    if (!plain) {
      pixel = Shade(pixel);
      if ((pixel >> 24) == 0) return;
    }
    out = Over(out, pixel);
  }
};

// Whether every pixel of the part is `colour`.
constexpr int kMaxUniformArea = 64;
bool Uniform(const Bitmap& src, const PixelRect& from, uint32_t& colour) {
  colour = Row(src, from.y)[from.x];
  for (int y = from.y; y < from.y + from.h; ++y) {
    const uint32_t* row = Row(src, y);
    for (int x = from.x; x < from.x + from.w; ++x)
      if (row[x] != colour) return false;
  }
  return true;
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

uint64_t HashOf(const ScaledImageCache::Key& k) {
  uint64_t h = reinterpret_cast<uintptr_t>(k.src);
  for (int32_t v : {k.fromX, k.fromY, k.fromW, k.fromH, k.flipX}) h = Mix(h, static_cast<uint32_t>(v));
  for (float v : {k.w, k.h, k.fx, k.fy}) h = Mix(h, Bits(v));
  return h;
}

// The columns of pixels [a, b) (relative), worked out once per blit. Kept between blits:
// steady frames reuse its storage.
const Column* Columns(const Straight& s, int a, int b) {
  static thread_local std::vector<Column> columns;
  columns.resize(static_cast<size_t>(b - a));
  for (int j = a; j < b; ++j) columns[static_cast<size_t>(j - a)] = s.Col(j);
  return columns.data();
}

}  // namespace

ScaledImageCache::ScaledImageCache(size_t budgetPixels) : slots_(kCacheSlots), budget_(budgetPixels) {}

bool ScaledImageCache::Key::operator==(const Key& o) const {
  return src == o.src && fromX == o.fromX && fromY == o.fromY && fromW == o.fromW && fromH == o.fromH &&
         flipX == o.flipX && Bits(w) == Bits(o.w) &&
         Bits(h) == Bits(o.h) &&
         Bits(fx) == Bits(o.fx) &&
         Bits(fy) == Bits(o.fy);
}

void ScaledImageCache::SetBudget(size_t budgetPixels) { budget_ = budgetPixels; }

void ScaledImageCache::Clear() {
  for (Entry& e : slots_) {
    FreeStorage(e);
    e.used = false;
  }
}

void ScaledImageCache::FreeStorage(Entry& e) {
  pixels_ -= e.pixels.capacity();
  std::vector<uint32_t>().swap(e.pixels);
  e.built = false;
}

int ScaledImageCache::entries() const {
  int n = 0;
  for (const Entry& e : slots_) n += e.built ? 1 : 0;
  return n;
}

bool ScaledImageCache::Storage(Entry& e, size_t area) {
  if (e.pixels.capacity() >= area) return true;
  // Storage that another slot holds and does not need: the smallest that fits, of slots
  // without an entry first. Entries drawn in the last frame are needed: with more to keep than
  // the budget holds, giving them up would only have the same draws push each other out every
  // frame.
  auto spare = [&](const Entry& s) { return &s != &e && !(s.built && s.lastUsed + 1 >= frame_); };
  Entry* donor = nullptr;
  for (Entry& s : slots_)
    if (spare(s) && s.pixels.capacity() >= area &&
        (!donor || std::pair(s.built, s.pixels.capacity()) < std::pair(donor->built, donor->pixels.capacity())))
      donor = &s;
  if (donor) {
    donor->built = false;
    std::swap(donor->pixels, e.pixels);
    return true;
  }
  // New storage, within the budget: free what slots without an entry hold, then the entries
  // drawn least recently.
  FreeStorage(e);
  while (pixels_ + area > budget_) {
    Entry* victim = nullptr;
    for (Entry& s : slots_)
      if (spare(s) && s.pixels.capacity() > 0 &&
          (!victim || std::pair(s.built, s.lastUsed) < std::pair(victim->built, victim->lastUsed)))
        victim = &s;
    if (!victim) return false;
    FreeStorage(*victim);
  }
  e.pixels.reserve(area);
  pixels_ += e.pixels.capacity();
  return true;
}

ScaledImageCache::Entry* ScaledImageCache::Find(const Key& key, size_t area) {
  const uint64_t hash = HashOf(key);
  for (Entry& e : slots_) {
    if (!e.used || e.hash != hash || !(e.key == key)) continue;
    if (e.lastUsed + 1 == frame_) ++e.streak;
    else if (e.lastUsed != frame_) e.streak = 1;
    e.lastUsed = frame_;
    if (e.built) {
      ++hits_;
      return &e;
    }
    // Drawn in two frames running: worth keeping, when it fits. A draw that moves or grows
    // every frame never is.
    if (e.streak < 2 || area > budget_ || !Storage(e, area)) return nullptr;
    e.pixels.resize(area);
    return &e;
  }
  // First sight: remember the key in a free slot, or in place of the one drawn least recently
  // and not in the last frame (keeping its storage for a later entry).
  Entry* slot = nullptr;
  for (Entry& e : slots_) {
    if (!e.used) {
      slot = &e;
      break;
    }
    if (e.lastUsed + 1 < frame_ && (!slot || e.lastUsed < slot->lastUsed)) slot = &e;
  }
  if (!slot) return nullptr;
  slot->used = true;
  slot->built = false;
  slot->key = key;
  slot->hash = hash;
  slot->lastUsed = frame_;
  slot->streak = 1;
  return nullptr;
}

void BlitImage(const Bitmap& src, const PixelRect& from, Bitmap& dst, float x, float y, float w, float h,
               float degrees, bool flipX, Tint t, const PixelRect& clip, ScaledImageCache* cache) {
  if (t.a <= 0 || !(w > 0) || !(h > 0) || from.w <= 0 || from.h <= 0) return;
  if (!InRange(x) || !InRange(y) || !InRange(x + w) || !InRange(y + h)) return;
  const Shader shader(t);
  const int lastX = from.x + from.w - 1, lastY = from.y + from.h - 1;

  if (degrees == 0 && lastX <= 0xFFFF) {  // columns fit the 16-bit table
    const Straight s = MakeStraight(from, x, y, w, h, flipX);
    const int x0 = std::max({clip.x, 0, s.ox + s.j0}), x1 = std::min({clip.x + clip.w, dst.w, s.ox + s.j1});
    const int y0 = std::max({clip.y, 0, s.oy + s.i0}), y1 = std::min({clip.y + clip.h, dst.h, s.oy + s.i1});
    if (x0 >= x1 || y0 >= y1) return;
    // A small part of one colour (a white or flat-colour sprite stretched over a panel or the
    // whole screen) filters to that colour everywhere: blend it without sampling.
    if (from.w * from.h <= kMaxUniformArea) {
      uint32_t colour = 0;
      if (Uniform(src, from, colour)) {
        if (colour == 0) return;
        if (!shader.plain && ((colour = shader.Shade(colour)) >> 24) == 0) return;
        for (int py = y0; py < y1; ++py) {
          uint32_t* out = Row(dst, py);
          for (int px = x0; px < x1; ++px) out[px] = Over(out[px], colour);
        }
        return;
      }
    }
    const size_t width = static_cast<size_t>(s.j1 - s.j0), area = width * static_cast<size_t>(s.i1 - s.i0);
    ScaledImageCache::Entry* entry = nullptr;
    if (cache && area >= kMinCachedArea) {
      entry = cache->Find({src.pixels, from.x, from.y, from.w, from.h, w, h, s.fx, s.fy, flipX ? 1 : 0}, area);
      if (entry && !entry->built) {
        // Every covered pixel, filtered as the direct blit below filters it.
        const Column* col = Columns(s, s.j0, s.j1);
        uint32_t* out = entry->pixels.data();
        uint32_t alpha = 0xFF000000u;
        for (int i = s.i0; i < s.i1; ++i) {
          const uint32_t *r0, *r1;
          uint32_t wv;
          s.RowTaps(src, i, r0, r1, wv);
          for (size_t j = 0; j < width; ++j, ++out) {
            *out = Filter(r0, r1, col[j], wv);
            alpha &= *out;
          }
        }
        entry->width = static_cast<int>(width);
        entry->height = s.i1 - s.i0;
        entry->opaque = (alpha & 0xFF000000u) == 0xFF000000u;
        entry->built = true;
      }
    }
    if (entry) {
      const size_t n = static_cast<size_t>(x1 - x0);
      const bool copy = shader.plain && entry->opaque;  // an opaque pixel over anything is itself
      for (int py = y0; py < y1; ++py) {
        const uint32_t* in = entry->pixels.data() + static_cast<size_t>(py - s.oy - s.i0) * width +
                             static_cast<size_t>(x0 - s.ox - s.j0);
        uint32_t* out = Row(dst, py) + x0;
        if (copy) {
          std::memcpy(out, in, n * sizeof(uint32_t));
        } else {
          for (size_t k = 0; k < n; ++k) shader.Emit(out[k], in[k]);
        }
      }
      return;
    }
    const Column* col = Columns(s, x0 - s.ox, x1 - s.ox);
    for (int py = y0; py < y1; ++py) {
      const uint32_t *r0, *r1;
      uint32_t wv;
      s.RowTaps(src, py - s.oy, r0, r1, wv);
      uint32_t* out = Row(dst, py);
      for (int px = x0; px < x1; ++px) shader.Emit(out[px], Filter(r0, r1, col[px - x0], wv));
    }
    return;
  }

  int x0, y0, x1, y1;
  if (!Bounds(dst, clip, x, y, w, h, degrees, x0, y0, x1, y1)) return;
  // Output pixel centre -> image position (pixel units, centres at +0.5) is affine.
  const float cx = x + w / 2, cy = y + h / 2;
  const float rad = degrees * 3.14159265f / 180, c = std::cos(rad), sn = std::sin(rad);
  const float kx = static_cast<float>(from.w) / w * (flipX ? -1.0f : 1.0f), ky = static_cast<float>(from.h) / h;
  const float duX = c * kx, dvX = -sn * ky;  // per output x
  const float duY = sn * kx, dvY = c * ky;   // per output y
  const float fcx = static_cast<float>(from.x) + static_cast<float>(from.w) / 2;
  const float fcy = static_cast<float>(from.y) + static_cast<float>(from.h) / 2;
  // Positions are shifted by half a pixel so that floor gives the left/top tap.
  const int64_t stepU = static_cast<int64_t>(duX * kOne), stepV = static_cast<int64_t>(dvX * kOne);
  const int64_t minU = static_cast<int64_t>(from.x) << 16, maxU = static_cast<int64_t>(from.x + from.w) << 16;
  const int64_t minV = static_cast<int64_t>(from.y) << 16, maxV = static_cast<int64_t>(from.y + from.h) << 16;
  for (int py = y0; py < y1; ++py) {
    uint32_t* out = Row(dst, py);
    const float rx = static_cast<float>(x0) + 0.5f - cx, ry = static_cast<float>(py) + 0.5f - cy;
    int64_t u = static_cast<int64_t>((fcx + rx * duX + ry * duY) * kOne);
    int64_t v = static_cast<int64_t>((fcy + rx * dvX + ry * dvY) * kOne);
    for (int px = x0; px < x1; ++px, u += stepU, v += stepV) {
      if (u < minU || u >= maxU || v < minV || v >= maxV) continue;
      const int64_t fu = u - 32768, fv = v - 32768;
      const int64_t iu = fu >> 16, iv = fv >> 16;  // arithmetic shift: floor
      const int u0 = static_cast<int>(std::clamp<int64_t>(iu, from.x, lastX));
      const int u1 = static_cast<int>(std::clamp<int64_t>(iu + 1, from.x, lastX));
      const uint32_t* r0 = Row(src, static_cast<int>(std::clamp<int64_t>(iv, from.y, lastY)));
      const uint32_t* r1 = Row(src, static_cast<int>(std::clamp<int64_t>(iv + 1, from.y, lastY)));
      const uint32_t wu = static_cast<uint32_t>(fu & 0xFFFF) >> 8, wv = static_cast<uint32_t>(fv & 0xFFFF) >> 8;
      const uint32_t p00 = r0[u0], p10 = r0[u1], p01 = r1[u0], p11 = r1[u1];
      if ((p00 | p10 | p01 | p11) == 0) continue;
      const uint32_t rb = Lerp2(Lerp2(p00 & 0x00FF00FFu, p10 & 0x00FF00FFu, wu), Lerp2(p01 & 0x00FF00FFu, p11 & 0x00FF00FFu, wu), wv);
      const uint32_t ag = Lerp2(Lerp2((p00 >> 8) & 0x00FF00FFu, (p10 >> 8) & 0x00FF00FFu, wu),
                                Lerp2((p01 >> 8) & 0x00FF00FFu, (p11 >> 8) & 0x00FF00FFu, wu), wv);
      const uint32_t pixel = shader.Shade((ag << 8) | rb);
      if ((pixel >> 24) == 0) continue;
      out[px] = Over(out[px], pixel);
    }
  }
}

namespace {

// One edge of a triangle as a limit on the pixels of a row. The edge's line is taken with its
// endpoints in one fixed order, whichever triangle asks, so two triangles sharing the edge find
// the same crossing on every row and split its pixels exactly; a pixel whose centre lies on the
// edge goes to the triangle that meets the fixed order one way (`owns`), never to both.
struct EdgeLimit {
  float px, py, dxdy;   // the line: x = px + (y - py) * dxdy
  bool horizontal;      // then the edge limits rows only
  bool insideRight;     // the inside lies at larger x (else smaller)
  bool insideBelow;     // for a horizontal edge: the inside lies at larger y
  float y;              // for a horizontal edge: its y
  bool owns;

  EdgeLimit(const TriangleCorner& a, const TriangleCorner& b, const TriangleCorner& third) {
    const bool swap = b.x < a.x || (b.x == a.x && b.y < a.y);
    const TriangleCorner& p = swap ? b : a;
    const TriangleCorner& q = swap ? a : b;
    owns = swap;
    horizontal = p.y == q.y;
    this->px = p.x;
    this->py = p.y;
    y = p.y;
    dxdy = horizontal ? 0 : (q.x - p.x) / (q.y - p.y);
    // Which side the third corner is on tells which side is inside.
    insideBelow = third.y > p.y;
    insideRight = !horizontal && third.x > px + (third.y - py) * dxdy;
  }
  // Narrows [x0, x1) to this edge's inside on the row whose pixel centres lie at `cy`;
  // false when the row has none.
  bool Limit(float cy, int& x0, int& x1) const {
    if (horizontal) return insideBelow ? (cy > y || (cy == y && owns)) : (cy < y || (cy == y && owns));
    const float cross = px + (cy - py) * dxdy - 0.5f;  // pixel index whose centre is on the edge
    if (!InRange(cross)) return false;
    if (insideRight) {
      const int first = owns ? static_cast<int>(std::ceil(cross)) : static_cast<int>(std::floor(cross)) + 1;
      x0 = std::max(x0, first);
    } else {
      const int end = owns ? static_cast<int>(std::floor(cross)) + 1 : static_cast<int>(std::ceil(cross));
      x1 = std::min(x1, end);
    }
    return x0 < x1;
  }
};

}  // namespace

void BlitTriangles(const Bitmap* src, std::span<const TriangleCorner> corners, std::span<const int32_t> indices,
                   Bitmap& dst, const PixelRect& clip) {
  const size_t n = corners.size();
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    if (indices[t] < 0 || indices[t + 1] < 0 || indices[t + 2] < 0 || static_cast<size_t>(indices[t]) >= n ||
        static_cast<size_t>(indices[t + 1]) >= n || static_cast<size_t>(indices[t + 2]) >= n)
      continue;
    const TriangleCorner* c[3] = {&corners[static_cast<size_t>(indices[t])], &corners[static_cast<size_t>(indices[t + 1])],
                                  &corners[static_cast<size_t>(indices[t + 2])]};
    bool ok = true;
    for (const TriangleCorner* k : c) ok = ok && InRange(k->x) && InRange(k->y);
    if (!ok) continue;
    const float area = (c[1]->x - c[0]->x) * (c[2]->y - c[0]->y) - (c[1]->y - c[0]->y) * (c[2]->x - c[0]->x);
    if (!(std::fabs(area) > 1e-6f)) continue;  // empty
    const Tint tint{(c[0]->tint.r + c[1]->tint.r + c[2]->tint.r) / 3, (c[0]->tint.g + c[1]->tint.g + c[2]->tint.g) / 3,
                    (c[0]->tint.b + c[1]->tint.b + c[2]->tint.b) / 3, (c[0]->tint.a + c[1]->tint.a + c[2]->tint.a) / 3};
    if (tint.a <= 0) continue;
    const Shader shader(tint);
    const float minX = std::min({c[0]->x, c[1]->x, c[2]->x}), maxX = std::max({c[0]->x, c[1]->x, c[2]->x});
    const float minY = std::min({c[0]->y, c[1]->y, c[2]->y}), maxY = std::max({c[0]->y, c[1]->y, c[2]->y});
    const int bx0 = std::max({clip.x, 0, static_cast<int>(std::floor(minX))});
    const int bx1 = std::min({clip.x + clip.w, dst.w, static_cast<int>(std::ceil(maxX)) + 1});
    const int y0 = std::max({clip.y, 0, static_cast<int>(std::floor(minY))});
    const int y1 = std::min({clip.y + clip.h, dst.h, static_cast<int>(std::ceil(maxY)) + 1});
    if (bx0 >= bx1 || y0 >= y1) continue;
    const EdgeLimit edges[3] = {EdgeLimit(*c[1], *c[2], *c[0]), EdgeLimit(*c[2], *c[0], *c[1]),
                                EdgeLimit(*c[0], *c[1], *c[2])};
    // Image position (pixels) is affine in the output position.
    const float W = src ? static_cast<float>(src->w) : 1, H = src ? static_cast<float>(src->h) : 1;
    auto gradient = [&](float f0, float f1, float f2, float& gx, float& gy) {
      gx = ((f1 - f0) * (c[2]->y - c[0]->y) - (f2 - f0) * (c[1]->y - c[0]->y)) / area;
      gy = ((f2 - f0) * (c[1]->x - c[0]->x) - (f1 - f0) * (c[2]->x - c[0]->x)) / area;
    };
    float ux, uy, vx, vy;
    gradient(c[0]->u * W, c[1]->u * W, c[2]->u * W, ux, uy);
    gradient(c[0]->v * H, c[1]->v * H, c[2]->v * H, vx, vy);
    uint32_t flat = 0;
    if (!src) {
      const uint32_t f = static_cast<uint32_t>(tint.a + (tint.a >> 7));
      flat = (static_cast<uint32_t>(tint.a) << 24) |
             Scale2((static_cast<uint32_t>(tint.r) << 16) | static_cast<uint32_t>(tint.b), f) |
             (Scale2(static_cast<uint32_t>(tint.g), f) << 8);
    }
    const int64_t lastX = src ? src->w - 1 : 0, lastY = src ? src->h - 1 : 0;
    const int64_t stepU = static_cast<int64_t>(ux * kOne), stepV = static_cast<int64_t>(vx * kOne);
    for (int py = y0; py < y1; ++py) {
      const float cy = static_cast<float>(py) + 0.5f;
      int x0 = bx0, x1 = bx1;
      if (!edges[0].Limit(cy, x0, x1) || !edges[1].Limit(cy, x0, x1) || !edges[2].Limit(cy, x0, x1)) continue;
      uint32_t* out = Row(dst, py);
      if (!src) {
        for (int px = x0; px < x1; ++px) out[px] = Over(out[px], flat);
        continue;
      }
      // 16.16 image position of the first pixel's centre, less half a pixel so floor gives the
      // left or upper tap.
      const float cx = static_cast<float>(x0) + 0.5f;
      int64_t u = static_cast<int64_t>((c[0]->u * W + ux * (cx - c[0]->x) + uy * (cy - c[0]->y) - 0.5f) * kOne);
      int64_t v = static_cast<int64_t>((c[0]->v * H + vx * (cx - c[0]->x) + vy * (cy - c[0]->y) - 0.5f) * kOne);
      for (int px = x0; px < x1; ++px, u += stepU, v += stepV) {
        const int64_t iu = u >> 16, iv = v >> 16;  // arithmetic shift: floor
        const uint32_t wu = iu < 0 ? 0 : iu >= lastX ? 0 : static_cast<uint32_t>(u & 0xFFFF) >> 8;
        const uint32_t wv = iv < 0 ? 0 : iv >= lastY ? 0 : static_cast<uint32_t>(v & 0xFFFF) >> 8;
        const Column col{static_cast<uint16_t>(std::clamp<int64_t>(iu, 0, lastX)),
                         static_cast<uint16_t>(std::clamp<int64_t>(iu + 1, 0, lastX)), static_cast<uint16_t>(wu)};
        const uint32_t* r0 = Row(*src, static_cast<int>(std::clamp<int64_t>(iv, 0, lastY)));
        const uint32_t* r1 = Row(*src, static_cast<int>(std::clamp<int64_t>(iv + 1, 0, lastY)));
        shader.Emit(out[px], Filter(r0, r1, col, wv));
      }
    }
  }
}

}  // namespace platform
