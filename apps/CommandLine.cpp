// The options of both commands: the table first, then the setters, the parser and the texts
// made from the table.
#include "apps/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace apps {
namespace {

// Fills an Arguments from argv by way of one table: ParseArguments looks up each option by name
// and command bit, takes the next word if the row names a value, and hands it to the row's setter,
// which stores it or returns an error text. The usage, the help and the README table are generated
// from the same rows, so they list what the parser accepts. The setters are declared ahead of the
// table because its rows hold their addresses. Tables with computed texts are initialised top to
// bottom before main, so the defaults they quote must stay defined above them.
std::string DataDir(Arguments& a, const std::string& v);
std::string Scene(Arguments& a, const std::string& v);
std::string Window(Arguments& a, const std::string& v);
std::string Fullscreen(Arguments& a, const std::string& v);
std::string Fps(Arguments& a, const std::string& v);
std::string Seed(Arguments& a, const std::string& v);
std::string StartTime(Arguments& a, const std::string& v);
std::string LogFile(Arguments& a, const std::string& v);
std::string Hud(Arguments& a, const std::string& v);
std::string Realtime(Arguments& a, const std::string& v);
std::string RemoteConfig(Arguments& a, const std::string& v);
std::string DeviceProps(Arguments& a, const std::string& v);
std::string Font(Arguments& a, const std::string& v);
std::string Frames(Arguments& a, const std::string& v);
std::string Hours(Arguments& a, const std::string& v);
std::string TapsPerSecond(Arguments& a, const std::string& v);
std::string Strategy(Arguments& a, const std::string& v);
std::string Out(Arguments& a, const std::string& v);
std::string Boosts(Arguments& a, const std::string& v);
std::string Compare(Arguments& a, const std::string& v);

// Play and sim only, 1 | 2 = 3; a row for balance or save has to name that command's bit itself.
constexpr unsigned kBoth = kPlay | kSim;

// The defaults the help states are the parsers' own, read from a fresh Arguments.
const Arguments kDefaults;
// Shared by the --fps help, its check and its error text, so the three cannot disagree.
constexpr int kMostFps = 1000;
// Prints a number without padding zeros: 1000 becomes "1000.000000", then "1000.", then "1000",
// while 0.5 ends as "0.5". The decimal point stops the first erase from eating zeros of the whole
// part.
std::string Number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}
// A help text built from the defaults, kept for the run.
const char* Kept(std::string text) {
  // A deque, because adding at its end leaves the existing strings where they are, and the tables
  // hold pointers into them. A vector would move the strings as it grew and leave those pointers
  // dangling. Being local to the function, it is constructed by the first call, while the tables
  // are still being initialised.
  static std::deque<std::string> kept;
  return kept.emplace_back(std::move(text)).c_str();
}

