// The game's screens in the real scene: start-up order, the HUD and its countdowns, the power
// rows, skin browsing and unlocking, the settings sliders, the interlude and the new-skin offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Slider.h"
#include "game/ScreensFixture.h"
#include "game/ZPTClickPowerView.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTInGameView.h"
#include "game/ZPTLoadingView.h"
#include "game/ZPTNativeAdsView.h"
#include "game/ZPTNewSkinRewardView.h"
#include "game/ZPTPowerButton.h"
#include "game/ZPTSettingView.h"
#include "game/ZPTSkinView.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVSoundManagement.h"

namespace {

using Strings = std::vector<std::string>;

class ScreensTest : public ScreensFixture {
 protected:
  ZPTDataConfig& data() { return *ZPTDataConfig::Instance(world()); }
  void SetScore(double s) { data().ZPTScore.Set(s, true); }
  // Past the loading screen and the start-up interlude, with the HUD alone on the window.
  void ToPlay() {
    PastLoading();
    Seconds(2.05 + 6.0);
    Press("btn_Close");
    ASSERT_EQ(Screens(), Strings{"ZPTInGameView"});
  }
  ZPTInGameView* Hud() { return KAVView::AsView<ZPTInGameView>(window()._history.front().get()); }
  int AutoTaps() const { return log.CountContaining("UpdateScoreOnClick: "); }
};

TEST_F(ScreensTest, StartUpLoadsFiveSecondsThenBannerHudAndInterlude) {
  Strings screensAtBanner{"<not asked>"};
  ads.onBanner = [&] { screensAtBanner = Screens(); };
  Frames(1);
  EXPECT_EQ(Screens(), Strings{"ZPTLoadingView"});
  EXPECT_FALSE(game().CountDownFreeTime);
  Seconds(2 - kFrame);
  EXPECT_EQ(TextOf("loadingText"), "Loading... 40%");
  Seconds(3 - 2 * kFrame);
  EXPECT_EQ(Screens(), Strings{"ZPTLoadingView"});
  EXPECT_TRUE(ads.calls.empty());
  Frames(2);
  // Closed, banner asked for, the HUD opened; the idle countdown stays off.
  EXPECT_EQ(Screens(), Strings{"ZPTInGameView"});
  EXPECT_EQ(ads.calls, Strings{"ShowBanner"});
  EXPECT_EQ(screensAtBanner, Strings{}) << "the banner is asked for after the loading screen closed, before the HUD opens";
  EXPECT_FALSE(game().CountDownFreeTime);
  EXPECT_EQ(TextOf("txt_SPC"), "SPC:+ 1");
  EXPECT_EQ(TextOf("txt_SPS"), "SPS:+ 0");
  EXPECT_EQ(TextOf("txt_Score"), "0");
  EXPECT_EQ(Named("txt_AutoClickTime"), nullptr);  // hidden while no countdown runs
  Seconds(2 - 2 * kFrame);
  EXPECT_EQ(Screens(), Strings{"ZPTInGameView"});
  Frames(2);
  EXPECT_EQ(Screens(), (Strings{"ZPTInGameView", "ZPTNativeAdsView"}));
  EXPECT_FALSE(game().CountDownFreeTime);
}

TEST_F(ScreensTest, LoadingScreenTextsAndOneCallback) {
  ToPlay();
  auto* loading = window().GetView<ZPTLoadingView>();
  ASSERT_NE(loading, nullptr);
  int completions = 0;
  loading->callback_LoadingComplete = [&completions] { ++completions; };
  window().ShowSubView(loading);
  EXPECT_EQ(loading->loadingText->text, "Loading 0%");
  EXPECT_FALSE(game().CountDownFreeTime);
  Seconds(2);
  EXPECT_EQ(loading->loadingText->text, "Loading... 40%");
  EXPECT_NEAR(loading->loadingBar->fillAmount, 0.4f, 0.01f);
  Seconds(3.05);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(loading->loadingText->text, "Loading... 100%");
  EXPECT_EQ(loading->loadingBar->fillAmount, 1.0f);
  Seconds(1);
  EXPECT_EQ(completions, 1);
  // Reopened: from 0 again; one 7-second frame is capped at 5 s and completes in that frame.
  loading->Back();
  window().ShowSubView(window().GetView<ZPTLoadingView>());
  EXPECT_EQ(Top<ZPTLoadingView>(), loading);
  EXPECT_EQ(loading->loadingText->text, "Loading 0%");
  world().time().maximumDeltaTime = 10;  // the engine would otherwise cut the frame to 1/3 s
  world().RunFrame(7.0);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(loading->loadingText->text, "Loading... 100%");
}

TEST_F(ScreensTest, HudLabelsFollowTheGame) {
  ToPlay();
  SetScore(1500);
  EXPECT_EQ(TextOf("txt_Score"), "1.5K");
  data().ZPTSPC.Set(12, true);
  EXPECT_EQ(TextOf("txt_SPC"), "SPC:+ 12");
  data().ZPTSPS.Set(7, true);
  EXPECT_EQ(TextOf("txt_SPS"), "SPS:+ 7");
  // Each tap shows in the score at once (two taps, so that one misses the once-a-second tick).
  Tap();
  EXPECT_EQ(TextOf("txt_XClaim"), "x3");
  EXPECT_EQ(TextOf("txt_Score"), "1.54K");
  Tap();
  EXPECT_EQ(TextOf("txt_Score"), "1.58K");
  EXPECT_FLOAT_EQ(Hud()->img_XClaim->fillAmount, game().currentSpeed);
  // The meter follows the controller also while another screen covers the HUD.
  Press("btn_Setting");
  Frames(30);
  EXPECT_FLOAT_EQ(Hud()->img_XClaim->fillAmount, game().currentSpeed);
}

TEST_F(ScreensTest, RewardedBoostMakes201TapsWithTheCountdownBeside) {
  ToPlay();
  SetScore(0);
  log.Clear();
  Press("btn_AutoClick");
  EXPECT_EQ(ads.calls.back(), "ShowRewardedVideo AutoClick");
  EXPECT_EQ(log.Count("Show rewarded video success"), 1);
  EXPECT_TRUE(game().isAutoClick);
  EXPECT_FALSE(game().CountDownFreeTime);
  EXPECT_EQ(TextOf("txt_AutoClickTime"), "Auto Click: 30");
  Seconds(0.15);
  EXPECT_EQ(TextOf("txt_AutoClickTime"), "Auto Click: 29");
  // While it runs, the button asks for no video.
  const size_t calls = ads.calls.size();
  Press("btn_AutoClick");
  EXPECT_EQ(ads.calls.size(), calls);
  Seconds(30.5);
  EXPECT_EQ(AutoTaps(), 201);
  EXPECT_FALSE(game().isAutoClick);
  EXPECT_TRUE(game().CountDownFreeTime);
  EXPECT_EQ(game().FreeTime(), 0);
  EXPECT_EQ(Named("txt_AutoClickTime"), nullptr);
  EXPECT_FALSE(Hud()->IsAutoClick());
  // The first tap from an empty meter earns x3, every later one x4.
  EXPECT_DOUBLE_EQ(game().Score(), 3 + 200 * 4);
}

TEST_F(ScreensTest, CountdownStepsFollowSinglePrecision) {
  ToPlay();
  struct Case {
    float seconds;
    int steps;
  };
  for (Case c : {Case{30, 201}, Case{10, 67}}) {
    ZPTInGameView* hud = Hud();
    hud->StartAutoClick(c.seconds);
    int steps = 0;
    while (hud->IsAutoClick() && steps < 1000) {
      Seconds(0.15);
      ++steps;
    }
    EXPECT_EQ(steps, c.steps) << c.seconds;
  }
  // A failed video: one line, no countdown, no boost.
  ads.rewardSucceeds = false;
  log.Clear();
  Press("btn_AutoClick");
  EXPECT_EQ(log.Count("Show rewarded video failed"), 1);
  EXPECT_FALSE(game().isAutoClick);
  EXPECT_EQ(Named("txt_AutoClickTime"), nullptr);
}

TEST_F(ScreensTest, FreeBoostShowsItsCountdownAndOffersTheLastSkin) {
  ToPlay();
  log.Clear();
  game().AutoClick10Seconds();
  EXPECT_TRUE(game().IsAutoClick10Seconds());
  EXPECT_EQ(TextOf("txt_AutoClickTime"), "Auto Click: 10");
  Seconds(10.1);
  EXPECT_EQ(AutoTaps(), 67);
  EXPECT_FALSE(game().IsAutoClick10Seconds());
  EXPECT_EQ(Screens(), (Strings{"ZPTInGameView", "ZPTNewSkinRewardView"}));
  // Claimed with a video that fails: one line, the offer stays.
  ads.rewardSucceeds = false;
  Press("btn_Claim");
  EXPECT_EQ(ads.calls.back(), "ShowRewardedVideo ClaimNewSkin");
  EXPECT_EQ(log.Count("Show rewarded video failed"), 1);
  EXPECT_EQ(Screens().back(), "ZPTNewSkinRewardView");
  // Then one that succeeds: the skin is unlocked and selected, the offer closes, nothing asked.
  ads.rewardSucceeds = true;
  const size_t calls = ads.calls.size();
  Press("btn_Claim");
  EXPECT_EQ(ads.calls.size(), calls + 1);
  EXPECT_EQ(data().skinUnlockData.at("level_12").Get(), 1);
  EXPECT_EQ(data().ZPTSelectedSkin.Get(), 11);
  EXPECT_EQ(prefs->GetInt("level_12"), 1);
  EXPECT_EQ(prefs->GetInt("ZPTSelectedSkin"), 11);
  EXPECT_EQ(Screens(), Strings{"ZPTInGameView"});
  // Won: later free boosts offer nothing.
  game().AutoClick10Seconds();
  Seconds(10.1);
  EXPECT_EQ(Screens(), Strings{"ZPTInGameView"});
}

TEST_F(ScreensTest, PowerRowsShowTheirPowerAndBuyAtExactlyThePrice) {
  ToPlay();
  SetScore(859);
  Press("btn_ClickPower");
  EXPECT_EQ(Screens().back(), "ZPTClickPowerView");
  EXPECT_FALSE(game().CountDownFreeTime);
  EXPECT_EQ(TextOf("txt_PowerName"), "Auto Click");
  EXPECT_EQ(TextOf("tex_PowerDes"), "+1 scores/second");
  EXPECT_EQ(TextOf("txt_NumberBuy"), "0");
  EXPECT_EQ(TextOf("txt_PowerPrice"), "860");
  EXPECT_EQ(TextOf("tex_PowerDes", 1), "+1 scores/click");
  EXPECT_EQ(TextOf("txt_PowerPrice", 3), "65K");
  auto* buy = Named("btn_Power")->GetComponent<engine::Button>();
  EXPECT_FALSE(buy->interactable);
  Press("btn_Power");  // not interactable: nothing happens
  EXPECT_EQ(data().countBuyPowerData.at("Auto Click").Get(), 0);
  SetScore(860);
  EXPECT_TRUE(buy->interactable);
  Press("btn_Power");
  EXPECT_EQ(TextOf("txt_NumberBuy"), "1");
  EXPECT_EQ(game().SPS(), 1);
  EXPECT_EQ(game().Score(), 0);
  EXPECT_FALSE(buy->interactable);
  // Closing asks for an interstitial and resumes the idle countdown.
  ads.calls.clear();
  Press("btn_Back");
  EXPECT_EQ(ads.calls, Strings{"ShowLoadingInterstitialAds"});
  EXPECT_TRUE(game().CountDownFreeTime);
  EXPECT_EQ(Screens(), Strings{"ZPTInGameView"});
}

// SPC is a 32-bit sum held at its maximum: there, buying a click power would raise nothing, so
// its row says MAX, cannot be pressed and takes no points; a second-power row still sells.
TEST_F(ScreensTest, APowerThatCouldRaiseNothingSaysMaxAndTakesNoPoints) {
  ToPlay();
  Press("btn_ClickPower");
  auto* view = KAVView::AsView<ZPTClickPowerView>(window()._history.back().get());
  ASSERT_NE(view, nullptr);
  ZPTPowerButton *click = nullptr, *second = nullptr;
  for (auto& row : view->clickPowers) {
    ZPTPowerButton*& first = row->powerType == ZPTPowerType::SPC ? click : second;
    if (!first) first = row.get();
  }
  ASSERT_TRUE(click && second && click->powerValue > 0);
  const std::string price = click->txt_PowerPrice->text;
  // One purchase short of the maximum.
  KAVLiveData<int>& count = data().countBuyPowerData.at(click->powerName);
  count.Set(count.Get() + (INT32_MAX - game().SPC() - 1) / click->powerValue, true);
  SetScore(1e12);
  ASSERT_LT(game().SPC(), INT32_MAX);
  EXPECT_TRUE(click->btn_Power->interactable) << "one more still raises SPC, up to its maximum";
  click->btn_Power->onClick.Invoke();
  EXPECT_EQ(game().SPC(), INT32_MAX);
  const double score = game().Score();
  const int bought = count.Get();
  EXPECT_EQ(score, 1e12 - click->powerPrice);
  EXPECT_FALSE(click->btn_Power->interactable);
  EXPECT_EQ(click->txt_PowerPrice->text, "MAX");
  click->btn_Power->onClick.Invoke();  // even a click that reaches it
  EXPECT_EQ(game().Score(), score);
  EXPECT_EQ(count.Get(), bought);
  EXPECT_TRUE(second->btn_Power->interactable);
  EXPECT_NE(second->txt_PowerPrice->text, "MAX");
  // Below the maximum again (a count set back by hand), the row sells and shows its price.
  count.Set(0, true);
  EXPECT_TRUE(click->btn_Power->interactable);
  EXPECT_EQ(click->txt_PowerPrice->text, price);
}

// A score past the 64-bit range (2^63 and more) still reads as its amount in B, never as the
// negative number an out-of-range conversion gives.
TEST_F(ScreensTest, TheHudShowsAScorePastTheIntegerRange) {
  ToPlay();
  SetScore(1e19);
  EXPECT_EQ(TextOf("txt_Score"), "10000000000B");
  SetScore(9223372036854775808.0);
  EXPECT_EQ(TextOf("txt_Score"), "9223372036.85B");
}

TEST_F(ScreensTest, AButtonThatClosesAScreenDoesNotAlsoTapThePlayArea) {
  ToPlay();
  for (const char* open : {"btn_ClickPower", "btn_Skin", "btn_Setting"}) {
    Press(open);
    SetScore(0);
    log.Clear();
    Press("btn_Back");  // pressed and released in one frame; the play area lies under it
    EXPECT_EQ(Screens(), Strings{"ZPTInGameView"}) << open;
    EXPECT_EQ(log.Count("OnClick"), 0) << open;
    EXPECT_EQ(game().Score(), 0) << open;
  }
}

TEST_F(ScreensTest, ReopeningAScreenReusesItsInstanceAndClonesNothing) {
  ToPlay();
  Press("btn_ClickPower");
  ZPTClickPowerView* first = Top<ZPTClickPowerView>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->clickPowers.size(), 15u);
  Press("btn_Back");
  const size_t objects = world().ObjectCount();
  const int clones = log.CountContaining("cloneView: ZPTClickPowerView");
  Press("btn_ClickPower");
  EXPECT_EQ(Top<ZPTClickPowerView>(), first);
  EXPECT_EQ(first->clickPowers.size(), 15u);  // rows built once
  EXPECT_EQ(world().ObjectCount(), objects);
  EXPECT_EQ(log.CountContaining("cloneView: ZPTClickPowerView"), clones + 1);
  // Its back callback was assigned again, on the same instance: it still closes it.
  Press("btn_Back");
  EXPECT_EQ(Screens(), Strings{"ZPTInGameView"});
}

