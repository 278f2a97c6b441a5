// The simulator as a library: the real game scene, headless and deterministic, driven by a
// script. `tapfield sim` and the tests run it in-process through Run(); command handlers
// (Commands.cpp) and dump fields (Dump.cpp) reach the game through the Simulator below.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdServices.h"
#include "ads/HttpAppServices.h"
#include "ads/SimulatedAdNetwork.h"
#include "apps/CommandLine.h"
#include "apps/Wiring.h"
#include "engine/Clock.h"
#include "engine/DeviceProperties.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Reachability.h"

namespace engine {
class GameObject;
class HttpClient;
class PreferenceStore;
class World;
}  // namespace engine
namespace game {
class GameHost;
}
namespace platform {
class CurlHttpClient;
class SqlitePreferenceStore;
}

namespace sim {

inline constexpr float kScreenWidth = 1080, kScreenHeight = 1920;

// The wall clock at frame 0 unless a run says otherwise.
inline constexpr const char* kDefaultStartTime = apps::kSimStartTime;

struct Options {
  // Empty: a fresh scratch directory, made for the run and removed after it, so a run neither
  // reads nor changes the player's progress.
  std::filesystem::path dataDir;
  int fps = apps::kSimFps;
  uint64_t seed = apps::kSimSeed;
  std::string startTime = kDefaultStartTime;  // local "YYYY-MM-DDTHH:MM:SS", or "now"
  std::filesystem::path logFile;         // empty: log lines go to Streams::err
  engine::LogLevel logLevel = engine::LogLevel::Info;  // lines below it are not written
  std::string script = "-";              // a file, or "-" for standard input (read by the caller)
  bool hud = false;
  bool realtime = false;
  std::string remoteConfigUrl;           // empty: the URL of the ad settings
  std::filesystem::path deviceProps;     // empty: the build properties cannot be read
  std::string scene = "Game";            // content/Scenes/<scene>.json
  const char* command = "sim";           // the command the run's error lines name ("tapfield sim: ...")
  // What a refusal of the store adds: the game's --data-dir, unless the command has no such option.
  platform::SqlitePreferenceStore::Advice storeAdvice = apps::GameStoreAdvice();
};

// Where a run writes: dumps to `out`; the HUD, line errors, start-up failures and wait
// progress to `err`. Not owned.
struct Streams {
  FILE* out = stdout;
  FILE* err = stderr;
  // Whether a long `wait` or `frames` shows its progress on `err` (the command line: when
  // standard error is a terminal), and after how many seconds of wall time.
  bool progress = false;
  double progressAfter = 2;
  // Set to a signal's number (by its handler) to end the run before its next line or frame: it
  // tears down as at the end of the script (a scratch store is removed) and Run returns 128 plus
  // that number. Null: the run is never interrupted.
  const volatile std::sig_atomic_t* interrupted = nullptr;
};

// The longest stretch one `wait` or `frames` may cover: ten years, in seconds.
inline constexpr double kLongestRun = 10 * 365.25 * 24 * 3600;

using apps::ParseResult;
// Reads `tapfield sim` options from argv[first..] (apps/CommandLine's table); on Error
// `message` says what is wrong.
ParseResult ParseOptions(int argc, char** argv, int first, Options& options, std::string& message);
// The text of `tapfield sim --help`, command lines and dump fields included.
std::string HelpText();

// A whole run: set up (content check, store, scene), the script line by line, tear down.
// Returns the exit status: 0, 1 (the game did not start), 2 (a bad option or script line, or
// standard output or the log file could not be written, which a line on `err` names), or 128
// plus the signal that interrupted it (Streams::interrupted).
// Sets the process-wide log sink and clock for the run and restores them after.
int Run(const Options& options, std::istream& script, const Streams& streams);

class Simulator;
// The same run with code in place of a script, for tools that drive the game in-process (the
// balance report): `prepare` (may be empty) sees the simulator before the game starts (to set
// the ad network's script, say), `body` runs once it has started and returns the exit status.
int RunWith(const Options& options, const Streams& streams, const std::function<void(Simulator&)>& prepare,
            const std::function<int(Simulator&)>& body);

class SimLogSink;

// One running game under the simulator's control, for command handlers and dump fields.
class Simulator {
 public:
  Simulator(const Options& options, const Streams& streams, SimLogSink& sink, engine::SimulatedClock& clock);
  ~Simulator();

  // Opens the store (as a fresh start of the game would) and starts the scene.
  bool Start(std::vector<std::string>* errors);
  // Closes the scene and the store; game time and frames carry over to the next Start.
  void Stop();
  bool running() const { return host_ != nullptr; }

