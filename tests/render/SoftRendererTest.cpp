// The software renderer's pixels: letterboxing, triangles, fills, textures the right way up,
// text placement by its anchor, clipping, and textures loaded once per file; and SDL's renderer
// drawing the same text and images from the same decoder and rasterizer.
#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Log.h"
#ifndef __EMSCRIPTEN__
#include "platform/sdl/SdlRenderer.h"
#endif
#include "platform/soft/Image.h"
#include "platform/soft/SoftOffscreen.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

class SoftRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    font = platform::FindFont({}, &error);
    ASSERT_FALSE(font.empty()) << error;
    dir = fs::temp_directory_path() / ("tapfield-softrender-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<platform::SoftOffscreen> Image(int w, int h) {
    std::string error;
    auto o = platform::SoftOffscreen::Create(w, h, font, &error);
    EXPECT_TRUE(o) << error;
    return o;
  }
  // A 2x2 PNG: red, green on top; blue, white below.
  Sprite Quadrants() {
    platform::Pixmap s(2, 2);
    s.row(0)[0] = 0xFFFF0000;
    s.row(0)[1] = 0xFF00FF00;
    s.row(1)[0] = 0xFF0000FF;
    s.row(1)[1] = 0xFFFFFFFF;
    Sprite sprite;
    sprite.address = "Test/quadrants";
    sprite.file = dir / "quadrants.png";
    std::string error;
    EXPECT_TRUE(platform::WriteFile(sprite.file, platform::EncodePngWithAlpha(s.bitmap()), &error)) << error;
    sprite.width = sprite.height = 2;
    return sprite;
  }
  // Share of pixels in the output rectangle [x0,x1) x [y0,y1) for which `pred` holds.
  template <class P>
  static double Share(platform::SoftOffscreen& img, int x0, int y0, int x1, int y1, P pred) {
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) hit += pred(img.Pixel(x, y)) ? 1 : 0;
    return all ? static_cast<double>(hit) / all : 0;
  }
  static bool Red(uint32_t p) { return (p >> 16) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60; }
  static bool Dark(uint32_t p) { return (p >> 16) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; }

  CapturingLogSink log;
  ScopedLogSink scoped{&log};
  fs::path font, dir;
  const Color grey{0.5f, 0.5f, 0.5f, 1};
};

TEST_F(SoftRendererTest, TheScreenIsLetterboxedAndMappedWithYUp) {
  auto img = Image(400, 400);  // a 9:16 screen in a square: bars left and right
  platform::SoftRenderer& r = img->renderer();
  r.BeginFrame(90, 160, grey);
  r.DrawSprite(nullptr, {0, 0, 45, 80}, {0, 0, 1, 1}, {1, 0, 0, 1}, 0, false);  // lower-left quarter
  r.EndFrame();
  EXPECT_NEAR(r.scale(), 2.5, 1e-6);
  EXPECT_EQ(r.offset().x, 87);  // (400 - 225) / 2, floored
  EXPECT_GT(Share(*img, 0, 0, 85, 400, Dark), 0.99);
  EXPECT_GT(Share(*img, 315, 0, 400, 400, Dark), 0.99);
  EXPECT_GT(Share(*img, 90, 205, 198, 398, Red), 0.99) << "the lower-left quarter of the screen";
  EXPECT_LT(Share(*img, 90, 0, 310, 195, Red), 0.01) << "nothing red in the upper half";
  Vec2 p = r.OutputToScreen(87 + 25, 400 - 50);
  EXPECT_NEAR(p.x, 10, 1e-3);
  EXPECT_NEAR(p.y, 20, 1e-3);
}

TEST_F(SoftRendererTest, TrianglesCoverExactlyTheirAreaAndClipsCut) {
  auto img = Image(200, 200);
  platform::SoftRenderer& r = img->renderer();
  r.BeginFrame(200, 200, grey);
  const Color red{1, 0, 0, 1};
  RenderVertex v[3] = {{{20, 20}, red, {}}, {{180, 20}, red, {}}, {{20, 180}, red, {}}};
  int32_t idx[3] = {0, 1, 2};
  r.DrawTriangles(nullptr, v, idx);
  Rect clip{100, 0, 100, 200};  // right half of the screen only
  r.SetClip(&clip);
  r.DrawSprite(nullptr, {0, 190, 200, 10}, {0, 0, 1, 1}, red, 0, false);
  r.SetClip(nullptr);
  r.EndFrame();
  // The triangle is half of the 160x160 square it spans.
  EXPECT_NEAR(Share(*img, 20, 20, 180, 180, Red), 0.5, 0.02);
  EXPECT_GT(Share(*img, 25, 160, 60, 175, Red), 0.99) << "its corner at the lower left";
  EXPECT_LT(Share(*img, 120, 20, 175, 60, Red), 0.01) << "nothing at the upper right";
  EXPECT_GT(Share(*img, 100, 0, 200, 10, Red), 0.99);
  EXPECT_LT(Share(*img, 0, 0, 100, 10, Red), 0.01) << "clipped away";
}