TEST_F(ScreensTest, SkinBrowsingUnlockAtTheThresholdAndWrapAround) {
  ToPlay();
  SetScore(99);
  Press("btn_Skin");
  EXPECT_FALSE(game().CountDownFreeTime);
  EXPECT_EQ(TextOf("txt_SkinLevel"), "Level 1");
  EXPECT_EQ(TextOf("txt_Select"), "Selected");
  Press("btn_Next");
  EXPECT_EQ(TextOf("txt_SkinLevel"), "Level 2");
  EXPECT_EQ(TextOf("txt_Select"), "Locked");
  Press("btn_Select");  // below the threshold: nothing
  EXPECT_EQ(data().skinUnlockData.at("level_2").Get(), 0);
  EXPECT_EQ(TextOf("txt_Select"), "Locked");
  SetScore(100);
  EXPECT_EQ(TextOf("txt_Select"), "Locked");  // not recomputed until the next step
  Press("btn_Previous");
  EXPECT_EQ(TextOf("txt_Select"), "Selected");
  Press("btn_Next");
  EXPECT_EQ(TextOf("txt_Select"), "Unlock");
  Press("btn_Select");
  EXPECT_EQ(data().skinUnlockData.at("level_2").Get(), 1);
  EXPECT_EQ(data().ZPTSelectedSkin.Get(), 1);
  EXPECT_EQ(TextOf("txt_Select"), "Selected");
  EXPECT_EQ(game().Score(), 100);  // not spent
  Press("btn_Previous");
  EXPECT_EQ(TextOf("txt_Select"), "Select");
  Press("btn_Previous");  // wraps to the last
  EXPECT_EQ(TextOf("txt_SkinLevel"), "Level 12");
  EXPECT_EQ(TextOf("txt_Select"), "Locked");
  Press("btn_Next");
  EXPECT_EQ(TextOf("txt_SkinLevel"), "Level 1");
  // Reopened after browsing away: back at the selected skin.
  Press("btn_Next");
  Press("btn_Next");
  ads.calls.clear();
  Press("btn_Back");
  EXPECT_EQ(ads.calls, Strings{"ShowLoadingInterstitialAds"});
  EXPECT_TRUE(game().CountDownFreeTime);
  // level_12 granted while the screen is parked shows on the next opening.
  data().skinUnlockData.at("level_12").Set(1, true);
  data().ZPTSelectedSkin.Set(11, true);
  Press("btn_Skin");
  EXPECT_EQ(TextOf("txt_SkinLevel"), "Level 12");
  EXPECT_EQ(TextOf("txt_Select"), "Selected");
}

