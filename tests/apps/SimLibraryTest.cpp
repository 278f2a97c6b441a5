// The simulator as a library, run in-process: the command and option tables behind parsing,
// --help and the README, and whole runs with their streams captured.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "apps/CommandLine.h"
#include "apps/sim/Commands.h"
#include "apps/sim/Dump.h"
#include "apps/sim/Simulator.h"

namespace fs = std::filesystem;

namespace {

// Calls the simulator's library entry point inside the test process. The fixture's Run() fills the
// options, feeds the script from a string, captures both output streams in memory and parses each
// output line that opens with a brace as a dump. Each test has a directory of its own, and all
// runs within one test share it. The bound tests put a good command before the bad line and a dump
// after it, so the line number in the message and the absent dump together show where the run
// stopped.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A stream in memory that a FILE* writes to.
struct MemoryStream {
  char* data = nullptr;
  size_t size = 0;
  // Declared after data and size because members are initialised in that order and the stream
  // keeps the addresses of both. For the same reason an object must stay where it was built.
  FILE* file = open_memstream(&data, &size);
  // Closing comes first, since it may still write to the buffer; the buffer belongs to the caller
  // once the stream is gone, so it is freed here.
  ~MemoryStream() {
    if (file) std::fclose(file);
    std::free(data);
  }
  std::string Text() {
    // data and size are up to date only after a flush or a close.
    std::fflush(file);
    return std::string(data, size);
  }
};

// status is what sim::Run returns, and dumps holds the JSON lines of out in script order.
struct Result {
  int status;
  std::string out, err, log;
  std::vector<nlohmann::json> dumps;
};

class SimLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at once apart, and the test name does so within
    // one process. A directory left under the same name is cleared first.
    dir = fs::temp_directory_path() / ("tapfield-simlib-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The out and err of the given streams are overwritten, so a caller sets only the progress
  // fields. The fixed start time makes runs repeatable.
  Result Run(const std::string& script, sim::Streams streams = {}, const std::string& startTime = "2026-03-01T09:00:00") {
    sim::Options o;
    o.dataDir = dir / "data";
    o.logFile = dir / "log.txt";
    o.startTime = startTime;
    MemoryStream out, err;
    std::istringstream in(script);
    Result r;
    streams.out = out.file;
    streams.err = err.file;
    r.status = sim::Run(o, in, streams);
    r.out = out.Text();
    r.err = err.Text();
    r.log = Slurp(dir / "log.txt");
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] == '{') r.dumps.push_back(nlohmann::json::parse(line));
    return r;
  }

  fs::path dir;
};

TEST_F(SimLibraryTest, TheCommandAndOptionTablesDriveHelpAndTheReadme) {
  std::string readme = Slurp(fs::path(TAPFIELD_SOURCE_DIR) / "README.md");
  std::string table = sim::CommandsMarkdown();
  EXPECT_NE(readme.find(table), std::string::npos) << "README.md should hold this table of commands:\n" << table;
  std::string options = apps::OptionsMarkdown();
  EXPECT_NE(readme.find(options), std::string::npos) << "README.md should hold this table of options:\n" << options;
  for (apps::Command c : apps::kCommands) {
    std::string usage = apps::UsageText(c, std::string("tapfield ") + apps::CommandName(c));
    EXPECT_NE(readme.find(usage), std::string::npos) << "README.md should show the usage:\n" << usage;
    std::string help = apps::OptionsHelp(c);
    for (const apps::Option& o : apps::Options()) {
      const auto options = apps::Options();
      const bool belongs = std::any_of(options.begin(), options.end(), [&](const apps::Option& other) {
        return std::string_view(other.name) == o.name && (other.commands & c);
      });
      EXPECT_EQ(help.find(std::string("  ") + o.name) != std::string::npos, belongs) << apps::CommandName(c) << " " << o.name;
    }
  }
  // The help fits a terminal of 100 columns: long synopses stand on their own line, the texts wrap.
  std::istringstream helpLines(sim::HelpText() + apps::OptionsHelp(apps::kSim));
  for (std::string line; std::getline(helpLines, line);) EXPECT_LE(line.size(), 100u) << line;
  // Every variable the program reads is one that `tapfield --help` lists and the README names.
  std::string mainHelp = apps::MainHelp();
  std::vector<std::string> listed;
  for (const apps::EnvironmentVariable& e : apps::Environment()) {
    listed.push_back(e.name);
    EXPECT_NE(mainHelp.find(std::string("  ") + e.name + " "), std::string::npos) << e.name;
    EXPECT_NE(readme.find(std::string("`") + e.name + "`"), std::string::npos) << e.name << " is not in README.md";
  }
  const std::regex read(R"re(getenv\("(TAPFIELD_[A-Z_]+)"\))re");
  for (const char* layer : {"engine", "kav", "gallery", "game", "ads", "platform", "apps"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAPFIELD_SOURCE_DIR) / layer)) {
      const std::string source = Slurp(entry.path());
      for (std::sregex_iterator m(source.begin(), source.end(), read), end; m != end; ++m)
        EXPECT_NE(std::find(listed.begin(), listed.end(), (*m)[1].str()), listed.end())
            << entry.path() << " reads " << (*m)[1] << ", which tapfield --help does not list";
    }
  std::string dump = "A dump holds " + sim::DumpFieldsText() + ".";
  std::string flat = readme;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  EXPECT_NE(flat.find(dump), std::string::npos) << "README.md should say:\n" << dump;
  std::string help = sim::HelpText();
  for (const sim::Command& c : sim::Commands()) EXPECT_NE(help.find(std::string("  ") + c.name), std::string::npos) << c.name;
  for (const sim::DumpField& f : sim::DumpFields()) EXPECT_NE(help.find(f.name), std::string::npos) << f.name;
}

