// The simulator end to end, through the binary: a script in, dumps and log lines out.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "apps/BinaryFixture.h"

namespace fs = std::filesystem;

namespace {

using tapfield_test::SimRun;

// Runs the built program on scripts through the base fixture's Sim() and checks its exit status,
// error text, log and JSON dumps. A script line that fails ends the run with status 2, so the
// number of dumps shows how far the script got. SimPressTest adds an altered copy of the content,
// which the program finds through TAPFIELD_CONTENT. That variable belongs to the whole test
// process, so each test sets it just before its run and clears it right after.
class SimTest : public tapfield_test::BinaryTest {};

TEST_F(SimTest, ScriptDrivesTheGameAndDumpsState) {
  SimRun r = Sim(
      "# past the loading screen, two quick taps, then the per-second tick\n"
      "wait 5.1\n"
      "tap\n"
      "tap 540 900\n"
      "dump\n"
      "wait 1.5\n"
      "dump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const auto& first = r.dumps[0];
  // 306 frames for the wait of 5.1 s and one for each tap.
  EXPECT_EQ(first["frame"], 308);
  // The first tap is worth 3 and the second 4, as xclaim rises by one between them.
  EXPECT_EQ(first["score"], 7);
  EXPECT_EQ(first["spc"], 1);
  EXPECT_EQ(first["xclaim"], 4);
  EXPECT_EQ(first["sounds"], nlohmann::json::array({"bg_battle"}));
  EXPECT_EQ(first["prefs"]["ZPTScore"], "7");
  EXPECT_EQ(first["pool"]["created"], 6);  // two screens, two effects and two floating texts
  int floating = 0;
  // The comparison yields 0 or 1, so the sum counts the labels whose path names a floating text.
  for (auto& [path, text] : first["texts"].items()) floating += path.find("TextAddScore") != std::string::npos;
  EXPECT_EQ(floating, 2);
  // 308 / 60 = 5.1333, written with three decimals. Exact comparison works because both sides come
  // from the same decimal text.
  EXPECT_EQ(first["t"].get<double>(), 5.133);
  const auto& second = r.dumps[1];
  EXPECT_EQ(second["pool"]["parked"], 5);  // the loading screen too
  // Time alone does not lower xclaim; the next test shows that a restart sets it back to 1.
  EXPECT_EQ(second["xclaim"], 4);
  // Log lines carry the game time with three decimals, messages as the game writes them.
  EXPECT_NE(r.log.find("[5.117] INFO OnClick\n"), std::string::npos) << r.log;
  // The first click falls in frame 307, and 307 / 60 = 5.117.
  EXPECT_NE(r.log.find("[5.117] INFO UpdateScoreOnClick: 3 spc: 1 xClaim: 3\n"), std::string::npos);
  EXPECT_NE(r.log.find("INFO Haptic setting changed to: True"), std::string::npos);
}

TEST_F(SimTest, RestartKeepsProgressAndClockGoesOn) {
  SimRun r = Sim("wait 5.1\ntap\ntap\ndump\nrestart\nframes 1\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[1]["score"], 7);
  EXPECT_EQ(r.dumps[1]["xclaim"], 1);
  EXPECT_GT(r.dumps[1]["t"].get<double>(), r.dumps[0]["t"].get<double>());
  // One more than the 308 before the restart: the count goes on, and the restart itself takes no
  // frame.
  EXPECT_EQ(r.dumps[1]["frame"], 309);
}

TEST_F(SimTest, MalformedLinesStopTheRunWithStatusTwo) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The bad line is always the third, after a frame and a dump. The drag cases show that the end
  // point is checked as well as the start, and that the optional duration has its own range.
  const Case cases[] = {
      {"jump", "line 3: unknown command \"jump\""},
      {"wait soon", "line 3: bad number \"soon\""},
      {"tap 5000 10", "line 3: point 5000 10 is outside the 1080x1920 screen"},
      {"press btn_Nowhere", "line 3: no active button named \"btn_Nowhere\""},
      {"drag 1 2 3", "line 3: usage: drag X1 Y1 X2 Y2 [S]"},
      {"drag 0 0 10 2000", "line 3: point 10 2000 is outside the 1080x1920 screen"},
      {"drag 0 0 10 20 -1", "line 3: bad number \"-1\" (seconds, 0 to 60)"},
  };
  for (const Case& c : cases) {
    SimRun r = Sim(std::string("frames 1\ndump\n") + c.line + "\ndump\n");
    EXPECT_EQ(r.status, 2) << c.line;
    // The dump before the bad line ran and the one after it did not.
    EXPECT_EQ(r.dumps.size(), 1u) << c.line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << ": " << r.err;
  }
}

// What the command line names or the script reads that is no script or properties file, and
// bytes of a line that a terminal would obey, are refused or shown escaped; none of it blocks.
TEST_F(SimTest, HostileFilesAndControlBytesAreRefusedPlainly) {
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A time-out, so that a run that blocks on the FIFO fails rather than hangs.
  auto run = [&](const std::string& args) {
    std::string cmd = "timeout 60 " + tapfield_test::TapfieldCommand() + " sim --data-dir " + (dir / "data").string() +
                      " --log " + (dir / "log.txt").string() + " " + args + " >" + (dir / "out.txt").string() + " 2>" +
                      (dir / "err.txt").string();
    int raw = std::system(cmd.c_str());
    return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "err.txt"));
  };
  std::ofstream(dir / "device.sim") << "frames 1\ndevice " << fifo.string() << "\ndump\n";
  std::ofstream(dir / "escape.sim") << "frames 1\ntap \x1b]0;owned\x07\xc2\x9b" "2J 5\n";
  std::ofstream(dir / "one.sim") << "frames 1\n";
  struct Case {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {dir.string(), 2, "tapfield sim: cannot read the script \"" + dir.string() + "\": it is a directory"},
      {"- <" + dir.string(), 2, "tapfield sim: cannot read the script from standard input: it is a directory"},
      {(dir / "device.sim").string(), 2,
       "line 2: cannot read the device properties file \"" + fifo.string() +
           "\": it is a FIFO (a named pipe), not a file"},
      {"--device-props " + fifo.string() + " " + (dir / "one.sim").string(), 1,
       "cannot read the device properties file \"" + fifo.string() + "\": it is a FIFO"},
      {(dir / "escape.sim").string(), 2, "line 2: bad number \"\\x1b]0;owned\\x07\\u009b2J\""},
      {"--log-x\x1b[2J", 2, "unknown option --log-x\\x1b[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto [status, err] = run(c.args);
    EXPECT_EQ(status, c.status) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << "a raw escape: " << err;
    EXPECT_EQ(err.find("\xc2\x9b"), std::string::npos) << "a raw C1 escape: " << err;
  }
}

// A full disk under standard output is a failure naming it, not a run that seems to succeed: a
// line that cannot be written (a dump, the button list) stops the run there.
TEST_F(SimTest, AFullDiskUnderStandardOutputIsAnError) {
  struct Case {
    const char* args;
    const char* script;
    const char* says;
  } cases[] = {
      {"", "frames 1\ndump\nframes 1\n", "line 2: cannot write the dump to standard output: No space left on device"},
      {"", "wait 8\nbuttons\n", "line 2: cannot write the button list to standard output: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::ofstream(dir / "script.sim") << c.script;
    std::string cmd = tapfield_test::TapfieldCommand() + " sim --data-dir " + (dir / "data").string() + " --log " +
                      (dir / "log.txt").string() + " " + c.args + " " + (dir / "script.sim").string() +
                      " >/dev/full 2>" + (dir / "err.txt").string();
    int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_NE(Slurp(dir / "err.txt").find(c.says), std::string::npos) << Slurp(dir / "err.txt");
  }
}

// Every 64-bit seed is a seed; anything else is refused before the game starts.
TEST_F(SimTest, SeedTakesTheWholeUnsignedRange) {
  struct Case {
    const char* seed;
    int status;
  };
  // 9223372036854775808 is 2^63, one past the signed maximum, and 18446744073709551615 is 2^64 -
  // 1, the last value that fits. The next number would overflow and must be refused, not wrapped
  // to 0.
  const Case cases[] = {{"0", 0}, {"9223372036854775808", 0}, {"18446744073709551615", 0},
                        {"18446744073709551616", 2}, {"-1", 2}, {"12x", 2}, {"", 2}};
  for (const Case& c : cases) {
    // The quotes keep the empty seed as an argument; without them the option would have no value
    // at all.
    SimRun r = Sim("frames 1\ndump\n", std::string("--seed '") + c.seed + "'");
    EXPECT_EQ(r.status, c.status) << c.seed << ": " << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.dumps.size(), 1u) << c.seed;
    } else {
      EXPECT_NE(r.err.find("--seed takes a whole number from 0 to 18446744073709551615, not \"" + std::string(c.seed) + "\""),
                std::string::npos)
          << r.err;
    }
  }
}

