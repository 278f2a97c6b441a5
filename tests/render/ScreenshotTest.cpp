// What a player sees of the game scene, from frames drawn in software at 540x960: colour
// regions and pixel shares, which hold whatever version of the font draws the labels.
// TAPFIELD_SHOTS=DIR keeps every frame a test looks at as DIR/<name>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameFixture.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include <unistd.h>

#include "platform/soft/Image.h"
#include "platform/soft/SoftOffscreen.h"

namespace {

// Steps the game world by time and taps, renders it into one software image and measures boxes of
// its pixels. Shot draws the world as it stands and Share reads that newest frame, so a test takes
// a Shot before it measures. Changed compares the copies Shot returned, which outlive later
// frames. Predicates such as Sky and Near decide which pixels count. Boxes are fixed image
// coordinates or come from the layout through Shown and BoxOf, and tests of optional screens skip
// when the object they look for is not shown.
struct Rgb {
  int r, g, b;
};
// Red is shifted down without a mask, so the top byte must be zero: 0x003366CC gives 51, 102, 204,
// while 0xFF3366CC would give a red of 65331.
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
// Compares channel by channel and ignores alpha. The 0 to 1 colour is scaled to 255 and truncated:
// a channel of 0.25 becomes 63, so with the default tolerance drawn values from 23 to 103 match.
bool Near(uint32_t p, engine::Color c, int tolerance = 40) {
  Rgb q = Split(p);
  return std::abs(q.r - static_cast<int>(c.r * 255)) <= tolerance && std::abs(q.g - static_cast<int>(c.g * 255)) <= tolerance &&
         std::abs(q.b - static_cast<int>(c.b * 255)) <= tolerance;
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
    image = platform::SoftOffscreen::Create(540, 960, font, &error);
    ASSERT_TRUE(image) << error;
  }
  // Draws the current frame; returns its pixels.
  std::vector<uint32_t> Shot(const std::string& name) {
    // Replaces the picture that Share reads, while the vectors returned by earlier calls stay as
    // they were.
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
  // Share of the newest frame's pixels in the box that `pred` accepts; x1 and y1 are excluded. The
  // box needs at least one pixel: 0/0 is NaN, which fails EXPECT_GT and EXPECT_LT alike.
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
        // The three channel differences are added up: 20 in each makes 60 and is not counted, 21
        // in each makes 63 and is.
        hit += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
      }
    return static_cast<double>(hit) / all;
  }
  // A tap at a point of the 540x960 image (origin top-left).
  void TapImage(int x, int y) { TapAt(static_cast<float>(x * 2), static_cast<float>(1920 - y * 2)); }

  // The first active object of that name, or null.
  engine::GameObject* Shown(const std::string& name) {
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == name && go->activeInHierarchy()) return go;
    return nullptr;
  }
  // An object's rectangle in image pixels (origin top-left), from the layout.
  struct Box {
    int x0, y0, x1, y1;
  };
  // Halves the scene's units and flips y, which makes yMax the top edge: a rectangle from y 1720
  // to 1880 becomes rows 20 to 100, with fractions cut off.
  Box BoxOf(engine::GameObject* go) {
    engine::Rect r = go->rectTransform()->worldRect();
    return {static_cast<int>(r.x / 2), static_cast<int>((1920 - r.yMax()) / 2), static_cast<int>(r.xMax() / 2),
            static_cast<int>((1920 - r.y) / 2)};
  }
  // Past the start-up: the loading screen (when the game has one) has given way to the play
  // area, and the first interlude is still 1.5 s away.
  void ToPlay() { Seconds(5.5); }
  // Presses the shown close button of a screen over the play area, as a finger would.
  void CloseShownScreen() {
    // Does nothing when no close button is active, so a test may call it whether or not a screen
    // has opened.
    if (engine::GameObject* close = Shown("btn_Close")) {
      engine::Rect r = close->rectTransform()->worldRect();
      TapAt(r.x + r.width / 2, r.y + r.height / 2);
      Seconds(0.5);
    }
  }

  std::filesystem::path font;
  std::unique_ptr<platform::SoftOffscreen> image;
};

