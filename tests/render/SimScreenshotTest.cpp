// The simulator's screenshot command: frames at known moments of a script, as PNG files of the
// asked size, checked by what a player would see; and its refusals.
#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

#include "apps/sim/Simulator.h"
#include "platform/soft/Image.h"

namespace fs = std::filesystem;

namespace {

// Feeds short scripts to the simulator within the test process and checks its exit status, its
// messages and the PNG files it leaves. Run executes one script and keeps what went to the error
// stream in `errors`, replacing the text of the run before. Pictures are loaded back from disk and
// measured with Share. Each test works in its own directory, which SetUp creates and TearDown
// removes.
class SimScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tapfield-simshot-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run with the same process id may have left, so a check that a file is missing
    // cannot meet an old one.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  int Run(const std::string& script) {
    sim::Options o;
    o.dataDir = dir / "data";
    o.logFile = dir / "log.txt";
    o.startTime = "2026-03-01T09:00:00";
    char* data = nullptr;
    size_t size = 0;
    // The buffer and its size are settled only once the stream is closed, so fclose comes before
    // the text is copied; the buffer is then the caller's to free.
    FILE* err = open_memstream(&data, &size);
    std::istringstream in(script);
    sim::Streams streams;
    streams.out = stdout;
    streams.err = err;
    int status = sim::Run(o, in, streams);
    std::fclose(err);
    errors.assign(data, size);
    std::free(data);
    return status;
  }

  // Share of the image's pixels in the box (fractions of its size) for which `pred` holds.
  template <class P>
  static double Share(const platform::Pixmap& s, double fx0, double fy0, double fx1, double fy1, P pred) {
    // Fractions let one box fit images of different sizes: 0.2 to 0.4 is rows 192 to 384 at height
    // 960 and 96 to 192 at 480.
    int x0 = static_cast<int>(fx0 * s.width()), x1 = static_cast<int>(fx1 * s.width());
    int y0 = static_cast<int>(fy0 * s.height()), y1 = static_cast<int>(fy1 * s.height());
    int hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) {
        uint32_t p = s.row(y)[x];
        hit += pred(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
      }
    return all ? static_cast<double>(hit) / all : 0;
  }

  fs::path dir;
  std::string errors;
};

TEST_F(SimScreenshotTest, FramesAtKnownMomentsOfAScriptShowWhatThePlayerSees) {
  std::string calm = (dir / "calm.png").string(), battle = (dir / "battle.png").string();
  ASSERT_EQ(Run("wait 5.3\nscreenshot " + calm + "\ntap\ntap\nwait 0.6\nscreenshot " + battle + " 270 480\n"), 0)
      << errors;
  auto sky = [](int r, int, int b) { return b > r + 30; };
  auto fire = [](int r, int, int b) { return r > b + 60; };
  platform::Pixmap a, b;
  std::string error;
  // The && stops at the first image that fails to load, so `error` tells about that one.
  ASSERT_TRUE(platform::LoadImage(calm, a, &error) && platform::LoadImage(battle, b, &error)) << error;
  EXPECT_EQ(a.width(), 540);
  EXPECT_EQ(a.height(), 960);
  EXPECT_EQ(b.width(), 270);
  EXPECT_EQ(b.height(), 480);
  EXPECT_GT(Share(a, 0, 0.2, 1, 0.4, sky), 0.9);
  EXPECT_GT(Share(b, 0, 0.2, 1, 0.4, fire), 0.9) << "the background at x4";
}

TEST_F(SimScreenshotTest, BadSizesAndUnwritableFilesStopTheScriptWithTheLine) {
  struct Case {
    std::string line;
    const char* says;
  } cases[] = {
      {"screenshot " + (dir / "a.png").string() + " 0 480", "line 2: bad number \"0\""},
      {"screenshot " + (dir / "a.png").string() + " 270", "line 2: screenshot takes a file and, optionally"},
      {"screenshot " + (dir / "no-such-dir" / "a.png").string(), "no-such-dir"},
      // A full disk: the write fails, and so does the line.
      {"screenshot /dev/full", "line 2: screenshot: cannot write the image /dev/full: No space left on device; it is not saved"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("frames 1\n" + c.line + "\n"), 2) << c.line;
    EXPECT_NE(errors.find(c.says), std::string::npos) << c.line << ": " << errors;
  }
  EXPECT_FALSE(fs::exists(dir / "a.png"));
}

}  // namespace