TEST_F(SoftRendererTest, TexturesShowTheRightWayUpTintedAndLoadOncePerFile) {
  Sprite q = Quadrants();
  Sprite same = q;  // another asset record of the same file
  auto img = Image(100, 100);
  platform::SoftRenderer& r = img->renderer();
  r.BeginFrame(100, 100, grey);
  r.DrawSprite(&q, {0, 0, 100, 100}, {0, 0, 1, 1}, {1, 1, 1, 1}, 0, false);
  r.DrawSprite(&same, {0, 0, 50, 50}, {0, 0, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, 0, false);  // left half, tinted
  r.EndFrame();
  EXPECT_EQ(r.textureCount(), 1u);
  auto near = [](uint32_t p, uint32_t want) {
    for (int s : {16, 8, 0})
      if (std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 40) return false;
    return true;
  };
  EXPECT_TRUE(near(img->Pixel(5, 5), 0xFF0000)) << std::hex << img->Pixel(5, 5);
  EXPECT_TRUE(near(img->Pixel(95, 5), 0x00FF00)) << std::hex << img->Pixel(95, 5);
  EXPECT_TRUE(near(img->Pixel(95, 95), 0xFFFFFF));
  // The tinted copy shows the left column (red over blue), halved.
  EXPECT_TRUE(near(img->Pixel(25, 52), 0x800000)) << std::hex << img->Pixel(25, 52);
  EXPECT_TRUE(near(img->Pixel(25, 98), 0x000080)) << std::hex << img->Pixel(25, 98);
}

TEST_F(SoftRendererTest, TurnedAndMirroredSpritesShowTheirCornersWhereExpected) {
  Sprite q = Quadrants();  // red top-left, green top-right, blue bottom-left, white bottom-right
  auto img = Image(100, 100);
  platform::SoftRenderer& r = img->renderer();
  auto red = [&](int x, int y) { return Red(img->Pixel(x, y)); };
  struct Case {
    float degrees;
    bool flip;
    int x, y;  // where the red corner lands (output pixels)
  } cases[] = {{0, false, 10, 10}, {90, false, 10, 90}, {-90, false, 90, 10}, {180, false, 90, 90}, {0, true, 90, 10}};
  for (const Case& c : cases) {
    r.BeginFrame(100, 100, grey);
    r.DrawSprite(&q, {10, 10, 80, 80}, {0, 0, 1, 1}, {1, 1, 1, 1}, c.degrees, c.flip);
    r.EndFrame();
    EXPECT_TRUE(red(c.x < 50 ? 15 : 85, c.y < 50 ? 15 : 85)) << c.degrees << (c.flip ? " mirrored" : "");
    EXPECT_FALSE(red(c.x < 50 ? 85 : 15, c.y < 50 ? 85 : 15)) << c.degrees << (c.flip ? " mirrored" : "");
    EXPECT_TRUE(Dark(img->Pixel(5, 5)) == false && !Red(img->Pixel(5, 5))) << "the grey around it stays";
  }
}

TEST_F(SoftRendererTest, TextSitsWhereItsAnchorPutsItAndWrapsInItsBox) {
  auto img = Image(400, 200);
  platform::SoftRenderer& r = img->renderer();
  auto ink = [](uint32_t p) { return (p >> 16) > 200 && ((p >> 8) & 0xFF) > 200; };  // white glyphs
  struct Case {
    TextAnchor anchor;
    int x0, x1, y0, y1;  // where the ink must be (output pixels)
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 200, 0, 100},
      {TextAnchor::LowerRight, 200, 400, 100, 200},
      {TextAnchor::MiddleCenter, 100, 300, 50, 150},
  };
  for (const Case& c : cases) {
    r.BeginFrame(400, 200, {0, 0, 0, 1});
    r.DrawText("WWW", 40, {0, 0, 400, 200}, c.anchor, {1, 1, 1, 1}, TextFit::Wrap);
    r.EndFrame();
    const double inside = Share(*img, c.x0, c.y0, c.x1, c.y1, ink);
    const double all = Share(*img, 0, 0, 400, 200, ink);
    EXPECT_GT(all, 0.005) << static_cast<int>(c.anchor);
    EXPECT_NEAR(inside * (c.x1 - c.x0) * (c.y1 - c.y0), all * 400 * 200, 1) << static_cast<int>(c.anchor);
  }
  // Two words that do not fit the width go on two lines; the second line starts at the left.
  r.BeginFrame(400, 200, {0, 0, 0, 1});
  r.DrawText("WWWW WWWW", 40, {0, 0, 150, 200}, TextAnchor::UpperLeft, {1, 1, 1, 1}, TextFit::Wrap);
  r.EndFrame();
  EXPECT_GT(Share(*img, 0, 45, 150, 90, ink), 0.05) << "a second line";
  EXPECT_LT(Share(*img, 200, 0, 400, 200, ink), 0.001) << "nothing past the box";
  // One word wider than the box breaks inside the word, on as many lines as it takes.
  r.BeginFrame(400, 200, {0, 0, 0, 1});
  r.DrawText("WWWWWWWWWWWW", 40, {0, 0, 150, 200}, TextAnchor::UpperLeft, {1, 1, 1, 1}, TextFit::Wrap);
  r.EndFrame();
  EXPECT_GT(Share(*img, 0, 45, 150, 90, ink), 0.05) << "a second line";
  EXPECT_LT(Share(*img, 152, 0, 400, 200, ink), 0.001) << "nothing past the box";

  // Shrunk to fit, the same words stay on one line, inside the box's width.
  r.BeginFrame(400, 200, {0, 0, 0, 1});
  r.DrawText("WWWW WWWW", 40, {0, 0, 150, 200}, TextAnchor::UpperLeft, {1, 1, 1, 1}, TextFit::Shrink);
  r.EndFrame();
  EXPECT_GT(Share(*img, 0, 0, 150, 45, ink), 0.02) << "one line";
  EXPECT_LT(Share(*img, 0, 45, 400, 200, ink), 0.001) << "no second line";
  EXPECT_LT(Share(*img, 152, 0, 400, 200, ink), 0.001) << "nothing past the box";
  // A text that fits keeps its size.
  r.BeginFrame(400, 200, {0, 0, 0, 1});
  r.DrawText("WW", 40, {0, 0, 400, 200}, TextAnchor::UpperLeft, {1, 1, 1, 1}, TextFit::Shrink);
  r.EndFrame();
  const double shrunkWay = Share(*img, 0, 0, 400, 200, ink);
  r.BeginFrame(400, 200, {0, 0, 0, 1});
  r.DrawText("WW", 40, {0, 0, 400, 200}, TextAnchor::UpperLeft, {1, 1, 1, 1}, TextFit::Wrap);
  r.EndFrame();
  EXPECT_DOUBLE_EQ(shrunkWay, Share(*img, 0, 0, 400, 200, ink));
}

