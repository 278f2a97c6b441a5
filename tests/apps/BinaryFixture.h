// Running the tapfield binary from a test: a fresh directory per test, and the simulator run on
// a script with its dumps, standard error and log collected.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TapfieldBinary.h"

namespace tapfield_test {

struct SimRun {
  int status = -1;
  std::vector<nlohmann::json> dumps;
  std::string out, err, log;
  // How many times the log holds `line`.
  int Count(const std::string& line) const {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
};

class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          (std::string("tapfield-") + info->test_suite_name() + "-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // `tapfield sim` on `script`, with the store in dir/`data` and the wall clock at a fixed start.
  SimRun Sim(const std::string& script, const std::string& extra = "", const std::string& data = "data") {
    std::ofstream(dir / "script.sim") << script;
    std::string cmd = TapfieldCommand() + " sim --data-dir " + (dir / data).string() + " --log " +
                      (dir / "log.txt").string() + " --start-time 2026-03-01T09:00:00 " + extra + " " +
                      (dir / "script.sim").string() + " >" + (dir / "out.txt").string() + " 2>" +
                      (dir / "err.txt").string();
    SimRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "out.txt");
    r.err = Slurp(dir / "err.txt");
    r.log = Slurp(dir / "log.txt");
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] == '{') r.dumps.push_back(nlohmann::json::parse(line));
    return r;
  }

  std::filesystem::path dir;
};

}  // namespace tapfield_test
