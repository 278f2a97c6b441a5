// tapfield play: the game in a desktop window. Parses the options, opens the store, the window
// and the audio device, and runs frames at the display's pace until the window closes, a
// signal arrives or the asked number of frames has been shown.
#include "apps/Play.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/ContentCheck.h"
#include "game/GameHost.h"
#include "ads/AdServices.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/HttpClient.h"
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

const char* kPlayHelp =
    "usage: tapfield play [--data-dir DIR] [--scene NAME] [--window WxH] [--fullscreen] [--seed N]\n"
    "                     [--remote-config URL] [--device-props FILE] [--font FILE] [--log FILE]\n"
    "                     [--frames N]\n"
    "\n"
    "Plays the game in a window: the mouse (or a finger) is the finger on the phone, Escape is\n"
    "the phone's back key. Closing the window, Ctrl-C or SIGTERM ends the game; progress is\n"
    "stored as it is made.\n"
    "\n"
    "options:\n"
    "  --data-dir DIR        where the preference store lives (default $XDG_DATA_HOME/tapfield,\n"
    "                        else ~/.local/share/tapfield)\n"
    "  --scene NAME          the scene to play, content/Scenes/NAME.json (default Game)\n"
    "  --window WxH          window size (default 540x960); the 9:16 screen is letterboxed in it\n"
    "  --fullscreen          fill the desktop\n"
    "  --seed N              seed of the random source (default: from the clock)\n"
    "  --remote-config URL   where the remote configuration is fetched from\n"
    "  --device-props FILE   device build properties (KEY=VALUE lines) for the emulator check\n"
    "  --font FILE           the TTF font of the labels (default: $TAPFIELD_FONT, else DejaVu Sans\n"
    "                        Bold from fonts-dejavu-core)\n"
    "  --log FILE            every debug log line, \"[<game seconds>] <LEVEL> <message>\"\n"
    "                        (default: warnings and errors on standard error)\n"
    "  --frames N            end after N presented frames\n";

struct PlayOptions {
  std::filesystem::path dataDir;
  std::string scene = "Game";
  int width = 540, height = 960;
  bool fullscreen = false;
  std::optional<uint64_t> seed;
  std::string remoteConfig;         // empty: the one the ad settings name
  std::filesystem::path deviceProps;  // empty: the device's properties cannot be read
  std::filesystem::path font;
  std::filesystem::path logFile;
  int64_t frames = -1;
};

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Warnings and errors to stderr, or every line to a file with the game time.
class PlayLogSink : public engine::LogSink {
 public:
  explicit PlayLogSink(FILE* file) : file_(file) {}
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

bool ParseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  auto a = std::from_chars(s.data(), s.data() + x, w);
  auto b = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
  return a.ec == std::errc() && a.ptr == s.data() + x && b.ec == std::errc() && b.ptr == s.data() + s.size() &&
         w >= 90 && h >= 160 && w <= 16384 && h <= 16384;
}

// The back or close button of the topmost screen, when it is shown and nothing covers it:
// among the active, interactable buttons named btn_Back or btn_Close whose centre the pointer
// would hit, the one drawn last.
engine::Button* TopmostBackButton(engine::World& world, std::vector<engine::GameObject*>& hits) {
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return nullptr;
  engine::Button* best = nullptr;
  int bestOrder = 0;
  for (engine::GameObject* go : world.AllObjects()) {
    if (!go->activeInHierarchy() || (go->name != "btn_Back" && go->name != "btn_Close")) continue;
    auto* button = go->GetComponent<engine::Button>();
    engine::RectTransform* rt = go->rectTransform();
    if (!button || !button->IsInteractable() || !rt) continue;
    engine::Rect r = rt->worldRect();
    events->RaycastAll({r.x + r.width / 2, r.y + r.height / 2}, hits);
    if (hits.empty() || !hits.front()->transform()->IsChildOf(go->transform())) continue;
    engine::Canvas* canvas = engine::Canvas::FindRootCanvas(go->transform());
    int order = canvas ? canvas->sortingOrder : 0;
    // Hierarchy order breaks ties: AllObjects lists later-drawn objects later.
    if (!best || order >= bestOrder) {
      best = button;
      bestOrder = order;
    }
  }
  return best;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "tapfield play: %s\n", what.c_str());
  return 1;
}

}  // namespace

