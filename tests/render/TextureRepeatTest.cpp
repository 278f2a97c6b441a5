// Textures that repeat on backends that only clamp: triangles cut along the repeat lines cover
// the same area, the blitter draws every pixel of a quad exactly once, and a sprite whose
// material offsets its texture by half shows its two halves swapped on screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextureWrap.h"
#include "engine/World.h"
#include "platform/soft/Image.h"
#include "platform/soft/SoftBlit.h"
#include "platform/soft/SoftOffscreen.h"

using namespace engine;

namespace {

float Area(std::span<const RenderVertex> v, std::span<const int32_t> idx) {
  float area = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vec2 a = v[static_cast<size_t>(idx[t])].position, b = v[static_cast<size_t>(idx[t + 1])].position,
               c = v[static_cast<size_t>(idx[t + 2])].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
  }
  return area;
}

TEST(TextureRepeat, CutsCoverTheTrianglesWithCoordinatesInsideOneRepeat) {
  TextureWrap wrap;
  const std::vector<int32_t> quad{0, 1, 2, 2, 1, 3};
  struct Case {
    float u0, u1, v0, v1;
    bool cut;
  } cases[] = {{0, 1, 0, 1, false}, {0.25f, 1.25f, 0, 1, true}, {1000.75f, 1003.25f, -0.5f, 0.5f, true}};
  for (const Case& c : cases) {
    const std::vector<RenderVertex> v{{{0, 100}, {}, {c.u0, c.v0}},
                                      {{100, 100}, {}, {c.u1, c.v0}},
                                      {{0, 0}, {}, {c.u0, c.v1}},
                                      {{100, 0}, {}, {c.u1, c.v1}}};
    ASSERT_EQ(wrap.Cut(v, quad), c.cut) << c.u0;
    if (!c.cut) continue;
    EXPECT_NEAR(Area(wrap.vertices(), wrap.indices()), 100 * 100, 0.5f) << c.u0;
    for (const RenderVertex& p : wrap.vertices()) {
      EXPECT_GE(p.uv.x, 0);
      EXPECT_LE(p.uv.x, 1);
      EXPECT_GE(p.uv.y, 0);
      EXPECT_LE(p.uv.y, 1);
      // Each point keeps the texture position it had, less whole repeats.
      const float u = c.u0 + (c.u1 - c.u0) * p.position.x / 100;
      EXPECT_NEAR(std::fmod(u - p.uv.x + 4096, 1.0f) < 0.5f ? std::fmod(u - p.uv.x + 4096, 1.0f)
                                                              : 1 - std::fmod(u - p.uv.x + 4096, 1.0f),
                  0, 2e-3);
    }
  }
}

TEST(TextureRepeat, TheBlitterDrawsEachPixelOfAQuadOnce) {
  platform::Pixmap pixels(40, 30, 0xFF000000u);
  platform::Bitmap dst = pixels.bitmap();
  const platform::Tint half{255, 255, 255, 128};
  // Corners on pixel centres and edges alike, so the shared diagonal passes through centres.
  const std::vector<platform::TriangleCorner> c{
      {2.5f, 3, 0, 0, half}, {32.5f, 3, 1, 0, half}, {2.5f, 27, 0, 1, half}, {32.5f, 27, 1, 1, half}};
  const std::vector<int32_t> quad{0, 1, 2, 2, 1, 3};
  platform::BlitTriangles(nullptr, c, quad, dst, {0, 0, 40, 30});
  auto at = [&](int x, int y) { return pixels.row(y)[x]; };
  const uint32_t inside = at(10, 10);
  EXPECT_NE(inside, 0xFF000000u);
  // Blended once everywhere; of the two columns whose centres lie on the left and right edges,
  // exactly one is drawn, as a neighbouring quad would draw the other.
  int drawn = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      if (at(x, y) == 0xFF000000u) continue;
      ASSERT_EQ(at(x, y), inside) << x << "," << y;
      ++drawn;
    }
  EXPECT_EQ(drawn, 30 * 24);
}

TEST(TextureRepeat, ASpriteWhoseMaterialOffsetsItsTextureByHalfShowsItsHalvesSwapped) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tapfield-repeat-" + std::to_string(::getpid()));
  fs::create_directories(dir / "Sprites");
  platform::Pixmap img(108, 192);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 108; ++x) img.row(y)[x] = x < 54 ? 0xFFFF0000u : 0xFF0000FFu;
  std::string written;
  ASSERT_TRUE(platform::WriteFile(dir / "Sprites/halves.png", platform::EncodePngWithAlpha(img.bitmap()), &written))
      << written;
  {
    MemoryPreferenceStore prefs;
    WorldConfig config{&prefs};
    config.contentDir = dir;
    World world(config);
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    GameObject* go = world.CreateGameObject("layer");
    go->transform()->SetLocalScale({10, 10, 1});  // the whole 10.8 x 19.2 field
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = world.resources().LoadSprite("Sprites/halves");
    ASSERT_TRUE(sr->sprite);
    Material* m = world.resources().CopyMaterial(Material{});
    sr->sharedMaterials = {m};
    std::string error;
    auto shot = platform::SoftOffscreen::Create(54, 96, platform::FindFont({}, &error), &error);
    ASSERT_TRUE(shot) << error;
    for (float offset : {0.5f, 7.5f, -0.5f}) {
      m->SetTextureOffset("_MainTex", {offset, 0});
      shot->Render(world);
      EXPECT_EQ(shot->Pixel(10, 48), 0x0000FFu) << offset;
      EXPECT_EQ(shot->Pixel(44, 48), 0xFF0000u) << offset;
    }
    m->SetTextureOffset("_MainTex", {0, 0});
    shot->Render(world);
    EXPECT_EQ(shot->Pixel(10, 48), 0xFF0000u);
  }
  fs::remove_all(dir);
}

}  // namespace