// An option whose meaning differs between the commands has a row for each.
const Option kOptions[] = {
    {"--data-dir", "DIR", "a directory", kPlay | kSave,
     "where the preference store lives (default `$XDG_DATA_HOME/tapfield`, else `~/.local/share/tapfield`)", DataDir},
    {"--data-dir", "DIR", "a directory", kSim,
     "where the preference store lives (default: a fresh scratch directory, removed when the run ends; name the "
     "game's own, `~/.local/share/tapfield`, to run on the player's progress)",
     DataDir},
    {"--scene", "NAME", "a name", kBoth,
     "the scene to run, `content/Scenes/NAME.json`: `Game` (the game, the default) or `Gallery` (the toolkit's pieces "
     "that the game does not use, one tab each)",
     Scene},
    {"--window", "WxH", "a size", kPlay,
     Kept("window size (default " + std::to_string(kDefaults.width) + "x" + std::to_string(kDefaults.height) +
          "); the 9:16 screen is letterboxed in it"),
     Window},
    {"--fullscreen", "", "", kPlay, "fill the desktop", Fullscreen},
    {"--fps", "N", "a number", kSim,
     Kept("frames per second, 1 to " + std::to_string(kMostFps) + " (default " + std::to_string(kDefaults.fps) + ")"),
     Fps},
    {"--seed", "N", "a number", kPlay, "seed of the random source, 0 to 2^64-1 (default: from the clock)", Seed},
    {"--seed", "N", "a number", kSim | kBalance,
     Kept("seed of the random source, 0 to 2^64-1 (default " + std::to_string(kSimSeed) + ")"), Seed},
    {"--start-time", "YYYY-MM-DDTHH:MM:SS", "a time", kSim,
     Kept(std::string("the local wall clock at frame 0, 1678-01-01T00:00:00 to 2261-12-31T23:59:59, or `now` for the "
                      "current time (default ") +
          kSimStartTime + ")"),
     StartTime},
    {"--log", "FILE", "a file", kPlay,
     "every debug log line, `[<game seconds>] <LEVEL> <message>` (default: warnings and errors on standard error)",
     LogFile},
    {"--log", "FILE", "a file", kSim,
     "the debug log lines, `[<game seconds>] <LEVEL> <message>` (default: standard error)", LogFile},
    {"--hud", "", "", kSim,
     "print a summary line (score, SPC, SPS, multiplier) on standard error every second of game time", Hud},
    {"--realtime", "", "", kSim, "pace frames at the wall clock instead of running as fast as possible", Realtime},
    {"--remote-config", "URL", "a URL", kBoth,
     "fetch the remote configuration from URL (`http://`, `https://` or `file://`) instead of the one "
     "`Data/AdSettings.json` names",
     RemoteConfig},
    {"--device-props", "FILE", "a file", kBoth,
     "the device's build fields, one NAME=value a line (MODEL, PRODUCT, HARDWARE, FINGERPRINT, MANUFACTURER, "
     "BRAND, DEVICE); without it they cannot be read and the device is no emulator",
     DeviceProps},
    {"--font", "FILE", "a file", kPlay,
     "the TTF font of the labels (default: `$TAPFIELD_FONT`, else DejaVu Sans Bold from `fonts-dejavu-core`)", Font},
    {"--frames", "N", "a number", kPlay, "end after N presented frames", Frames},
    {"--hours", "H", "a number", kBalance,
     Kept("game hours to play, at least one frame (1/" + std::to_string(kSimFps) + " s) and at most " +
          Number(kMostHours) + " (default " + Number(kDefaults.hours) + ")"),
     Hours},
    {"--taps-per-second", "R", "a number", kBalance,
     Kept("presses a second, more than 0 and at most " + Number(kMostTapsPerSecond) +
          ", what a finger can do (default " + Number(kDefaults.tapsPerSecond) + ")"),
     TapsPerSecond},
    {"--strategy", "S", "a strategy", kBalance,
     Kept("how the player buys powers: `payback`, `cheapest` or `save` (default `" + kDefaults.strategy +
          "`; see Balance report)"),
     Strategy},
    {"--out", "DIR", "a directory", kBalance, Kept("where the report goes (default `" + kDefaults.out.string() + "/`)"),
     Out},
    {"--boosts", "", "", kBalance,
     "ads fill, and the player starts the rewarded auto-click whenever it can (default: no ads and no boosts)", Boosts},
    {"--compare", "", "", kBalance,
     "play the three strategies at R taps a second and `payback` at 1 tap a second, one after the other, and write "
     "one table and one chart side by side (compare.md, compare.csv, compare.png, compare.svg) instead of report.*",
     Compare},
};

// Names and texts only: MainHelp prints them, and an entry here does not make any code read the
// variable.
const EnvironmentVariable kEnvironment[] = {
    {"TAPFIELD_CONTENT", "the content directory (default: the one the build was made from)"},
    {"TAPFIELD_FONT",
     "the TTF font of the labels and screenshots (default: DejaVu Sans Bold from fonts-dejavu-core); "
     "tapfield play's --font overrides it"},
};

// The texts must not be null; a command without trailing words has an empty string, since
// UsageText looks at its first character.
struct CommandText {
  Command command;
  const char* summary;      // the line of `tapfield --help`
  const char* description;  // the paragraph of its --help
  const char* words;        // what follows the options in the usage, if anything
};

