// tapfield play: the game in a desktop window. Parses the options (apps/CommandLine), opens the
// log, the display, the store, the window and the audio device, wires them and the online
// services into the game (apps/Wiring, as the simulator does), and runs frames at the display's
// pace until the window closes, a signal arrives or the asked number of frames has been shown.
#include "apps/Play.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "apps/CommandLine.h"
#include "apps/Wiring.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/GameHost.h"
#include "platform/CurlHttpClient.h"
#include "platform/DataDirectory.h"
#include "platform/DevicePropertiesFile.h"
#include "platform/OsReachability.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

namespace apps {
namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Warnings and errors to stderr, or every line to a file with the game time.
class PlayLogSink : public engine::LogSink {
 public:
  explicit PlayLogSink(FILE* file) : file_(file) {}
  ~PlayLogSink() override {
    if (file_) std::fclose(file_);
  }
  void Write(engine::LogLevel level, std::string_view m) override {
    if (!file_ && level == engine::LogLevel::Info) return;
    FILE* out = file_ ? file_ : stderr;
    std::fprintf(out, "[%.3f] %s %.*s\n", time_ ? time_->time : 0.0, engine::LogLevelName(level),
                 static_cast<int>(m.size()), m.data());
    std::fflush(out);  // a script watching the file sees each line as it happens
  }
  void Attach(const engine::Time* t) { time_ = t; }

 private:
  FILE* file_;
  const engine::Time* time_ = nullptr;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "tapfield play: %s\n", engine::Printable(what).c_str());
  return 1;
}

const char* kNoDisplayHint = "; tapfield sim runs the game without one";

// Starts SDL's video on the display the environment names, or says why there is none. SDL
// falls back to drawing into memory without one; that is only wanted when asked for by name
// (scripts and tests set SDL_VIDEODRIVER=dummy).
bool StartVideo(std::string* error) {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  const bool driverAsked = set("SDL_VIDEODRIVER");
  if (!driverAsked) {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
      *error = std::string("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)") + kNoDisplayHint;
      return false;
    }
    // Only the drivers of the displays named: a Wayland client library asked for a display
    // that nobody named prints its own complaints about the session.
    std::string drivers = set("DISPLAY") ? "x11" : "";
    if (set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // Our own handlers, so that SIGINT and SIGTERM end the game the same way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  const std::string unreachable =
      std::string("no display to open the window on (the one DISPLAY or WAYLAND_DISPLAY names cannot be reached)") +
      kNoDisplayHint;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = driverAsked ? std::string("no display to open the window on (") + SDL_GetError() + ")" + kNoDisplayHint
                         : unreachable;
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !driverAsked) {
    SDL_Quit();
    *error = unreachable;
    return false;
  }
  return true;
}

