// The gallery scene through the simulator binary: a spin of the lucky wheel and its cooldown
// across a restart, the daily calendar's days and claims, and the network tab's download with
// the toast's stages.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "apps/BinaryFixture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using tapfield_test::SimRun;

class SimGalleryTest : public tapfield_test::BinaryTest {
 protected:
  SimRun Gallery(const std::string& script) { return Sim(script, "--scene Gallery"); }

  // The free-spin label of the wheel popup, or null when no popup shows one.
  static json FreeSpinText(const json& dump) {
    for (auto& [path, text] : dump["texts"].items())
      if (path.size() > 13 && path.compare(path.size() - 13, 13, "/freeSpinText") == 0) return text;
    return nullptr;
  }
  // How the wheel shows the time left: hours:minutes:seconds, without padding.
  static std::string Clock(int64_t s) {
    return std::to_string(s / 3600) + ":" + std::to_string(s / 60 % 60) + ":" + std::to_string(s % 60);
  }
};

// The wheel tab's DemoView2, then its DemoView1 (whose Next lies over the first one's), opens
// the wheel.
const char* kOpenWheel = "frames 2\npress btn_Next\nframes 30\npress btn_Next 1\nframes 30\n";

TEST_F(SimGalleryTest, ASpinAwardsDiamondsAndACooldownThatARestartResumes) {
  SimRun r = Gallery(std::string(kOpenWheel) +
                     "dump\npress buttonFreeSpin\nwait 6\ndump\nwait 60\nrestart\nframes 2\ndump\n" + kOpenWheel + "dump\n");
  ASSERT_EQ(r.status, 0) << r.err << r.log;
  ASSERT_EQ(r.dumps.size(), 4u);
  const json& before = r.dumps[0];
  EXPECT_EQ(before["diamonds"], 10);
  EXPECT_EQ(before["wheel"]["status"], 0);
  EXPECT_EQ(before["wheel"]["countDown"], 0);
  EXPECT_EQ(FreeSpinText(before), "Spin");

  // The spin (about 3 s) is done: the prize's own counter and the diamonds both grew by its
  // amount, and the 300 s cooldown counts down on the free-spin label.
  const json& spun = r.dumps[1];
  EXPECT_EQ(spun["wheel"]["status"], 2);
  int prize = 0;
  for (const char* name : {"Pebble", "Shard", "Crystal", "Jewel", "Gem", "Treasure", "Hoard", "Jackpot"})
    if (spun["prefs"].contains(name)) prize = spun["prefs"][name].get<int>();
  ASSERT_GT(prize, 0) << spun["prefs"].dump();
  EXPECT_EQ(spun["diamonds"], 10 + prize);
  const int64_t left = spun["wheel"]["countDown"];
  EXPECT_GT(left, 290);
  EXPECT_LT(left, 300);
  EXPECT_EQ(FreeSpinText(spun), Clock(left));

  // A restart a minute later: the cooldown goes on from the stored time of the spin, on the
  // manager at once and on the label of a wheel opened again.
  const json& restarted = r.dumps[2];
  EXPECT_EQ(restarted["wheel"]["status"], 0);
  EXPECT_EQ(restarted["diamonds"], 10 + prize);
  const int64_t resumed = restarted["wheel"]["countDown"];
  EXPECT_GE(resumed, left - 62);
  EXPECT_LE(resumed, left - 59);
  const json& reopened = r.dumps[3];
  EXPECT_EQ(FreeSpinText(reopened), Clock(reopened["wheel"]["countDown"].get<int64_t>()));
  EXPECT_GT(reopened["wheel"]["countDown"].get<int64_t>(), 0);
}