  // Runs one script line (its words); returns an error text, or empty on success.
  std::string Execute(const std::vector<std::string>& words);

  // One frame of 1/fps seconds (paced at the wall clock under --realtime).
  void Frame();
  // Frames while more() holds; `what` names the command in the progress line, fraction()
  // says how far it has come (0..1). Only a run past Streams::progressAfter shows progress.
  void RunWhile(const std::function<bool()>& more, const std::function<double()>& fraction, const std::string& what);
  // A frame in which the pointer goes down and up at `screen` (engine pixels, origin bottom-left).
  void Tap(engine::Vec2 screen);

  engine::World& world();
  // The running world's instance of the manager type T (T::Instance), or null when none runs.
  template <class T>
  T* Instance() {
    return running() ? T::Instance(world()) : nullptr;
  }
  engine::PreferenceStore& prefs() { return *prefs_; }
  engine::ScriptedReachability& reachability() { return reachability_; }
  // How the simulated ad network and remote configuration behave: the running world's backends
  // read these, and so do those of every later start (a restart keeps them).
  ads::SimulatedAdNetwork::Script& networkScript() { return networkScript_; }
  ads::HttpAppServices::Script& remoteScript() { return remoteScript_; }
  // The device's build properties as the script sets them (--device-props, `device`).
  engine::ScriptedDeviceProperties& device() { return device_; }
  engine::SimulatedClock& clock() { return clock_; }
  // Empty when the wall clock can move by `seconds`; else the line error of `what` (the
  // command as written) naming the end of the clock's range it would pass.
  std::string ClockMoveError(double seconds, const std::string& what) const;
  // While the application is paused no frames run: `wait` adds its real time here, and the
  // first frame after the resume covers it (its game time capped by the engine).
  void AddPausedTime(double seconds) { pausedRealTime_ += seconds; }
  // Takes the build fields of a NAME=value file; false with the reason when it cannot be read.
  bool LoadDeviceFile(const std::filesystem::path& file, std::string* error);
  const Options& options() const { return options_; }
  const Streams& streams() const { return streams_; }
  // The signal that interrupted the run (Streams::interrupted), or 0.
  int interrupted() const { return streams_.interrupted ? *streams_.interrupted : 0; }
  double frameTime() const { return dt_; }
  int64_t frames() const { return frames_; }
  // The time scale set by the script; it survives a restart.
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale);
  // Scratch list for hit tests, kept to avoid allocating per query.
  std::vector<engine::GameObject*>& hits() { return hits_; }
  // The default tap point as last worked out, with what it was worked out from (the event
  // system and the world's canvas, hierarchy and layout versions, which move with everything
  // the hit test reads but tags: objects get theirs before their graphics are listed);
  // forgotten at every start.
  struct PlayArea {
    const void* events = nullptr;
    uint64_t eventSystems = 0, canvases = 0, hierarchy = 0, layout = 0;
    engine::Vec2 centre;
    bool operator==(const PlayArea& o) const {
      return events == o.events && eventSystems == o.eventSystems && canvases == o.canvases &&
             hierarchy == o.hierarchy && layout == o.layout;
    }
  };
  std::optional<PlayArea>& playArea() { return playArea_; }
  std::vector<uint8_t>& coverage() { return coverage_; }

 private:
  void Capture();
  void PrintHud();

  Options options_;
  Streams streams_;
  std::filesystem::path dataDir_;
  std::filesystem::path scratch_;  // the run's own data directory, removed with the simulator
  SimLogSink& sink_;
  engine::SimulatedClock& clock_;
  std::unique_ptr<platform::SqlitePreferenceStore> store_;
  engine::PreferenceStore* prefs_ = nullptr;
  engine::ScriptedReachability reachability_;
  ads::AdConfig adConfig_;
  ads::SimulatedAdNetwork::Script networkScript_;
  ads::HttpAppServices::Script remoteScript_;
  engine::ScriptedDeviceProperties device_;
  std::unique_ptr<engine::HttpClient> curl_;  // libcurl; in the node build, file:// only
  std::unique_ptr<engine::HttpClient> http_;  // curl_, each transfer settled in the poll that sees it
  double pausedRealTime_ = 0;
  bool deviceLoaded_ = false;
  std::unique_ptr<game::GameHost> host_;
  double dt_;
  double gameTime_ = 0, realTime_ = 0;
  int64_t frames_ = 0;
  float timeScale_ = 1;
  double nextHud_ = 1;
  std::chrono::steady_clock::time_point paceStart_;
  std::vector<engine::GameObject*> hits_;
  std::optional<PlayArea> playArea_;
  std::vector<uint8_t> coverage_;
};

}  // namespace sim