// With no options a run is a fresh game at a fixed moment: the README's demo prints the same bytes
// every time, on standard output and standard error, and the player's own data directory is never
// made or read; --data-dir and --start-time now opt into a kept store and the current time.
TEST_F(SimTest, WithoutOptionsTwoRunsPrintTheSameBytesAndLeaveTheGameDataAlone) {
  std::ofstream(dir / "demo.sim") << Slurp(fs::path(TAPFIELD_SOURCE_DIR) / "content" / "Demo" / "demo.sim")
                                  << "dump\nrestart\ndump\n";
  const fs::path home = dir / "home", xdg = dir / "xdg", tmp = dir / "tmp";
  fs::create_directories(tmp);
  auto run = [&](const std::string& name, const std::string& options) {
    std::string cmd = "HOME=" + home.string() + " XDG_DATA_HOME=" + xdg.string() + " TMPDIR=" + tmp.string() + " " +
                      tapfield_test::TapfieldCommand() + " sim --hud " + options + " " + (dir / "demo.sim").string() +
                      " >" + (dir / (name + ".out")).string() + " 2>" + (dir / (name + ".err")).string();
    int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << name << ": " << Slurp(dir / (name + ".err"));
    return Slurp(dir / (name + ".out"));
  };
  const std::string first = run("first", ""), second = run("second", "");
  EXPECT_EQ(first, second);
  EXPECT_EQ(Slurp(dir / "first.err"), Slurp(dir / "second.err"));
  // Standard output is JSON lines alone; the HUD went to standard error.
  std::vector<nlohmann::json> dumps;
  std::istringstream lines(first);
  for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["score"], 575);
  EXPECT_EQ(dumps[1]["score"], 575);  // a restart reopens the run's own store
  EXPECT_EQ(dumps[0]["ads"]["lastTimeShowInter"], "2026-03-01T09:00:00");
  EXPECT_NE(Slurp(dir / "first.err").find("[   1.0s] score 0  SPC 1  SPS 0  x1\n"), std::string::npos)
      << Slurp(dir / "first.err");
  EXPECT_FALSE(fs::exists(home));
  EXPECT_FALSE(fs::exists(xdg));
  EXPECT_TRUE(fs::is_empty(tmp));  // each scratch directory went with its run

  // A data directory named keeps the progress from one run to the next; "now" is today.
  const std::string kept = "--data-dir " + (xdg / "tapfield").string() + " --start-time now";
  run("kept", kept);
  std::string again = run("again", kept);
  ASSERT_GT(again.size(), 1u);
  nlohmann::json last = nlohmann::json::parse(again.substr(again.rfind('\n', again.size() - 2) + 1));
  EXPECT_EQ(last["score"], 1150);
  EXPECT_NE(last["ads"]["lastTimeShowInter"], "2026-03-01T09:00:00");
}

