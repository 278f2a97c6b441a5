// The simulated ad network's ads as a player sees them, from frames drawn in software: the
// banner strip once the loop shows it, opaque full-screen house creatives over everything with
// their countdown and close button, the "Ad" badge on every kind of ad, a call to action that
// records a click, and a rewarded video earned only when watched to its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/HouseAds.h"
#include "ads/KAVCollapseBanner.h"
#include "ads/KAVInterstitialImage.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameFixture.h"
#include "platform/soft/SoftOffscreen.h"

namespace {

int R(uint32_t p) { return static_cast<int>(p >> 16); }
int G(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B(uint32_t p) { return static_cast<int>(p & 0xFF); }
bool Strip(uint32_t p) { return R(p) > 225 && G(p) > 225 && B(p) > 215; }
// The gold of the "Ad" badge's chip.
bool BadgeGold(uint32_t p) { return R(p) > 230 && G(p) > 160 && G(p) < 235 && B(p) < 120; }

class HouseAdsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    std::string error;
    image = platform::SoftOffscreen::Create(540, 960, platform::FindFont({}, &error), &error);
    ASSERT_TRUE(image) << error;
    ads::AdServices::Of(world());
    network = world().services().Get<ads::SimulatedAdNetwork>();
    ASSERT_TRUE(network);
  }
  template <class P>
  double Share(int x0, int y0, int x1, int y1, P pred) {
    image->Render(world());
    return Counted(x0, y0, x1, y1, pred);
  }
  // The same on the image as last drawn.
  template <class P>
  double Counted(int x0, int y0, int x1, int y1, P pred) {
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
  // The shown object of that name inside the shown object `inside`, or null.
  engine::GameObject* ShownIn(const std::string& name, engine::GameObject* inside) {
    if (!inside) return nullptr;
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == name && go->activeInHierarchy() && go->transform()->IsChildOf(inside->transform())) return go;
    return nullptr;
  }
  // An object's rectangle in pixels of the image (origin top-left).
  struct Box {
    int x0, y0, x1, y1;
  };
  Box BoxOf(engine::GameObject* go) {
    const float k = static_cast<float>(image->width()) / 1080;
    engine::Rect r = go->rectTransform()->worldRect();
    return {static_cast<int>(r.x * k), static_cast<int>((1920 - r.yMax()) * k), static_cast<int>(r.xMax() * k),
            static_cast<int>((1920 - r.y) * k)};
  }
  // Whether the badge inside `ad` shows, gold, where the layout puts it.
  bool BadgeShows(engine::GameObject* ad) {
    engine::GameObject* badge = ShownIn("AdBadge", ad);
    if (!badge) return false;
    const Box b = BoxOf(badge);
    return Share(b.x0, b.y0, b.x1, b.y1, BadgeGold) > 0.3;
  }
  std::vector<uint32_t> Pixels() {
    image->Render(world());
    std::vector<uint32_t> px;
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 540; ++x) px.push_back(image->Pixel(x, y));
    return px;
  }
  engine::GameObject* Toast() { return Shown("HouseToast"); }
  std::string ToastText() {
    engine::GameObject* t = Toast();
    return t ? ShownIn("text", t)->GetComponent<engine::Text>()->text : "";
  }
  void Press(engine::GameObject* go) {
    engine::Rect r = go->rectTransform()->worldRect();
    TapAt(r.x + r.width / 2, r.y + r.height / 2);
  }

  std::unique_ptr<platform::SoftOffscreen> image;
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

TEST_F(HouseAdsTest, AFullScreenAdIsOpaqueTheSameCreativeOverAnyGameState) {
  network->script.showFor = -1;
  auto* house = world().FindObjectOfType<ads::HouseAds>();
  ASSERT_TRUE(house);
  house->art.creatives.resize(1);  // every ad shows the one app
  Seconds(5.5);
  AwayAndBack();
  ASSERT_TRUE(network->FullScreenOpen()) << "returning to the game shows an app-open ad";
  Seconds(1);
  const std::vector<uint32_t> overCalm = Pixels();
  ASSERT_TRUE(network->CloseFullScreen(true));
  Frames(2);
  EXPECT_FALSE(Shown("HouseFullScreen"));
  Seconds(1.5);  // the next app-open ad loads
  // Another game state behind it: the battle background, a tap's number, the interlude if it came.
  Tap();
  Tap();
  AwayAndBack();
  ASSERT_TRUE(network->FullScreenOpen());
  Seconds(1);
  const std::vector<uint32_t> overBattle = Pixels();
  int differ = 0;
  for (size_t i = 0; i < overCalm.size(); ++i) {
    const uint32_t a = overCalm[i], b = overBattle[i];
    differ += std::abs(R(a) - R(b)) + std::abs(G(a) - G(b)) + std::abs(B(a) - B(b)) > 6 ? 1 : 0;
  }
  EXPECT_LT(static_cast<double>(differ) / static_cast<double>(overCalm.size()), 0.002)
      << "nothing of the game shows through the creative";
  ASSERT_TRUE(network->CloseFullScreen(true));
  Frames(2);
  EXPECT_FALSE(Shown("HouseFullScreen"));
}