TEST_F(ScreensTest, SettingsSlidersStoreAndShowTheVolumes) {
  ToPlay();
  Press("btn_Setting");
  auto* view = Top<ZPTSettingView>();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(game().CountDownFreeTime);
  EXPECT_EQ(view->slider_Music->value(), 1.0f);
  EXPECT_EQ(view->slider_Sound->value(), 1.0f);
  EXPECT_EQ(view->img_Music->fillAmount, 1.0f);
  EXPECT_FALSE(prefs->HasKey("KAVMusicVolume") && prefs->GetFloat("KAVMusicVolume") != 1.0f);
  // A drag along the music slider (once the panel has popped in): every change is stored, the
  // gauge follows, effects keep theirs.
  Seconds(0.5);
  engine::Rect r = view->slider_Music->rectTransform()->worldRect();
  const float y = r.y + r.height / 2;
  world().input().PointerDown({r.x + r.width * 0.8f, y});
  Frames(1);
  EXPECT_NEAR(prefs->GetFloat("KAVMusicVolume"), 0.8f, 1e-4);
  world().input().PointerMove({r.x + r.width * 0.5f, y});
  Frames(1);
  EXPECT_NEAR(prefs->GetFloat("KAVMusicVolume"), 0.5f, 1e-4);
  world().input().PointerUp({r.x + r.width * 0.3f, y});
  Frames(1);
  EXPECT_NEAR(prefs->GetFloat("KAVMusicVolume"), 0.3f, 1e-4);
  EXPECT_NEAR(view->img_Music->fillAmount, 0.3f, 1e-4);
  EXPECT_NEAR(KAVSoundManagement::Instance(world())->KAVMusicVolume.Get(), 0.3f, 1e-4);
  EXPECT_EQ(KAVSoundManagement::Instance(world())->KAVSoundVolume.Get(), 1.0f);
  ads.calls.clear();
  Press("btn_Back");
  EXPECT_EQ(ads.calls, Strings{"ShowLoadingInterstitialAds"});
  EXPECT_TRUE(game().CountDownFreeTime);
  // After a restart the slider opens at the stored value.
  Restart();
  ToPlay();
  Press("btn_Setting");
  view = Top<ZPTSettingView>();
  EXPECT_NEAR(view->slider_Music->value(), 0.3f, 1e-4);
  EXPECT_NEAR(view->img_Music->fillAmount, 0.3f, 1e-4);
  EXPECT_EQ(view->slider_Sound->value(), 1.0f);
}