// MainHelp lists the commands in this order. A new Command needs a row here, or TextOf answers
// with the first one.
const CommandText kCommandTexts[] = {
    {kPlay, "play the game in a window",
     "Plays the game in a window: the mouse (or a finger) is the finger on the phone, Escape is the phone's back "
     "key. Closing the window, Ctrl-C or SIGTERM ends the game; progress is stored as it is made.",
     ""},
    {kSim, "the game headless and deterministic, driven by a script",
     Kept(std::string("Runs the game scene headless and deterministic, driven by a script: the file SCRIPT, or "
                      "standard input when SCRIPT is - or left out. Every frame lasts exactly 1/fps seconds; the wall "
                      "clock starts at --start-time (local time, default ") +
          kSimStartTime +
          ") and advances with unscaled time. The store is a fresh scratch directory unless --data-dir names one, so "
          "two runs of one script print the same bytes."),
     "[SCRIPT | -]"},
    {kBalance, "play a fresh game with a scripted player and report its progress",
     "Plays a fresh game headless, as fast as the simulator goes: a scripted player taps the play area R times a "
     "second and buys powers on the power screen by a strategy. Writes report.md, report.csv, progress.png and "
     "progress.svg to DIR, and the game's warnings to DIR/game.log.",
     ""},
    {kSave, "export the saved game to a file, or import one",
     "export writes every stored key with its kind and value to FILE, one JSON document with a format version, the "
     "game's version and a checksum (SHA-256, against accidental edits and damage; not a signature). import checks "
     "such a file (version, checksum, kinds, the values the game accepts), keeps the current store as "
     "prefs.sqlite3.before-import-<date>-<time> and replaces it in one transaction; a file that fails a check is "
     "refused and the store is not touched. Neither runs while a game holds the data directory.",
     "export|import FILE"},
};

// Columns at which the usage and all help texts wrap.
constexpr size_t kWidth = 100;

const CommandText& TextOf(Command c) {
  for (const CommandText& t : kCommandTexts)
    if (t.command == c) return t;
  // Reached only for a value without a row; the first row keeps the returned reference valid.
  return kCommandTexts[0];
}

// A number of a balance option: finite, above `low`, at most `high`.
bool Bounded(const std::string& v, double low, double high, double& out) {
  // Parsed into a local so that `out` keeps its old value on failure; callers pass the Arguments
  // field itself and rely on that.
  double d = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  // The end check refuses trailing text such as "8h", and isfinite is needed because from_chars
  // accepts "inf" and "nan". The lower bound is excluded and the upper included: with 0 and 12,
  // "0" and "12.5" fail while "12" passes.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d) || d <= low || d > high)
    return false;
  out = d;
  return true;
}

// Reads a whole number in the type of `out`; a value too large for that type fails, as does a
// minus sign when the type is unsigned. `out` may be written even when the result is false: "12x"
// stores 12 before the end check fails. Callers therefore pass a local and copy it once every
// check has passed.
bool Whole(const std::string& v, auto& out) {
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return !v.empty() && ec == std::errc() && end == v.data() + v.size();
}

// ---------------------------------------------------------------- setters

std::string DataDir(Arguments& a, const std::string& v) {
  // An empty value has the same effect as leaving the option out, since an empty path stands for
  // the default directory.
  a.dataDir = v;
  return {};
}

std::string Scene(Arguments& a, const std::string& v) {
  // A name, not a path: content/Scenes/NAME.json and nothing outside it.
  const bool plain = !v.empty() && std::all_of(v.begin(), v.end(), [](unsigned char c) {
    // The parameter is unsigned char because isalnum is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    return std::isalnum(c) || c == '_' || c == '-';
  });
  // The empty name needs its own test above, as all_of is true for an empty range.
  if (!plain)
    return "--scene takes the name of a scene in content/Scenes (letters, digits, - and _), got " + engine::Quoted(v);
  a.scene = v;
  return {};
}

