// The software blitter's cache of filtered copies: a draw blended from the cache gives the
// same pixels as the draw made directly, wherever it lands and however it is clipped, and the
// cache keeps to its budget.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/soft/SoftBlit.h"

namespace {

using platform::BlitImage;
using platform::ScaledImageCache;
using platform::Tint;

struct Surface {
  platform::Pixmap pixels;
  platform::Bitmap bitmap, *s;
  Surface(int w, int h) : pixels(w, h), bitmap(pixels.bitmap()), s(&bitmap) {}
  uint32_t* row(int y) const { return bitmap.pixels + y * bitmap.stride; }
  void CopyFrom(const Surface& o) const {
    for (int y = 0; y < s->h; ++y) std::memcpy(row(y), o.row(y), static_cast<size_t>(s->w) * 4);
  }
  bool operator==(const Surface& o) const {
    for (int y = 0; y < s->h; ++y)
      if (std::memcmp(row(y), o.row(y), static_cast<size_t>(s->w) * 4) != 0) return false;
    return true;
  }
};

// An image with transparent, half-covered and opaque parts; `opaque` makes every pixel opaque.
void Paint(const Surface& img, std::mt19937& rng, bool opaque) {
  for (int y = 0; y < img.s->h; ++y)
    for (int x = 0; x < img.s->w; ++x) {
      uint32_t a = opaque ? 255 : (x < 5 ? 0 : x < 12 ? rng() % 256 : 255);
      uint32_t p = (a << 24) | ((rng() % (a + 1)) << 16) | ((rng() % (a + 1)) << 8) | (rng() % (a + 1));
      img.row(y)[x] = p;
    }
}

TEST(SoftBlitTest, ACachedDrawGivesTheSamePixelsAsTheDirectOneAnywhereAndUnderAnyClip) {
  std::mt19937 rng(7);
  Surface transparent(37, 23), opaque(40, 30), base(160, 120), direct(160, 120), cached(160, 120), scratch(300, 300);
  Paint(transparent, rng, false);
  Paint(opaque, rng, true);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) base.row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
  auto real = [&](int lo, int hi) { return static_cast<float>(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo))) +
                                           static_cast<float>(rng() % 64) / 64; };
  const Tint tints[] = {{}, {255, 255, 255, 128}, {200, 120, 40, 255}, {90, 255, 255, 30}};
  ScaledImageCache cache(1 << 20);
  for (int n = 0; n < 400; ++n) {
    const Surface& img = n % 3 == 0 ? opaque : transparent;
    platform::PixelRect from{static_cast<int>(rng() % 6), static_cast<int>(rng() % 6), 0, 0};
    from.w = img.s->w - from.x - static_cast<int>(rng() % 6);
    from.h = img.s->h - from.y - static_cast<int>(rng() % 6);
    const float x = real(-30, 140), y = real(-30, 100), w = real(66, 150), h = real(64, 120);
    const bool flip = rng() % 4 == 0;
    const Tint tint = tints[rng() % 4];
    platform::PixelRect clip{0, 0, 160, 120};
    if (n % 2) clip = {static_cast<int>(rng() % 80), static_cast<int>(rng() % 60), static_cast<int>(rng() % 100),
                       static_cast<int>(rng() % 80)};

    direct.CopyFrom(base);
    BlitImage(*img.s, from, *direct.s, x, y, w, h, 0, flip, tint, clip);
    // The cache learns the draw elsewhere (whole pixels away, unclipped), then serves it here.
    const float dx = static_cast<float>(rng() % 100), dy = static_cast<float>(rng() % 100);
    const platform::PixelRect all{0, 0, 300, 300};
    for (int k = 0; k < 2; ++k) {
      cache.NextFrame();
      BlitImage(*img.s, from, *scratch.s, x + dx + 40, y + dy + 40, w, h, 0, flip, tint, all, &cache);
    }
    cached.CopyFrom(base);
    cache.NextFrame();
    const long long hits = cache.hits();
    BlitImage(*img.s, from, *cached.s, x, y, w, h, 0, flip, tint, clip, &cache);
    if (n % 2 == 0) {
      ASSERT_EQ(cache.hits(), hits + 1) << "unclipped draw " << n << " came from the cache";
    }
    ASSERT_TRUE(direct == cached) << "draw " << n << " at " << x << "," << y << " size " << w << "x" << h
                                  << (flip ? " mirrored" : "") << " clip " << clip.x << "," << clip.y << " "
                                  << clip.w << "x" << clip.h;
  }
  EXPECT_GT(cache.hits(), 250) << "and most clipped ones (the others were clipped away)";
}