TEST_F(ScreensTest, InterludeClosesOnlyAfterSixSeconds) {
  PastLoading();
  Seconds(2.05);
  ASSERT_EQ(Screens().back(), "ZPTNativeAdsView");
  auto* view = Top<ZPTNativeAdsView>();
  EXPECT_EQ(view->text_CountDown->text, "5");
  EXPECT_EQ(Named("btn_Close"), nullptr);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(view->text_CountDown->text);
    Seconds(1);
  }
  EXPECT_EQ(seen, (Strings{"5", "4", "3", "2", "1", "0"}));
  EXPECT_NE(Named("btn_Close"), nullptr);
  EXPECT_EQ(Named("text_CountDown"), nullptr);
  EXPECT_FALSE(game().CountDownFreeTime);
  Press("btn_Close");
  EXPECT_EQ(Screens(), Strings{"ZPTInGameView"});
  EXPECT_TRUE(game().CountDownFreeTime);
  // Shown again: from 5 again, close hidden again; no back callback: the button does nothing.
  window().ShowSubView(window().GetView<ZPTNativeAdsView>());
  EXPECT_EQ(view->text_CountDown->text, "5");
  EXPECT_EQ(Named("btn_Close"), nullptr);
  view->callback_Back = nullptr;
  Seconds(6.05);
  Press("btn_Close");
  EXPECT_EQ(Screens().back(), "ZPTNativeAdsView");
}