// Milliseconds since the command started, for the start-up lines of the log.
class Since {
 public:
  std::string operator()() const {
    return std::to_string(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count()) +
           " ms";
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Runs frames until the window closes, a signal arrives or `frames` frames (if positive) were
// presented. The OS's events go to the world (SdlInput); in the background no frames run.
void RunFrames(engine::World& world, platform::SdlWindow& window, platform::SdlAudio* audio, int64_t frames,
               const Since& since) {
  platform::SdlInput input;
  std::vector<engine::GameObject*> hits;
  int64_t presented = 0;
  auto last = std::chrono::steady_clock::now();
  auto nextFrame = last;
  while (!g_stop) {
    platform::SdlInput::Requests requests;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.Handle(e, window, world, requests);
    if (requests.quit) break;
    if (requests.back) PressBack(world, hits);
    if (audio) {
      audio->SetPaused(input.paused());
      if (std::string problem = audio->TakeProblem(); !problem.empty())
        engine::Log::Warning("tapfield play: no sound: " + problem);
    }
    if (input.paused()) {
      // In the background the game runs no frames, as on a phone; the window waits for events.
      SDL_WaitEventTimeout(nullptr, 100);
      last = nextFrame = std::chrono::steady_clock::now();
      continue;
    }
    input.BeginFrame(world);
    window.FitScreen(world.application());

    auto now = std::chrono::steady_clock::now();
    // A stall (a dragged window, a debugger) counts as a quarter of a second at most.
    double dt = std::min(0.25, std::chrono::duration<double>(now - last).count());
    last = now;
    if (presented == 0) dt = 1.0 / 60;
    world.RunFrame(dt);
    window.Present(world);
    ++presented;
    if (presented == 1) engine::Log::Info("tapfield play: first frame after " + since());
    if (frames > 0 && presented >= frames) break;

    // Vsync paces presents; past that (or without it) the frame rate the game asked for does.
    const int fps = world.application().targetFrameRate > 0 ? world.application().targetFrameRate : 60;
    nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto after = std::chrono::steady_clock::now();
    if (nextFrame > after) {
      std::this_thread::sleep_until(nextFrame);
    } else if (after - nextFrame > std::chrono::milliseconds(100)) {
      nextFrame = after;  // fell behind: start counting again instead of racing to catch up
    }
  }
}

// The game on the desktop's backends; the exit status.
int Play(const Arguments& o, const Since& since) {
  FILE* logFile = nullptr;
  if (!o.logFile.empty() && !(logFile = std::fopen(o.logFile.c_str(), "w")))
    return Fail("cannot write the log file " + o.logFile.string() + ": " + std::strerror(errno));
  PlayLogSink sink(logFile);
  engine::ScopedLogSink scopedSink(&sink);

  std::string error;
  std::filesystem::path font = platform::FindFont(o.font, &error);
  if (font.empty()) return Fail(error);
  if (!StartVideo(&error)) return Fail(error);
  struct QuitSdl {
    // Not SDL_Quit: the audio device and SDL's audio threads are left to the process's exit
    // (see SdlAudio), which would otherwise wait for them.
    ~QuitSdl() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
  } quitSdl;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  engine::Log::Info("tapfield play: video up after " + since());
  if (!ContentReady("play", stderr)) return 1;

  engine::Log::Info("tapfield play: content checked after " + since());
  auto store = platform::SqlitePreferenceStore::Open(o.dataDir.empty() ? platform::DefaultDataDirectory() : o.dataDir,
                                                     &error, {.advice = GameStoreAdvice()});
  if (!store) return Fail(error);

  platform::SdlWindow::Options wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  wo.font = font;
  auto window = platform::SdlWindow::Open(wo, &error);
  if (!window) return Fail(error);
  engine::Log::Info("tapfield play: window open after " + since() + " (" + window->driver() +
                    (window->vsync() ? ", vsync)" : ", paced by the clock)"));

  // Sound is welcome but not required: the device opens in the background (the first frame
  // does not wait for it), and without one the game plays silently.
  auto audio = platform::SdlAudio::Open();

  std::unique_ptr<platform::DevicePropertiesFile> device;
  if (!o.deviceProps.empty() && !(device = platform::DevicePropertiesFile::Load(o.deviceProps, &error))) return Fail(error);
  platform::OsReachability reachability;
  platform::CurlHttpClient http;
  Backends backends;
  backends.prefs = store.get();
  backends.reachability = &reachability;
  backends.http = &http;
  backends.device = device.get();
  backends.audio = &audio->mixer();
  backends.ads.deterministic = false;  // paced at real time: outside work is never waited for
  backends.ads.remoteConfigUrl = o.remoteConfigUrl;
  ads::SimulatedAdNetwork::Script networkScript;
  networkScript.showFor = -1;  // a full-screen house ad stays until the player closes it
  backends.ads.networkScript = &networkScript;
  const uint64_t seed =
      o.seed ? *o.seed : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::vector<std::string> errors;
  auto host = game::GameHost::Start(Wire(backends, o.scene, seed), &errors);
  if (!host) {
    ReportNotStarted("play", errors, stderr);
    return 1;
  }
  engine::Log::Info("tapfield play: game started after " + since());
  sink.Attach(&host->world().time());
  RunFrames(host->world(), *window, audio.get(), o.frames, since);
  sink.Attach(nullptr);
  host.reset();
  audio.reset();
  window.reset();
  store.reset();
  return 0;
}

}  // namespace

int RunPlay(int argc, char** argv) {
  const Since since;
  Arguments args;
  std::string message;
  switch (ParseArguments(kPlay, argc, argv, 2, args, message)) {
    case ParseResult::Help:
      std::fputs(OptionsHelp(kPlay).c_str(), stdout);
      return 0;
    case ParseResult::Error:
      std::fprintf(stderr, "tapfield play: %s\n", message.c_str());
      return 2;
    case ParseResult::Run:
      break;
  }
  return Play(args, since);
}

}  // namespace apps