TEST_F(SimGalleryTest, TheCalendarCountsOneDayPerDayAndClaimsInOrder) {
  SimRun r = Gallery(
      // The launch gains the focus, which counts the first day: its cell is claimable at once.
      "frames 2\npress tab_Daily\nframes 2\ndump\n"
      // Focus changes on the same day count nothing; the first cell is claimed.
      "app pause\napp resume\nframes 2\npress btn_ClaimDaily\nframes 1\ndump\n"
      // A focus change on the next day counts it.
      "clock +86400\napp pause\napp resume\nframes 1\ndump\n"
      // So does a launch two days later, and nothing more on the same day.
      "clock +86400\nrestart\nframes 2\npress tab_Daily\nframes 2\napp pause\napp resume\nframes 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err << r.log;
  ASSERT_EQ(r.dumps.size(), 4u);
  json cells = json::array({"claimable", "locked", "locked", "locked", "locked", "locked", "locked"});
  EXPECT_EQ(r.dumps[0]["tab"], 1);
  EXPECT_EQ(r.dumps[0]["daily"]["open"], 0);
  EXPECT_EQ(r.dumps[0]["daily"]["claimed"], -1);
  EXPECT_EQ(r.dumps[0]["daily"]["cells"], cells);
  EXPECT_EQ(r.dumps[0]["diamonds"], 10);

  cells[0] = "claimed";
  EXPECT_EQ(r.dumps[1]["daily"]["open"], 0);
  EXPECT_EQ(r.dumps[1]["daily"]["claimed"], 0);
  EXPECT_EQ(r.dumps[1]["daily"]["cells"], cells);
  EXPECT_EQ(r.dumps[1]["diamonds"], 20);  // the first cell's 10

  cells[1] = "claimable";
  EXPECT_EQ(r.dumps[2]["daily"]["open"], 1);
  EXPECT_EQ(r.dumps[2]["daily"]["cells"], cells);

  EXPECT_EQ(r.dumps[3]["daily"]["open"], 2);
  EXPECT_EQ(r.dumps[3]["daily"]["cells"], cells);  // the second day is still to claim
}

TEST_F(SimGalleryTest, TheNetworkTabDownloadsTheBundledTextAndReportsAnUnreachableHost) {
  const std::string download = "frames 2\npress tab_Network\nframes 2\npress btn_Download\ndump\nframes 2\ndump\n";
  SimRun r = Gallery(download);
  ASSERT_EQ(r.status, 0) << r.err << r.log;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0]["toast"], json({{"shown", true}, {"stage", 0}, {"message", "Downloading…"}}));
  std::ifstream bundled(fs::path(TAPFIELD_SOURCE_DIR) / "content" / "Data" / "GalleryDownload.txt");
  std::string firstLine;
  std::getline(bundled, firstLine);
  ASSERT_FALSE(firstLine.empty());
  EXPECT_EQ(r.dumps[1]["toast"], json({{"shown", true}, {"stage", 1}, {"message", firstLine}}));

  // The same content with a URL where nothing listens: stage 2 names the URL and the reason.
  const fs::path content = dir / "content";
  fs::copy(fs::path(TAPFIELD_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  std::ifstream in(content / "Scenes" / "Gallery.json");
  json scene = json::parse(in);
  in.close();
  std::function<bool(json&)> point = [&](json& o) {
    if (o.contains("components"))
      for (json& c : o["components"])
        if (c["type"] == "GalleryNetworkTab") {
          c["url"] = "http://127.0.0.1:1/gallery.txt";
          return true;
        }
    if (o.contains("children"))
      for (json& child : o["children"])
        if (point(child)) return true;
    return false;
  };
  bool set = false;
  for (json& o : scene["objects"]) set = set || point(o);
  ASSERT_TRUE(set);
  std::ofstream(content / "Scenes" / "Gallery.json") << scene.dump();
  ::setenv("TAPFIELD_CONTENT", content.c_str(), 1);
  r = Gallery(download);
  ::unsetenv("TAPFIELD_CONTENT");
  ASSERT_EQ(r.status, 0) << r.err << r.log;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[1]["toast"]["stage"], 2);
  const std::string message = r.dumps[1]["toast"]["message"];
  EXPECT_NE(message.find("cannot reach http://127.0.0.1:1/gallery.txt"), std::string::npos) << message;
}

}  // namespace