TEST_F(ScreensTest, IdleSequenceRunsTheInterstitialThenTheFreeBoostThenTheOffer) {
  ToPlay();
  RemoteReady(false);
  EXPECT_TRUE(game().isFirebaseReady);
  EXPECT_TRUE(game().CountDownFreeTime);
  log.Clear();
  Seconds(59.9);
  EXPECT_FALSE(game().IsAutoClick10Seconds());
  EXPECT_NEAR(game().FreeTime(), 59.9, 0.05);
  Seconds(0.15);
  EXPECT_TRUE(game().IsAutoClick10Seconds());
  EXPECT_EQ(game().FreeTime(), 60);
  EXPECT_EQ(ads.Count("ShowLoadingInterstitialImageAds"), 0);
  Seconds(1.9);
  EXPECT_EQ(ads.Count("ShowLoadingInterstitialImageAds"), 0);
  Seconds(0.15);  // 2 s after the idle interval
  EXPECT_EQ(ads.Count("ShowLoadingInterstitialImageAds"), 1);
  EXPECT_EQ(log.Count("ShowInterRuntimeTrue"), 1);
  EXPECT_EQ(log.Count("ShowInterRuntime60"), 1);
  EXPECT_EQ(TextOf("txt_AutoClickTime"), "Auto Click: 10");
  Seconds(10.1);
  EXPECT_EQ(AutoTaps(), 67);
  EXPECT_FALSE(game().IsAutoClick10Seconds());
  EXPECT_LT(game().FreeTime(), 0.2);  // from 0 when the boost ended
  EXPECT_EQ(Screens(), (Strings{"ZPTInGameView", "ZPTNewSkinRewardView"}));
  // Like every screen over the HUD the offer holds counting off; closing it asks for no ad.
  Seconds(5);
  EXPECT_EQ(game().FreeTime(), 0);
  ads.calls.clear();
  Press("btn_Back");
  EXPECT_TRUE(ads.calls.empty());
  EXPECT_GT(game().FreeTime(), 0);
}