// Ctrl-C ends a run as the end of its script would: its scratch store goes, whether the signal
// comes during frames or while the script waits on a pipe.
TEST_F(SimTest, AnInterruptedRunRemovesItsScratchStore) {
  const fs::path tmp = dir / "tmp";
  fs::create_directories(tmp);
  for (const char* script : {"wait 100000\n", "frames 1\n", "until screen ZPTSkinView 100000\n"}) {
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(feed[0], STDIN_FILENO);
      ::close(feed[1]);
      ::setenv("TMPDIR", tmp.c_str(), 1);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      tapfield_test::ExecTapfield({"sim", "-"});
      ::_exit(127);
    }
    ::close(feed[0]);
    // The pipe stays open: the second script leaves the run waiting for its next line.
    ASSERT_EQ(::write(feed[1], script, std::strlen(script)), static_cast<ssize_t>(std::strlen(script)));
    for (int i = 0; i < 400 && fs::is_empty(tmp); ++i) ::usleep(25000);
    ASSERT_FALSE(fs::is_empty(tmp)) << script << ": no scratch store appeared";
    ::usleep(300000);  // into the frames, or the read of the next line
    ::kill(pid, SIGINT);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1200 && (ended = ::waitpid(pid, &status, WNOHANG)) == 0; ++i) ::usleep(25000);
    if (ended == 0) {  // still running after 30 s: it did not hear the signal
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << script << ": the run went on after SIGINT";
    }
    ::close(feed[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << script << ": status " << status;
    EXPECT_TRUE(fs::is_empty(tmp)) << script;
  }
}