TEST_F(ScreenshotTest, ThePlayAreaShowsTheSkyThePlayerInTheMiddleAndABarAcrossTheTop) {
  ToPlay();
  Shot("play");
  EXPECT_GT(Share(20, 10, 520, 100, Dark), 0.6) << "the bar across the top";
  EXPECT_GT(Share(0, 200, 540, 400, Sky), 0.9) << "sky above the player";
  EXPECT_GT(Share(0, 650, 540, 750, Sky), 0.9) << "sky below the player";
  EXPECT_GT(Share(215, 470, 325, 570, PlayerRed), 0.5) << "the player's body in the middle";
  EXPECT_LT(Share(0, 200, 150, 750, PlayerRed), 0.001) << "and nowhere near the edge";
}

TEST_F(ScreenshotTest, TheBackgroundSwapsAtTheTopMultiplierAndBack) {
  ToPlay();
  TapImage(100, 700);
  TapImage(100, 700);  // x4
  Seconds(0.6);        // the hit effects and texts are gone
  Shot("battle");
  EXPECT_GT(Share(0, 200, 540, 400, Battle), 0.9);
  EXPECT_LT(Share(0, 200, 540, 400, Sky), 0.01);
  Seconds(8);  // the meter drains below x4
  // By now about 14.1 s have passed (5.5 + 0.6 + 8). An interlude that opened at about 7 s has had
  // its close button since about 13 s, so it can be pressed and no longer hides the play area.
  CloseShownScreen();
  Shot("calm again");
  EXPECT_GT(Share(0, 200, 540, 400, Sky), 0.9);
}