// Frames whose times add up to the idle interval exactly start the sequence on the frame that
// reaches it.
TEST_F(ScreensTest, TheIdleSequenceStartsOnTheFrameThatReachesTheInterval) {
  ToPlay();
  RemoteReady(false);
  world().time().maximumDeltaTime = 1;
  for (int i = 0; i < 119; ++i) world().RunFrame(0.5);
  EXPECT_EQ(game().FreeTime(), 59.5f);
  EXPECT_FALSE(game().IsAutoClick10Seconds());
  world().RunFrame(0.5);
  EXPECT_TRUE(game().IsAutoClick10Seconds());
}

// After the first offer of the twelfth skin, a later free boost offers it on 3 of the 10 values
// the game's random source may draw.
TEST_F(ScreensTest, TheSkinIsOfferedAgainOnThreeDrawsInTen) {
  ToPlay();
  game().ClaimNewSkin();
  ASSERT_EQ(Screens().back(), "ZPTNewSkinRewardView") << "the first time always";
  window().Back();
  std::vector<int> offeredOn;
  for (int drawn = 0; drawn < 10; ++drawn) {
    uint64_t seed = 1;
    while (engine::Random(seed).Range(0, 10) != drawn) ++seed;
    world().random().Seed(seed);
    game().ClaimNewSkin();
    if (Screens().back() == "ZPTNewSkinRewardView") {
      offeredOn.push_back(drawn);
      window().Back();
    }
  }
  EXPECT_EQ(offeredOn, (std::vector<int>{0, 1, 2}));
}