TEST_F(SimTest, UntilWaitsForAScreenOrAPressableButtonAndNamesWhatNeverCame) {
  SimRun r =
      Sim("until shown btn_Close\ndump\npress btn_Close\nuntil screen ZPTInGameView 1\ndump\n"
          "until screen ZPTInGameView\ndump\nuntil screen ZPTSkinView 2\n");
  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(r.dumps.size(), 3u) << r.err;
  // The interlude opens 2 s after the 5 s loading screen; its close button shows after 6 s more.
  EXPECT_EQ(r.dumps[0]["t"], 13);
  EXPECT_EQ(r.dumps[0]["screens"], nlohmann::json({"ZPTInGameView", "ZPTNativeAdsView"}));
  EXPECT_EQ(r.dumps[1]["screens"], nlohmann::json({"ZPTInGameView"}));
  EXPECT_EQ(r.dumps[2]["frame"], r.dumps[1]["frame"]);  // there already: no frame runs
  EXPECT_NE(r.err.find("line 8: until screen ZPTSkinView: the screen \"ZPTSkinView\" was not on top within 2 s of game "
                       "time (the screens are ZPTInGameView, bottom first)"),
            std::string::npos)
      << r.err;

  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"until shown btn_Nothing 0",
       "line 1: until shown btn_Nothing: \"btn_Nothing\" was not shown within 0 s of game "
       "time (no active object is named \"btn_Nothing\")"},
      {"until appears btn_Close", "line 1: until takes screen NAME [S] or shown OBJ [S], not \"appears\""},
      {"until shown btn_Close -1", "line 1: bad number \"-1\" (seconds, 0 or more)"},
      {"until shown", "line 1: usage: until screen NAME [S] | shown OBJ [S]"},
      {"app pause\nuntil shown btn_Close",
       "line 2: until shown btn_Close: no frames run while the application is paused"},
  };
  for (const Case& c : cases) {
    SimRun bad = Sim(std::string(c.line) + "\n");
    EXPECT_EQ(bad.status, 2) << c.line;
    EXPECT_NE(bad.err.find(c.says), std::string::npos) << c.line << ": " << bad.err;
  }
}

