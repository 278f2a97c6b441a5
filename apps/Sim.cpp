// The simulator: parses its options and script, runs the game frame by frame at a fixed frame
// time, feeds scripted input and prints state dumps as JSON lines.
#include "apps/Sim.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Reachability.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ContentCheck.h"
#include "game/GameHost.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVSoundManagement.h"
#include "platform/DataDirectory.h"
#include "platform/SqlitePreferenceStore.h"

#include <nlohmann/json.hpp>

namespace apps {
namespace {

constexpr float kScreenWidth = 1080, kScreenHeight = 1920;

const char* kSimHelp =
    "usage: tapfield sim [--data-dir DIR] [--fps N] [--seed N] [--start-time YYYY-MM-DDTHH:MM:SS]\n"
    "                    [--log FILE] [--hud] [--realtime] [SCRIPT | -]\n"
    "\n"
    "Runs the game scene headless and deterministic, driven by a script (a file, or - for\n"
    "standard input). Every frame lasts exactly 1/fps seconds; the wall clock starts at\n"
    "--start-time (local time, default now) and advances with unscaled time.\n"
    "\n"
    "options:\n"
    "  --data-dir DIR   where the preference store lives (default $XDG_DATA_HOME/tapfield,\n"
    "                   else ~/.local/share/tapfield)\n"
    "  --fps N          frames per second (default 60)\n"
    "  --seed N         seed of the random source (default 1)\n"
    "  --start-time T   local wall clock at frame 0\n"
    "  --log FILE       debug log lines \"[<game seconds>] <INFO|WARN|ERROR> <message>\" (default stderr)\n"
    "  --hud            print a summary line (score, SPC, SPS, multiplier) every second of game time\n"
    "  --realtime       pace frames at the wall clock instead of running as fast as possible\n"
    "\n"
    "script lines (blank lines and lines starting with # are ignored):\n"
    "  wait S           run frames until S more seconds of game time have passed\n"
    "  frames N         run N frames\n"
    "  tap [X Y]        one frame in which the pointer goes down and up at X,Y (pixels of the\n"
    "                   1080x1920 portrait screen, origin top-left; default: the centre of the play\n"
    "                   area, where no element tagged \"UI\" covers the screen's vertical centre line)\n"
    "  press NAME [N]   pointer down and up at the centre of the N-th (from 0) active button NAME\n"
    "  slider NAME V    set the active slider NAME to V\n"
    "  net on|off       network reachable or not\n"
    "  app pause|resume the application goes to the background or returns\n"
    "  timescale X      game time runs at X times real time\n"
    "  restart          tear the scene down and start it again on the same data directory\n"
    "  dump             print one JSON line of game state to standard output\n"
    "\n"
    "A malformed line stops the run with exit status 2 and \"line N: <what is wrong>\".\n";

struct Options {
  std::filesystem::path dataDir;
  int fps = 60;
  uint64_t seed = 1;
  std::optional<std::string> startTime;
  std::filesystem::path logFile;
  std::string script = "-";
  bool hud = false;
  bool realtime = false;
};

// Log lines stamped with the game time of the world that is running.
class SimLogSink : public engine::LogSink {
 public:
  explicit SimLogSink(FILE* out) : out_(out) {}
  void Write(engine::LogLevel level, std::string_view message) override {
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
  const engine::Time* clock_ = nullptr;
  double time_ = 0;
};

bool ParseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

template <class T>
bool ParseInt(std::string_view s, T& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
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
  offset = static_cast<int64_t>(asUtc - t);
  utc = std::chrono::system_clock::from_time_t(t);
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

class Simulator {
 public:
  Simulator(const Options& options, std::filesystem::path dataDir, SimLogSink* sink, engine::SimulatedClock* clock)
      : options_(options), dataDir_(std::move(dataDir)), sink_(sink), clock_(clock), dt_(1.0 / options.fps) {}

  // Opens the store (as a fresh start of the game would) and starts the scene.
  bool Start(std::vector<std::string>* errors) {
    std::string error;
    store_ = platform::SqlitePreferenceStore::Open(dataDir_, &error);
    if (!store_) {
      errors->push_back(error);
      return false;
    }
    prefs_ = store_.get();
    game::GameHostConfig config;
    config.prefs = prefs_;
    config.contentDir = game::DefaultContentDir();
    config.seed = options_.seed;
    config.startTime = gameTime_;
    config.startRealTime = realTime_;
    config.reachability = &reachability_;
    config.checkContent = false;  // checked once before the first start
    host_ = game::GameHost::Start(config, errors);
    if (host_) sink_->Attach(&world().time());
    return host_ != nullptr;
  }

  void Stop() {
    Capture();
    sink_->Attach(nullptr);
    host_.reset();
    prefs_ = nullptr;
    store_.reset();
  }

  engine::World& world() { return host_->world(); }

  void Frame() {
    engine::World& w = world();
    if (options_.realtime) {
      // Sleep until this frame's moment on the wall clock, so a person can watch.
      if (frames_ == 0) paceStart_ = std::chrono::steady_clock::now();
      std::this_thread::sleep_until(paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(dt_ * static_cast<double>(frames_))));
    }
    w.RunFrame(dt_);
    clock_->Advance(dt_);
    ++frames_;
    Capture();
    if (options_.hud && w.time().time + 1e-9 >= nextHud_) {
      PrintHud();
      while (nextHud_ <= w.time().time + 1e-9) nextHud_ += 1;
    }
  }

  // Returns an error text, or empty on success.
  std::string Execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    auto args = [&](size_t min, size_t max) { return w.size() - 1 >= min && w.size() - 1 <= max; };
    if (cmd == "wait") {
      double s;
      if (!args(1, 1)) return "wait takes one number of seconds";
      if (!ParseDouble(w[1], s) || s < 0) return "bad number \"" + w[1] + "\" (seconds, 0 or more)";
      if (world().time().timeScale <= 0 && s > 0) return "wait cannot end while the time scale is 0";
      double target = world().time().time + s;
      while (world().time().time + 1e-9 < target) Frame();
      return {};
    }
    if (cmd == "frames") {
      int64_t n;
      if (!args(1, 1)) return "frames takes one count";
      if (!ParseInt(w[1], n) || n < 0) return "bad number \"" + w[1] + "\" (a frame count, 0 or more)";
      for (int64_t i = 0; i < n; ++i) Frame();
      return {};
    }
    if (cmd == "tap") {
      if (!args(0, 2) || w.size() == 2) return "tap takes no arguments or X Y";
      engine::Vec2 centre = PlayAreaCentre();
      double x = centre.x, y = kScreenHeight - centre.y;
      if (w.size() == 3) {
        if (!ParseDouble(w[1], x)) return "bad number \"" + w[1] + "\"";
        if (!ParseDouble(w[2], y)) return "bad number \"" + w[2] + "\"";
        if (x < 0 || x > kScreenWidth || y < 0 || y > kScreenHeight)
          return "point " + w[1] + " " + w[2] + " is outside the 1080x1920 screen";
      }
      Tap({static_cast<float>(x), kScreenHeight - static_cast<float>(y)});
      return {};
    }
    if (cmd == "press") {
      if (!args(1, 2)) return "press takes a button name and an optional index";
      int index = 0;
      if (w.size() == 3 && (!ParseInt(w[2], index) || index < 0)) return "bad number \"" + w[2] + "\" (an index from 0)";
      return Press(w[1], index);
    }
    if (cmd == "slider") {
      double v;
      if (!args(2, 2)) return "slider takes a name and a value";
      if (!ParseDouble(w[2], v)) return "bad number \"" + w[2] + "\"";
      for (engine::GameObject* go : world().AllObjects())
        if (go->name == w[1] && go->activeInHierarchy())
          if (auto* s = go->GetComponent<engine::Slider>()) {
            s->SetValue(static_cast<float>(v));
            return {};
          }
      return "no active slider named \"" + w[1] + "\"";
    }
    if (cmd == "net") {
      if (!args(1, 1) || (w[1] != "on" && w[1] != "off")) return "net takes on or off";
      reachability_.reachable = w[1] == "on";
      return {};
    }
    if (cmd == "app") {
      if (!args(1, 1) || (w[1] != "pause" && w[1] != "resume")) return "app takes pause or resume";
      if (w[1] == "pause") {
        world().SetApplicationFocus(false);
        world().SetApplicationPause(true);
      } else {
        world().SetApplicationPause(false);
        world().SetApplicationFocus(true);
      }
      return {};
    }
    if (cmd == "timescale") {
      double x;
      if (!args(1, 1)) return "timescale takes one number";
      if (!ParseDouble(w[1], x) || x < 0 || x > 100) return "bad number \"" + w[1] + "\" (0 to 100)";
      timeScale_ = static_cast<float>(x);
      world().time().timeScale = timeScale_;
      return {};
    }
    if (cmd == "restart") {
      if (!args(0, 0)) return "restart takes no arguments";
      Stop();
      std::vector<std::string> errors;
      if (!Start(&errors)) return "the game did not start again: " + (errors.empty() ? std::string("unknown error") : errors.front());
      world().time().timeScale = timeScale_;
      return {};
    }
    if (cmd == "dump") {
      if (!args(0, 0)) return "dump takes no arguments";
      std::string line = Dump().dump();
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);  // a program driving the simulator through a pipe sees each dump at once
      return {};
    }
    return "unknown command \"" + cmd + "\" (tapfield sim --help lists the commands)";
  }