std::string Window(Arguments& a, const std::string& v) {
  // Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for the
  // height, which Whole refuses. The missing x is tested first, so the substr calls below it run
  // only with a real position.
  const size_t x = v.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !Whole(v.substr(0, x), w) || !Whole(v.substr(x + 1), h) || w < 90 || h < 160 ||
      w > 16384 || h > 16384)
    return "--window takes WIDTHxHEIGHT, at least 90x160 and at most 16384x16384, e.g. " +
           std::to_string(kDefaults.width) + "x" + std::to_string(kDefaults.height) + "; got " + engine::Quoted(v);
  // Set together after both parts have passed, so a bad height cannot leave a new width behind.
  a.width = w;
  a.height = h;
  return {};
}

std::string Fullscreen(Arguments& a, const std::string&) {
  a.fullscreen = true;
  return {};
}

std::string Fps(Arguments& a, const std::string& v) {
  int fps = 0;
  if (!Whole(v, fps) || fps < 1 || fps > kMostFps)
    return "--fps takes a whole number from 1 to " + std::to_string(kMostFps) + ", not " + engine::Quoted(v);
  a.fps = fps;
  return {};
}

std::string Seed(Arguments& a, const std::string& v) {
  // Any 64-bit seed: recorded runs name seeds past the signed range too.
  uint64_t seed = 0;
  if (!Whole(v, seed)) return "--seed takes a whole number from 0 to 18446744073709551615, not " + engine::Quoted(v);
  // The field is optional, so assigning it also records that a seed was given: 0 is a seed like
  // any other, distinct from none.
  a.seed = seed;
  return {};
}

std::string StartTime(Arguments& a, const std::string& v) {
  a.startTime = v;  // read when the run starts, against the local time zone
  return {};
}

std::string LogFile(Arguments& a, const std::string& v) {
  a.logFile = v;
  return {};
}

std::string Hud(Arguments& a, const std::string&) {
  a.hud = true;
  return {};
}

std::string Realtime(Arguments& a, const std::string&) {
  a.realtime = true;
  return {};
}

std::string RemoteConfig(Arguments& a, const std::string& v) {
  // rfind with position 0 can match only at the start, which makes it a prefix test. It is
  // case-sensitive and looks at the scheme alone; the rest of the URL is not examined.
  if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0 && v.rfind("file://", 0) != 0)
    return "--remote-config takes an http://, https:// or file:// URL, got " + engine::Quoted(v);
  a.remoteConfigUrl = v;
  return {};
}

std::string DeviceProps(Arguments& a, const std::string& v) {
  a.deviceProps = v;
  return {};
}

std::string Font(Arguments& a, const std::string& v) {
  a.font = v;
  return {};
}

std::string Frames(Arguments& a, const std::string& v) {
  int64_t n = 0;
  // Zero is refused because the frame loop treats any count that is not positive as no limit.
  if (!Whole(v, n) || n < 1) return "--frames takes a whole number 1 or more; got " + engine::Quoted(v);
  a.frames = n;
  return {};
}

std::string Hours(Arguments& a, const std::string& v) {
  // Bounded writes straight into the field, and only on success, so a refused value leaves the
  // earlier hours in place.
  if (!Bounded(v, 0, kMostHours, a.hours))
    return "--hours takes a number of hours, more than 0 and at most " + Number(kMostHours) + ", not " +
           engine::Quoted(v);
  return {};
}

std::string TapsPerSecond(Arguments& a, const std::string& v) {
  if (!Bounded(v, 0, kMostTapsPerSecond, a.tapsPerSecond))
    return "--taps-per-second takes a rate, more than 0 and at most " + Number(kMostTapsPerSecond) +
           " (what a finger can do), not " + engine::Quoted(v);
  return {};
}

std::string Strategy(Arguments& a, const std::string& v) {
  if (v != "payback" && v != "cheapest" && v != "save")
    return "--strategy takes payback, cheapest or save, not " + engine::Quoted(v);
  a.strategy = v;
  // Kept apart from the value because "payback" is also the default: the string alone cannot tell
  // whether the option was typed.
  a.strategyGiven = true;
  return {};
}

std::string Out(Arguments& a, const std::string& v) {
  a.out = v;
  return {};
}

std::string Boosts(Arguments& a, const std::string&) {
  a.boosts = true;
  return {};
}