int RunPlay(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  PlayOptions o;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tapfield play: %s needs %s\n", a.c_str(), what);
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (a == "--help" || a == "-h") {
      std::fputs(kPlayHelp, stdout);
      return 0;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
      continue;
    }
    if (a != "--data-dir" && a != "--scene" && a != "--window" && a != "--seed" && a != "--remote-config" &&
        a != "--device-props" && a != "--font" && a != "--log" && a != "--frames") {
      std::fprintf(stderr, "tapfield play: unknown option %s (tapfield play --help lists them)\n", a.c_str());
      return 2;
    }
    if (!(v = value("a value"))) return 2;
    if (a == "--data-dir") {
      o.dataDir = *v;
    } else if (a == "--scene") {
      // A name, not a path: content/Scenes/NAME.json and nothing outside it.
      const bool plain = !v->empty() && std::all_of(v->begin(), v->end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
      });
      if (!plain) {
        std::fprintf(stderr, "tapfield play: --scene takes the name of a scene in content/Scenes (letters, digits, - and _), got \"%s\"\n",
                     v->c_str());
        return 2;
      }
      o.scene = *v;
    } else if (a == "--window") {
      if (!ParseSize(*v, o.width, o.height)) {
        std::fprintf(stderr, "tapfield play: --window takes WIDTHxHEIGHT, at least 90x160, e.g. 540x960; got \"%s\"\n",
                     v->c_str());
        return 2;
      }
    } else if (a == "--seed") {
      uint64_t seed = 0;
      auto r = std::from_chars(v->data(), v->data() + v->size(), seed);
      if (r.ec != std::errc() || r.ptr != v->data() + v->size()) {
        std::fprintf(stderr, "tapfield play: --seed takes a whole number 0 or more; got \"%s\"\n", v->c_str());
        return 2;
      }
      o.seed = seed;
    } else if (a == "--remote-config") {
      if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0 && v->rfind("file://", 0) != 0) {
        std::fprintf(stderr, "tapfield play: --remote-config takes an http://, https:// or file:// URL, got \"%s\"\n", v->c_str());
        return 2;
      }
      o.remoteConfig = *v;
    } else if (a == "--device-props") {
      o.deviceProps = *v;
    } else if (a == "--font") {
      o.font = *v;
    } else if (a == "--log") {
      o.logFile = *v;
    } else if (a == "--frames") {
      auto r = std::from_chars(v->data(), v->data() + v->size(), o.frames);
      if (r.ec != std::errc() || r.ptr != v->data() + v->size() || o.frames < 1) {
        std::fprintf(stderr, "tapfield play: --frames takes a whole number 1 or more; got \"%s\"\n", v->c_str());
        return 2;
      }
    }
  }

  FILE* logFile = nullptr;
  if (!o.logFile.empty() && !(logFile = std::fopen(o.logFile.c_str(), "w")))
    return Fail("cannot write the log file " + o.logFile.string() + ": " + std::strerror(errno));
  struct CloseLog {
    FILE* f;
    ~CloseLog() {
      if (f) std::fclose(f);
    }
  } closeLog{logFile};
  PlayLogSink sink(logFile);
  engine::ScopedLogSink scopedSink(&sink);

  std::string error;
  std::filesystem::path font = platform::FindFont(o.font, &error);
  if (font.empty()) return Fail(error);

  // Without a display SDL falls back to drawing into memory; that is only wanted when asked
  // for by name (scripts and tests set SDL_VIDEODRIVER=dummy).
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool driverAsked = asked && *asked;
  auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
  if (!driverAsked && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
    return Fail("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); tapfield sim "
                "runs the game without one");
  // Our own handlers, so that SIGINT and SIGTERM end the game the same way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Fail(std::string("no display to open the window on (") + SDL_GetError() +
                "); tapfield sim runs the game without one");
  struct QuitSdl {
    ~QuitSdl() { SDL_Quit(); }
  } quitSdl;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !driverAsked)
    return Fail("no display to open the window on (the one DISPLAY or WAYLAND_DISPLAY names cannot be reached); "
                "tapfield sim runs the game without one");
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  auto since = [&] {
    return std::to_string(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()) + " ms";
  };
  engine::Log::Info("tapfield play: video up after " + since());
  std::vector<std::string> problems = game::CheckContent(game::DefaultContentDir());
  if (!problems.empty()) {
    std::fprintf(stderr, "tapfield play: the content has %zu problem(s); the game does not start:\n", problems.size());
    for (auto& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
    return 1;
  }

  std::filesystem::path dataDir = o.dataDir.empty() ? platform::DefaultDataDirectory() : o.dataDir;
  engine::Log::Info("tapfield play: content checked after " + since());
  auto store = platform::SqlitePreferenceStore::Open(dataDir, &error);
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

  // Sound is welcome but not required: without a device the game plays silently.
  auto audio = platform::SdlAudio::Open(&error);
  if (!audio) engine::Log::Warning("tapfield play: no sound: " + error);

  std::unique_ptr<platform::DevicePropertiesFile> device;
  if (!o.deviceProps.empty() && !(device = platform::DevicePropertiesFile::Load(o.deviceProps, &error))) return Fail(error);
  platform::OsReachability reachability;
  platform::CurlHttpClient http;
  auto adConfig = std::make_shared<ads::AdConfig>();
  adConfig->deterministic = false;  // paced at real time: outside work is never waited for
  adConfig->remoteConfigUrl = o.remoteConfig;
  adConfig->networkScript.showFor = -1;  // a full-screen house ad stays until the player closes it

  game::GameHostConfig config;
  config.world.prefs = store.get();
  config.world.reachability = &reachability;
  config.world.services.Set<engine::HttpClient>(&http);
  if (device) config.world.services.Set<engine::DeviceProperties>(device.get());
  config.world.services.Own(adConfig);
  config.world.audio = audio ? &audio->mixer() : nullptr;
  config.world.contentDir = game::DefaultContentDir();
  config.scene = o.scene;
  config.world.seed = o.seed ? *o.seed
                       : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  config.checkContent = false;  // checked above, before the window opened
  std::vector<std::string> errors;
  auto host = game::GameHost::Start(config, &errors);
  if (!host) {
    std::fprintf(stderr, "tapfield play: the game did not start:\n");
    for (auto& e : errors) std::fprintf(stderr, "  %s\n", e.c_str());
    return 1;
  }
  engine::World& world = host->world();
  engine::Log::Info("tapfield play: game started after " + since());
  sink.Attach(&world.time());

  platform::SdlInput input;
  std::vector<engine::GameObject*> hits;
  int64_t presented = 0;
  bool wasPaused = false;
  auto last = std::chrono::steady_clock::now();
  auto nextFrame = last;
  while (!g_stop) {
    platform::SdlInput::Requests requests;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.Handle(e, *window, world, requests);
    if (requests.quit) break;
    if (requests.back) {
      // The back key presses the button as a finger would: down and up in one frame.
      if (engine::Button* b = TopmostBackButton(world, hits)) {
        engine::Rect r = b->rectTransform()->worldRect();
        world.input().PointerDown({r.x + r.width / 2, r.y + r.height / 2});
        world.input().PointerUp({r.x + r.width / 2, r.y + r.height / 2});
      }
    }
    if (input.paused() != wasPaused) {
      // The ad SDK's application-state event: coming back may show an app-open ad.
      wasPaused = input.paused();
      if (ads::SimulatedAdNetwork* network = ads::AdServices::Of(world).simulated())
        network->SetAppState(wasPaused ? ads::AppState::Background : ads::AppState::Foreground);
    }
    if (audio) audio->SetPaused(wasPaused);
    if (wasPaused) {
      // In the background the game runs no frames, as on a phone; the window waits for events.
      SDL_WaitEventTimeout(nullptr, 100);
      last = nextFrame = std::chrono::steady_clock::now();
      continue;
    }
    input.BeginFrame(world);
    window->FitScreen(world.application());

    auto now = std::chrono::steady_clock::now();
    // A stall (a dragged window, a debugger) counts as a quarter of a second at most.
    double dt = std::min(0.25, std::chrono::duration<double>(now - last).count());
    last = now;
    if (presented == 0) dt = 1.0 / 60;
    world.RunFrame(dt);
    window->Present(world);
    ++presented;
    if (presented == 1)
      engine::Log::Info("tapfield play: first frame after " + since());
    if (o.frames > 0 && presented >= o.frames) break;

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
  sink.Attach(nullptr);
  host.reset();
  audio.reset();
  window.reset();
  store.reset();
  return 0;
}

}  // namespace apps
