// The gallery's scrolling backgrounds as a player sees them, drawn in software at 540x960: each
// layer, at two moments, shows its picture moved left by what its speed and depth give.
// TAPFIELD_SHOTS=DIR keeps both frames as DIR/backgrounds_<n>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "kav/RegisterKav.h"
#include "platform/soft/SoftOffscreen.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;

class BackgroundsScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKavComponents();
    WorldConfig config{&prefs};
    config.contentDir = game::DefaultContentDir();
    world = std::make_unique<World>(config);
    GameObject* cam = world->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 9.6f;
    std::vector<std::string> errors;
    GameObject* layers = world->resources().LoadTemplate("Templates/GalleryBackgrounds", &errors);
    ASSERT_TRUE(layers) << (errors.empty() ? "" : errors.front());
    world->Instantiate(layers, nullptr);
    std::string error;
    std::filesystem::path font = platform::FindFont({}, &error);
    ASSERT_FALSE(font.empty()) << error;
    image = platform::SoftOffscreen::Create(kW, kH, font, &error);
    ASSERT_TRUE(image) << error;
  }
  std::vector<uint32_t> Shot(const std::string& name) {
    image->Render(*world);
    if (const char* dir = std::getenv("TAPFIELD_SHOTS")) {
      std::string error;
      EXPECT_TRUE(image->SavePng(std::filesystem::path(dir) / (name + ".png"), &error)) << error;
    }
    std::vector<uint32_t> px(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px[static_cast<size_t>(y * kW + x)] = image->Pixel(x, y);
    return px;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->RunFrame(1.0 / 60);
  }

  MemoryPreferenceStore prefs;
  std::unique_ptr<World> world;
  std::unique_ptr<platform::SoftOffscreen> image;
};

// How far (pixels, 0 to kW - 1) rows y0..y1 of `before` moved left to give `after`, the picture
// wrapping around the image's width: the shift with the least difference.
int ShiftLeft(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int y0, int y1) {
  int best = 0;
  long long bestCost = -1;
  for (int s = 0; s < kW; ++s) {
    long long cost = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t p = after[static_cast<size_t>(y * kW + x)];
        const uint32_t q = before[static_cast<size_t>(y * kW + (x + s) % kW)];
        for (int shift = 0; shift < 24; shift += 8)
          cost += std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
      }
    if (bestCost < 0 || cost < bestCost) {
      bestCost = cost;
      best = s;
    }
  }
  return best;
}

TEST_F(BackgroundsScreenshotTest, EachLayerMovesLeftByItsSpeedTimesItsDepthScale) {
  Frames(1);
  const std::vector<uint32_t> first = Shot("backgrounds_1");
  Frames(90);
  const std::vector<uint32_t> later = Shot("backgrounds_2");
  // Root speed 0.02 units per 16 ms over 90 frames of 1/60 s, at 50 pixels per unit.
  const double full = 90 * 0.02 * (1.0 / 60 / 0.016) * 50;
  struct Band {
    const char* layer;
    int y0, y1;
    double farScale;
  } bands[] = {
      {"Clouds (texture offset)", 180, 330, 0.25},
      {"HillsFar (mesh offset)", 548, 612, 0.45},
      {"HillsNear (texture offset)", 712, 790, 0.70},
      {"Ground (mesh offset)", 822, 950, 1.0},
  };
  for (const Band& b : bands) {
    const double expected = full * b.farScale;
    EXPECT_NEAR(ShiftLeft(first, later, b.y0, b.y1), expected, 2.0) << b.layer;
  }
  // The sky and the title do not scroll.
  EXPECT_EQ(ShiftLeft(first, later, 10, 60), 0);
  EXPECT_EQ(ShiftLeft(first, later, 115, 155), 0);
}

}  // namespace