// The node build has no SDL.
#ifndef __EMSCRIPTEN__
// SDL's renderer (here its software one over an image) draws from the same decoded images and
// glyph atlases: the same text lands on the same pixels, and textures show the right way up.
TEST_F(SoftRendererTest, SdlsRendererDrawsTheSameTextAndImages) {
  Sprite q = Quadrants();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(surface) << SDL_GetError();
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(sdl) << SDL_GetError();
  auto soft = Image(400, 200);
  {
    platform::SdlRenderer gpu(sdl, font);
    gpu.SetPresent(false);
    for (Renderer* r : {static_cast<Renderer*>(&gpu), static_cast<Renderer*>(&soft->renderer())}) {
      r->BeginFrame(400, 200, {0, 0, 0, 1});
      r->DrawText("Tap 123", 40, {0, 0, 300, 200}, TextAnchor::MiddleCenter, {1, 1, 1, 1}, TextFit::Wrap);
      r->DrawSprite(&q, {320, 120, 80, 80}, {0, 0, 1, 1}, {1, 1, 1, 1}, 0, false);
      r->EndFrame();
    }
    SDL_RenderFlush(sdl);
    EXPECT_EQ(gpu.textureCount(), 1u);
  }
  auto sdlPixel = [&](int x, int y) {
    return static_cast<const uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x] & 0xFFFFFFu;
  };
  // The ink's bounds in each (white glyphs on black, left of the sprite).
  struct Bounds {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long ink = 0;
  } a, b;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 310; ++x) {
      for (auto [bounds, p] : {std::pair{&a, sdlPixel(x, y)}, std::pair{&b, soft->Pixel(x, y)}}) {
        const uint32_t level = p & 0xFF;
        if (level < 128) continue;
        bounds->x0 = std::min(bounds->x0, x);
        bounds->y0 = std::min(bounds->y0, y);
        bounds->x1 = std::max(bounds->x1, x);
        bounds->y1 = std::max(bounds->y1, y);
        ++bounds->ink;
      }
    }
  if (const char* dir = std::getenv("TAPFIELD_SHOTS")) {
    std::string error;
    EXPECT_TRUE(soft->SavePng(fs::path(dir) / "text_soft.png", &error)) << error;
    platform::Bitmap view{static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
    EXPECT_TRUE(platform::WritePng(view, fs::path(dir) / "text_sdl.png", &error)) << error;
  }
  EXPECT_GT(b.ink, 500);
  // SDL's blending rounds differently, which moves the faint edges of the ink by a pixel or two.
  EXPECT_NEAR(a.x0, b.x0, 2);
  EXPECT_NEAR(a.x1, b.x1, 2);
  EXPECT_NEAR(a.y0, b.y0, 2);
  EXPECT_NEAR(a.y1, b.y1, 2);
  EXPECT_NEAR(static_cast<double>(a.ink), static_cast<double>(b.ink), static_cast<double>(b.ink) * 0.1);
  EXPECT_EQ(sdlPixel(330, 10), 0xFF0000u) << std::hex << sdlPixel(330, 10);
  EXPECT_EQ(sdlPixel(390, 70), 0xFFFFFFu) << std::hex << sdlPixel(390, 70);
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}
#endif

}  // namespace
