// The one option table of `tapfield play` and `tapfield sim`: what each command takes and
// refuses, and that the binary prints the help texts the table makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/BinaryFixture.h"
#include "apps/CommandLine.h"
#include "apps/sim/Simulator.h"

namespace {

using apps::Arguments;
using apps::ParseResult;

// What one parse left behind: the outcome, the message that explains an Error, and the arguments,
// which the tests read after a Run outcome.
struct Parsed {
  ParseResult result;
  std::string message;
  Arguments args;
};

// Builds an argv as main would get it and parses from index 2, past the program and the command:
// {"--frames", "0"} becomes an argv of 4. `words` is taken by value because argv needs writable
// characters, and its strings stay alive until the parse returns. The two const_casts hold as long
// as the parser doesn't write to those entries.
Parsed Parse(apps::Command command, std::vector<std::string> words) {
  std::vector<char*> argv = {const_cast<char*>("tapfield"), const_cast<char*>(apps::CommandName(command))};
  for (std::string& w : words) argv.push_back(w.data());
  Parsed p;
  p.result = apps::ParseArguments(command, static_cast<int>(argv.size()), argv.data(), 2, p.args, p.message);
  return p;
}

// An option that belongs to the other command gets a message of its own, different from the one
// for an unknown option, so the user learns where it works.
TEST(CommandLineTest, EachCommandTakesItsOptionsAndRefusesTheRestClearly) {
  using apps::kPlay;
  using apps::kSim;
  // The last row puts --help before a `--frames 0` that the first row shows to be an error, and
  // expects Help: parsing ends at --help and the words after it are not judged.
  struct Case {
    apps::Command command;
    std::vector<std::string> words;
    ParseResult result;
    const char* says;  // part of the message on Error
  } cases[] = {
      {kPlay, {"--frames", "0"}, ParseResult::Error, "--frames takes a whole number 1 or more; got \"0\""},
      {kPlay, {"--frames"}, ParseResult::Error, "--frames needs a number"},
      {kSim, {"--data-dir"}, ParseResult::Error, "--data-dir needs a directory"},
      {kPlay, {"--window", "100000x200000"}, ParseResult::Error, "at most 16384x16384"},
      {kPlay, {"--window", "540x960x2"}, ParseResult::Error, "--window takes WIDTHxHEIGHT"},
      {kSim, {"--fps", "0"}, ParseResult::Error, "--fps takes a whole number from 1 to 1000, not \"0\""},
      {kPlay, {"--fps", "30"}, ParseResult::Error, "--fps is an option of tapfield sim, not of tapfield play"},
      {kSim, {"--window", "540x960"}, ParseResult::Error, "--window is an option of tapfield play, not of tapfield sim"},
      {kSim, {"--scene", "../Game"}, ParseResult::Error, "--scene takes the name of a scene in content/Scenes"},
      {kPlay, {"--colour", "blue"}, ParseResult::Error, "unknown option --colour (tapfield play --help lists them)"},
      {kPlay, {"game.sim"}, ParseResult::Error, "unknown option game.sim"},
      {kSim, {"--frames", "3"}, ParseResult::Error, "--frames is an option of tapfield play"},
      {kSim, {"--bogus"}, ParseResult::Error, "unknown option --bogus (tapfield sim --help lists them)"},
      {kPlay, {"--seed", "1", "--help", "--frames", "0"}, ParseResult::Help, ""},
  };
  for (const Case& c : cases) {
    // The first word labels a failure, so each row needs at least one.
    Parsed p = Parse(c.command, c.words);
    EXPECT_EQ(p.result, c.result) << c.words[0];
    EXPECT_NE(p.message.find(c.says), std::string::npos) << c.words[0] << ": " << p.message;
  }
  // The options both commands have are one row and read the same in both.
  for (apps::Command command : {kPlay, kSim}) {
    // The seed is 2^64 - 1, the largest value 64 bits hold, so a parser that goes through a signed
    // or floating-point type would fail here.
    Parsed ok = Parse(command, {"--data-dir", "/d", "--seed", "18446744073709551615", "--remote-config",
                                "file:///r.json", "--device-props", "p.txt", "--log", "l.txt", "--scene", "Gallery"});
    ASSERT_EQ(ok.result, ParseResult::Run) << ok.message;
    EXPECT_EQ(ok.args.dataDir, "/d");
    EXPECT_EQ(ok.args.seed, 18446744073709551615ull);
    EXPECT_EQ(ok.args.remoteConfigUrl, "file:///r.json");
    EXPECT_EQ(ok.args.deviceProps, "p.txt");
    EXPECT_EQ(ok.args.logFile, "l.txt");
    EXPECT_EQ(ok.args.scene, "Gallery");
    // Below the range, one past its top (2^64), and a number with a tail: "12x" must be refused
    // whole and not read as 12.
    for (const char* bad : {"-1", "18446744073709551616", "12x"}) {
      Parsed p = Parse(command, {"--seed", bad});
      EXPECT_EQ(p.message, "--seed takes a whole number from 0 to 18446744073709551615, not \"" + std::string(bad) + "\"");
    }
    EXPECT_NE(Parse(command, {"--remote-config", "ftp://x"}).message.find("--remote-config takes an http://"),
              std::string::npos);
  }
  // The script stands between two flags, so --hud must not take it as a value and --realtime must
  // still be seen after it.
  Parsed script = Parse(kSim, {"--hud", "run.sim", "--realtime"});
  ASSERT_EQ(script.result, ParseResult::Run) << script.message;
  EXPECT_EQ(script.args.script, "run.sim");
  EXPECT_TRUE(script.args.hud && script.args.realtime);
  // A lone dash is accepted as the script, although it begins like an option.
  EXPECT_EQ(Parse(kSim, {"-"}).args.script, "-");
}

class CommandLineBinaryTest : public tapfield_test::BinaryTest {
 protected:
  // Runs the binary through the shell and returns all it printed. Standard error goes to the same
  // file, so a stray warning would break the comparison with the help text. A failed exit status
  // is reported but doesn't stop the test.
  std::string Output(const std::string& args) {
    std::string cmd = tapfield_test::TapfieldCommand() + " " + args + " >" + (dir / "out.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << args;
    return Slurp(dir / "out.txt");
  }
};

// The expected texts are made in this process and compared whole with what the binary prints, so
// the test and the binary must be built from the same tables.
TEST_F(CommandLineBinaryTest, TheBinaryPrintsTheHelpTheTablesMake) {
  EXPECT_EQ(Output("--help"), apps::MainHelp());
  // Looks at the content itself: the comparison above would also pass if both sides had lost this
  // name.
  EXPECT_NE(apps::MainHelp().find("TAPFIELD_FONT"), std::string::npos);
  EXPECT_EQ(Output("play --help"), apps::OptionsHelp(apps::kPlay));
  EXPECT_EQ(Output("sim --help"), sim::HelpText());
  EXPECT_EQ(Output("balance --help"), apps::OptionsHelp(apps::kBalance));
  EXPECT_EQ(Output("save --help"), apps::OptionsHelp(apps::kSave));
}

}  // namespace