TEST_F(ScreensTest, ReviewModeNeverCountsIdleTime) {
  ToPlay();
  RemoteReady(true);
  Seconds(120);
  EXPECT_EQ(game().FreeTime(), 0);
  EXPECT_FALSE(game().IsAutoClick10Seconds());
  EXPECT_EQ(ads.Count("ShowLoadingInterstitialImageAds"), 0);
}

TEST_F(ScreensTest, ScreensPauseIdleCountingAndTapsResetIt) {
  ToPlay();
  RemoteReady(false);
  Seconds(20);
  const float counted = game().FreeTime();
  EXPECT_NEAR(counted, 20, 0.05);
  for (const char* open : {"btn_ClickPower", "btn_Skin", "btn_Setting"}) {
    Press(open);
    const float opened = game().FreeTime();
    Seconds(5);
    EXPECT_EQ(game().FreeTime(), opened) << open;
    window().Back();  // closed without the back button's interlude draw
  }
  Seconds(1);
  EXPECT_NEAR(game().FreeTime(), counted + 1, 0.2);
  // Automatic taps leave the count alone, a real tap restarts it; the rewarded boost pauses it.
  game().SetAutoClickInterval();
  EXPECT_GT(game().FreeTime(), counted);
  Tap();
  EXPECT_LT(game().FreeTime(), 0.05);
  Seconds(3);
  Press("btn_AutoClick");
  EXPECT_EQ(game().FreeTime(), 0);
  Seconds(10);
  EXPECT_EQ(game().FreeTime(), 0);
  Seconds(21);
  EXPECT_FALSE(game().isAutoClick);
  EXPECT_GT(game().FreeTime(), 0);
}

// Idle time counts only on the bare HUD: when one of two things covering the game ends, the
// other still holds counting off, and counting resumes once neither is left.
TEST_F(ScreensTest, IdleTimeCountsOnlyWhileNothingCoversTheHud) {
  struct Case {
    const char* what;
    std::function<void()> cover;  // covers the game twice over, then lets one go
  };
  const Case cases[] = {
      {"an interlude closes over the settings screen",
       [&] {
         Press("btn_Setting");
         window().ShowSubView(window().GetView<ZPTNativeAdsView>());
         Seconds(6.05);
         Press("btn_Close");
       }},
      {"the rewarded boost ends while the skin screen is open",
       [&] {
         Press("btn_AutoClick");
         Press("btn_Skin");
         Seconds(30.5);
         ASSERT_FALSE(game().isAutoClick);
       }},
      {"the network comes back while the power screen is open",
       [&] {
         Press("btn_ClickPower");
         net.reachable = false;
         Seconds(0.5);
         net.reachable = true;
         Seconds(0.5);
       }},
      {"the offer of the last skin is open", [&] { window().ShowNewSkinRewardView(); }},
  };
  ToPlay();
  RemoteReady(false);
  for (const Case& c : cases) {
    Tap();
    c.cover();
    const float held = game().FreeTime();
    Seconds(5);
    EXPECT_EQ(game().FreeTime(), held) << c.what;
    EXPECT_FALSE(game().CountDownFreeTime) << c.what;
    window().Back(1);  // closes what is left over the HUD
    ASSERT_EQ(Screens(), Strings{"ZPTInGameView"}) << c.what;
    Seconds(1);
    EXPECT_NEAR(game().FreeTime(), held + 1, 0.05) << c.what;
  }
}

