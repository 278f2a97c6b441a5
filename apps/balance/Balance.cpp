// tapfield balance: options, the run under the simulator, the files of the report.
#include "apps/balance/Balance.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "ads/AdServices.h"
#include "apps/balance/Plot.h"
#include "apps/balance/Report.h"
#include "apps/sim/Commands.h"
#include "apps/sim/Simulator.h"

namespace balance {
namespace fs = std::filesystem;

// Help and Error from the option table return before `o` is touched. The --compare conflict is
// found only after `o` has been filled, so callers should use `o` only on Run.
apps::ParseResult ParseOptions(int argc, char** argv, int first, Options& o, std::string& message) {
  apps::Arguments args;
  apps::ParseResult result = apps::ParseArguments(apps::kBalance, argc, argv, first, args, message);
  if (result != apps::ParseResult::Run) return result;
  // The run is whole frames of the simulator: a span shorter than half of one plays nothing.
  const int fps = sim::Options{}.fps;
  // This is the same rounding that the player's loop uses for its total of frames. At 60 frames a
  // second, for example, 0.000002 h is 0.43 frames and rounds to 0, which is refused, while
  // 0.000003 h is 0.65 frames and rounds to 1.
  if (std::llround(args.hours * 3600 * fps) < 1) {
    char hours[32];
    std::snprintf(hours, sizeof hours, "%g", args.hours);
    char most[32];
    std::snprintf(most, sizeof most, "%g", apps::kMostHours);
    message = "--hours takes a number of hours, at least one frame of play (1/" + std::to_string(fps) +
              " s) and at most " + most + "; " + hours + " h plays none";
    return apps::ParseResult::Error;
  }
  o.player.hours = args.hours;
  o.player.tapsPerSecond = args.tapsPerSecond;
  ParseStrategy(args.strategy, o.player.strategy);  // the table took only the three names
  o.player.boosts = args.boosts;
  // Without --seed the default in Options stands.
  if (args.seed) o.seed = *args.seed;
  o.out = args.out;
  o.compare = args.compare;
  // The test is whether --strategy was given, not its value, so naming even the default strategy
  // is refused.
  if (o.compare && args.strategyGiven) {
    message = "--compare plays every strategy; leave out --strategy";
    return apps::ParseResult::Error;
  }
  return result;
}

namespace {

// Replaces the file's content with `text`. A failed write leaves no partial file behind, and
// `error` carries the reason of the first step that failed.
bool WriteText(const fs::path& file, const std::string& text, std::string& error) {
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) {
    error = "cannot write " + engine::QuotedPath(file.string()) + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Saved at once, because fclose may change errno.
  int err = errno;
  // Buffered text may reach the disk only on closing, so a full disk can show up here first. The
  // close error is recorded only if the write itself had succeeded.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    error = "cannot write " + engine::QuotedPath(file.string()) + ": " + std::strerror(err);
    fs::remove(file);
  }
  return ok;
}

// A bar on one line of a terminal, redrawn at most ten times a second.
class ProgressBar {
 public:
  ProgressBar(FILE* err, bool on, double hours, std::string label = {})
      : err_(err), on_(on), hours_(hours), label_(std::move(label)) {}
  // `done` is the fraction played, from 0 to 1. The final call with 1 skips the time limit, so the
  // full bar is always drawn, and it ends the line so that later output starts on a fresh one.
  void Show(double done) {
    if (!on_) return;
    auto now = std::chrono::steady_clock::now();
    if (done < 1 && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    constexpr int kWidth = 40;
    // At 0.5 this gives 20 of the 40 places as '#', and the resize below fills the other 20 with
    // dots.
    int filled = static_cast<int>(done * kWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(err_, "\rbalance [%s] %3.0f%% of %g h of play%s", bar.c_str(), done * 100, hours_, label_.c_str());
    if (done >= 1) std::fputc('\n', err_);
    std::fflush(err_);
  }

 private:
  FILE* err_;
  bool on_;
  double hours_;
  std::string label_;
  std::chrono::steady_clock::time_point last_{};
};

// One player on a fresh game (a temporary data directory, removed after), the game's warnings
// and errors to `logFile`. Returns 0, or 1 with the reason on `err`.
int PlayFresh(const PlayerConfig& player, uint64_t seed, const fs::path& logFile, FILE* out, FILE* err,
              ProgressBar& bar, Timeline& timeline) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dirTemplate[] = "/tmp/tapfield-balance-XXXXXX";
  if (!::mkdtemp(dirTemplate)) {
    std::fprintf(err, "tapfield balance: cannot make a temporary data directory: %s\n", std::strerror(errno));
    return 1;
  }
  const fs::path data = dirTemplate;

  sim::Options so;
  so.dataDir = data;
  so.seed = seed;
  // A fixed start: the same seed gives the same report on every machine and day.
  so.startTime = "2026-01-05T09:00:00";
  // Warnings and errors to a file beside the report: a line per tap would cost more than the
  // tap, and the simulated network's retries would bury the progress bar.
  so.logLevel = engine::LogLevel::Warning;
  so.logFile = logFile;
  so.command = "balance";
  so.storeAdvice = {};  // the directory is the run's own, which no option of balance moves
  sim::Streams streams;
  streams.out = out;
  streams.err = err;

  // The second callback can return only a number, so the reason is carried out through this
  // captured string.
  std::string playError;
  int status = sim::RunWith(
      so, streams,
      [&](sim::Simulator& s) {
        if (!player.boosts) s.networkScript().fill.fill(false);
      },
      [&](sim::Simulator& s) {
        playError = Play(s, player, timeline, [&](double done) { bar.Show(done); });
        return playError.empty() ? 0 : 1;
      });
  std::error_code ec;
  // Runs before either return below, so a failed game is cleaned up too. With the error_code
  // overload, a directory that cannot be removed neither throws nor changes the result.
  fs::remove_all(data, ec);
  if (!playError.empty()) {
    std::fprintf(err, "tapfield balance: the run stopped: %s\n", playError.c_str());
    return 1;
  }
  // Any other failure becomes 1, which keeps 2 for the wrong command lines that Main reports.
  return status != 0 ? 1 : 0;
}

bool MakeReportDirectory(const fs::path& dir, FILE* err) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // A directory that already exists is fine. The second test catches a path that is something else
  // although `ec` is clear, which is why the message has two possible reasons.
  if (ec || !fs::is_directory(dir)) {
    std::fprintf(err, "tapfield balance: cannot make the report directory %s: %s\n",
                 engine::QuotedPath(dir.string()).c_str(),
                 ec ? ec.message().c_str() : "a file of that name is in the way");
    return false;
  }
  return true;
}

void PrintSpeed(FILE* out, const Timeline& timeline) {
  // A run too short for the clock to measure prints 0x instead of dividing by zero. 7200 s of game
  // in 4 s prints 2 h and 1800x.
  double speed = timeline.wallSeconds > 0 ? timeline.gameSeconds / timeline.wallSeconds : 0;
  std::fprintf(out, "%.4g h of play in %.2f s of real time: %.0fx real time (%lld frames, %lld taps, %lld purchases)\n",
               timeline.gameSeconds / 3600, timeline.wallSeconds, speed, static_cast<long long>(timeline.frames),
               static_cast<long long>(timeline.taps), static_cast<long long>(timeline.buys));
}

}  // namespace