 private:
  void Capture() {
    if (!host_) return;
    gameTime_ = world().time().time;
    realTime_ = world().time().unscaledTime;
  }

  // The middle of the longest run of the screen's vertical centre line that no element tagged
  // "UI" covers (engine coordinates); the screen centre when all of it is covered.
  engine::Vec2 PlayAreaCentre() {
    engine::Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return centre;
    constexpr float kStep = 10;
    float bestStart = 0, bestLength = 0, runStart = -1;
    for (float y = kStep / 2; y < kScreenHeight + kStep; y += kStep) {
      bool covered = y >= kScreenHeight;  // one step past the top closes the last run
      if (!covered) {
        events->RaycastAll({centre.x, y}, hits_);
        for (engine::GameObject* go : hits_) covered = covered || go->CompareTag("UI");
      }
      if (!covered && runStart < 0) runStart = y;
      if (covered && runStart >= 0) {
        if (y - runStart > bestLength) {
          bestLength = y - runStart;
          bestStart = runStart;
        }
        runStart = -1;
      }
    }
    if (bestLength <= 0) return centre;
    return {centre.x, std::round(bestStart + bestLength / 2 - kStep / 2)};
  }

  void Tap(engine::Vec2 screen) {
    engine::Input& in = world().input();
    in.PointerDown(screen);
    in.PointerUp(screen);
    Frame();
  }

