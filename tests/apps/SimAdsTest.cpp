// The ad layer through the simulator binary: the connectivity gate and remote configuration,
// the scripted ad network, the device, the wall clock and the background.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef __EMSCRIPTEN__
#include "ads/LoopbackServer.h"
#endif

#include "apps/BinaryFixture.h"

namespace fs = std::filesystem;

namespace {

using tapfield_test::SimRun;

// Runs the simulator on short scripts and judges it by its exit status, dumps, log and standard
// error. Each dump command adds one entry to r.dumps, so a test compares moments of a run by
// index. Runs within one test share a data directory, which is why it is removed where the next
// run must start without stored progress. A script that is refused is expected to end with status
// 2 and a message naming the line.
class SimAds : public tapfield_test::BinaryTest {};

TEST_F(SimAds, StartsOfflineGoesOnlineAndIsConfiguredByTheBundledDocument) {
  SimRun r = Sim("net off\nwait 3\ndump\nnet on\nwait 2\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const auto& offline = r.dumps[0];
  EXPECT_EQ(offline["net"], false);
  EXPECT_EQ(offline["remote"]["ready"], false);
  EXPECT_EQ(offline["remote"]["review"], true);
  // 2 is the interval in force before any remote configuration has arrived; the second dump shows
  // 60 in its place.
  EXPECT_EQ(offline["ads"]["adInterval"], 2);
  EXPECT_EQ(offline["ads"]["mediationReady"], true);
  const auto& online = r.dumps[1];
  EXPECT_EQ(online["net"], true);
  EXPECT_EQ(online["remote"]["ready"], true);
  EXPECT_EQ(online["remote"]["review"], false);
  EXPECT_EQ(online["remote"]["adInterval"], 60);
  EXPECT_EQ(online["remote"]["interRuntimeInterval"], 60);
  // The same 60 as under "remote": the fetched value has reached the ad layer and was not merely
  // received.
  EXPECT_EQ(online["ads"]["adInterval"], 60);
  EXPECT_NE(r.log.find("INFO No Internet"), std::string::npos);
  EXPECT_NE(r.log.find("INFO Waiting for internet connection"), std::string::npos);
  EXPECT_NE(r.log.find("INFO Has Internet"), std::string::npos);
  EXPECT_NE(r.log.find("INFO [Firebase] Remote Config activated - Ad interval: 60, Is review app: False"), std::string::npos) << r.log;

  // The same script gives the same log, line for line.
  std::string first = r.log;
  // Without this the second run would start from the progress of the first. The comparison also
  // needs log.txt to begin anew in each run, not to be appended to.
  fs::remove_all(dir / "data");
  SimRun again = Sim("net off\nwait 3\ndump\nnet on\nwait 2\ndump\n");
  EXPECT_EQ(again.log, first);
}

// The node build has no loopback HTTP server.
#ifndef __EMSCRIPTEN__
TEST_F(SimAds, TakesTheRemoteDocumentFromAServerAndWaitsForIt) {
  LoopbackServer server;
  // The wait of 4 seconds leaves ample room for the scripted delay of 0.5.
  SimRun r = Sim("remote latency 0.5\nwait 4\ndump\n", "--remote-config " + server.Url("/config"));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0]["remote"]["ready"], true);
  // The 30 here and the 45 below differ from the bundled document's 60 and 60, so they can only
  // have come from the server.
  EXPECT_EQ(r.dumps[0]["ads"]["adInterval"], 30);
  EXPECT_EQ(r.dumps[0]["remote"]["review"], false);
  EXPECT_EQ(r.dumps[0]["remote"]["interRuntimeInterval"], 45);
}
#endif

