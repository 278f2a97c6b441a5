// The command line of `tapfield play`, `sim`, `balance` and `save`: one table of options that drives the
// parser, each command's usage and --help and the README's table; the environment variables
// and the top-level help. Adding an option is one row in CommandLine.cpp and its setter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace apps {

enum Command : unsigned { kPlay = 1, kSim = 2, kBalance = 4, kSave = 8 };
inline constexpr Command kCommands[] = {kPlay, kSim, kBalance, kSave};
// "play", "sim", "balance" or "save".
const char* CommandName(Command command);

// What a simulated run starts from unless told otherwise, and its help says: the frame rate, the
// seed of the random source and the wall clock at frame 0, a fixed moment, so that a script
// prints the same every time.
inline constexpr int kSimFps = 60;
inline constexpr uint64_t kSimSeed = 1;
inline constexpr const char* kSimStartTime = "2026-03-01T09:00:00";

// The most a balance run plays, in game hours, and the fastest finger it plays with.
inline constexpr double kMostHours = 1000, kMostTapsPerSecond = 12;

// Every value the options of either command set; each command reads the fields of its own.
struct Arguments {
  std::filesystem::path dataDir;      // empty: the default data directory
  std::optional<uint64_t> seed;       // absent: the command's default
  std::filesystem::path logFile;      // empty: the command's default
  std::string remoteConfigUrl;        // empty: the URL of the ad settings
  std::filesystem::path deviceProps;  // empty: the build properties cannot be read
  std::string scene = "Game";         // play and sim: content/Scenes/<scene>.json
  // tapfield play
  int width = 540, height = 960;
  bool fullscreen = false;
  std::filesystem::path font;  // empty: TAPFIELD_FONT, else the default font
  int64_t frames = -1;         // negative: until the window closes
  // tapfield sim
  int fps = kSimFps;
  std::optional<std::string> startTime;  // local "YYYY-MM-DDTHH:MM:SS" or "now"; absent: the default
  bool hud = false, realtime = false;
  std::string script = "-";  // a file, or "-" for standard input
  // tapfield balance
  double hours = 8, tapsPerSecond = 5;
  std::string strategy = "payback";  // payback, cheapest or save
  bool strategyGiven = false;        // --strategy was on the command line
  bool compare = false;              // every strategy and the one-tap-a-second player in one run
  std::filesystem::path out = "balance";
  bool boosts = false;
  // tapfield save: the words that are not options (export|import FILE), in order
  std::vector<std::string> words;
};

struct Option {
  const char* name;      // "--data-dir"
  const char* value;     // as written in the usage ("DIR"), empty for a switch
  const char* needs;     // what a missing value is ("a directory"), for the error
  unsigned commands;     // the Commands it belongs to
  const char* help;      // one sentence, for the README and --help (which drops its `code` marks)
  // Takes the value (empty for a switch); returns what is wrong with it, or empty.
  std::string (*set)(Arguments& args, const std::string& value);
};

std::span<const Option> Options();

enum class ParseResult { Run, Help, Error };
// Reads the options of `command` from argv[first..]; on Error `message` says what is wrong
// (without the "tapfield play: " lead). Only `tapfield sim` (its script) and `tapfield save`
// (into `words`) take words that are not options.
ParseResult ParseArguments(Command command, int argc, char** argv, int first, Arguments& args, std::string& message);

// `lead` followed by the command's options in brackets, wrapped under the first one:
// "tapfield play [--data-dir DIR] ...".
std::string UsageText(Command command, const std::string& lead);
// The whole of `tapfield play --help` or of `tapfield sim --help` up to its options, included.
std::string OptionsHelp(Command command);
// The README's table of options, header included.
std::string OptionsMarkdown();

struct EnvironmentVariable {
  const char* name;
  const char* help;
};
std::span<const EnvironmentVariable> Environment();
// The text of `tapfield --help`.
std::string MainHelp();

// `text` wrapped at `width` columns after the start `line`, continued at `indent` spaces.
std::string Wrap(std::string_view text, std::string line, size_t indent, size_t width);

}  // namespace apps
