// Ad orchestration on the simulated network: pacing, rewarded fallbacks, the loading overlay,
// the banner loop and the app-open gate.
#include <gtest/gtest.h>

#include "AdsFixture.h"

namespace {

using ads::AdFormat;

// Without the connectivity gate and remote configuration, unless a test wants them; review mode
// is off so that every ad may show.
AdsWorldOptions Plain() {
  // With withRemote off, Build() makes no FirebaseInit and no InternetChecker, so firebase, gate
  // and panel stay null, and the settings stay in review mode until ReviewOff changes them.
  AdsWorldOptions o;
  o.withRemote = false;
  return o;
}

// Gives a Plain() world the configuration component it lacks and lets its ads through. All the
// work is in the constructor, so it goes right after the world and before the first Run().
// Rewarded videos need no ReviewOff: the RewardedVideo cases show them without it.
struct ReviewOff {
  explicit ReviewOff(AdsWorld& w) {
    engine::GameObject* fb = w.world->CreateGameObject("FirebaseInit");
    w.firebase = fb->AddComponent<FirebaseInit>();
    w.settings().isReviewApp = false;
  }
};

// With nothing stored, the start itself counts as the last ad. The second request comes at 2 +
// 58.05 = 60.05 s, just past the 60 s interval. The ad stays up for 3 s, so the time stored at its
// close is 12:01:03, with the fraction of a second dropped.
TEST(AdAssignmentPacing, FirstLaunchWaitsAFullIntervalFromTheFirstStart) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.Run(2);  // mediation ready after 1 s, its interstitial after 2 s
  w.Pace(60);
  int done = 0;
  w.assignment->ShowInterstitial("", [&] { ++done; });
  EXPECT_EQ(done, 1) << "not due: completes at once";
  EXPECT_EQ(w.log.CountContaining("Show interstitial"), 0);
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 0);
  w.Run(58.05);
  w.assignment->ShowInterstitial("close", [&] { ++done; });
  EXPECT_EQ(w.log.Count("Show interstitial: close"), 1);
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1);
  EXPECT_EQ(done, 1) << "completes when the ad closes";
  w.Run(3.1);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(w.log.Count("Save last time show inter"), 1);
  EXPECT_EQ(w.prefs.GetString("LastTimeShowInter"), "2026-06-01T12:01:03");
}

// The stored time is an hour before the clock's start, so the first request is due although the
// world has run for just 3 s. From then on the close of that ad is what counts, not the moment it
// opened.
TEST(AdAssignmentPacing, TheIntervalCountsFromTheStoredCloseTime) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.prefs.SetString("LastTimeShowInter", "2026-06-01T11:00:00");  // read at start
  w.Run(3);
  w.Pace(60);
  w.assignment->ShowInterstitial("a", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1);
  w.Run(5);  // closed after 3 s: stored then
  double closedAt = w.assignment->lastTimeShowInter;
  EXPECT_EQ(w.prefs.GetString("LastTimeShowInter"), AdAssignment::FormatLocalTime(closedAt));
  // Of the 5 s just run, 3 s were the ad and 2 s came after its close. 56.8 s more makes 58.8 s
  // since the close, and the 1.3 s run below brings it to 60.1 s.
  w.Run(59 - 2 - 0.2);  // 59 s after the close, less a margin
  w.assignment->ShowInterstitial("b", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1) << "59 s after the close: skipped";
  w.Run(1.3);
  w.assignment->ShowInterstitial("c", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 2) << "60 s after the close: due";
}

// On whole seconds, so that the readings are exact: one interval after the last, and no later,
// the next one is due.
TEST(AdAssignmentPacing, DueExactlyOneIntervalAfterTheLast) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.Run(3);
  w.Pace(60);
  // The frames of Run(3) moved the clock in steps of 1/60 s; setting it to 12:00:10 leaves their
  // rounding behind. No frame runs after this, so both requests depend on the clock being read at
  // the call: at 12:01:09 the ad is held, at 12:01:10 it is due.
  w.clock.Set(AdsWorld::Start() + std::chrono::seconds(10));
  w.assignment->SaveLastTimeShowInter();
  w.clock.Advance(59);
  w.assignment->ShowInterstitial("", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 0);
  w.clock.Advance(1);
  w.assignment->ShowInterstitial("", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1);
}

