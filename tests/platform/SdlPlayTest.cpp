// tapfield play through the binary, on SDL's dummy video and audio drivers: it runs the asked
// frames and stores progress, ends cleanly on SIGINT and SIGTERM, and refuses clearly without a
// display or with bad options.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "apps/BinaryFixture.h"
#include "platform/SqlitePreferenceStore.h"

namespace fs = std::filesystem;

namespace {

class SdlPlayTest : public tapfield_test::BinaryTest {
 protected:
  // Runs `tapfield play ARGS` with `env` before it; returns the exit status.
  int Play(const std::string& env, const std::string& args) {
    std::string cmd = env + " " + tapfield_test::TapfieldCommand() + " play --data-dir " + (dir / "data").string() + " " + args + " >" +
                      (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
    int raw = std::system(cmd.c_str());
    err = Slurp(dir / "err.txt");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  const std::string dummy = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
  std::string err;
};

TEST_F(SdlPlayTest, RunsTheAskedFramesAndStoresProgress) {
  // 140 frames at 60 a second: past the first once-a-second score tick at 2 s.
  ASSERT_EQ(Play(dummy, "--frames 140 --window 270x480 --log " + (dir / "log.txt").string()), 0) << err;
  EXPECT_EQ(err, "");
  std::string log = Slurp(dir / "log.txt");
  EXPECT_NE(log.find("first frame after"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  std::string error;
  auto store = platform::SqlitePreferenceStore::Open(dir / "data", &error);
  ASSERT_TRUE(store) << error << " (the game must have let go of it)";
  EXPECT_TRUE(store->HasKey("ZPTScore"));
}

TEST_F(SdlPlayTest, SigintAndSigtermEndTheGameCleanly) {
  for (int sig : {SIGINT, SIGTERM}) {
    fs::path log = dir / ("log-" + std::to_string(sig) + ".txt");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::string data = (dir / "data").string(), logArg = log.string();
      tapfield_test::ExecTapfield({"play", "--data-dir", data, "--log", logArg});
      ::_exit(127);
    }
    struct KillOnFailure {
      pid_t pid;
      bool done = false;
      ~KillOnFailure() {
        if (!done) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, nullptr, 0);
        }
      }
    } guard{pid};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Slurp(log).find("first frame") == std::string::npos && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(Slurp(log).find("first frame"), std::string::npos) << "the game did not start";
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    guard.done = true;
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed it instead of ending it";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << sig;
  }
}

// ALSA without a device it can open (an empty configuration has none): the game's one warning
// is all that standard error shows.
TEST_F(SdlPlayTest, WithoutASoundDeviceItSaysSoInOneLine) {
  std::ofstream(dir / "alsa.conf") << "";
  ASSERT_EQ(Play("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + (dir / "alsa.conf").string(), "--frames 3"),
            0)
      << err;
  if (err.find("not available") != std::string::npos) GTEST_SKIP() << "SDL has no ALSA driver here: " << err;
  EXPECT_NE(err.find("WARN tapfield play: no sound: "), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(SdlPlayTest, RefusesWithoutADisplayAndOnBadOptionsInOneClearLine) {
  EXPECT_EQ(Play("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", ""), 1);
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(fs::exists(dir / "data")) << "nothing is created when the game cannot show";
  // A display that is named but not there, in a session without a runtime directory: no
  // display library adds lines of its own.
  EXPECT_EQ(Play("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:4057", ""), 1);
  EXPECT_NE(err.find("the one DISPLAY or WAYLAND_DISPLAY names cannot be reached"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"--window 10x10", "--window takes WIDTHxHEIGHT"},
      {"--window big", "--window takes WIDTHxHEIGHT"},
      {"--frames 0", "--frames takes a whole number 1 or more"},
      {"--seed -3", "--seed takes a whole number"},
      {"--frames", "--frames needs a number"},
      {"--colour blue", "unknown option --colour"},
      {"--scene ../Scenes/Game", "--scene takes the name of a scene"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Play(dummy, c.args), 2) << c.args;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
  }
  EXPECT_EQ(Play(dummy, "--scene Nope --frames 1"), 1);
  EXPECT_NE(err.find("Scenes/Nope.json"), std::string::npos) << err;
  EXPECT_EQ(Play(dummy, "--font /nonexistent/font.ttf --frames 1"), 1);
  EXPECT_NE(err.find("/nonexistent/font.ttf"), std::string::npos) << err;
}

}  // namespace