TEST_F(ScreenshotTest, ATapShowsAHitEffectAndARisingFadingNumberThatAreGoneASecondLater) {
  // Starting at 5.2 s leaves room for the whole effect: the waits below add 1.25 s and end at
  // about 6.45 s, before the first interlude at about 7 s.
  Seconds(5.2);
  std::vector<uint32_t> before = Shot("before tap");
  TapImage(120, 300);
  std::vector<uint32_t> early = Shot("tap early");
  EXPECT_GT(Changed(before, early, 60, 240, 180, 360), 0.1) << "burst and +3 where the finger was";
  EXPECT_LT(Changed(before, early, 360, 240, 480, 360), 0.001) << "nothing elsewhere in the sky";

  // The number rises and fades: the pixels it changes move up the screen and grow fewer.
  auto centroid = [&](const std::vector<uint32_t>& now, int& count) {
    double sum = 0;
    count = 0;
    for (int y = 170; y < 400; ++y)  // below the labels of a bar across the top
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

  Seconds(0.45);
  std::vector<uint32_t> after = Shot("tap gone");
  EXPECT_LT(Changed(before, after, 0, 170, 540, 420), 0.001);
}

TEST_F(ScreenshotTest, TheNumberOfAnAutomaticTapShowsOverTheBottomBar) {
  ToPlay();
  engine::GameObject* bar = Shown("BottomBar");
  if (!bar) GTEST_SKIP() << "the scene has no bottom bar";
  ASSERT_TRUE(ZPTGameController::Instance(world()));
  // The finger last rested on the bar, between two of its buttons: automatic taps put their
  // number there.
  const Box b = BoxOf(bar);
  const int x = 270, y = (b.y0 + b.y1) / 2;
  world().input().PointerMove({static_cast<float>(x * 2), static_cast<float>(1920 - y * 2)});
  Frames(1);
  std::vector<uint32_t> before = Shot("bar before");
  ZPTGameController::Instance(world())->AutoClick();
  Seconds(0.2);  // the first automatic tap comes after 0.15 s
  std::vector<uint32_t> after = Shot("bar auto tap");
  engine::GameObject* number = Shown("TextAddScore");
  ASSERT_TRUE(number) << "an automatic tap shows its number";
  // Near ignores alpha, so it finds this colour only while the number has hardly faded; the shot
  // comes about 0.05 s after the first automatic tap.
  const engine::Color ink = number->GetComponent<engine::Text>()->color;
  auto inked = [&](uint32_t p) { return Near(p, ink, 40); };
  // The number starts at the pointer and rises: look in the bar, above the pointer.
  EXPECT_GT(Share(x - 90, b.y0, x + 90, y + 10, inked), 0.04) << "the number is drawn over the bar, not behind it";
  // Ink-coloured pixels of the bar itself could satisfy the share above, but they would not count
  // as a change.
  EXPECT_GT(Changed(before, after, x - 90, b.y0, x + 90, y + 10), 0.05);
}

// --- the game's screens, when the scene has them

TEST_F(ScreenshotTest, TheLoadingBarShowsItsFilledShare) {
  Seconds(1);
  engine::GameObject* bar = Shown("loadingBar");
  if (!bar) GTEST_SKIP() << "the scene has no loading screen";
  const engine::Color fill = bar->GetComponent<engine::Image>()->color;
  const Box b = BoxOf(bar);
  const int row = (b.y0 + b.y1) / 2;
  Shot("loading 1s");
  // Both expected shares fit a bar that fills evenly in 5 s: 1 / 5 = 0.2 here and 2.5 / 5 = 0.5
  // below.
  EXPECT_NEAR(Share(b.x0, row, b.x1, row + 1, [&](uint32_t p) { return Near(p, fill); }), 0.2, 0.03);
  Seconds(1.5);
  Shot("loading 2.5s");
  EXPECT_NEAR(Share(b.x0, row, b.x1, row + 1, [&](uint32_t p) { return Near(p, fill); }), 0.5, 0.03);
  EXPECT_LT(Share(0, 0, 540, 960, [](uint32_t p) { return Sky(p); }), 0.01) << "the loading screen covers the play area";
}

TEST_F(ScreenshotTest, TheHudShowsItsLabelsWhereTheLayoutPutsThem) {
  ToPlay();
  if (!Shown("txt_Score")) GTEST_SKIP() << "the scene has no HUD";
  TapImage(270, 700);
  Seconds(0.1);
  Shot("hud");
  for (const char* name : {"txt_Score", "txt_SPC", "txt_SPS", "txt_XClaim"}) {
    engine::GameObject* label = Shown(name);
    ASSERT_TRUE(label) << name;
    const engine::Color ink = label->GetComponent<engine::Text>()->color;
    const Box b = BoxOf(label);
    auto inked = [&](uint32_t p) { return Near(p, ink, 50); };
    EXPECT_GT(Share(b.x0, b.y0, b.x1, b.y1, inked), 0.005) << name << " shows in its place";
    EXPECT_LT(b.y1, 200) << name << " sits at the top";
    // Where in its box: left-aligned labels on the left, right-aligned on the right.
    const int mid = (b.x0 + b.x1) / 2;
    // The halves are compared by a factor of 4 rather than a quotient, so a half without any ink
    // does not lead to a division by zero.
    const double left = Share(b.x0, b.y0, mid, b.y1, inked), right = Share(mid, b.y0, b.x1, b.y1, inked);
    if (std::string(name) == "txt_SPC") {
      EXPECT_GT(left, right * 4) << name;
    }
    if (std::string(name) == "txt_SPS") {
      EXPECT_GT(right, left * 4) << name;
    }
  }
  EXPECT_LT(Share(0, 250, 540, 420, [](uint32_t p) { return !Sky(p); }), 0.05) << "the middle is left to the play area";
}

TEST_F(ScreenshotTest, TheInterludesCloseButtonAppearsAfterSixSeconds) {
  // Goes frame by frame, so the 6 s are counted from the frame in which the interlude appears.
  for (int i = 0; i < 600 && !Shown("ZPTNativeAdsView"); ++i) Frames(1);
  if (!Shown("ZPTNativeAdsView")) GTEST_SKIP() << "the scene has no interlude";
  engine::GameObject* close = nullptr;
  // Shown would pass over a button that is still inactive, so all objects are searched. The parent
  // check keeps out a btn_Close of another screen.
  for (engine::GameObject* go : world().AllObjects())
    if (go->name == "btn_Close" && go->transform()->IsChildOf(Shown("ZPTNativeAdsView")->transform())) close = go;
  ASSERT_TRUE(close);
  const engine::Color face = close->GetComponent<engine::Image>()->color;
  const Box b = BoxOf(close);
  auto button = [&](uint32_t p) { return Near(p, face, 40); };
  Seconds(5.8);
  Shot("interlude 5.8s");
  EXPECT_LT(Share(b.x0, b.y0, b.x1, b.y1, button), 0.05) << "no close button yet";
  // 5.8 + 0.4 = 6.2 s: the two shots enclose the 6 s mark by 0.2 s on either side.
  Seconds(0.4);
  Shot("interlude 6.2s");
  EXPECT_GT(Share(b.x0, b.y0, b.x1, b.y1, button), 0.4) << "the close button shows";
}

TEST_F(ScreenshotTest, ALockedSkinLooksLockedAndTheActionButtonLooksPressableOnlyWhenItActs) {
  ToPlayArea();
  // Taps the centre of a shown button. ASSERT_TRUE leaves only the lambda, so a missing button is
  // reported as a failure while the test goes on.
  auto press = [&](const char* name) {
    engine::GameObject* b = Shown(name);
    ASSERT_TRUE(b) << name;
    engine::Rect r = b->rectTransform()->worldRect();
    TapAt(r.x + r.width / 2, r.y + r.height / 2);
    Seconds(0.6);  // the pop-in and the press feedback are over
  };
  press("btn_Skin");
  if (!Shown("ZPTSkinView")) GTEST_SKIP() << "the scene has no skin screen";
  const Box icon = BoxOf(Shown("icon_Skin")), button = BoxOf(Shown("btn_Select"));
  auto label = [&] { return Shown("txt_Select")->GetComponent<engine::Text>()->text; };
  // The strongest channel decides, so a saturated red counts as well as white. Darkened to two
  // thirds, even a full 255 gives only 170 and no longer counts.
  auto bright = [](uint32_t p) {
    Rgb c = Split(p);
    return std::max({c.r, c.g, c.b}) > 170;
  };
  const engine::Color green{0.184f, 0.682f, 0.353f, 1};
  // Like `picture` below, this measures the newest frame, so a press needs a Shot before its
  // result can be seen here. Within 30 of the green means red 16 to 76, green 143 to 203 and blue
  // 60 to 120.
  auto pressable = [&] { return Share(button.x0, button.y0, button.x1, button.y1, [&](uint32_t p) { return Near(p, green, 30); }); };
  auto picture = [&] { return Share(icon.x0, icon.y0, icon.x1, icon.y1, bright); };

  std::vector<uint32_t> selected = Shot("skin selected");
  ASSERT_EQ(label(), "Selected");
  // Kept as the yardstick for the locked skin: at a share of 0.15 here, the locked picture must
  // stay below 0.05.
  const double selectedPicture = picture();
  EXPECT_GT(selectedPicture, 0.15) << "the selected skin shows in its colours";
  EXPECT_LT(pressable(), 0.05) << "\"Selected\" does not look like a button to press";
  EXPECT_FALSE(Shown("obj_Lock")) << "no lock on an unlocked skin";

  press("btn_Next");  // level 2, locked, out of reach at score 0
  std::vector<uint32_t> locked = Shot("skin locked");
  ASSERT_EQ(label(), "Locked");
  EXPECT_LT(picture(), selectedPicture / 3) << "a locked skin shows darkened";
  ASSERT_TRUE(Shown("obj_Lock"));
  const Box lock = BoxOf(Shown("obj_Lock"));
  EXPECT_GT(Share(lock.x0, lock.y0, lock.x1, lock.y1, [](uint32_t p) { return Near(p, {1, 0.8f, 0.25f, 1}, 40); }), 0.1)
      << "under a padlock";
  EXPECT_LT(pressable(), 0.05) << "\"Locked\" does not look like a button to press";
  auto mean = [&](const std::vector<uint32_t>& px) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = button.y0; y < button.y1; ++y)
      for (int x = button.x0; x < button.x1; ++x, ++n) {
        Rgb c = Split(px[static_cast<size_t>(y * 540 + x)]);
        r += c.r, g += c.g, b += c.b;
      }
    return Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  };
  // Neither state is green, so the checks on `pressable` cannot tell them apart; this one does. A
  // difference of 10 in each channel adds up to 30 and is not enough.
  const Rgb a = mean(selected), b = mean(locked);
  EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 30)
      << "\"Locked\" and \"Selected\" look different";

  ZPTDataConfig::Instance(world())->ZPTScore.Set(100, true);  // the threshold of level 2
  // Steps away from level 2 and back, so the check does not depend on an open screen following the
  // score by itself.
  press("btn_Previous");
  press("btn_Next");
  Shot("skin unlock");
  ASSERT_EQ(label(), "Unlock");
  EXPECT_GT(pressable(), 0.5) << "\"Unlock\" looks pressable";
  EXPECT_LT(picture(), selectedPicture / 3) << "still locked until pressed";

  press("btn_Select");
  Shot("skin unlocked and selected");
  ASSERT_EQ(label(), "Selected");
  EXPECT_FALSE(Shown("obj_Lock"));
  EXPECT_GT(picture(), 0.15) << "now in its colours";
  // The first skin is unlocked but has lost the selection to level 2, which gives the fourth
  // label, "Select".
  press("btn_Previous");
  Shot("skin select");
  ASSERT_EQ(label(), "Select");
  EXPECT_GT(pressable(), 0.5) << "\"Select\" looks pressable";
}