TEST(AdAssignmentPacing, AClockThatWentBackHoldsAdsUntilItPassesTheLastOneAgain) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.prefs.SetString("LastTimeShowInter", "2026-06-01T11:00:00");
  w.Run(3);
  w.Pace(60);
  // The last ad is now at 12:00:03. An hour back, the time since then is negative and counts as
  // not due. Moving on by 3655 s, with the two 0.1 s runs, gives 55.2 s, and the last step gives
  // 60.3 s.
  w.assignment->SaveLastTimeShowInter();
  w.clock.Advance(-3600);  // the player sets the clock an hour back
  w.Run(0.1);
  w.assignment->ShowInterstitial("", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 0);
  w.clock.Advance(3600 + 55);
  w.Run(0.1);
  w.assignment->ShowInterstitial("", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 0) << "55 s past the last one";
  w.clock.Advance(5);
  w.Run(0.1);
  w.assignment->ShowInterstitial("", {});
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1);
}

// Each text needs a world of its own, because the stored value is read once at start. Among the
// rejected forms are a month 13 and a time without seconds. The failure is logged once and the
// last time falls back to the earliest one, so far in the past that a 60 s interval has long gone
// by.
TEST(AdAssignmentPacing, AStoredTextThatDoesNotParseCountsAsNeverShown) {
  for (const char* stored : {"12/23/2026 10:00:00 AM", "", "2026-13-01T00:00:00", "2026-06-01T12:00"}) {
    AdsWorld w(Plain());
    ReviewOff review(w);
    w.prefs.SetString("LastTimeShowInter", stored);
    w.Run(2.1);
    EXPECT_EQ(w.log.CountContaining("is not a local date and time"), 1) << stored;
    EXPECT_EQ(w.assignment->lastTimeShowInter, AdAssignment::EarliestLocalTime());
    w.Pace(60);
    w.assignment->ShowInterstitial("", {});
    EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1) << "due at once: " << stored;
  }
}

TEST(AdAssignmentPacing, TheStoredTextRoundTrips) {
  // The samples sit on the edges: the first and last years of four digits, the second before 1970,
  // the last second of February in a common year, and a leap day.
  for (const char* t : {"0001-01-01T00:00:00", "1969-12-31T23:59:59", "2026-02-28T23:59:59", "2028-02-29T12:00:00", "9999-12-31T23:59:59"}) {
    double s = 0;
    ASSERT_TRUE(AdAssignment::ParseLocalTime(t, s)) << t;
    EXPECT_EQ(AdAssignment::FormatLocalTime(s), t);
  }
  double s;
  // A day that does not exist is refused, not rolled over into March. The whole text has to match
  // as well: the time is local, so a trailing zone letter makes it fail.
  EXPECT_FALSE(AdAssignment::ParseLocalTime("2026-02-30T00:00:00", s));
  EXPECT_FALSE(AdAssignment::ParseLocalTime("2026-02-03T00:00:00Z", s));
}

// The 2 s interval has passed at 3 s, so the image opens, and its callback waits for the close.
// The key is still missing afterwards: an image does not push the next interstitial back, and the
// pacing time taken at first start is not stored either.
TEST(AdAssignmentPacing, ImageInterstitialsArePacedButDoNotCount) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.Run(3);
  w.Pace(2);
  int done = 0;
  w.assignment->ShowInterstitialImage([&] { ++done; });
  EXPECT_EQ(w.Displays(AdFormat::Image), 1);
  EXPECT_EQ(done, 0);
  w.Run(3.1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(w.prefs.HasKey("LastTimeShowInter"));
}

