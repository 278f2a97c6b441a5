// The whole game flow through the simulator binary: start-up order, screens and their pauses of
// the idle countdown, the rewarded boost, the interlude drawn after a screen closes, and
// scrolling the power list.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "apps/BinaryFixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using tapfield_test::SimRun;

class SimFlowTest : public tapfield_test::BinaryTest {
 protected:
  static json Screens(std::initializer_list<const char*> names) {
    json a = json::array();
    for (const char* n : names) a.push_back(n);
    return a;
  }
};

// Start-up, up to the HUD alone: the interlude's close button appears 6 s after it opened.
const char* kToPlay = "wait 13.1\npress btn_Close\n";

TEST_F(SimFlowTest, StartUpLoadsFiveSecondsThenTheHudThenTheInterlude) {
  SimRun r = Sim("frames 1\ndump\nwait 4.9\ndump\nwait 0.1\ndump\nwait 1.9\ndump\nwait 0.15\ndump\nwait 5.9\ndump\nwait 0.1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 7u);
  EXPECT_EQ(r.dumps[0]["screens"], Screens({"ZPTLoadingView"}));
  EXPECT_EQ(r.dumps[0]["texts"]["Canvas/CanvasWindow/ZPTLoadingView/loadingText"], "Loading... 0%");
  EXPECT_FALSE(r.dumps[0]["countDownFreeTime"]);
  EXPECT_EQ(r.dumps[1]["screens"], Screens({"ZPTLoadingView"}));
  EXPECT_EQ(r.dumps[2]["screens"], Screens({"ZPTInGameView"}));
  EXPECT_FALSE(r.dumps[2]["countDownFreeTime"]);  // stays off after loading
  EXPECT_EQ(r.dumps[2]["texts"]["Canvas/CanvasWindow/ZPTInGameView/TopPanel/txt_SPC"], "SPC:+ 1");
  EXPECT_EQ(r.dumps[3]["screens"], Screens({"ZPTInGameView"}));
  EXPECT_EQ(r.dumps[4]["screens"], Screens({"ZPTInGameView", "ZPTNativeAdsView"}));
  EXPECT_EQ(r.dumps[4]["texts"]["Canvas/CanvasWindow/ZPTNativeAdsView/Panel/text_CountDown"], "5");
  EXPECT_FALSE(r.dumps[5]["texts"].contains("Canvas/CanvasWindow/ZPTNativeAdsView/Panel/btn_Close/caption"));
  EXPECT_TRUE(r.dumps[6]["texts"].contains("Canvas/CanvasWindow/ZPTNativeAdsView/Panel/btn_Close/caption"));
  EXPECT_EQ(r.Count("INFO cloneView: "), 3);
  // The banner loop was started with the HUD: its first showing comes 3 s later.
  EXPECT_NE(r.log.find("[5.000] INFO cloneView: ZPTInGameView\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("[8.000] INFO ShowBanner\n"), std::string::npos) << r.log;
  // The interlude shows two native ads.
  EXPECT_EQ(r.dumps[4]["ads"]["displays"]["native"], 2);
  EXPECT_EQ(r.Count("Native ad was registered, destroying"), 0);
  // Closed: the idle countdown runs again.
  r = Sim(std::string(kToPlay) + "dump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.dumps[0]["screens"], Screens({"ZPTInGameView"}));
  EXPECT_TRUE(r.dumps[0]["countDownFreeTime"]);
}

TEST_F(SimFlowTest, RewardedBoostMakes201TapsAtFourFromTheSecond) {
  // The video is on screen for the simulated network's 3 s; the reward starts the boost.
  SimRun r = Sim(std::string(kToPlay) + "press btn_AutoClick\ndump\nwait 3.05\ndump\nwait 15\ndump\nwait 15.2\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 4u);
  EXPECT_FALSE(r.dumps[0]["isAutoClick"]);
  EXPECT_EQ(r.dumps[0]["ads"]["displays"]["rewarded"], 1);
  EXPECT_EQ(r.Count("INFO Show rewardedVideo - AutoClick"), 1);
  EXPECT_TRUE(r.dumps[1]["isAutoClick"]);
  EXPECT_FALSE(r.dumps[1]["countDownFreeTime"]);
  EXPECT_EQ(r.dumps[1]["texts"]["Canvas/CanvasWindow/ZPTInGameView/txt_AutoClickTime"], "Auto Click: 30");
  EXPECT_EQ(r.dumps[2]["xclaim"], 4);
  EXPECT_TRUE(r.dumps[2]["isAutoClick"]);
  EXPECT_FALSE(r.dumps[3]["isAutoClick"]);
  EXPECT_TRUE(r.dumps[3]["countDownFreeTime"]);
  EXPECT_LT(r.dumps[3]["freeTime"].get<double>(), 0.2);  // from 0 when the boost ended
  EXPECT_EQ(r.Count("INFO UpdateScoreOnClick: "), 201);
  EXPECT_EQ(r.Count("UpdateScoreOnClick: 3 spc: 1 xClaim: 3"), 1);
  EXPECT_EQ(r.Count("xClaim: 4\n"), 200);
  EXPECT_EQ(r.dumps[3]["score"], 3 + 200 * 4);
  EXPECT_FALSE(r.dumps[3]["texts"].contains("Canvas/CanvasWindow/ZPTInGameView/txt_AutoClickTime"));
}

// Closing hands the hold to the loading overlay, which asks for an interstitial (not yet due
// here) after 2 s; then nothing holds.
TEST_F(SimFlowTest, EveryScreenPausesTheIdleCountdownAndClosingResumesIt) {
  std::string script = kToPlay;
  for (const char* open : {"btn_ClickPower", "btn_Skin", "btn_Setting"})
    script += std::string("press ") + open + "\nwait 0.5\ndump\npress btn_Back\ndump\nwait 2.05\ndump\nwait 10\n";
  SimRun r = Sim(script);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 9u);
  const char* names[] = {"ZPTClickPowerView", "ZPTSkinView", "ZPTSettingView"};
  for (int i = 0; i < 3; ++i) {
    const json &open = r.dumps[3 * i], &closed = r.dumps[3 * i + 1], &after = r.dumps[3 * i + 2];
    EXPECT_EQ(open["screens"], Screens({"ZPTInGameView", names[i]}));
    EXPECT_FALSE(open["countDownFreeTime"]) << names[i];
    EXPECT_EQ(open["idleHolds"], json({{names[i], 1}})) << names[i];
    EXPECT_FALSE(closed["countDownFreeTime"]) << names[i];
    EXPECT_EQ(closed["idleHolds"], json({{"loadingOverlay", 1}})) << names[i];
    EXPECT_TRUE(closed["ads"]["loadingOverlay"]) << names[i];
    EXPECT_EQ(closed["score"], 0) << "closing " << names[i] << " tapped the play area";
    if (after["screens"].size() == 2) {  // this close drew the interlude, which holds for itself
      EXPECT_EQ(after["idleHolds"], json({{"ZPTNativeAdsView", 1}})) << names[i];
    } else {
      EXPECT_TRUE(after["countDownFreeTime"]) << names[i];
      EXPECT_EQ(after["idleHolds"], json::object()) << names[i];
    }
  }
  EXPECT_EQ(r.dumps[0]["texts"]["Canvas/CanvasWindow/ZPTClickPowerView/Panel/Scroll/Viewport/Content/ZPTPowerButton/tex_PowerDes"],
            "+1 scores/second");
  EXPECT_EQ(r.dumps[3]["texts"]["Canvas/CanvasWindow/ZPTSkinView/Panel/btn_Select/txt_Select"], "Selected");
}

// Closing a screen draws 0..9; below 2 the interlude opens 2 s later. Over a fixed set of seeds
// the draws are fixed, and so is the outcome of each run.
TEST_F(SimFlowTest, OneCloseInFiveBringsTheInterludeTwoSecondsLater) {
  const std::string script = std::string(kToPlay) + "press btn_Setting\nwait 0.5\npress btn_Back\nwait 1.95\ndump\nwait 0.1\ndump\n";
  std::vector<int> withInterlude;
  for (int seed = 1; seed <= 20; ++seed) {
    SimRun r = Sim(script, "--seed " + std::to_string(seed));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["screens"], Screens({"ZPTInGameView"})) << "seed " << seed;
    if (r.dumps[1]["screens"] == Screens({"ZPTInGameView", "ZPTNativeAdsView"}))
      withInterlude.push_back(seed);
    else
      EXPECT_EQ(r.dumps[1]["screens"], Screens({"ZPTInGameView"})) << "seed " << seed;
  }
  EXPECT_GE(withInterlude.size(), 1u);
  EXPECT_LE(withInterlude.size(), 10u);
  // The same seed, the same draw.
  ASSERT_FALSE(withInterlude.empty());
  SimRun again = Sim(script, "--seed " + std::to_string(withInterlude.front()));
  EXPECT_EQ(again.dumps[1]["screens"], Screens({"ZPTInGameView", "ZPTNativeAdsView"}));
}

// The start-up interlude is on its way for 2 s after the HUD opens; a screen closed in that time
// with a successful draw replaces it instead of adding a second one.
TEST_F(SimFlowTest, OneInterludeAtATime) {
  const std::string script = "wait 5.6\npress btn_Setting\nwait 0.5\npress btn_Back\nwait 1.3\ndump\nwait 3\ndump\n";
  int replaced = 0;
  for (int seed = 1; seed <= 20; ++seed) {
    SimRun r = Sim(script, "--seed " + std::to_string(seed));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    replaced += r.dumps[0]["screens"] == Screens({"ZPTInGameView"});  // 2 s after the HUD: not yet
    EXPECT_EQ(r.dumps[1]["screens"], Screens({"ZPTInGameView", "ZPTNativeAdsView"})) << "seed " << seed;
  }
  EXPECT_GE(replaced, 1) << "no seed drew the interlude on closing";
}

// An idle player who leaves the offer of the last skin open is not offered it again on top: idle
// time stops under the offer, so three idle hours leave the same screens as one.
TEST_F(SimFlowTest, ThreeIdleHoursLeaveTheHistoryAsShortAsOne) {
  SimRun r = Sim(std::string(kToPlay) + "tap\nwait 3600\ndump\nwait 7200\ndump\n", "--fps 30");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0]["screens"], Screens({"ZPTInGameView", "ZPTNewSkinRewardView"}));
  EXPECT_EQ(r.dumps[1]["screens"], r.dumps[0]["screens"]);
  EXPECT_EQ(r.Count("INFO cloneView: ZPTNewSkinRewardView"), 1);
  EXPECT_EQ(r.dumps[1]["ads"]["displays"]["image"], 1);
}

// Idle time does not count while a full-screen ad is on screen, and the idle interstitial never
// opens over one: not over a rewarded video the player watches, not over an app-open ad, and
// not when the player starts a video while the idle sequence is on its way to its ad (the two
// boosts would then run at once).
TEST_F(SimFlowTest, TheIdleInterstitialNeverOpensOverAnotherAd) {
  struct Case {
    const char* what;
    const char* script;
    const char* shown;  // the one full-screen format displayed
  };
  const Case cases[] = {
      {"a long rewarded video", "ads show-for 100\ntap\npress btn_AutoClick\nwait 70\ndump\n", "rewarded"},
      {"a long app-open ad", "ads show-for 100\ntap\napp pause\nwait 1\napp resume\nwait 70\ndump\n", "appopen"},
      {"a video started in the sequence's 2 s", "tap\nwait 60.2\nads show-for 5\npress btn_AutoClick\nwait 10\ndump\n",
       "rewarded"},
  };
  for (const Case& c : cases) {
    SimRun r = Sim(std::string(kToPlay) + c.script);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << c.what;
    const json& d = r.dumps[0];
    EXPECT_EQ(d["ads"]["displays"][c.shown], 1) << c.what;
    EXPECT_EQ(d["ads"]["displays"]["image"], 0) << c.what;
    EXPECT_FALSE(d["isAutoClick"] && d["isAutoClick10Seconds"]) << c.what << ": both boosts run";
    EXPECT_EQ(r.Count("INFO ShowInterRuntime60"), 0) << c.what;
  }
}

TEST_F(SimFlowTest, ThePowerListScrollsAndAMaskedRowIsNamed) {
  // The last row lies below the list's viewport until the list is dragged up.
  SimRun r = Sim(std::string(kToPlay) + "press btn_ClickPower\nwait 0.5\npress btn_Power 14\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 5: the centre of button \"btn_Power\" is clipped away by the mask "
                       "\"Canvas/CanvasWindow/ZPTClickPowerView/Panel/Scroll/Viewport\""),
            std::string::npos)
      << r.err;
  r = Sim(std::string(kToPlay) + "press btn_ClickPower\nwait 0.5\ndrag 540 1400 540 300 0.5\ndrag 540 1400 540 300 0.5\n"
                                 "drag 540 1400 540 300 0.5\nwait 0.2\npress btn_Power 14\npress btn_Power 0\ndump\n");
  ASSERT_EQ(r.status, 2);  // the first row has gone out of view at the top
  EXPECT_NE(r.err.find("line 10: the centre of button \"btn_Power\" is clipped away by the mask"), std::string::npos) << r.err;
}

