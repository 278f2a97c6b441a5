// The ./tapfield launcher, copied into a checkout of stand-ins: it runs the build's binary with the
// arguments as given, keeps the build's output off standard output, and reports a failed build
// instead of running a stale binary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name gives each test its own tree, even when tests run in parallel
    // processes. A tree left by an earlier process with the same id is cleared before use.
    root = fs::temp_directory_path() / ("tapfield-launcher-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "build" / "release" / "apps");
    fs::create_directories(root / "bin");
    fs::copy_file(fs::path(TAPFIELD_SOURCE_DIR) / "tapfield", root / "tapfield");
    std::ofstream(root / "build" / "release" / "build.ninja") << "\n";
    // One line per argument, so an argument split at its space would show as two lines.
    Tool(root / "build" / "release" / "apps" / "tapfield", "for a in \"$@\"; do echo \"arg: $a\"; done\n");
  }
  void TearDown() override { fs::remove_all(root); }

  // The temporary stream closes at the end of its statement, so the script is complete before it
  // is made executable and run.
  static void Tool(const fs::path& p, const std::string& body) {
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all);
  }

  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the launcher from another directory, with the stand-ins first on PATH.
  int Run(const std::string& env, const std::string& args) {
    // `env` lands before the command as shell assignments, and the shell parses `args`, so callers
    // quote arguments that hold spaces.
    std::string cmd = "cd / && PATH=" + (root / "bin").string() + ":$PATH " + env + " " + (root / "tapfield").string() +
                      " " + args + " >" + (root / "out").string() + " 2>" + (root / "err").string();
    int raw = std::system(cmd.c_str());
    out = Slurp(root / "out");
    err = Slurp(root / "err");
    // `std::system` returns a wait status, not an exit code: exit 1 typically arrives as 256 and
    // is unpacked to 1. Anything but a normal exit gives -1.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path root;
  std::string out, err;
};

TEST_F(LauncherTest, BuildsQuietlyThenRunsTheBinaryWithTheArgumentsAsGiven) {
  Tool(root / "bin" / "cmake", "echo \"cmake $*\" >> " + (root / "calls").string() + "\necho '[1/1] Linking'\n");
  ASSERT_EQ(Run("", "sim 'a script.sim' --hud"), 0) << err;
  EXPECT_EQ(out, "arg: sim\narg: a script.sim\narg: --hud\n");
  EXPECT_EQ(err, "");
  EXPECT_EQ(Slurp(root / "calls"), "cmake --build --preset release\n");

  fs::remove(root / "calls");
  ASSERT_EQ(Run("TAPFIELD_NO_BUILD=1", "--help"), 0) << err;
  EXPECT_EQ(out, "arg: --help\n");
  EXPECT_FALSE(fs::exists(root / "calls"));
}

TEST_F(LauncherTest, AFailedBuildIsShownAndNothingRuns) {
  // The compiler message goes to cmake's standard output but is expected in `err`. Had the binary
  // run, `out` would hold "arg: play".
  Tool(root / "bin" / "cmake", "echo 'Game.cpp:1: error: expected ;'\nexit 1\n");
  EXPECT_EQ(Run("", "play"), 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("Game.cpp:1: error: expected ;\n"), std::string::npos) << err;
  EXPECT_NE(err.find("tapfield: the build failed"), std::string::npos) << err;
}

}  // namespace