TEST_F(SimLibraryTest, RunsAScriptInProcess) {
  Result r = Run("wait 5.1\ntap\ndump\nwait 1\ndump\n");  // past the loading screen
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0]["score"], 3);
  // 5.1 s at 60 fps is 306 frames and the tap takes one more; the wait of 1 s then adds 60, which
  // gives 367.
  EXPECT_EQ(r.dumps[0]["frame"], 307);
  EXPECT_EQ(r.dumps[1]["frame"], 367);
  // The fields of pieces the game scene does not place are left out of its dump.
  for (const sim::DumpField& f : sim::DumpFields()) EXPECT_EQ(r.dumps[0].contains(f.name), !f.whenPlaced) << f.name;
  EXPECT_NE(r.log.find("INFO UpdateScoreOnClick: 3 spc: 1 xClaim: 3"), std::string::npos) << r.log;

  // The table checks the number of words before the handler runs.
  r = Run("frames 1\ndump\nwait\ndump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.err, "line 3: usage: wait S\n");
}

TEST_F(SimLibraryTest, WaitsAndFrameCountsThatCannotEndInReasonAreLineErrors) {
  struct Case {
    const char* lines;
    const char* error;
  };
  // The bound is 10 x 365.25 x 86400 = 315576000 s of game time, or 18934560000 frames at 60 fps.
  // Time scale 100 divides that by 100, to 189345600. At scale 1e-9, a wait of 1 s would need 1e9
  // s worth of frames.
  const Case cases[] = {
      {"wait 1e308", "line 2: wait 1e308 is beyond the bound of ten years (315576000 s) of game time"},
      {"wait 315576001", "line 2: wait 315576001 is beyond the bound of ten years (315576000 s) of game time"},
      {"frames 9223372036854775807",
       "line 2: frames 9223372036854775807 is beyond the bound of ten years (315576000 s): at 60 fps and time scale 1 that is "
       "18934560000 frames"},
      {"timescale 100\nframes 200000000",
       "line 3: frames 200000000 is beyond the bound of ten years (315576000 s): at 60 fps and time scale 100 that is "
       "189345600 frames"},
      {"timescale 0.000000001\nwait 1",
       "line 3: wait 1 at time scale 1e-09 would run frames for more than the bound of ten years (315576000 s)"},
      {"timescale 0\nwait 1", "line 3: wait cannot end while the time scale is 0"},
  };
  for (const Case& c : cases) {
    Result r = Run(std::string("frames 1\n") + c.lines + "\ndump\n");
    EXPECT_EQ(r.status, 2) << c.lines;
    EXPECT_TRUE(r.dumps.empty()) << c.lines;
    // rfind from position 0 tests for a prefix, so the message may go on after the expected text.
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << c.lines << "\n" << r.err;
  }
  // Within the bounds, and a wait of 0 at time scale 0, run as before.
  Result r = Run("timescale 0\nwait 0\nframes 3\ntimescale 100\nwait 10\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Three frames at scale 0, then six: at scale 100 a frame advances 100/60 s, and 10 s takes six
  // of those. The wait of 0 adds none.
  EXPECT_EQ(r.dumps[0]["frame"], 9);
}

// The wall clock counts 64-bit nanoseconds; whatever the script does, it stays within the whole
// years that holds, and a start time, a jump or a paused wait that would leave them is refused.
TEST_F(SimLibraryTest, TheWallClockStaysWithinTheYearsItHolds) {
  auto repeat = [](const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\n";
    return s;
  };
  // Signed 64-bit nanoseconds around 1970 reach from September 1677 to April 2262, which leaves
  // 1678 and 2261 as the outermost whole years.
  const std::string range = "from 1678-01-01T00:00:00 to 2261-12-31T23:59:59";
  struct Case {
    const char* start;
    std::string lines;
    std::string error;  // empty: the run ends well
  };
  const Case cases[] = {
      {"9999-12-31T00:00:00", "", "tapfield sim: --start-time takes a local YYYY-MM-DDTHH:MM:SS " + range},
      {"0001-01-01T00:00:00", "", "tapfield sim: --start-time takes a local YYYY-MM-DDTHH:MM:SS " + range},
      {"2026-03-01T09:00:00", "clock +-1e300\n", "line 2: bad clock jump \"+-1e300\" (+S or -S, seconds)"},
      {"2026-03-01T09:00:00", "clock --5\n", "line 2: bad clock jump \"--5\""},
      {"2026-03-01T09:00:00", "clock +315576001\n", "line 2: clock +315576001 is beyond the bound of ten years (315576000 s)"},
      // Each jump is within its bound; together they pass the clock's last year.
      {"2026-03-01T09:00:00", repeat("clock +315576000", 24),
       "line 25: clock +315576000 would move the wall clock past 2261-12-31T23:59:59, the latest local time it holds"},
      {"2026-03-01T09:00:00", repeat("clock -315576000", 35),
       "line 36: clock -315576000 would move the wall clock before 1678-01-01T00:00:00, the earliest local time it holds"},
      {"2026-03-01T09:00:00", "app pause\n" + repeat("wait 315576000", 24),
       "line 26: wait 315576000 would move the wall clock past 2261-12-31T23:59:59"},
      {"2261-12-31T23:59:00", "frames 3601\n", "line 2: frames 3601 would move the wall clock past 2261-12-31T23:59:59"},
      {"2261-12-31T23:00:00", "clock +3500\nwait 10\napp pause\nwait 80\n", ""},
      {"1678-01-01T00:00:00", "clock -0\nclock +1\nclock -1\n", ""},
      {"1678-01-01T00:00:00", "clock -1\n", "line 2: clock -1 would move the wall clock before 1678-01-01T00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "\n" + c.lines.substr(0, 80));
    Result r = Run("frames 1\n" + c.lines + "dump\n", {}, c.start);
    if (c.error.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.dumps.size(), 1u);
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.dumps.empty());
      EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    }
  }
}