TEST_F(ScreensTest, IdleSequenceDuringTheRewardedBoostShowsNoAdAndWaitsForATap) {
  ToPlay();
  RemoteReady(false);
  remote().interRuntimeInterval = 10;
  game().FirebaseInitCallback();  // the interval of the last ready event counts
  Seconds(10.05);
  ASSERT_TRUE(game().IsAutoClick10Seconds());
  Press("btn_AutoClick");  // the rewarded boost starts before the sequence reaches its ad
  Seconds(3);
  EXPECT_EQ(ads.Count("ShowLoadingInterstitialImageAds"), 0);
  Seconds(30);
  EXPECT_FALSE(game().isAutoClick);
  EXPECT_TRUE(game().IsAutoClick10Seconds());  // held until the player taps
  EXPECT_EQ(game().FreeTime(), 0);
  Tap();
  EXPECT_FALSE(game().IsAutoClick10Seconds());
  Seconds(1);
  EXPECT_GT(game().FreeTime(), 0.5);
  EXPECT_EQ(ads.Count("ShowLoadingInterstitialImageAds"), 0);
}

// The layout a player expects on a portrait phone: on every screen each button is at least
// 120 px on both sides and on screen; the HUD keeps the score at the top, its buttons at the
// bottom within thumb reach, and most of the middle free for play.
TEST_F(ScreensTest, ScreensAreLaidOutForAPortraitPhone) {
  ToPlay();
  const engine::Rect screen{0, 0, 1080, 1920};
  auto checkButtons = [&](const std::string& screenName) {
    int buttons = 0;
    for (engine::GameObject* go : world().AllObjects()) {
      if (!go->activeInHierarchy() || !go->transform()->IsChildOf(window().transform())) continue;
      if (!go->GetComponent<engine::Button>()) continue;
      engine::Rect r = go->rectTransform()->worldRect();
      if (engine::RectMask2D::ClippingMask(go->transform()->parent(), {r.x + r.width / 2, r.y + r.height / 2, 0}))
        continue;  // a row scrolled out of its list
      ++buttons;
      EXPECT_GE(std::min(r.width, r.height), 120) << screenName << ": " << go->Path();
      EXPECT_TRUE(r.x >= screen.x && r.y >= screen.y && r.xMax() <= screen.xMax() && r.yMax() <= screen.yMax())
          << screenName << ": " << go->Path() << " is off screen";
    }
    EXPECT_GT(buttons, 0) << screenName;
  };
  checkButtons("HUD");
  engine::Rect score = Named("txt_Score")->rectTransform()->worldRect();
  EXPECT_GT(score.y, 1920 * 0.8) << "the score sits at the top";
  for (const char* b : {"btn_ClickPower", "btn_AutoClick", "btn_Skin", "btn_Setting"})
    EXPECT_LT(Named(b)->rectTransform()->worldRect().yMax(), 1920 * 0.2) << b << " within thumb reach";
  // The screen's vertical centre line: the stretch no "UI" element covers.
  std::vector<engine::GameObject*> hits;
  int free = 0;
  for (float y = 5; y < 1920; y += 10) {
    engine::EventSystem::current(world())->RaycastAll({540, y}, hits);
    free += std::none_of(hits.begin(), hits.end(), [](engine::GameObject* go) { return go->CompareTag("UI"); });
  }
  EXPECT_GT(free * 10, 1920 * 0.6) << "the play area is free in the middle";
  for (const char* open : {"btn_ClickPower", "btn_Skin", "btn_Setting"}) {
    Press(open);
    Seconds(0.5);  // popped in
    checkButtons(open);
    window().Back();
  }
  window().ShowNewSkinRewardView();
  Seconds(0.5);
  checkButtons("new-skin offer");
  window().Back();
  window().ShowSubView(window().GetView<ZPTNativeAdsView>());
  Seconds(6.1);
  checkButtons("interlude");
}

}  // namespace