TEST_F(ScreenshotTest, TheNoConnectionToastLeavesTheMultiplierAndTheMeterInSight) {
  ToPlayArea();
  if (!Shown("txt_XClaim")) GTEST_SKIP() << "the scene has no HUD";
  TapImage(270, 700);
  Seconds(0.1);
  // The two frames lie about 0.1 s apart, so the draining meter hardly differs between them and a
  // larger change points to the toast.
  std::vector<uint32_t> online = Shot("online");
  net.reachable = false;
  Seconds(0.1);
  std::vector<uint32_t> offline = Shot("offline");
  engine::GameObject* toast = Shown("InternetErrorPanel");
  ASSERT_TRUE(toast) << "the toast shows";
  const Box t = BoxOf(toast);
  EXPECT_GT(Changed(online, offline, t.x0, t.y0, t.x1, t.y1), 0.3) << "where the toast is";
  for (const char* name : {"txt_XClaim", "Meter", "txt_Score"}) {
    const Box b = BoxOf(Shown(name));
    EXPECT_LT(Changed(online, offline, b.x0, b.y0, b.x1, b.y1), 0.01) << name << " is not covered";
  }
}

TEST_F(ScreenshotTest, ScreenshotsAreWrittenAsPngFilesOfTheAskedSize) {
  Frames(2);
  std::string error;
  std::filesystem::path file = std::filesystem::temp_directory_path() / ("tapfield-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(platform::SaveScreenshot(world(), file, 270, 480, font, &error)) << error;
  platform::Pixmap png;
  ASSERT_TRUE(platform::LoadImage(file, png, &error)) << error;
  EXPECT_EQ(png.width(), 270);
  EXPECT_EQ(png.height(), 480);
  std::filesystem::remove(file);

  // A refusal has to give its reason: here the path that cannot be written, below the size that is
  // not allowed.
  EXPECT_FALSE(platform::SaveScreenshot(world(), "/nonexistent-dir/x.png", 270, 480, font, &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  EXPECT_FALSE(platform::SaveScreenshot(world(), file, 0, 480, font, &error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

}  // namespace
