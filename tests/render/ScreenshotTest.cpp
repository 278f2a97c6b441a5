// What a player sees of the game scene, from frames drawn in software at 540x960: colour
// regions and pixel shares, which hold whatever version of the font draws the labels.
// TAPFIELD_SHOTS=DIR keeps every frame a test looks at as DIR/<name>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "game/GameFixture.h"
#include <SDL_image.h>
#include <unistd.h>

#include "platform/sdl/SdlOffscreen.h"

namespace {

struct Rgb {
  int r, g, b;
};
Rgb Split(uint32_t p) { return {static_cast<int>(p >> 16), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)}; }
bool Sky(uint32_t p) {
  Rgb c = Split(p);
  return c.b > c.r + 30;
}
bool Battle(uint32_t p) {
  Rgb c = Split(p);
  return c.r > c.b + 60;
}
bool Dark(uint32_t p) {
  Rgb c = Split(p);
  return c.r < 70 && c.g < 70 && c.b < 90;
}
bool PlayerRed(uint32_t p) {
  Rgb c = Split(p);
  return c.r > 200 && c.g < 120 && c.b < 120;
}

class ScreenshotTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    std::string error;
    font = platform::FindFont({}, &error);
    ASSERT_FALSE(font.empty()) << error;
    image = platform::SdlOffscreen::Create(540, 960, font, &error);
    ASSERT_TRUE(image) << error;
  }
  // Draws the current frame; returns its pixels.
  std::vector<uint32_t> Shot(const std::string& name) {
    image->Render(world());
    if (const char* dir = std::getenv("TAPFIELD_SHOTS")) {
      std::string error;
      EXPECT_TRUE(image->SavePng(std::filesystem::path(dir) / (name + ".png"), &error)) << error;
    }
    std::vector<uint32_t> px(540 * 960);
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 540; ++x) px[static_cast<size_t>(y * 540 + x)] = image->Pixel(x, y);
    return px;
  }
  template <class P>
  double Share(int x0, int y0, int x1, int y1, P pred) {
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) hit += pred(image->Pixel(x, y)) ? 1 : 0;
    return static_cast<double>(hit) / all;
  }
  // Share of pixels in the box that differ clearly between two frames.
  static double Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1, int y1) {
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) {
        Rgb p = Split(a[static_cast<size_t>(y * 540 + x)]), q = Split(b[static_cast<size_t>(y * 540 + x)]);
        hit += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
      }
    return static_cast<double>(hit) / all;
  }
  // A tap at a point of the 540x960 image (origin top-left).
  void TapImage(int x, int y) { TapAt(static_cast<float>(x * 2), static_cast<float>(1920 - y * 2)); }

  std::filesystem::path font;
  std::unique_ptr<platform::SdlOffscreen> image;
};

TEST_F(ScreenshotTest, TheFirstFrameShowsTheSkyTheTopBarAndThePlayerInTheMiddle) {
  Frames(2);
  Shot("first");
  EXPECT_GT(Share(20, 10, 520, 100, Dark), 0.9) << "the bar across the top";
  EXPECT_GT(Share(0, 150, 540, 400, Sky), 0.9) << "sky above the player";
  EXPECT_GT(Share(0, 650, 540, 940, Sky), 0.9) << "sky below the player";
  EXPECT_GT(Share(215, 470, 325, 570, PlayerRed), 0.5) << "the player's body in the middle";
  EXPECT_LT(Share(0, 150, 150, 940, PlayerRed), 0.001) << "and nowhere near the edge";
}

TEST_F(ScreenshotTest, TheBackgroundSwapsAtTheTopMultiplierAndBack) {
  Frames(2);
  TapImage(100, 800);
  TapImage(100, 800);  // x4
  Seconds(0.6);        // the hit effects and texts are gone
  Shot("battle");
  EXPECT_GT(Share(0, 150, 540, 400, Battle), 0.9);
  EXPECT_LT(Share(0, 150, 540, 400, Sky), 0.01);
  Seconds(8);  // the meter drains below x4
  Shot("calm again");
  EXPECT_GT(Share(0, 150, 540, 400, Sky), 0.9);
}

TEST_F(ScreenshotTest, ATapShowsAHitEffectAndARisingFadingNumberThatAreGoneASecondLater) {
  Frames(2);
  std::vector<uint32_t> before = Shot("before tap");
  TapImage(120, 300);
  std::vector<uint32_t> early = Shot("tap early");
  EXPECT_GT(Changed(before, early, 60, 240, 180, 360), 0.1) << "burst and +3 where the finger was";
  EXPECT_LT(Changed(before, early, 360, 240, 480, 360), 0.001) << "nothing elsewhere in the sky";

  // The number rises and fades: the pixels it changes move up the screen and grow fewer.
  auto centroid = [&](const std::vector<uint32_t>& now, int& count) {
    double sum = 0;
    count = 0;
    for (int y = 100; y < 400; ++y)
      for (int x = 40; x < 200; ++x) {
        Rgb p = Split(before[static_cast<size_t>(y * 540 + x)]), q = Split(now[static_cast<size_t>(y * 540 + x)]);
        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40) {
          sum += y;
          ++count;
        }
      }
    return count ? sum / count : 0;
  };
  Seconds(0.55);  // the burst has ended
  int countEarly = 0, countLate = 0;
  double rowEarly = centroid(Shot("tap later"), countEarly);
  ASSERT_GT(countEarly, 50) << "the +3 still shows";
  Seconds(0.25);
  double rowLate = centroid(Shot("tap fading"), countLate);
  EXPECT_LT(rowLate, rowEarly - 5) << "it has risen";
  EXPECT_LT(countLate, countEarly) << "and faded";

  Seconds(0.5);
  std::vector<uint32_t> after = Shot("tap gone");
  EXPECT_LT(Changed(before, after, 0, 120, 540, 420), 0.001);
}

TEST_F(ScreenshotTest, ScreenshotsAreWrittenAsPngFilesOfTheAskedSize) {
  Frames(2);
  std::string error;
  std::filesystem::path file = std::filesystem::temp_directory_path() / ("tapfield-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(platform::SaveScreenshot(world(), file, 270, 480, font, &error)) << error;
  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_TRUE(png) << IMG_GetError();
  EXPECT_EQ(png->w, 270);
  EXPECT_EQ(png->h, 480);
  SDL_FreeSurface(png);
  std::filesystem::remove(file);

  EXPECT_FALSE(platform::SaveScreenshot(world(), "/nonexistent-dir/x.png", 270, 480, font, &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  EXPECT_FALSE(platform::SaveScreenshot(world(), file, 0, 480, font, &error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

}  // namespace