// One gate holds in each turn: 0 is review mode, 1 the emulator, 2 the pacing. The interval is 0
// in the first two turns so that pacing cannot be the cause there; in the last it is 600 s with 3
// s gone. The callback must still run, or a caller waiting for it would hang.
TEST(AdAssignmentImage, ReviewModeEmulatorOrNotDueCompleteAtOnce) {
  engine::ScriptedDeviceProperties emulator;
  emulator.values = {{"MODEL", "sdk_gphone64_x86_64"}, {"PRODUCT", "sdk_gphone64_x86_64"}, {"HARDWARE", "ranchu"},
                     {"FINGERPRINT", "google/sdk_gphone64_x86_64/emu64xa:14/UE1A/1:userdebug/dev-keys"},
                     {"MANUFACTURER", "Google"}, {"BRAND", "google"}, {"DEVICE", "emu64xa"}};
  for (int gate = 0; gate < 3; ++gate) {
    AdsWorldOptions o = Plain();
    // The world keeps the pointer, so the properties are declared outside the loop and outlive
    // each world.
    if (gate == 1) o.device = &emulator;
    AdsWorld w(o);
    ReviewOff review(w);
    if (gate == 0) w.settings().isReviewApp = true;
    w.Run(3);
    w.Pace(gate == 2 ? 600 : 0);
    int done = 0;
    w.assignment->ShowInterstitialImage([&] { ++done; });
    EXPECT_EQ(done, 1) << gate;
    EXPECT_EQ(w.Displays(AdFormat::Image), 0) << gate;
  }
}

// Rewarded requests and their fallbacks, one row per situation.
struct RewardCase {
  // Becomes the end of the test's name, where googletest accepts letters, digits and underscores.
  const char* name;
  double runFirst;       // seconds before the request (the mediation is ready after 1 s, its ads after 2)
  // Whether the network has a video and an interstitial to give, and whether a video that closes
  // has earned its reward.
  bool fillRewarded, fillInterstitial, earn;
  int completes, fails;  // after the ad closes
  // Native can stand for nothing because the test compares this field with Rewarded and
  // Interstitial alone, and then expects 0 displays of both.
  AdFormat shown;        // what was displayed (Native: nothing)
  // Whether LastTimeShowInter was written. An earned video and the interstitial in its place both
  // restart the pacing; a skipped video does not.
  bool saved;
};

// Holds no world: the network's script depends on the parameter and must be filled in before
// AdsWorld is constructed, so the test body builds its own.
class RewardedVideo : public ::testing::TestWithParam<RewardCase> {};