  std::string Press(const std::string& name, int index) {
    std::vector<engine::GameObject*> buttons;
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == name && go->activeInHierarchy())
        if (auto* b = go->GetComponent<engine::Button>(); b && b->enabled()) buttons.push_back(go);
    if (buttons.empty()) return "no active button named \"" + name + "\"";
    if (static_cast<size_t>(index) >= buttons.size())
      return "there " + std::string(buttons.size() == 1 ? "is 1 active button" : "are " + std::to_string(buttons.size()) + " active buttons") +
             " named \"" + name + "\"; index " + std::to_string(index) + " is past the last";
    engine::GameObject* target = buttons[static_cast<size_t>(index)];
    engine::RectTransform* rt = target->rectTransform();
    if (!rt) return "button \"" + name + "\" is not a UI element";
    engine::Rect r = rt->worldRect();
    engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return "the scene has no event system";
    std::vector<engine::GameObject*> hits;
    events->RaycastAll(centre, hits);
    if (hits.empty()) return "button \"" + name + "\" has no graphic that receives the pointer";
    if (!hits.front()->transform()->IsChildOf(target->transform()))
      return "the centre of button \"" + name + "\" is covered by \"" + hits.front()->Path() + "\"";
    Tap(centre);
    return {};
  }

  void PrintHud() {
    ZPTDataConfig* data = ZPTDataConfig::Instance.get();
    ZPTGameController* c = ZPTGameController::Instance.get();
    if (!data || !c) return;
    std::printf("[%6.1fs] score %.0f  SPC %d  SPS %d  x%d\n", world().time().time, data->ZPTScore.Get(), data->ZPTSPC.Get(),
                data->ZPTSPS.Get(), c->XClaim());
    std::fflush(stdout);
  }

