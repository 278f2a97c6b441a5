// tapfield balance: options, the run under the simulator, the files of the report.
#include "apps/balance/Balance.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "apps/balance/Plot.h"
#include "apps/balance/Report.h"
#include "apps/sim/Commands.h"
#include "apps/sim/Simulator.h"
#include "ads/AdServices.h"

namespace balance {
namespace fs = std::filesystem;

apps::ParseResult ParseOptions(int argc, char** argv, int first, Options& o, std::string& message) {
  apps::Arguments args;
  apps::ParseResult result = apps::ParseArguments(apps::kBalance, argc, argv, first, args, message);
  if (result != apps::ParseResult::Run) return result;
  // The run is whole frames of the simulator: a span shorter than half of one plays nothing.
  const int fps = sim::Options{}.fps;
  if (std::llround(args.hours * 3600 * fps) < 1) {
    char hours[32];
    std::snprintf(hours, sizeof hours, "%g", args.hours);
    message = "--hours takes a number of hours, at least one frame of play (1/" + std::to_string(fps) +
              " s) and at most 1000; " + hours + " h plays none";
    return apps::ParseResult::Error;
  }
  o.player.hours = args.hours;
  o.player.tapsPerSecond = args.tapsPerSecond;
  ParseStrategy(args.strategy, o.player.strategy);  // the table took only the three names
  o.player.boosts = args.boosts;
  if (args.seed) o.seed = *args.seed;
  o.out = args.out;
  return result;
}

namespace {

bool WriteText(const fs::path& file, const std::string& text, std::string& error) {
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) {
    error = "cannot write " + engine::QuotedPath(file.string()) + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int err = errno;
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
  ProgressBar(FILE* err, bool on, double hours) : err_(err), on_(on), hours_(hours) {}
  void Show(double done) {
    if (!on_) return;
    auto now = std::chrono::steady_clock::now();
    if (done < 1 && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    constexpr int kWidth = 40;
    int filled = static_cast<int>(done * kWidth);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(err_, "\rbalance [%s] %3.0f%% of %g h of play", bar.c_str(), done * 100, hours_);
    if (done >= 1) std::fputc('\n', err_);
    std::fflush(err_);
  }

 private:
  FILE* err_;
  bool on_;
  double hours_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int Run(const Options& options, FILE* out, FILE* err, bool progress, Timeline* timelineOut) {
  std::error_code ec;
  fs::create_directories(options.out, ec);
  if (ec || !fs::is_directory(options.out)) {
    std::fprintf(err, "tapfield balance: cannot make the report directory %s: %s\n",
                 engine::QuotedPath(options.out.string()).c_str(),
                 ec ? ec.message().c_str() : "a file of that name is in the way");
    return 1;
  }
  char dirTemplate[] = "/tmp/tapfield-balance-XXXXXX";
  if (!::mkdtemp(dirTemplate)) {
    std::fprintf(err, "tapfield balance: cannot make a temporary data directory: %s\n", std::strerror(errno));
    return 1;
  }
  const fs::path data = dirTemplate;

  sim::Options so;
  so.dataDir = data;
  so.seed = options.seed;
  // A fixed start: the same seed gives the same report on every machine and day.
  so.startTime = "2026-01-05T09:00:00";
  // Warnings and errors to a file beside the report: a line per tap would cost more than the
  // tap, and the simulated network's retries would bury the progress bar.
  so.logLevel = engine::LogLevel::Warning;
  so.logFile = options.out / "game.log";
  so.command = "balance";
  sim::Streams streams;
  streams.out = out;
  streams.err = err;

  Timeline timeline;
  std::string playError;
  ProgressBar bar(err, progress, options.player.hours);
  int status = sim::RunWith(
      so, streams,
      [&](sim::Simulator& s) {
        if (!options.player.boosts) s.networkScript().fill.fill(false);
      },
      [&](sim::Simulator& s) {
        playError = Play(s, options.player, timeline, [&](double done) { bar.Show(done); });
        return playError.empty() ? 0 : 1;
      });
  fs::remove_all(data, ec);
  if (!playError.empty()) {
    std::fprintf(err, "tapfield balance: the run stopped: %s\n", playError.c_str());
    return 1;
  }
  if (status != 0) return 1;

  std::string error;
  if (!WriteText(options.out / "report.md", Markdown(timeline), error) ||
      !WriteText(options.out / "report.csv", Csv(timeline), error) ||
      !WritePlot(timeline, options.out / "progress.png", &error) ||
      !WritePlot(timeline, options.out / "progress.svg", &error)) {
    std::fprintf(err, "tapfield balance: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", Verdict(timeline).c_str());
  double speed = timeline.wallSeconds > 0 ? timeline.gameSeconds / timeline.wallSeconds : 0;
  std::fprintf(out, "%.4g h of play in %.2f s of real time: %.0fx real time (%lld frames, %lld taps, %lld purchases)\n",
               timeline.gameSeconds / 3600, timeline.wallSeconds, speed, static_cast<long long>(timeline.frames),
               static_cast<long long>(timeline.taps), static_cast<long long>(timeline.buys));
  std::fprintf(out, "wrote %s: report.md, report.csv, progress.png, progress.svg (the game's warnings in game.log)\n",
               options.out.c_str());
  if (timelineOut) *timelineOut = std::move(timeline);
  return 0;
}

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
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) {
    std::fprintf(stderr, "tapfield balance: cannot write standard output: %s\n",
                 errno ? std::strerror(errno) : "a write failed");
    return 1;
  }
  return status;
}

}  // namespace balance