int Run(const Options& options, FILE* out, FILE* err, bool progress, Timeline* timelineOut) {
  if (options.compare) {
    std::vector<Timeline> timelines;
    int status = RunCompare(options, out, err, progress, timelineOut ? &timelines : nullptr);
    // The caller's single timeline receives the first player's, which is payback at the base taps
    // a second.
    if (status == 0 && timelineOut && !timelines.empty()) *timelineOut = std::move(timelines.front());
    return status;
  }
  // Made before the game starts, because game.log goes there and an unusable directory should fail
  // before a long run, not after it.
  if (!MakeReportDirectory(options.out, err)) return 1;
  Timeline timeline;
  ProgressBar bar(err, progress, options.player.hours);
  if (PlayFresh(options.player, options.seed, options.out / "game.log", out, err, bar, timeline) != 0) return 1;

  std::string error;
  // The chain stops at the first failure, so `error` belongs to that file and the later ones are
  // not written; the earlier ones stay.
  if (!WriteText(options.out / "report.md", Markdown(timeline), error) ||
      !WriteText(options.out / "report.csv", Csv(timeline), error) ||
      !WritePlot(timeline, options.out / "progress.png", &error) ||
      !WritePlot(timeline, options.out / "progress.svg", &error)) {
    std::fprintf(err, "tapfield balance: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", Verdict(timeline).c_str());
  PrintSpeed(out, timeline);
  std::fprintf(out, "wrote %s: report.md, report.csv, progress.png, progress.svg (the game's warnings in game.log)\n",
               options.out.c_str());
  // Moved out last, because the verdict and the speed above still read it. On failure the caller's
  // timeline is left as it was.
  if (timelineOut) *timelineOut = std::move(timeline);
  return 0;
}

std::vector<PlayerConfig> ComparePlayers(const PlayerConfig& base) {
  std::vector<PlayerConfig> players;
  // Payback has to stay first, since Run hands the first timeline to its caller. This order is
  // also that of the timelines and the printed verdicts.
  for (Strategy s : {Strategy::Payback, Strategy::Cheapest, Strategy::Save}) {
    players.push_back(base);
    players.back().strategy = s;
  }
  players.push_back(base);
  players.back().strategy = Strategy::Payback;
  players.back().tapsPerSecond = 1;
  return players;
}

int RunCompare(const Options& options, FILE* out, FILE* err, bool progress, std::vector<Timeline>* timelinesOut) {
  if (!MakeReportDirectory(options.out, err)) return 1;
  const std::vector<PlayerConfig> players = ComparePlayers(options.player);
  // Sized in advance so that timelines[i] belongs to players[i] throughout.
  std::vector<Timeline> timelines(players.size());
  double wall = 0;
  for (size_t i = 0; i < players.size(); ++i) {
    const std::string label = PlayerLabel(players[i]);
    ProgressBar bar(err, progress, players[i].hours,
                    ", " + label + " (" + std::to_string(i + 1) + " of " + std::to_string(players.size()) + ")");
    std::string file = "game-" + label + ".log";
    // The label becomes part of a file name, where a slash would be read as a directory. A label
    // "a b/s" gives game-a-b-s.log.
    std::replace(file.begin(), file.end(), ' ', '-');
    std::replace(file.begin(), file.end(), '/', '-');
    // Every player gets the same seed, so the games differ only by the players' settings. One
    // failed game ends the comparison before any compare file is written, though the logs so far
    // remain.
    if (PlayFresh(players[i], options.seed, options.out / file, out, err, bar, timelines[i]) != 0) return 1;
    // Sums only the time measured inside each play loop, so starting the games and writing the
    // report do not count towards the speed.
    wall += timelines[i].wallSeconds;
  }
  std::string error;
  if (!WriteText(options.out / "compare.md", CompareMarkdown(timelines), error) ||
      !WriteText(options.out / "compare.csv", CompareCsv(timelines), error) ||
      !WriteComparePlot(timelines, options.out / "compare.png", &error) ||
      !WriteComparePlot(timelines, options.out / "compare.svg", &error)) {
    std::fprintf(err, "tapfield balance: %s\n", error.c_str());
    return 1;
  }
  for (const Timeline& t : timelines) std::fprintf(out, "%s: %s\n", PlayerLabel(t.config).c_str(), Verdict(t).c_str());
  double game = 0;
  for (const Timeline& t : timelines) game += t.gameSeconds;
  // The speed is taken over the totals, not averaged over players: four games of 2 h in 16 s
  // altogether are 28800 / 16 = 1800x.
  std::fprintf(out, "%zu players, %.4g h of play in all in %.2f s of real time: %.0fx real time\n", timelines.size(),
               game / 3600, wall, wall > 0 ? game / wall : 0);
  std::fprintf(out, "wrote %s: compare.md, compare.csv, compare.png, compare.svg (the games' warnings in game-*.log)\n",
               options.out.c_str());
  if (timelinesOut) *timelinesOut = std::move(timelines);
  return 0;
}

// The exit status is 0 for success or help, 1 for a failed run or output, and 2 for a command line
// that cannot be used.
int Main(int argc, char** argv) {
  Options options;
  std::string message;
  switch (ParseOptions(argc, argv, 2, options, message)) {
    case apps::ParseResult::Help:
      std::fputs(apps::OptionsHelp(apps::kBalance).c_str(), stdout);
      return 0;
    case apps::ParseResult::Error:
      std::fprintf(stderr, "tapfield balance: %s\n", message.c_str());
      return 2;
    case apps::ParseResult::Run:
      break;
  }
  int status = Run(options, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
  // The verdict on standard output is the command's answer: a full disk there is a failure.
  errno = 0;
  // ferror also reports a write that failed earlier, when the flush itself may leave errno at 0;
  // the general wording below covers that case. A run that has already failed keeps its own
  // status.
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) {
    std::fprintf(stderr, "tapfield balance: cannot write standard output: %s\n",
                 errno ? std::strerror(errno) : "a write failed");
    return 1;
  }
  return status;
}

}  // namespace balance