TEST(SoftBlitTest, AnImageOfOneColourGivesWhatFilteringItWouldGive) {
  // Up to 64 pixels, a part of one colour is blended without sampling; a larger one is filtered.
  std::mt19937 rng(11);
  Surface small(8, 8), large(9, 9), base(120, 90), fast(120, 90), filtered(120, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) base.row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
  const uint32_t colours[] = {0xFFFFFFFFu, 0x80402010u, 0x00000000u, 0xFF3366CCu};
  const Tint tints[] = {{}, {255, 255, 255, 100}, {200, 30, 90, 255}, {10, 20, 30, 3}};
  for (int n = 0; n < 64; ++n) {
    for (const Surface* s : {&small, &large})
      for (int y = 0; y < s->s->h; ++y)
        for (int x = 0; x < s->s->w; ++x) s->row(y)[x] = colours[n % 4];
    const float x = static_cast<float>(rng() % 1000) / 10 - 20, y = static_cast<float>(rng() % 800) / 10 - 20;
    const float w = static_cast<float>(rng() % 1000) / 10 + 1, h = static_cast<float>(rng() % 800) / 10 + 1;
    const platform::PixelRect clip{static_cast<int>(rng() % 30), static_cast<int>(rng() % 30), 90, 60};
    fast.CopyFrom(base);
    filtered.CopyFrom(base);
    BlitImage(*small.s, {0, 0, 8, 8}, *fast.s, x, y, w, h, 0, n % 3 == 0, tints[(n / 4) % 4], clip);
    BlitImage(*large.s, {0, 0, 9, 9}, *filtered.s, x, y, w, h, 0, n % 3 == 0, tints[(n / 4) % 4], clip);
    ASSERT_TRUE(fast == filtered) << "draw " << n;
  }
}

TEST(SoftBlitTest, TheCacheKeepsToItsBudgetAndGivesWayToWhatIsDrawnNow) {
  std::mt19937 rng(3);
  Surface img(32, 32), dst(200, 200);
  Paint(img, rng, true);
  const platform::PixelRect from{0, 0, 32, 32}, all{0, 0, 200, 200};
  ScaledImageCache cache(3 * 100 * 100);
  auto draw = [&](float size) { BlitImage(*img.s, from, *dst.s, 0, 0, size, size, 0, false, {}, all, &cache); };
  // Drawn once: only remembered. Twice: kept.
  cache.NextFrame();
  draw(100);
  EXPECT_EQ(cache.entries(), 0);
  cache.NextFrame();
  draw(100);
  EXPECT_EQ(cache.entries(), 1);
  EXPECT_EQ(cache.pixels(), 100u * 100u);
  // Sizes that repeat fill the budget; each new one then pushes out the one drawn longest ago.
  for (float size : {101.0f, 102.0f, 103.0f, 104.0f}) {
    cache.NextFrame();
    draw(size);
    cache.NextFrame();
    draw(size);
    EXPECT_LE(cache.pixels(), 3u * 100u * 100u);
  }
  EXPECT_EQ(cache.entries(), 2);
  const long long hits = cache.hits();
  cache.NextFrame();
  draw(104);
  EXPECT_EQ(cache.hits(), hits + 1) << "the latest stays";
  draw(100);
  EXPECT_EQ(cache.hits(), hits + 1) << "the oldest went";
  // A draw larger than the whole budget is never kept.
  cache.NextFrame();
  draw(190);
  cache.NextFrame();
  draw(190);
  EXPECT_EQ(cache.hits(), hits + 1);
  EXPECT_LE(cache.pixels(), 3u * 100u * 100u);

  // More drawn every frame than the budget holds: what is kept stays, the rest is drawn
  // directly, rather than each pushing another out every frame.
  ScaledImageCache small(25000);
  auto drawSmall = [&](float size) { BlitImage(*img.s, from, *dst.s, 0, 0, size, size, 0, false, {}, all, &small); };
  for (int frame = 0; frame < 6; ++frame) {
    small.NextFrame();
    for (float size : {100.0f, 101.0f, 102.0f}) drawSmall(size);
  }
  EXPECT_EQ(small.entries(), 2);
  EXPECT_EQ(small.hits(), 2 * 4) << "two draws from the cache in every frame after the second";
}

}  // namespace
