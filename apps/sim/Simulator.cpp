// The simulator's run: options, set-up, the script loop, tear-down, and the frame.
#include "apps/sim/Simulator.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <istream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "apps/Wiring.h"
#include "apps/sim/Commands.h"
#include "apps/sim/Dump.h"
#include "apps/sim/SettledHttpClient.h"
#include "engine/LineReader.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#ifdef __EMSCRIPTEN__
#include "engine/HttpClient.h"
#else
#include "platform/CurlHttpClient.h"
#endif
#include "platform/DevicePropertiesFile.h"
#include "platform/SqlitePreferenceStore.h"

namespace sim {

// Log lines stamped with the game time of the world that is running.
class SimLogSink : public engine::LogSink {
 public:
  SimLogSink(FILE* out, engine::LogLevel least) : out_(out), least_(least) {}
  void Write(engine::LogLevel level, std::string_view message) override {
    if (level < least_) return;
    double t = clock_ ? clock_->time : time_;
    std::fprintf(out_, "[%.3f] %s %.*s\n", t, engine::LogLevelName(level), static_cast<int>(message.size()), message.data());
  }
  // Lines carry the game time of `time` while it is attached, else the last time seen.
  void Attach(const engine::Time* time) {
    if (clock_) time_ = clock_->time;
    clock_ = time;
  }
  void Flush() { std::fflush(out_); }