// Before the mediation is ready, a request grants the reward with no ad and no log line, so a
// player is not refused for being early. Once it is ready, the video is tried first, then an
// interstitial whose close also grants the reward, and with neither the request fails.
TEST_P(RewardedVideo, GrantsOrFailsAsExpected) {
  const RewardCase& c = GetParam();
  AdsWorldOptions o = Plain();
  o.network.fill[static_cast<size_t>(AdFormat::Rewarded)] = c.fillRewarded;
  o.network.fill[static_cast<size_t>(AdFormat::Interstitial)] = c.fillInterstitial;
  o.network.rewardEarned = c.earn;
  AdsWorld w(o);
  w.Run(c.runFirst);
  int completes = 0, fails = 0;
  w.assignment->ShowRewardedVideo([&] { ++completes; }, [&] { ++fails; }, "AutoClick");
  // Long enough for an ad that opened at the request to close after its 3 s, which is when the
  // callbacks run.
  w.Run(3.1);
  EXPECT_EQ(completes, c.completes);
  EXPECT_EQ(fails, c.fails);
  for (AdFormat f : {AdFormat::Rewarded, AdFormat::Interstitial})
    EXPECT_EQ(w.Displays(f), c.shown == f ? 1 : 0) << ads::AdFormatName(f);
  EXPECT_EQ(w.prefs.HasKey("LastTimeShowInter"), c.saved);
  EXPECT_EQ(w.log.Count("Show rewardedVideo - AutoClick"), c.runFirst > 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, RewardedVideo,
    ::testing::Values(RewardCase{"beforeMediationIsReady", 0.5, true, true, true, 1, 0, AdFormat::Native, false},
                      RewardCase{"earned", 2.5, true, true, true, 1, 0, AdFormat::Rewarded, true},
                      RewardCase{"skipped", 2.5, true, true, false, 0, 1, AdFormat::Rewarded, false},
                      RewardCase{"noVideoButAnInterstitial", 2.5, false, true, true, 1, 0, AdFormat::Interstitial, true},
                      RewardCase{"nothingAvailable", 2.5, false, false, true, 0, 1, AdFormat::Native, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both callbacks are empty here, so the two outcomes must also work for a caller that passes none.
TEST(AdAssignmentRewarded, TheLogLinesOfAnEarnedAndASkippedVideo) {
  AdsWorld w(Plain());
  w.Run(2.5);
  w.assignment->ShowRewardedVideo({}, {}, "ClaimNewSkin");
  w.Run(3.1);
  EXPECT_EQ(w.log.Count("Show rewardedVideo success"), 1);
  w.Run(1.1);  // the next video loads
  // The network reads its script as it goes, so a change made between two videos applies to the
  // second one.
  w.network().script.rewardEarned = false;
  w.assignment->ShowRewardedVideo({}, {}, "ClaimNewSkin");
  w.Run(3.1);
  EXPECT_EQ(w.log.Count("Show rewardedVideo failed"), 1);
  EXPECT_EQ(w.log.Count("Show rewardedVideo - ClaimNewSkin"), 2);
}

// The requests come at 2.5 s and 3.5 s, and each overlay lasts 2 s. At 5 s the first would have
// ended already, at 4.5 s, so an overlay that is still up belongs to the second. At 5.6 s it is
// gone, and the interstitial that followed it closes 3 s after opening.
TEST(AdAssignmentOverlay, ASecondRequestWithinTwoSecondsReplacesTheFirst) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.Run(2.5);
  w.Pace(0);
  int first = 0, second = 0;
  w.assignment->ShowLoadingInterstitialAds([&] { ++first; });
  EXPECT_TRUE(w.overlay->activeSelf());
  w.Run(1);
  w.assignment->ShowLoadingInterstitialAds([&] { ++second; });
  w.Run(1.5);
  EXPECT_TRUE(w.overlay->activeSelf()) << "the replacing routine has not ended yet";
  w.Run(0.6);
  EXPECT_FALSE(w.overlay->activeSelf());
  EXPECT_EQ(w.log.Count("Show interstitial: "), 1) << "one interstitial request";
  w.Run(3.1);
  EXPECT_EQ(first, 0) << "a stopped loading routine never calls back";
  EXPECT_EQ(second, 1);
}

// The overlay goes up before anything is known about the ad: here review mode is on and the 600 s
// interval has hardly begun. The callback comes after the 2 s all the same.
TEST(AdAssignmentOverlay, TheOverlayShowsEvenWhenNoAdIsDue) {
  AdsWorld w(Plain());
  w.Run(2.5);
  w.Pace(600);
  int done = 0;
  w.assignment->ShowLoadingInterstitialImageAds([&] { ++done; });
  EXPECT_TRUE(w.overlay->activeSelf());
  w.Run(2.05);
  EXPECT_FALSE(w.overlay->activeSelf());
  EXPECT_EQ(done, 1);
}

// While a full-screen ad is on screen (a rewarded video the player watches, here) no other one
// opens over it, and the loading overlay waits behind nothing: it shows once the ad has closed,
// for what is left of its 2 s, and no app-open ad jumps in front of the interstitial it announces.
TEST(AdAssignmentOneAtATime, NoFullScreenAdOrOverlayOverAnother) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.Run(2.5);
  w.Pace(0);
  w.network().script.showFor = -1;  // until the player closes it
  int earned = 0;
  w.assignment->ShowRewardedVideo([&] { ++earned; }, {}, "AutoClick");
  ASSERT_TRUE(w.network().FullScreenOpen());
  int overlayDone = 0;
  w.assignment->ShowLoadingInterstitialAds([&] { ++overlayDone; });
  EXPECT_FALSE(w.overlay->activeSelf()) << "not drawn behind the video";
  // This second counts towards the overlay's 2 s although nothing is drawn, which leaves 1 s for
  // after the video.
  w.Run(1);
  EXPECT_FALSE(w.overlay->activeSelf());
  int imageDone = 0, interDone = 0;
  w.assignment->ShowInterstitialImage([&] { ++imageDone; });
  EXPECT_EQ(imageDone, 1) << "completes at once, as without an ad";
  w.assignment->ShowInterstitial("", [&] { ++interDone; });
  EXPECT_EQ(interDone, 1) << "completes at once, as without an ad";
  bool fails = false;
  // Unlike the interstitials above, a refused video reports failure, since completing would grant
  // a reward for nothing watched.
  w.assignment->ShowRewardedVideo({}, [&] { fails = true; }, "AutoClick");
  EXPECT_TRUE(fails);
  w.network().SetAppState(ads::AppState::Background);
  w.network().SetAppState(ads::AppState::Foreground);
  for (AdFormat f : {AdFormat::Image, AdFormat::AppOpen, AdFormat::Interstitial})
    EXPECT_EQ(w.Displays(f), 0) << ads::AdFormatName(f);
  EXPECT_EQ(w.Displays(AdFormat::Rewarded), 1);

  // The close runs its callbacks inside this call: the reward and the overlay are both checked
  // without a frame in between.
  w.network().CloseFullScreen(true);
  EXPECT_EQ(earned, 1);
  EXPECT_TRUE(w.overlay->activeSelf()) << "the video has gone: the overlay shows";
  w.network().SetAppState(ads::AppState::Background);
  w.network().SetAppState(ads::AppState::Foreground);
  EXPECT_EQ(w.Displays(AdFormat::AppOpen), 0) << "the overlay announces an interstitial";
  w.Run(1.05);
  EXPECT_FALSE(w.overlay->activeSelf());
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1);
  EXPECT_EQ(overlayDone, 0) << "its interstitial is on screen";
  w.network().CloseFullScreen(true);
  EXPECT_EQ(overlayDone, 1);
  // No wait is needed after an interstitial's close. The one second of quiet tested in AppOpen
  // follows an image interstitial.
  w.network().SetAppState(ads::AppState::Background);
  w.network().SetAppState(ads::AppState::Foreground);
  EXPECT_EQ(w.Displays(AdFormat::AppOpen), 1) << "nothing on screen any more";
}

// The runs bracket each delay of the loop: the banner is hidden 2.9 s after ShowBanner() and shown
// at 3.1 s, and later hidden 0.45 s after the collapsible banner has gone and shown at 0.55 s.
TEST(AdAssignmentBanner, TheLoopShowsTheBannerAndPausesWhileTheCollapsibleOneShows) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.Run(1.1);  // mediation ready: the adaptive banner loads, hidden
  EXPECT_STREQ(w.banner->State(), "hidden");
  EXPECT_EQ(w.log.Count("LoadBannerView"), 1);
  w.assignment->ShowBanner();
  w.Run(2.9);
  EXPECT_STREQ(w.banner->State(), "hidden");
  w.Run(0.2);
  EXPECT_STREQ(w.banner->State(), "shown");
  EXPECT_EQ(w.log.Count("ShowBanner"), 1);
  EXPECT_EQ(w.Displays(AdFormat::Banner), 1);

  // The player taps it: a new hidden view replaces it, shown again at the loop's next turn.
  ASSERT_TRUE(w.network().ClickBanner());
  EXPECT_EQ(w.log.Count("BannerAdaptive opened"), 1);
  EXPECT_STREQ(w.banner->State(), "hidden");
  w.assignment->isShowCollapseBanner = true;  // the collapsible banner is meant to be on screen
  w.Run(60.5);
  EXPECT_STREQ(w.banner->State(), "hidden") << "the loop waits while the collapsible banner shows";
  w.Run(30);
  EXPECT_STREQ(w.banner->State(), "hidden");
  w.assignment->isShowCollapseBanner = false;
  w.Run(0.45);
  EXPECT_STREQ(w.banner->State(), "hidden");
  w.Run(0.1);
  EXPECT_STREQ(w.banner->State(), "shown") << "0.5 s after the collapsible banner is gone";
  EXPECT_EQ(w.log.Count("ShowBanner"), 1) << "later turns do not log";
}

