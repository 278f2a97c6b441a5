// The simulated ad network's ads as a player sees them, from frames drawn in software: the
// banner strip once the loop shows it, full-screen house ads over everything with their
// countdown and close button, and a rewarded video earned only when watched to its end.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/GameObject.h"
#include "game/GameFixture.h"
#include "platform/sdl/SdlOffscreen.h"

namespace {

int R(uint32_t p) { return static_cast<int>(p >> 16); }
int G(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B(uint32_t p) { return static_cast<int>(p & 0xFF); }
bool Sky(uint32_t p) { return B(p) > R(p) + 30; }
bool Strip(uint32_t p) { return R(p) > 225 && G(p) > 225 && B(p) > 215; }
bool Shade(uint32_t p) { return R(p) < 40 && G(p) < 40 && B(p) < 50; }

class HouseAdsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    std::string error;
    image = platform::SdlOffscreen::Create(540, 960, platform::FindFont({}, &error), &error);
    ASSERT_TRUE(image) << error;
    network = ads::AdServices::Of(world()).simulated();
    ASSERT_TRUE(network);
  }
  template <class P>
  double Share(int x0, int y0, int x1, int y1, P pred) {
    image->Render(world());
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) hit += pred(image->Pixel(x, y)) ? 1 : 0;
    return static_cast<double>(hit) / all;
  }
  engine::GameObject* Shown(const std::string& name) {
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == name && go->activeInHierarchy()) return go;
    return nullptr;
  }
  // The application goes to the background and comes back: the return shows an app-open ad.
  void AwayAndBack() {
    world().SetApplicationFocus(false);
    world().SetApplicationPause(true);
    world().SetApplicationPause(false);
    world().SetApplicationFocus(true);
    Frames(2);
  }
  // The close button of the house ad, when it shows.
  engine::GameObject* HouseClose() {
    engine::GameObject* ad = Shown("HouseFullScreen");
    if (!ad) return nullptr;
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == "btn_Close" && go->activeInHierarchy() && go->transform()->IsChildOf(ad->transform())) return go;
    return nullptr;
  }
  void Press(engine::GameObject* go) {
    engine::Rect r = go->rectTransform()->worldRect();
    TapAt(r.x + r.width / 2, r.y + r.height / 2);
  }

  std::unique_ptr<platform::SdlOffscreen> image;
  ads::SimulatedAdNetwork* network = nullptr;
};

TEST_F(HouseAdsTest, TheBannerStripShowsAtTheBottomOnlyOnceTheLoopShowsIt) {
  Seconds(5.5);
  ASSERT_TRUE(AdAssignment::Instance(world()));
  AdAssignment::Instance(world())->ShowBanner();  // the loop shows the banner 3 s later
  Seconds(2.8);
  EXPECT_LT(Share(0, 900, 540, 960, Strip), 0.05) << "no strip before the loop shows the banner";
  Seconds(0.4);
  EXPECT_TRUE(network->BannerShown(ads::AdFormat::Banner));
  EXPECT_GT(Share(0, 900, 540, 960, Strip), 0.6) << "the strip along the bottom";
  EXPECT_LT(Share(0, 860, 540, 875, Strip), 0.05) << "and no higher";
}

TEST_F(HouseAdsTest, AFullScreenAdCoversEverythingUntilItCloses) {
  Seconds(5.5);
  AwayAndBack();
  ASSERT_TRUE(network->FullScreenOpen()) << "returning to the game shows an app-open ad";
  EXPECT_LT(Share(0, 200, 540, 800, Sky), 0.01) << "nothing of the play area shows through";
  EXPECT_GT(Share(0, 200, 540, 800, Shade), 0.8);
  Seconds(3.2);  // the simulator's network closes it after 3 s
  EXPECT_FALSE(network->FullScreenOpen());
  EXPECT_FALSE(Shown("HouseFullScreen"));
  if (!Shown("ZPTNativeAdsView")) EXPECT_GT(Share(0, 200, 540, 400, Sky), 0.9) << "the play area again";
}

TEST_F(HouseAdsTest, TheCloseButtonComesAfterTheCountdownAndClosesTheAdWithoutTappingThePlayArea) {
  network->script.showFor = -1;  // as on the desktop: open until the player closes it
  Seconds(5.5);
  AwayAndBack();
  ASSERT_TRUE(network->FullScreenOpen());
  Seconds(4.8);
  EXPECT_FALSE(HouseClose()) << "no close button before 5 s";
  Seconds(0.4);
  engine::GameObject* close = HouseClose();
  ASSERT_TRUE(close) << "the close button after 5 s";
  const std::string score = prefs->GetString("ZPTScore");
  Press(close);
  EXPECT_FALSE(network->FullScreenOpen());
  Frames(2);
  EXPECT_FALSE(Shown("HouseFullScreen"));
  EXPECT_EQ(prefs->GetString("ZPTScore"), score) << "the press closed the ad and scored nothing";
}

TEST_F(HouseAdsTest, ARewardedVideoIsEarnedOnlyWhenWatchedToItsEnd) {
  network->script.showFor = -1;
  Seconds(5.5);
  ads::AdMediation& mediation = ads::AdServices::Of(world()).mediation();
  ASSERT_TRUE(mediation.IsRewardedVideoAvailable());
  int outcome = -1;
  mediation.ShowRewardedVideo([&](bool earned) { outcome = earned ? 1 : 0; });
  Frames(2);
  Seconds(2);
  ASSERT_TRUE(HouseClose()) << "a rewarded video can be skipped";
  Press(HouseClose());
  EXPECT_EQ(outcome, 0) << "skipped after 2 s: not earned";

  Seconds(1.5);  // the next video loads
  ASSERT_TRUE(mediation.IsRewardedVideoAvailable());
  outcome = -1;
  mediation.ShowRewardedVideo([&](bool earned) { outcome = earned ? 1 : 0; });
  Seconds(10.2);
  EXPECT_EQ(outcome, -1) << "open until the player closes it";
  ASSERT_TRUE(HouseClose());
  Press(HouseClose());
  EXPECT_EQ(outcome, 1) << "watched to its end: earned";
}

}  // namespace