  nlohmann::json Dump() {
    using nlohmann::json;
    engine::World& w = world();
    json d;
    d["t"] = std::round(w.time().time * 1000) / 1000;
    d["frame"] = frames_;
    ZPTDataConfig* data = ZPTDataConfig::Instance.get();
    ZPTGameController* c = ZPTGameController::Instance.get();
    d["score"] = data ? data->ZPTScore.Get() : 0;
    d["spc"] = data ? data->ZPTSPC.Get() : 0;
    d["sps"] = data ? data->ZPTSPS.Get() : 0;
    d["skin"] = data ? data->ZPTSelectedSkin.Get() : 0;
    d["xclaim"] = c ? c->XClaim() : 0;
    d["speed"] = c ? std::round(c->currentSpeed * 1e6) / 1e6 : 0;
    json sounds = json::array();
    if (KAVSoundManagement* s = KAVSoundManagement::Instance.get())
      for (auto& row : s->sounds)
        if (row.source && row.source->isPlaying()) sounds.push_back(row.name);
    d["sounds"] = sounds;
    json prefs = json::object();
    for (auto& e : prefs_->Entries()) std::visit([&](auto& v) { prefs[e.key] = v; }, e.value);
    d["prefs"] = prefs;
    int created = 0, parked = 0;
    json texts = json::object();
    for (engine::GameObject* go : w.AllObjects()) {
      if (auto* item = go->GetComponent<KAVPoolingGameItem>()) {
        ++created;
        parked += !item->isUsing;
      }
      if (go->activeInHierarchy())
        if (auto* t = go->GetComponent<engine::Text>(); t && t->enabled()) {
          // Pooled labels share a path; later ones get "#2", "#3", ... in hierarchy order.
          std::string key = go->Path();
          for (int n = 2; texts.contains(key); ++n) key = go->Path() + "#" + std::to_string(n);
          texts[key] = t->text;
        }
    }
    d["pool"] = {{"created", created}, {"parked", parked}};
    d["texts"] = texts;
    return d;
  }

  Options options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<platform::SqlitePreferenceStore> store_;
  engine::PreferenceStore* prefs_ = nullptr;
  SimLogSink* sink_;
  engine::SimulatedClock* clock_;
  engine::ScriptedReachability reachability_;
  std::unique_ptr<game::GameHost> host_;
  double dt_;
  double gameTime_ = 0, realTime_ = 0;
  int64_t frames_ = 0;
  float timeScale_ = 1;
  double nextHud_ = 1;
  std::chrono::steady_clock::time_point paceStart_;
  std::vector<engine::GameObject*> hits_;
};

}  // namespace