std::string Compare(Arguments& a, const std::string&) {
  a.compare = true;
  return {};
}

// Returns the first row that has both the name and the command's bit, or null. Rows sharing a name
// must have disjoint bits, or the later one is never found: --data-dir has one row for play and
// save and another for sim, and the bit picks between them.
const Option* Find(Command command, std::string_view name) {
  for (const Option& o : kOptions)
    if ((o.commands & command) && name == o.name) return &o;
  return nullptr;
}

// Gives "--fps N" for an option with a value and "--hud" for a switch, whose value text is empty.
std::string Usage(const Option& o) { return *o.value ? std::string(o.name) + " " + o.value : std::string(o.name); }

}  // namespace

const char* CommandName(Command command) {
  switch (command) {
    case kPlay:
      return "play";
    case kSim:
      return "sim";
    case kBalance:
      return "balance";
    case kSave:
      return "save";
  }
  // For a value that is not exactly one command, such as a combination of bits.
  return "?";
}

std::span<const Option> Options() { return kOptions; }
std::span<const EnvironmentVariable> Environment() { return kEnvironment; }

// Works from left to right and stops at the first help request or error, so settings made before
// that point remain in `args`. A repeated option overwrites the earlier value. Names are compared
// whole, so "--fps=30" is unknown; the value has to be the next word.
ParseResult ParseArguments(Command command, int argc, char** argv, int first, Arguments& args, std::string& message) {
  const std::string self = std::string("tapfield ") + CommandName(command);
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    // Seen only where an option may stand: after an option that takes a value, "--help" is
    // consumed as that value.
    if (a == "--help" || a == "-h") return ParseResult::Help;
    const Option* o = Find(command, a);
    if (!o) {
      // A lone "-" counts as a word, as it names standard input for sim; so does an empty
      // argument, and the size test keeps a[0] from being consulted for it.
      const bool word = a.size() <= 1 || a[0] != '-';
      if (command == kSim && word) {
        // A later word replaces an earlier one, so the last script named is the one kept.
        args.script = a;
        continue;
      }
      if (command == kSave && word) {
        // Neither the number of words nor their meaning is checked here; they are only collected
        // in order.
        args.words.push_back(a);
        continue;
      }
      // The fallback text, replaced below if another command knows the option. The word can hold
      // any bytes, hence Printable; the replacement can use it raw because it has then matched a
      // name in the table.
      message = "unknown option " + engine::Printable(a) + " (" + self + " --help lists them)";
      for (Command other : kCommands)
        if (other != command && Find(other, a)) {
          // For `tapfield play --fps 30` this names sim, the first command in kCommands order that
          // has --fps.
          message = a + " is an option of tapfield " + CommandName(other) + ", not of " + self + " (" + self +
                    " --help lists its options)";
          break;
        }
      return ParseResult::Error;
    }
    std::string value;
    if (*o->value) {
      if (i + 1 >= argc) {
        message = a + " needs " + o->needs;
        return ParseResult::Error;
      }
      // Taken as it stands, even if it begins with a dash: `--log --hud` logs to a file called
      // "--hud". Advancing i keeps the value from being read as an option on the next turn.
      value = argv[++i];
    }
    // A setter returns empty on success, so this also clears the message, and an empty one means
    // carry on.
    message = o->set(args, value);
    if (!message.empty()) return ParseResult::Error;
  }
  return ParseResult::Run;
}

std::string UsageText(Command command, const std::string& lead) {
  std::vector<std::string> words;
  for (const Option& o : kOptions)
    if (o.commands & command) words.push_back("[" + Usage(o) + "]");
  // Added as a single item, so "[SCRIPT | -]" is never split across lines.
  if (*TextOf(command).words) words.push_back(TextOf(command).words);
  // Wrapped between the words, continued under the first one.
  std::string out, line = lead;
  for (const std::string& w : words) {
    // The extra 1 is the space before the word. The first test makes each line take at least one
    // word, so an item wider than the limit overflows its line instead of leaving a line with only
    // the lead.
    if (line.size() > lead.size() && line.size() + 1 + w.size() > kWidth) {
      out += line + "\n";
      line.assign(lead.size(), ' ');
    }
    line += " " + w;
  }
  // The last line is still in `line`, since the loop moves a line to `out` only when the next word
  // does not fit.
  return out + line + "\n";
}