TEST(AdAssignmentBanner, InReviewModeTheViewExistsButNothingIsRequested) {
  // A view becomes hidden when it loads an ad. In review mode nothing is loaded, so the empty view
  // keeps its initial shown state.
  AdsWorld w(Plain());  // no configuration component: review mode
  w.Run(1.1);
  EXPECT_STREQ(w.banner->State(), "shown") << "an empty view stays on screen";
  EXPECT_EQ(w.log.Count("LoadBannerView"), 0);
  EXPECT_EQ(w.Requests(AdFormat::Banner), 0);
}

// Remote configuration whose every step answers after 1 s ends at about 4.5 s, after the ad
// components started (1 s) with review mode still on. The banner loop is started at `loopAt`, so
// that it first shows the banner (3 s later) after or before the configuration ends.
struct LateConfigurationCase {
  const char* name;
  // The loop shows the banner 3 s after this: 2 gives 5 s, after the configuration's end at about
  // 4.5 s, and 1.05 gives 4.05 s, before it.
  double loopAt;
  bool fetchFails;  // the fallback keeps review mode on
  int requests;
  // The late request must keep what the loop has decided: hidden while the loop has yet to show
  // the view, shown if it already has.
  const char* stateAtConfig;  // just after the configuration ended
  int displays;               // at 7 s
};