 private:
  FILE* out_;
  engine::LogLevel least_;
  const engine::Time* clock_ = nullptr;
  double time_ = 0;
};

namespace {

// A wall clock reading (a UTC time point, or a local reading in that form) as
// "YYYY-MM-DDTHH:MM:SS".
std::string FormatReading(engine::Clock::TimePoint reading) {
  std::time_t t = std::chrono::system_clock::to_time_t(reading);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

// The local readings the simulated wall clock holds, for error lines.
std::string ClockRange() {
  return FormatReading(engine::SimulatedClock::Earliest()) + " to " + FormatReading(engine::SimulatedClock::Latest());
}

// Parses a local date-time; fills the UTC instant and the zone offset at that instant.
bool ParseStartTime(const std::string& s, engine::Clock::TimePoint& utc, int64_t& offset) {
  std::tm tm{};
  int y, mo, d, h, mi, se;
  char tail;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return false;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  tm.tm_isdst = -1;
  std::tm copy = tm;
  std::time_t t = std::mktime(&copy);
  if (t == static_cast<std::time_t>(-1)) return false;
  std::time_t asUtc = timegm(&tm);
  // A time_t of 32 bits (the browser build's C library) wraps past 2038 instead of failing.
  std::tm back{};
  if (!gmtime_r(&asUtc, &back) || back.tm_year != tm.tm_year || back.tm_yday != tm.tm_yday) return false;
  // Checked in seconds: a time point of a year past the clock's range would overflow.
  using namespace std::chrono;
  auto seconds = [](engine::Clock::TimePoint p) { return duration_cast<std::chrono::seconds>(p.time_since_epoch()).count(); };
  if (asUtc < seconds(engine::SimulatedClock::Earliest()) || asUtc > seconds(engine::SimulatedClock::Latest())) return false;
  offset = static_cast<int64_t>(asUtc - t);
  utc = system_clock::from_time_t(t);
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// What a run sets process-wide (the log sink, the current clock, the log file) and puts back.
class Session {
 public:
  Session(const Options& o, const Streams& streams) : streams_(streams), command_(o.command), logFile_(o.logFile) {
    engine::Clock::TimePoint utc = std::chrono::system_clock::now();
    int64_t offset = engine::SystemClock().LocalOffsetSeconds();
    if (o.startTime != "now" && !ParseStartTime(o.startTime, utc, offset)) {
      std::fprintf(streams.err,
                   "tapfield %s: --start-time takes a local YYYY-MM-DDTHH:MM:SS from %s (what the wall clock holds), "
                   "or now; got %s\n",
                   command_, ClockRange().c_str(), engine::Quoted(o.startTime).c_str());
      return;
    }
    clock = engine::SimulatedClock(utc, offset);
    logOut_ = streams.err;
    if (!o.logFile.empty()) {
      logOut_ = std::fopen(o.logFile.c_str(), "w");
      if (!logOut_) {
        std::fprintf(streams.err, "tapfield %s: cannot write the log file %s: %s\n", command_,
                     engine::QuotedPath(o.logFile.string()).c_str(), std::strerror(errno));
        return;
      }
    }
    sink = std::make_unique<SimLogSink>(logOut_, o.logLevel);
    scopedSink_ = std::make_unique<engine::ScopedLogSink>(sink.get());
    previousClock_ = engine::Clock::SetCurrent(&clock);
    ok = true;
  }
  ~Session() { Finish(0); }

  // Puts back what the run set, flushes what it wrote and closes the log file; returns the run's
  // status, where a write that failed on the way (a full disk) turns a success into 2, with a
  // line naming the stream (a run that failed already keeps its status and its one line).
  int Finish(int status) {
    if (!ok) return status;
    ok = false;
    engine::Clock::SetCurrent(previousClock_);
    scopedSink_.reset();
    auto failed = [&](FILE* f, const std::string& what, bool close) {
      errno = 0;
      bool bad = std::fflush(f) != 0 || std::ferror(f) != 0;
      int error = errno;
      if (close && std::fclose(f) != 0 && !bad) {
        bad = true;
        error = errno;
      }
      if (!bad || status != 0) return bad;
      std::fprintf(streams_.err, "tapfield %s: cannot write %s: %s; what the run printed there is incomplete\n",
                   command_, what.c_str(), error ? std::strerror(error) : "a write failed on the way");
      return true;
    };
    bool bad = failed(streams_.out, streams_.out == stdout ? "standard output" : "the dump stream", false);
    if (logOut_ != streams_.err)
      bad = failed(logOut_, "the log file " + engine::QuotedPath(logFile_.string()), true) || bad;
    return status == 0 && bad ? 2 : status;
  }

  bool ok = false;
  engine::SimulatedClock clock;
  std::unique_ptr<SimLogSink> sink;

 private:
  Streams streams_;
  const char* command_;
  std::filesystem::path logFile_;
  FILE* logOut_ = nullptr;
  std::unique_ptr<engine::ScopedLogSink> scopedSink_;
  engine::Clock* previousClock_ = nullptr;
};

// The content is checked once, before the first start; a restart does not check again.
int SetUp(Simulator& sim, const Streams& streams) {
  if (!apps::ContentReady(sim.options().command, streams.err)) return 1;
  std::vector<std::string> errors;
  if (sim.Start(&errors)) return 0;
  apps::ReportNotStarted(sim.options().command, errors, streams.err);
  return 1;
}

// A script line is a command and its words; anything far longer is not a script.
constexpr size_t kLongestLine = 1 << 20;

// Runs the script line by line; the first bad line stops it with status 2.
int RunScript(Simulator& sim, std::istream& script, SimLogSink& sink) {
  std::string line;
  // 64 bits: a script piped in for days passes 2^31 lines.
  uint64_t number = 0;
  for (engine::LineRead r;
       !sim.interrupted() && (r = engine::ReadLine(script, line, kLongestLine)) != engine::LineRead::End;) {
    // A signal cuts a read short: what came of the line is not run.
    if (sim.interrupted()) break;
    ++number;
    std::string error;
    if (r == engine::LineRead::TooLong) {
      error = "a line longer than " + std::to_string(kLongestLine) + " bytes (1 MiB); a command fits on a short line";
    } else {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words = Words(line);
      if (words.empty() || words[0][0] == '#') continue;
      error = sim.Execute(words);
      // A command cut short by a signal (an `until` that stopped waiting) is not the script's fault.
      if (error.empty() || sim.interrupted()) continue;
    }
    std::fflush(sim.streams().out);
    sink.Flush();
    std::fprintf(sim.streams().err, "line %" PRIu64 ": %s\n", number, engine::Printable(error).c_str());
    return 2;
  }
  if (script.bad()) {
    std::fprintf(sim.streams().err, "line %" PRIu64 ": a read error; the script cannot be read past line %" PRIu64 "\n",
                 number + 1, number);
    return 2;
  }
  return sim.interrupted() ? 128 + sim.interrupted() : 0;
}

}  // namespace

int Run(const Options& options, std::istream& script, const Streams& streams) {
  Session session(options, streams);
  if (!session.ok) return 2;
  Simulator sim(options, streams, *session.sink, session.clock);
  int status = SetUp(sim, streams);
  if (status == 0) status = RunScript(sim, script, *session.sink);
  sim.Stop();
  return session.Finish(status);
}

int RunWith(const Options& options, const Streams& streams, const std::function<void(Simulator&)>& prepare,
            const std::function<int(Simulator&)>& body) {
  Session session(options, streams);
  if (!session.ok) return 2;
  Simulator sim(options, streams, *session.sink, session.clock);
  if (prepare) prepare(sim);
  int status = SetUp(sim, streams);
  if (status == 0) status = body(sim);
  sim.Stop();
  return session.Finish(status);
}

ParseResult ParseOptions(int argc, char** argv, int first, Options& o, std::string& message) {
  apps::Arguments args;
  ParseResult result = apps::ParseArguments(apps::kSim, argc, argv, first, args, message);
  o.dataDir = args.dataDir;
  o.fps = args.fps;
  o.seed = args.seed.value_or(apps::kSimSeed);
  o.startTime = args.startTime.value_or(kDefaultStartTime);
  o.logFile = args.logFile;
  o.script = args.script;
  o.hud = args.hud;
  o.realtime = args.realtime;
  o.remoteConfigUrl = args.remoteConfigUrl;
  o.deviceProps = args.deviceProps;
  o.scene = args.scene;
  return result;
}

std::string HelpText() {
  std::string dump = "A dump holds " + DumpFieldsText() + ".";
  // The table's text marks field names with backticks for the README; the plain help text drops
  // them.
  std::erase(dump, '`');
  return apps::OptionsHelp(apps::kSim) + "\nscript lines (blank lines and lines starting with # are ignored):\n" +
         CommandsHelp() + "\n" + apps::Wrap(dump, "", 0, 100) + "A malformed line stops the run with exit status 2 and \"line N: <what is wrong>\".\n";
}

// ---------------------------------------------------------------- Simulator

Simulator::Simulator(const Options& options, const Streams& streams, SimLogSink& sink, engine::SimulatedClock& clock)
    : options_(options),
      streams_(streams),
      dataDir_(options.dataDir),
      sink_(sink),
      clock_(clock),
      dt_(1.0 / options.fps) {
  adConfig_.deterministic = true;
  adConfig_.remoteConfigUrl = options.remoteConfigUrl;
  device_.readable = false;
#ifdef __EMSCRIPTEN__
  // node has no libcurl: the remote configuration and the network loader read file:// URLs.
  curl_ = std::make_unique<engine::FileHttpClient>();
#else
  curl_ = std::make_unique<platform::CurlHttpClient>();
#endif
  http_ = std::make_unique<SettledHttpClient>(*curl_);
}

Simulator::~Simulator() {
  Stop();
  if (scratch_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
  if (ec)
    std::fprintf(streams_.err, "tapfield sim: could not remove the scratch data directory %s: %s\n", scratch_.c_str(),
                 ec.message().c_str());
}

bool Simulator::Start(std::vector<std::string>* errors) {
  std::string error;
  if (dataDir_.empty()) {
    // Made on the first start; a restart reopens the same one.
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    std::string pattern = (tmp / "tapfield-sim-XXXXXX").string();
    const bool made = !ec && ::mkdtemp(pattern.data());
    if (!made) {
      const std::string why = ec ? ec.message() : std::strerror(errno);
      errors->push_back("cannot make a scratch data directory in " +
                        (ec ? std::string("the temporary directory") : tmp.string()) + ": " + why +
                        " (set TMPDIR to a writable directory, or name a data directory with --data-dir)");
      return false;
    }
    scratch_ = dataDir_ = pattern;
  }
  store_ = platform::SqlitePreferenceStore::Open(dataDir_, &error, {.advice = options_.storeAdvice});
  if (!store_) {
    errors->push_back(error);
    return false;
  }
  prefs_ = store_.get();
  if (!options_.deviceProps.empty() && !deviceLoaded_) {
    std::string why;
    if (!LoadDeviceFile(options_.deviceProps, &why)) {
      errors->push_back(why);
      return false;
    }
    deviceLoaded_ = true;
  }
  apps::Backends backends;
  backends.prefs = prefs_;
  backends.reachability = &reachability_;
  backends.http = http_.get();
  backends.device = &device_;
  backends.ads = adConfig_;
  backends.ads.networkScript = &networkScript_;
  backends.ads.remoteScript = &remoteScript_;
  game::GameHostConfig config = apps::Wire(backends, options_.scene, options_.seed);
  config.world.startTime = gameTime_;
  config.world.startRealTime = realTime_;
  host_ = game::GameHost::Start(config, errors);
  if (!host_) return false;
  sink_.Attach(&world().time());
  world().time().timeScale = timeScale_;
  return true;
}

void Simulator::Stop() {
  // The order matters: the times are read while the world lives, the log lets go of the world's
  // clock before the host is destroyed, and the store closes last because the host was given a
  // pointer to it. A second call finds no host and has nothing left to close, so the destructor
  // may follow an explicit Stop.
  Capture();
  playArea_.reset();
  sink_.Attach(nullptr);
  host_.reset();
  prefs_ = nullptr;
  store_.reset();
}

engine::World& Simulator::world() { return host_->world(); }

bool Simulator::LoadDeviceFile(const std::filesystem::path& file, std::string* error) {
  auto props = platform::DevicePropertiesFile::Load(file, error);
  // Returns before the old values are cleared, so a file that cannot be read leaves the device as
  // it was.
  if (!props) return false;
  device_.values.clear();
  for (const char* name : {"MODEL", "PRODUCT", "HARDWARE", "FINGERPRINT", "MANUFACTURER", "BRAND", "DEVICE"}) {
    std::string v;
    props->Read(name, v);
    device_.values[name] = v;
  }
  device_.readable = true;
  return true;
}

std::string Simulator::ClockMoveError(double seconds, const std::string& what) const {
  if (clock_.CanAdvance(seconds)) return {};
  bool back = seconds < 0;
  return what + " would move the wall clock " + (back ? "before " : "past ") +
         FormatReading(back ? engine::SimulatedClock::Earliest() : engine::SimulatedClock::Latest()) + ", the " +
         (back ? "earliest" : "latest") + " local time it holds (it reads " + FormatReading(clock_.NowLocal()) + ")";
}

void Simulator::SetTimeScale(float scale) {
  timeScale_ = scale;
  if (host_) world().time().timeScale = scale;
}

void Simulator::Frame() {
  engine::World& w = world();
  if (options_.realtime) {
    // Sleep until this frame's moment on the wall clock, so a person can watch.
    if (frames_ == 0) paceStart_ = std::chrono::steady_clock::now();
    // Each moment is worked out from the first frame, not from the previous one, so lateness does
    // not add up: at 60 fps frame 90 is due 1.5 s after the start.
    std::this_thread::sleep_until(paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(dt_ * static_cast<double>(frames_))));
  }
  // The wall clock moved on during a pause already; real time catches up in this frame.
  double dt = dt_ + pausedRealTime_;
  pausedRealTime_ = 0;
  w.RunFrame(dt);
  // Advances by one frame's length only, without the paused time: after a 5 s pause at 60 fps
  // RunFrame gets about 5.017 s and this clock about 0.017 s.
  clock_.Advance(dt_);
  ++frames_;
  Capture();
  // Sixty rounded steps of 1/60 may end just short of 1, and the margin lets that frame count as
  // the full second. A frame that jumps over several seconds prints one line: with 2 due and the
  // time at 3.2, the next is due at 4.
  if (options_.hud && w.time().time + 1e-9 >= nextHud_) {
    PrintHud();
    while (nextHud_ <= w.time().time + 1e-9) nextHud_ += 1;
  }
}

void Simulator::RunWhile(const std::function<bool()>& more, const std::function<double()>& fraction, const std::string& what) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point nextShow = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(streams_.progressAfter));
  bool shown = false;
  for (uint32_t n = 0; !interrupted() && more(); ++n) {
    Frame();
    // The clock is read every 64 frames: often enough for a tenth of a second, cheap enough
    // not to show in the frame's cost.
    if (!streams_.progress || (n & 63) != 0) continue;
    Clock::time_point now = Clock::now();
    if (now < nextShow) continue;
    double elapsed = std::chrono::duration<double>(now - start).count();
    std::fprintf(streams_.err, "\r%s: %3.0f%% after %.0f s", what.c_str(), std::clamp(fraction(), 0.0, 1.0) * 100, elapsed);
    std::fflush(streams_.err);
    shown = true;
    nextShow = now + std::chrono::milliseconds(100);
  }
  if (shown) {
    std::fprintf(streams_.err, "\r%s: done\n", what.c_str());
    std::fflush(streams_.err);
  }
}

void Simulator::Tap(engine::Vec2 screen) {
  engine::Input& in = world().input();
  in.PointerDown(screen);
  in.PointerUp(screen);
  Frame();
}

void Simulator::Capture() {
  // Without a world the saved times stay as they are, which carries them from Stop to the next
  // Start.
  if (!host_) return;
  gameTime_ = world().time().time;
  realTime_ = world().time().unscaledTime;
}

void Simulator::PrintHud() {
  ZPTDataConfig* data = Instance<ZPTDataConfig>();
  ZPTGameController* c = Instance<ZPTGameController>();
  if (!data || !c) return;
  // Beside the log, not among the dumps: standard output stays one JSON document a line.
  std::fprintf(streams_.err, "[%6.1fs] score %.0f  SPC %d  SPS %d  x%d\n", world().time().time, data->ZPTScore.Get(),
               data->ZPTSPC.Get(), data->ZPTSPS.Get(), c->XClaim());
  std::fflush(streams_.err);
}

}  // namespace sim