std::string OptionsHelp(Command command) {
  constexpr size_t kIndent = 24;
  std::string out = UsageText(command, std::string("usage: tapfield ") + CommandName(command)) + "\n" +
                    Wrap(TextOf(command).description, "", 0, kWidth) + "\noptions:\n";
  for (const Option& o : kOptions) {
    if (!(o.commands & command)) continue;
    // "  --data-dir DIR" is 16 characters and gets padded to 24, with its help beside it. "
    // --start-time YYYY-MM-DDTHH:MM:SS" is 34, so it gets a line of its own. Exactly 24 counts as
    // too long as well, because no space would be left before the help.
    std::string line = "  " + Usage(o);
    if (line.size() >= kIndent) {  // too long for the column: the help starts on the next line
      out += line + "\n";
      line.clear();
    }
    // Pads a short option, or turns the cleared line into 24 spaces; Wrap starts writing after it
    // in both cases.
    line.resize(kIndent, ' ');
    std::string help = o.help;
    std::erase(help, '`');  // code marks, for the README
    out += Wrap(help, line, kIndent, kWidth);
  }
  return out;
}

std::string OptionsMarkdown() {
  std::string out = "| option | command | meaning |\n|---|---|---|\n";
  for (const Option& o : kOptions) {
    std::string commands;
    for (Command c : kCommands)
      if (o.commands & c) commands += (commands.empty() ? "" : ", ") + std::string(CommandName(c));
    // The texts go in unescaped and keep their code marks, so a | in a row's value or help would
    // split the table cell.
    out += "| `" + Usage(o) + "` | " + commands + " | " + o.help + " |\n";
  }
  return out;
}

std::string MainHelp() {
  std::string out =
      "tapfield: a portrait tap-to-score incremental game\n"
      "\n"
      "usage: tapfield <command> [options]\n"
      "\n"
      "commands:\n";
  auto row = [](std::string name, const std::string& help, size_t indent) {
    std::string line = "  " + name;
    // At least one space follows the name even if it fills the column. "  TAPFIELD_CONTENT" is 18
    // characters and is padded to 21.
    line.resize(std::max(line.size() + 1, indent), ' ');
    return Wrap(help, line, indent, kWidth);
  };
  for (const CommandText& c : kCommandTexts) {
    const std::string name = CommandName(c.command);
    out += row(name, std::string(c.summary) + " (tapfield " + name + " --help)", 18);
  }
  // Written by hand because check-content is not a Command and so has no row in kCommandTexts.
  out += row("check-content", "load every content file and report every problem", 18);
  out += "\nenvironment:\n";
  for (const EnvironmentVariable& e : kEnvironment) out += row(e.name, e.help, 21);
  return out;
}

// Each pass emits one line ending in a newline. With width 10, indent 3 and start "ab ", the text
// "hello big world" gives "ab hello", "   big" and "   world". An empty text returns an empty
// string, without the start line.
std::string Wrap(std::string_view text, std::string line, size_t indent, size_t width) {
  std::string out;
  while (!text.empty()) {
    // At least 1, even when the start line already fills the width: the unsigned subtraction would
    // otherwise wrap round, and a room of 0 could take nothing and loop forever.
    size_t room = width > line.size() ? width - line.size() : 1;
    // The search includes position `room` itself: a space there means that exactly `room`
    // characters fit before it.
    size_t cut = text.size() <= room ? text.size() : text.rfind(' ', room);
    // No usable space, so a word longer than the room is cut in the middle. Cutting at 0 would
    // make no progress.
    if (cut == std::string_view::npos || cut == 0) cut = std::min(text.size(), room);
    line += text.substr(0, cut);
    out += line + "\n";
    // The space at the break is still at the front of the text; it is dropped next so that
    // continued lines begin exactly at the indent.
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    line.assign(indent, ' ');
  }
  return out;
}

}  // namespace apps