class BannerWithLateConfiguration : public ::testing::TestWithParam<LateConfigurationCase> {};

TEST_P(BannerWithLateConfiguration, IsRequestedOnceReviewModeIsKnownOff) {
  const LateConfigurationCase& c = GetParam();
  AdsWorldOptions o;
  // The remote part stays on in these options, so Build() adds the FirebaseInit that ends review
  // mode, and no ReviewOff is used.
  o.remote.latency = 1;
  if (c.fetchFails) o.remote.fail = ads::HttpAppServices::Fail::Fetch;
  AdsWorld w(o);
  w.Run(c.loopAt);
  ASSERT_STREQ(w.banner->State(), "shown") << "an empty view, made in review mode";
  ASSERT_EQ(w.Requests(AdFormat::Banner), 0);
  w.assignment->ShowBanner();
  while (!w.firebase->IsFirebaseReady()) w.Frame();
  EXPECT_EQ(w.settings().isReviewApp, c.fetchFails);
  EXPECT_EQ(w.Requests(AdFormat::Banner), c.requests);
  EXPECT_STREQ(w.banner->State(), c.stateAtConfig);
  // Runs up to 7 s of game time whenever the configuration ended, so the loop's first turn, at 5 s
  // at the latest, has passed in each case.
  w.Run(7 - w.world->time().time);
  EXPECT_STREQ(w.banner->State(), "shown");
  EXPECT_EQ(w.Displays(AdFormat::Banner), c.displays);
  EXPECT_EQ(w.Requests(AdFormat::Banner), c.requests) << "one request for the view";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BannerWithLateConfiguration,
    ::testing::Values(LateConfigurationCase{"beforeTheLoopShowsIt", 2, false, 1, "hidden", 1},
                      LateConfigurationCase{"afterTheLoopShowedTheEmptyView", 1.05, false, 1, "shown", 1},
                      LateConfigurationCase{"fallbackKeepsReviewModeOn", 2, true, 0, "shown", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The units are exchanged in the first frame, so the switches must be set before it. The holder's
// IsTest, on by default, covers the banners and the image; the assignment's IsTesting covers the
// native unit. The second world turns them the other way round to show that neither affects the
// other.
TEST(AdAssignmentBanner, TestUnitsReplaceTheProductionOnes) {
  {
  AdsWorld w(Plain());
  ASSERT_TRUE(ads::IsAdUnitId(w.banner->idBannerAdaptive)) << "the production unit of the settings";
  w.Frame();
  EXPECT_EQ(w.banner->idBannerAdaptive, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(w.collapse->idCollapseBanner, "ca-app-pub-3940256099942544/2435281174");
  EXPECT_EQ(w.image->idInterstitialImage, "ca-app-pub-3940256099942544/1033173712");
  EXPECT_NE(w.native->nativeAdUnitId, "ca-app-pub-3940256099942544/2247696110") << "the native unit has its own switch";
  }

  AdsWorld t(Plain());
  t.holder->IsTest = false;
  t.assignment->IsTesting = true;
  t.Frame();
  EXPECT_EQ(t.banner->idBannerAdaptive, t.services().settings().Unit("KAVAdaptiveBanner"));
  EXPECT_EQ(t.native->nativeAdUnitId, "ca-app-pub-3940256099942544/2247696110");
}

// When the application comes back to the foreground: an app-open ad, unless a gate holds.
struct AppOpenCase {
  // The gates are set one at a time, so a row that expects no ad names the one gate that held it.
  const char* name;
  bool review, emulator;
  double imageClosedAgo;  // <0: no image interstitial was shown; 0: it is open now
  bool shown;
};

class AppOpen : public ::testing::TestWithParam<AppOpenCase> {};

TEST_P(AppOpen, ShowsOnlyWhenNoGateHolds) {
  const AppOpenCase& c = GetParam();
  engine::ScriptedDeviceProperties device;
  // The model is the one property that differs between the two devices, so it must be enough by
  // itself for the emulator to be recognised.
  device.values = {{"MODEL", c.emulator ? "Android SDK built for x86" : "Pixel 7"}, {"PRODUCT", "panther"}, {"HARDWARE", "panther"},
                   {"FINGERPRINT", "google/panther/panther:14/UQ1A/1:user/release-keys"}, {"MANUFACTURER", "Google"},
                   {"BRAND", "google"}, {"DEVICE", "panther"}};
  AdsWorldOptions o = Plain();
  o.device = &device;
  AdsWorld w(o);
  ReviewOff review(w);
  w.Run(2.5);
  if (c.imageClosedAgo >= 0) {
    w.Pace(0);
    w.assignment->ShowInterstitialImage({});
    ASSERT_EQ(w.Displays(AdFormat::Image), 1);
    // The image closes 3 s after it opens: 0.5 runs 3.5 s and ends inside the second after the
    // close, 1.05 runs 4.05 s and ends just outside it. With 0 no frame runs and the image is
    // still open.
    if (c.imageClosedAgo > 0) w.Run(3 + c.imageClosedAgo);
  }
  // Set after the image interstitial, which needs review mode off to open.
  w.settings().isReviewApp = c.review;
  // The OS's pause goes to the world; the ad SDK's application-state event follows from it.
  w.world->SetApplicationPause(true);
  w.world->SetApplicationPause(false);
  EXPECT_EQ(w.Displays(AdFormat::AppOpen), c.shown ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Gates, AppOpen,
                         ::testing::Values(AppOpenCase{"noGate", false, false, -1, true}, AppOpenCase{"review", true, false, -1, false},
                                           AppOpenCase{"emulator", false, true, -1, false},
                                           AppOpenCase{"imageInterstitialOpen", false, false, 0, false},
                                           AppOpenCase{"withinASecondOfItsClose", false, false, 0.5, false},
                                           AppOpenCase{"aSecondAfterItClosed", false, false, 1.05, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The event at 0.5 s comes before the mediation is ready at 1 s and is dropped, not kept for
// later: 3 s more bring no ad.
TEST(AdAssignmentAppOpen, NotBeforeTheMediationIsReady) {
  AdsWorld w(Plain());
  ReviewOff review(w);
  w.Run(0.5);
  w.network().SetAppState(ads::AppState::Foreground);
  w.Run(3);
  EXPECT_EQ(w.Displays(AdFormat::AppOpen), 0);
  EXPECT_EQ(w.log.Count("Init"), 1);
}

}  // namespace