// A write that fails (a full disk) fails the run, naming the stream, however the script went.
TEST_F(SimLibraryTest, AFullDiskUnderTheDumpsOrTheLogIsAnErrorNamingIt) {
  struct Case {
    bool dumpsToFull;
    fs::path log;
    const char* says;
  } cases[] = {
      {true, dir / "log.txt", "line 2: cannot write the dump to its stream: No space left on device"},
      {false, "/dev/full", "tapfield sim: cannot write the log file \"/dev/full\": No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    sim::Options o;
    o.dataDir = dir / "data";
    o.logFile = c.log;
    o.startTime = "2026-03-01T09:00:00";
    MemoryStream out, err;
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    sim::Streams streams;
    streams.out = c.dumpsToFull ? full : out.file;
    streams.err = err.file;
    std::istringstream in("frames 1\ndump\n");
    EXPECT_EQ(sim::Run(o, in, streams), 2);
    std::fclose(full);
    EXPECT_NE(err.Text().find(c.says), std::string::npos) << err.Text();
  }
}

// A script line is read up to a bound, so a script that never ends a line cannot take all memory.
TEST_F(SimLibraryTest, AnEndlessLineIsALineError) {
  // 2 << 20 is 2097152 bytes, twice the bound.
  Result r = Run("frames 1\ndump\n" + std::string(2 << 20, 'x') + "\ndump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.err, "line 3: a line longer than 1048576 bytes (1 MiB); a command fits on a short line\n");
}

TEST_F(SimLibraryTest, ALongWaitShowsItsProgressOnlyWhenAsked) {
  sim::Streams streams;
  streams.progress = true;
  streams.progressAfter = 0;  // show from the start rather than after two seconds
  Result r = Run("wait 30\nframes 600\n", streams);
  ASSERT_EQ(r.status, 0) << r.err;
  // The carriage return lets each update overwrite the one before; only the final "done" ends the
  // line.
  EXPECT_NE(r.err.find("\rwait 30: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\rwait 30: done\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\rframes 600: done\n"), std::string::npos) << r.err;
  // Not a terminal (the default): nothing.
  r = Run("wait 30\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