// With the bundled remote document (review mode off, idle interval 60 s) and no taps after one
// at the start: the idle interval, the 2 s wait, the 2 s loading overlay, the image
// interstitial, the free boost's 67 taps with its countdown, and the first offer of the last
// skin; claimed with a rewarded video it unlocks level_12 and selects skin 11, also after a
// restart.
TEST_F(SimFlowTest, IdleSequenceEndsInTheOfferOfTheLastSkin) {
  SimRun r = Sim(std::string(kToPlay) +
                  "tap\nwait 59.9\ndump\nwait 0.2\ndump\nwait 2.0\ndump\nwait 2.0\ndump\nwait 15\ndump\n"
                  "press btn_Claim\nwait 3.1\ndump\nrestart\nframes 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 7u);
  const json& counting = r.dumps[0];
  EXPECT_FALSE(counting["remote"]["review"]);
  EXPECT_EQ(counting["remote"]["interRuntimeInterval"], 60);
  EXPECT_FALSE(counting["isAutoClick10Seconds"]);
  EXPECT_NEAR(counting["freeTime"].get<double>(), 59.9, 0.02);
  const json& sequence = r.dumps[1];  // the interval has passed
  EXPECT_TRUE(sequence["isAutoClick10Seconds"]);
  EXPECT_EQ(sequence["freeTime"], 60);
  EXPECT_FALSE(sequence["ads"]["loadingOverlay"]);
  EXPECT_TRUE(r.dumps[2]["ads"]["loadingOverlay"]);  // 2 s later, for 2 s
  EXPECT_EQ(r.dumps[2]["ads"]["displays"]["image"], 0);
  EXPECT_FALSE(r.dumps[3]["ads"]["loadingOverlay"]);
  EXPECT_EQ(r.dumps[3]["ads"]["displays"]["image"], 1);
  EXPECT_EQ(r.Count("INFO ShowInterRuntimeTrue"), 1);
  EXPECT_EQ(r.Count("INFO ShowInterRuntime60"), 1);
  const json& offer = r.dumps[4];
  EXPECT_FALSE(offer["isAutoClick10Seconds"]);
  EXPECT_EQ(offer["screens"], Screens({"ZPTInGameView", "ZPTNewSkinRewardView"}));
  EXPECT_EQ(r.Count("INFO UpdateScoreOnClick: "), 1 + 67);
  EXPECT_EQ(r.Count("INFO cloneView: ZPTNewSkinRewardView"), 1);
  const json& claimed = r.dumps[5];
  EXPECT_EQ(r.Count("INFO Show rewardedVideo - ClaimNewSkin"), 1);
  EXPECT_EQ(claimed["screens"], Screens({"ZPTInGameView"}));
  EXPECT_EQ(claimed["skin"], 11);
  EXPECT_EQ(claimed["prefs"]["level_12"], 1);
  EXPECT_EQ(claimed["prefs"]["ZPTSelectedSkin"], 11);
  const json& restarted = r.dumps[6];
  EXPECT_EQ(restarted["skin"], 11);
  EXPECT_EQ(restarted["prefs"]["level_12"], 1);
}

// The connectivity gate stops idle counting while the network is gone; it resumes from the same
// count when the network comes back. Screens do the same (EveryScreenPauses... above).
TEST_F(SimFlowTest, ALostNetworkPausesIdleCounting) {
  SimRun r = Sim(std::string(kToPlay) + "tap\nwait 10\ndump\nnet off\nwait 10\ndump\nnet on\nwait 5\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  const double before = r.dumps[0]["freeTime"].get<double>();
  EXPECT_NEAR(before, 10, 0.05);
  EXPECT_FALSE(r.dumps[1]["countDownFreeTime"]);
  EXPECT_FALSE(r.dumps[1]["net"]);
  EXPECT_NEAR(r.dumps[1]["freeTime"].get<double>(), before, 0.05);
  EXPECT_TRUE(r.dumps[2]["countDownFreeTime"]);
  EXPECT_NEAR(r.dumps[2]["freeTime"].get<double>(), before + 5, 0.1);
}

}  // namespace
