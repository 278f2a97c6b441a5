// scripts/setup against stand-ins for apt-get, dpkg-query and id on PATH: it installs what is
// missing, and waits for another install's package lock instead of failing at once.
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

class SetupScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tapfield-setup-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    // Root, with every package present but xdotool.
    Tool("id", "echo 0\n");
    Tool("dpkg-query", "case \"$*\" in *xdotool*) echo 'unknown ok not-installed';; *) echo 'install ok installed';; esac\n");
    // The locales the stand-in localedef generated, with the comma locale already there.
    std::ofstream(dir / "locales") << "C\nC.utf8\nPOSIX\nde_DE.utf8\n";
    Tool("locale", "[ \"$1\" = -a ] && cat " + (dir / "locales").string() + "\n");
    Tool("localedef", "echo \"localedef $*\" >> " + (dir / "calls").string() + "\n" +
                          "[ \"$5\" = de_DE.UTF-8 ] && echo de_DE.utf8 >> " + (dir / "locales").string() + "\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Tool(const std::string& name, const std::string& body) {
    fs::path p = dir / "bin" / name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all);
  }

  // apt-get that records its calls and answers `locked` first calls with apt's lock error
  // (-1: every call), then succeeds; `other` makes every call fail another way. `firstTakes`
  // seconds pass before the first answer, as on a loaded machine.
  void AptGet(int locked, bool other = false, const std::string& firstTakes = "0") {
    Tool("apt-get", "echo \"$*\" >> " + (dir / "calls").string() + "\n" +
                        "n=$(wc -l < " + (dir / "calls").string() + ")\n" +
                        "if [ \"$n\" -eq 1 ]; then sleep " + firstTakes + "; fi\n" +
                        (other ? "echo 'E: Unable to locate package xdotool' >&2; exit 100\n" : "") +
                        "if [ " + std::to_string(locked) + " -lt 0 ] || [ \"$n\" -le " + std::to_string(locked) + " ]; then\n"
                        "  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)' >&2\n"
                        "  echo 'E: Unable to lock directory /var/lib/apt/lists/' >&2\n"
                        "  exit 100\n"
                        "fi\n");
  }

  int Run(const std::string& wait, const std::string& args = "") {
    std::string cmd = "PATH=" + (dir / "bin").string() + ":$PATH TAPFIELD_SETUP_LOCK_WAIT=" + wait +
                      " TAPFIELD_SETUP_LOCK_POLL=0.05 bash " + TAPFIELD_SOURCE_DIR "/scripts/setup " + args + " >" +
                      (dir / "out").string() + " 2>" + (dir / "err").string();
    int raw = std::system(cmd.c_str());
    err = Slurp(dir / "err");
    calls = Slurp(dir / "calls");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
  std::string err, calls;
};

TEST_F(SetupScriptTest, WaitsForAnotherInstallsLockThenInstalls) {
  AptGet(3);
  EXPECT_EQ(Run("30"), 0) << err;
  EXPECT_EQ(calls, "update -qq\nupdate -qq\nupdate -qq\nupdate -qq\ninstall -y -qq xdotool\n");
  // One line says why it waits, whom for and how long at most.
  EXPECT_EQ(err,
            "setup: another package install holds the apt/dpkg lock (held by process 4242 (apt-get)); waiting for it, up "
            "to 30 s\n");
}

TEST_F(SetupScriptTest, GivesUpOnALockHeldPastTheBoundAndFailsAtOnceOtherwise) {
  // The lock is never let go, and the first answer alone takes longer than the bound: the wait
  // is still announced and tried again before it is given up, however slow the machine.
  AptGet(-1, false, "1.2");
  EXPECT_EQ(Run("1"), 1);
  EXPECT_NE(err.find("waiting for it, up to 1 s\n"), std::string::npos) << err;
  EXPECT_NE(err.find("setup: the package lock is still held after 1 s;"), std::string::npos) << err;
  EXPECT_EQ(calls.rfind("update -qq\nupdate -qq\n", 0), 0u) << calls;
  EXPECT_EQ(calls.find("install"), std::string::npos);

  fs::remove(dir / "calls");
  AptGet(0, true);
  EXPECT_EQ(Run("30"), 100);
  EXPECT_EQ(calls, "update -qq\n");
  EXPECT_EQ(err, "E: Unable to locate package xdotool\n");
}

TEST_F(SetupScriptTest, Arm64AddsTheArchitectureOnceAndInstallsItsPackagesWithoutRecommends) {
  AptGet(0);
  // dpkg that knows no foreign architecture until one is added.
  Tool("dpkg", "arch=" + (dir / "arch").string() + "\n" +
                   "case \"$1\" in\n"
                   "  --print-foreign-architectures) cat \"$arch\" 2>/dev/null;;\n"
                   "  --add-architecture) echo \"$2\" >> \"$arch\"; echo \"dpkg $*\" >> " + (dir / "calls").string() + ";;\n"
                   "esac\n");
  Tool("dpkg-query", "case \"$*\" in *xdotool*|*:arm64*) echo 'unknown ok not-installed';; *) echo 'install ok installed';; esac\n");
  ASSERT_EQ(Run("30", "--arm64"), 0) << err;
  EXPECT_EQ(calls,
            "dpkg --add-architecture arm64\nupdate -qq\ninstall -y -qq xdotool\n"
            "install -y -qq --no-install-recommends libgtest-dev:arm64 libgmock-dev:arm64 libsqlite3-dev:arm64 "
            "zlib1g-dev:arm64 libcurl4-openssl-dev:arm64 libcpp-httplib-dev:arm64 libsdl2-dev:arm64 "
            "libx11-dev:arm64 libcairo2-dev:arm64\n");

  // Run again with the architecture known: it is not added twice.
  fs::remove(dir / "calls");
  ASSERT_EQ(Run("30", "--arm64"), 0) << err;
  EXPECT_EQ(calls.find("dpkg"), std::string::npos) << calls;

  EXPECT_EQ(Run("30", "--arm"), 2);
  EXPECT_EQ(err, "setup: unknown option '--arm' (known: --arm64, --web)\n");
}

TEST_F(SetupScriptTest, GeneratesTheCommaLocaleOnceWhenItIsMissing) {
  std::ofstream(dir / "locales") << "C\nC.utf8\nPOSIX\n";
  Tool("dpkg-query", "echo 'install ok installed'\n");
  AptGet(0);
  ASSERT_EQ(Run("30"), 0) << err;
  // Nothing to install: only the locale is made, and no package list is fetched for it.
  EXPECT_EQ(calls, "localedef -i de_DE -f UTF-8 de_DE.UTF-8\n");

  fs::remove(dir / "calls");
  ASSERT_EQ(Run("30"), 0) << err;
  EXPECT_EQ(calls, "");
}

}  // namespace