TEST_F(HouseAdsTest, EveryKindOfAdCarriesTheAdBadge) {
  network->script.showFor = -1;
  Seconds(5.5);
  ads::AdMediation& mediation = ads::AdServices::Of(world()).mediation();
  auto full = [&](const char* kind, auto show) {
    show();
    Frames(2);
    EXPECT_TRUE(BadgeShows(Shown("HouseFullScreen"))) << kind;
    network->CloseFullScreen(true);
    Seconds(1.5);  // the next one loads
  };
  full("interstitial", [&] { mediation.ShowInterstitial({}); });
  full("rewarded video", [&] { mediation.ShowRewardedVideo({}); });
  full("app-open ad", [&] { AwayAndBack(); });
  auto* image = world().FindObjectOfType<KAVInterstitialImage>();
  ASSERT_TRUE(image);
  full("image interstitial", [&] { EXPECT_TRUE(image->ShowInterstitialAd({})); });

  AdAssignment::Instance(world())->ShowBanner();
  auto* collapse = world().FindObjectOfType<KAVCollapseBanner>();
  ASSERT_TRUE(collapse);
  collapse->Init();
  collapse->ActiveCollapseBannerView(true);
  Seconds(3.2);
  EXPECT_TRUE(BadgeShows(Shown("HouseBanner"))) << "adaptive banner";
  EXPECT_TRUE(BadgeShows(Shown("HouseCollapseBanner"))) << "collapsible banner";

  for (int i = 0; i < 900 && !Shown("ZPTNativeAdsView"); ++i) Frames(1);
  ASSERT_TRUE(Shown("ZPTNativeAdsView"));
  Seconds(0.5);
  for (const char* layout : {"NativeAdLarge", "NativeAdSmall"}) EXPECT_TRUE(BadgeShows(Shown(layout))) << layout;
}

TEST_F(HouseAdsTest, NativeAdHeadlinesFitTheirBoxesOnOneLineAtBothSizes) {
  for (int i = 0; i < 900 && !Shown("ZPTNativeAdsView"); ++i) Frames(1);
  ASSERT_TRUE(Shown("ZPTNativeAdsView"));
  Seconds(0.5);
  std::string error;
  for (int width : {540, 360}) {
    image = platform::SoftOffscreen::Create(width, width * 16 / 9, platform::FindFont({}, &error), &error);
    ASSERT_TRUE(image) << error;
    image->Render(world());
    for (const char* layout : {"NativeAdLarge", "NativeAdSmall"}) {
      engine::GameObject* headline = ShownIn("headline", Shown(layout));
      ASSERT_TRUE(headline);
      ASSERT_FALSE(headline->GetComponent<engine::Text>()->text.empty()) << layout << " has its ad";
      const Box b = BoxOf(headline);
      auto white = [](uint32_t p) { return R(p) > 200 && G(p) > 200 && B(p) > 200; };
      EXPECT_GT(Counted(b.x0, b.y0, b.x1, b.y1, white), 0.03) << layout << " at " << width << ": the headline shows";
      // A wrapped headline is two lines, taller than its box: it spills over the box's top edge.
      const int spill = std::max(2, (b.y1 - b.y0) / 5);
      EXPECT_LT(Counted(b.x0, b.y0 - spill, b.x1, b.y0, white), 0.002) << layout << " at " << width << ": one line";
    }
  }
}

TEST_F(HouseAdsTest, TheCallToActionRecordsAClickAndSaysSoWhileTheAdStaysOpen) {
  network->script.showFor = -1;
  Seconds(5.5);
  ads::AdServices::Of(world()).mediation().ShowInterstitial({});
  Frames(2);
  engine::GameObject* cta = ShownIn("btn_CallToAction", Shown("HouseFullScreen"));
  ASSERT_TRUE(cta);
  Press(cta);
  EXPECT_EQ(network->Clicks(ads::AdFormat::Interstitial), 1);
  EXPECT_TRUE(network->FullScreenOpen()) << "the ad stays open";
  EXPECT_NE(ToastText().find("Ad clicked"), std::string::npos) << ToastText();
  Seconds(ads::HouseAds::kToastSeconds + 0.1);
  EXPECT_FALSE(Toast()) << "the toast goes by itself";
  network->CloseFullScreen(true);
  Seconds(2.5);

  // The image interstitial's click reaches the ad as its clicked event (which restores the time scale).
  auto* image = world().FindObjectOfType<KAVInterstitialImage>();
  ASSERT_TRUE(image && image->ShowInterstitialAd({}));
  Frames(2);
  world().time().timeScale = 0.5f;
  Press(ShownIn("btn_CallToAction", Shown("HouseFullScreen")));
  EXPECT_EQ(network->Clicks(ads::AdFormat::Image), 1);
  EXPECT_FLOAT_EQ(world().time().timeScale, 1.0f);
  network->CloseFullScreen(true);
  Frames(2);

  // A tap on the banner is a click too.
  AdAssignment::Instance(world())->ShowBanner();
  Seconds(3.2);
  ASSERT_TRUE(Shown("HouseBanner"));
  Press(Shown("HouseBanner"));
  EXPECT_EQ(network->Clicks(ads::AdFormat::Banner), 1);
  EXPECT_NE(ToastText().find("Ad clicked"), std::string::npos) << ToastText();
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
  engine::GameObject* bar = ShownIn("progress", Shown("HouseFullScreen"));
  ASSERT_TRUE(bar) << "a rewarded video shows its progress";
  const Box b = BoxOf(bar);
  const int row = (b.y0 + b.y1) / 2;
  EXPECT_NEAR(Share(b.x0, row, b.x1, row + 1, BadgeGold), 0.2, 0.05) << "2 s of 10";
  ASSERT_TRUE(HouseClose()) << "a rewarded video can be skipped";
  Press(HouseClose());
  EXPECT_EQ(outcome, 0) << "skipped after 2 s: not earned";
  EXPECT_EQ(ToastText(), "Video skipped: no reward");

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