int RunSim(int argc, char** argv) {
  Options o;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tapfield sim: %s needs %s\n", a.c_str(), what);
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kSimHelp, stdout);
      return 0;
    } else if (a == "--data-dir") {
      auto v = value("a directory");
      if (!v) return 2;
      o.dataDir = *v;
    } else if (a == "--fps") {
      auto v = value("a number");
      if (!v || !ParseInt(*v, o.fps) || o.fps < 1 || o.fps > 1000) {
        std::fprintf(stderr, "tapfield sim: --fps takes a whole number from 1 to 1000\n");
        return 2;
      }
    } else if (a == "--seed") {
      auto v = value("a number");
      if (!v || !ParseInt(*v, o.seed)) {
        std::fprintf(stderr, "tapfield sim: --seed takes a whole number 0 or more\n");
        return 2;
      }
    } else if (a == "--start-time") {
      auto v = value("a time");
      if (!v) return 2;
      o.startTime = *v;
    } else if (a == "--log") {
      auto v = value("a file");
      if (!v) return 2;
      o.logFile = *v;
    } else if (a == "--hud") {
      o.hud = true;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "tapfield sim: unknown option %s (tapfield sim --help lists them)\n", a.c_str());
      return 2;
    } else {
      o.script = a;
    }
  }

  engine::SimulatedClock clock;
  {
    engine::Clock::TimePoint utc = std::chrono::system_clock::now();
    int64_t offset = engine::SystemClock().LocalOffsetSeconds();
    if (o.startTime && !ParseStartTime(*o.startTime, utc, offset)) {
      std::fprintf(stderr, "tapfield sim: --start-time takes YYYY-MM-DDTHH:MM:SS, got \"%s\"\n", o.startTime->c_str());
      return 2;
    }
    clock = engine::SimulatedClock(utc, offset);
  }

  std::ifstream file;
  std::istream* in = &std::cin;
  if (o.script != "-") {
    file.open(o.script);
    if (!file) {
      std::fprintf(stderr, "tapfield sim: cannot read the script %s\n", o.script.c_str());
      return 2;
    }
    in = &file;
  }

  FILE* logOut = stderr;
  if (!o.logFile.empty()) {
    logOut = std::fopen(o.logFile.c_str(), "w");
    if (!logOut) {
      std::fprintf(stderr, "tapfield sim: cannot write the log file %s: %s\n", o.logFile.c_str(), std::strerror(errno));
      return 2;
    }
  }
  SimLogSink sink(logOut);
  engine::ScopedLogSink scopedSink(&sink);
  engine::Clock* previousClock = engine::Clock::SetCurrent(&clock);
  struct RestoreClock {
    engine::Clock* previous;
    ~RestoreClock() { engine::Clock::SetCurrent(previous); }
  } restoreClock{previousClock};

  std::vector<std::string> problems = game::CheckContent(game::DefaultContentDir());
  if (!problems.empty()) {
    std::fprintf(stderr, "tapfield sim: the content has %zu problem(s); the game does not start:\n", problems.size());
    for (auto& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
    return 1;
  }

  std::filesystem::path dataDir = o.dataDir.empty() ? platform::DefaultDataDirectory() : o.dataDir;
  int status = 0;
  {
    Simulator sim(o, dataDir, &sink, &clock);
    std::vector<std::string> errors;
    if (!sim.Start(&errors)) {
      std::fprintf(stderr, "tapfield sim: the game did not start:\n");
      for (auto& e : errors) std::fprintf(stderr, "  %s\n", e.c_str());
      return 1;
    }
    std::string line;
    int number = 0;
    while (std::getline(*in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words = Words(line);
      if (words.empty() || words[0][0] == '#') continue;
      std::string err = sim.Execute(words);
      if (!err.empty()) {
        std::fflush(stdout);
        sink.Flush();
        std::fprintf(stderr, "line %d: %s\n", number, err.c_str());
        status = 2;
        break;
      }
    }
    sim.Stop();
  }
  std::fflush(stdout);
  sink.Flush();
  if (logOut != stderr) std::fclose(logOut);
  return status;
}

int RunCheckContent(int argc, char** argv) {
  std::filesystem::path dir = game::DefaultContentDir();
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::puts("usage: tapfield check-content [CONTENT_DIR]\n\nLoads every content file and reports every problem (file, JSON path, what is wrong);\nexit status 1 if there is any.");
      return 0;
    }
    dir = a;
  }
  engine::CapturingLogSink quiet;
  engine::ScopedLogSink scoped(&quiet);
  std::vector<std::string> warnings;
  std::vector<std::string> problems = game::CheckContent(dir, &warnings);
  for (auto& w : warnings) std::printf("warning: %s\n", w.c_str());
  for (auto& p : problems) std::printf("%s\n", p.c_str());
  if (problems.empty()) {
    std::printf("content in %s: no problems\n", dir.c_str());
    return 0;
  }
  std::printf("%zu problem(s)\n", problems.size());
  return 1;
}

}  // namespace apps