// The check names the files of the directory it was given, and a game on that content says the same.
TEST_F(SimTest, CheckContentNamesTheFilesUnderTheDirectoryChecked) {
  const fs::path content = dir / "my pieces";
  fs::copy(TAPFIELD_CONTENT_DIR, content, fs::copy_options::recursive);
  std::ofstream(content / "Templates" / "TextAddScore.json") << "{\"object\": ";
  const std::string out = (dir / "check.txt").string();
  int raw =
      std::system((tapfield_test::TapfieldCommand() + " check-content '" + content.string() + "/' >" + out).c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
  const std::string said = Slurp(out);
  EXPECT_NE(said.find(content.string() + "/Templates/TextAddScore.json: "), std::string::npos) << said;
  EXPECT_EQ(said.find("content/Templates"), std::string::npos) << said;

  ::setenv("TAPFIELD_CONTENT", content.c_str(), 1);
  SimRun r = Sim("frames 1\n");
  ::unsetenv("TAPFIELD_CONTENT");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("  " + content.string() + "/Templates/TextAddScore.json: "), std::string::npos) << r.err;
}

TEST_F(SimTest, SecondGameOnTheSameDataDirectoryIsRefused) {
  // A first game holds the store while it reads its script from a pipe; its first dump tells
  // that it is running.
  std::string data = (dir / "data").string();
  fs::path firstOut = dir / "first.txt";
  FILE* holder = popen((tapfield_test::TapfieldCommand() + " sim --data-dir " + data + " - >" + firstOut.string() + " 2>/dev/null").c_str(), "w");
  ASSERT_NE(holder, nullptr);
  std::fputs("frames 1\ndump\n", holder);
  std::fflush(holder);
  for (int i = 0; i < 300 && Slurp(firstOut).find('{') == std::string::npos; ++i) ::usleep(50000);
  ASSERT_NE(Slurp(firstOut).find('{'), std::string::npos) << "the first game did not start";
  SimRun second = Sim("frames 1\n");
  pclose(holder);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("in use by another Tapfield process"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("Close the other game, or start this one with --data-dir <another directory>."),
            std::string::npos)
      << second.err;
}

TEST_F(SimTest, ADataDirectoryThatCannotBeMadeIsNamedWithTheOptionThatMovesIt) {
  std::ofstream(dir / "blocker") << "x";
  SimRun r = Sim("frames 1\n", "", "blocker/data");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot create the data directory \"" + (dir / "blocker" / "data").string() + "\""),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Make its parent writable, or start the game with --data-dir <a writable directory>."),
            std::string::npos)
      << r.err;
}

}  // namespace

namespace {

// A copy of the real content with two extra buttons, one of them under a panel.
class SimPressTest : public SimTest {
 protected:
  void SetUp() override {
    // Goes first because it prepares dir, which the copy is placed in.
    SimTest::SetUp();
    content = dir / "content";
    fs::copy(TAPFIELD_CONTENT_DIR, content, fs::copy_options::recursive);
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(content / "Scenes" / "Game.json"));
    auto rect = [](float x, float y) {
      // Both anchors at 0.5 tie the rectangle to the middle of its parent, so x and y are offsets
      // from there.
      return nlohmann::json{{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"size", {200, 120}}, {"position", {x, y}}};
    };
    auto button = [&](const char* name, float x, float y) {
      return nlohmann::json{{"name", name}, {"tag", "UI"}, {"rect", rect(x, y)},
                            {"components", {{{"type", "Image"}}, {{"type", "Button"}}, {{"type", "KAVButton"}}}}};
    };
    for (auto& o : scene["objects"])
      if (o["name"] == "Canvas") {
        o["children"].push_back(button("btn_Open", -300, -600));
        // The Cover added next has the same rectangle and comes later among the children, so it
        // lies on top of this button.
        o["children"].push_back(button("btn_Hidden", 300, -600));
        o["children"].push_back({{"name", "Cover"}, {"rect", rect(300, -600)}, {"components", {{{"type", "Image"}}}}});
        // Labels that share a path.
        for (const char* text : {"a", "b", "c", "d"})
          o["children"].push_back(
              {{"name", "Label"}, {"rect", rect(0, 700)}, {"components", {{{"type", "Text"}, {"text", text}}}}});
        // A band across the middle of the screen, as a banner would be.
        o["children"].push_back({{"name", "Band"},
                                 {"tag", "UI"},
                                 {"rect", {{"anchorMin", {0, 0.5}}, {"anchorMax", {1, 0.5}}, {"size", {0, 300}}}},
                                 {"components", {{{"type", "Image"}}}}});
      }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test starts the program.
    std::ofstream(content / "Scenes" / "Game.json") << scene.dump(2);
  }
  fs::path content;
};