TEST_F(SimAds, ScriptedRemoteValuesAndFailures) {
  // "nope" with its quotes is valid JSON, so the script is accepted, but it is no boolean. The
  // review flag falls back to true while the interval set beside it still applies: one bad value
  // does not discard the rest.
  SimRun r = Sim("remote set bop_tapper_ad_interval 30\nremote set bop_tapper_is_review_mode \"nope\"\nwait 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.dumps[0]["ads"]["adInterval"], 30);
  EXPECT_EQ(r.dumps[0]["remote"]["review"], true);
  EXPECT_NE(r.log.find("WARN [Firebase] Invalid isReviewApp value from Remote Config, using default value: True"), std::string::npos);

  fs::remove_all(dir / "data");
  SimRun deps = Sim("remote fail deps\nwait 2\ndump\n");
  EXPECT_EQ(deps.dumps[0]["remote"]["ready"], false);
  // With no configuration the ad layer stays at its starting interval of 2.
  EXPECT_EQ(deps.dumps[0]["ads"]["adInterval"], 2);
  EXPECT_NE(deps.log.find("INFO [Firebase] Could not resolve dependencies: UnavailableMissing"), std::string::npos);

  // This value is not JSON at all, so the script itself is refused with status 2, unlike the
  // quoted text above.
  SimRun bad = Sim("remote set bop_tapper_ad_interval {oops\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("line 1: the value {oops of bop_tapper_ad_interval is not JSON"), std::string::npos) << bad.err;
}

TEST_F(SimAds, TheNetworkScriptAndTheBackground) {
  SimRun none = Sim("ads fill all off\nwait 3\ndump\n");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.dumps[0]["ads"]["nativePool"], 0);
  // At least two requests, although none is filled: a failed load is tried again. A lower bound
  // leaves the exact timing of the retries free.
  EXPECT_GE(none.dumps[0]["ads"]["requests"]["native"].get<int>(), 2);
  EXPECT_EQ(none.dumps[0]["ads"]["displays"]["native"], 0);

  // Ten minutes in the background: no frames, the wall clock and real time move on, the first
  // frame back covers at most 1/3 s of game time, and an app-open ad shows.
  fs::remove_all(dir / "data");
  // Three dumps: before the pause, after 600 seconds in it, and one frame after the return.
  SimRun r = Sim("wait 3\ndump\napp pause\nwait 600\ndump\napp resume\nframes 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_EQ(r.dumps[1]["frame"], r.dumps[0]["frame"]) << "a paused app runs no frames";
  EXPECT_EQ(r.dumps[1]["t"], r.dumps[0]["t"]);
  // Game time moves by a third of a second and not by 600, so one long frame cannot carry the game
  // ten minutes ahead.
  EXPECT_NEAR(r.dumps[2]["t"].get<double>() - r.dumps[1]["t"].get<double>(), 1.0 / 3, 1e-3);
  EXPECT_EQ(r.dumps[2]["ads"]["displays"]["appopen"], 1);
}

TEST_F(SimAds, TheClockAndTheDevice) {
  fs::path props = dir / "emu.props";
  std::ofstream(props) << "MODEL=Pixel\nPRODUCT=sdk_gphone_x86\nHARDWARE=ranchu\nFINGERPRINT=google/sdk:14/user\n"
                          "MANUFACTURER=Google\nBRAND=google\nDEVICE=emu\n";
  // The fourth dump follows a jump of one hour back; the run must get through it and still end
  // with status 0.
  SimRun r = Sim("dump\ndevice phone\ndump\ndevice " + props.string() + "\ndump\nclock -3600\nwait 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.dumps[0]["emulator"], false) << "without properties the device is no emulator";
  EXPECT_EQ(r.dumps[1]["emulator"], false);
  EXPECT_EQ(r.dumps[2]["emulator"], true);

  // Given as an option, the properties already hold at the first dump, with no device command in
  // the script.
  SimRun start = Sim("dump\n", "--device-props " + props.string());
  EXPECT_EQ(start.dumps[0]["emulator"], true);
  SimRun missing = Sim("dump\n", "--device-props " + (dir / "nowhere.props").string());
  // A file that cannot be read ends with 1, apart from the 2 of a faulty script.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the device properties file"), std::string::npos) << missing.err;
  // The jump is relative and needs its sign, so a bare 5 is refused and not taken as +5.
  SimRun badJump = Sim("clock 5\n");
  EXPECT_EQ(badJump.status, 2);
  EXPECT_NE(badJump.err.find("line 1: bad clock jump \"5\" (+S or -S, seconds)"), std::string::npos) << badJump.err;
}

TEST_F(SimAds, ClickingTheBannerNeedsOneOnScreen) {
  // The click is the first command, before any wait in which a banner could load.
  SimRun r = Sim("ads click banner\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 1: no adaptive banner with an ad is on screen to click"), std::string::npos) << r.err;
  // "sometimes" stands where a format such as native or all is expected.
  SimRun usage = Sim("ads fill sometimes on\n");
  EXPECT_NE(usage.err.find("unknown ad format \"sometimes\""), std::string::npos) << usage.err;
}

}  // namespace