TEST_F(SimPressTest, PressClicksAButtonAndNamesWhatCoversAnother) {
  ::setenv("TAPFIELD_CONTENT", content.c_str(), 1);
  SimRun r = Sim("frames 1\npress btn_Open\ndump\npress btn_Open 1\npress btn_Hidden\ndump\n");
  ::unsetenv("TAPFIELD_CONTENT");
  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(r.dumps.size(), 1u) << r.err;
  // The click went through the UI, not the play area: the click sound plays, no points.
  EXPECT_EQ(r.dumps[0]["score"], 0);
  auto sounds = r.dumps[0]["sounds"];
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "button_click"), sounds.end()) << sounds;
  EXPECT_NE(r.err.find("line 4: there is 1 active button named \"btn_Open\"; index 1 is past the last"), std::string::npos)
      << r.err;
}

TEST_F(SimPressTest, DefaultTapFindsThePlayAreaAroundUIBands) {
  ::setenv("TAPFIELD_CONTENT", content.c_str(), 1);
  SimRun r = Sim("wait 5.1\ntap 540 960\ndump\ntap\ndump\n");
  ::unsetenv("TAPFIELD_CONTENT");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0]["score"], 0);  // the screen centre is under the band
  // Still the 3 points of a first tap: the one on the band neither scored nor raised xclaim. The
  // tap without a point had to find a spot outside the band.
  EXPECT_EQ(r.dumps[1]["score"], 3);
}

TEST_F(SimPressTest, DumpNumbersLabelsThatShareAPathInHierarchyOrder) {
  ::setenv("TAPFIELD_CONTENT", content.c_str(), 1);
  SimRun r = Sim("frames 1\ndump\n");
  ::unsetenv("TAPFIELD_CONTENT");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  const nlohmann::json& texts = r.dumps[0]["texts"];
  // The first label keeps the bare path and numbering starts at #2, in the order SetUp added them.
  EXPECT_EQ(texts["Canvas/Label"], "a");
  EXPECT_EQ(texts["Canvas/Label#2"], "b");
  EXPECT_EQ(texts["Canvas/Label#3"], "c");
  EXPECT_EQ(texts["Canvas/Label#4"], "d");
}

TEST_F(SimPressTest, ButtonsListsWhatPressWouldPressAndUntilNamesWhatCoversTheRest) {
  ::setenv("TAPFIELD_CONTENT", content.c_str(), 1);
  SimRun r = Sim("frames 1\nbuttons\nuntil shown btn_Open 0\nuntil shown btn_Hidden 0.5\n");
  ::unsetenv("TAPFIELD_CONTENT");
  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(r.dumps.size(), 1u) << r.err;
  const nlohmann::json& buttons = r.dumps[0]["buttons"];
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "btn_Open"), buttons.end()) << buttons;
  EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "btn_Hidden"), buttons.end()) << buttons;
  EXPECT_NE(r.err.find("line 4: until shown btn_Hidden: \"btn_Hidden\" was not shown within 0.5 s of game time (the "
                       "centre of button \"btn_Hidden\" is covered by \"Canvas/Cover\")"),
            std::string::npos)
      << r.err;
}

TEST_F(SimPressTest, ACoveredButtonIsNotPressed) {
  ::setenv("TAPFIELD_CONTENT", content.c_str(), 1);
  SimRun r = Sim("frames 1\npress btn_Hidden\n");
  ::unsetenv("TAPFIELD_CONTENT");
  EXPECT_EQ(r.status, 2);
  // The message gives the full path of the covering object, so a script's author can find it in
  // the scene.
  EXPECT_NE(r.err.find("line 2: the centre of button \"btn_Hidden\" is covered by \"Canvas/Cover\""), std::string::npos)
      << r.err;
}

}  // namespace
