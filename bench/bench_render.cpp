// The desktop renderer's figures, each printed beside its baseline from the same run:
//   1. a frame of the game scene drawn in software at 540x960 and at 1080x1920 with 10 floating
//      texts in flight, next to a floor frame (clear, one full-screen texture, present) on the
//      same kind of target and to the same frame drawn without the image cache: medians, their
//      ratios, the cost of a frame whose drawing did not change, and heap allocations per
//      steady frame (malloc included, so SDL's own allocations count too);
//   2. the time from start to the first presented frame of `tapfield play` (SDL's dummy video
//      driver; under a real display when DISPLAY is set; under Xvfb, next to SDL's OpenGL
//      renderer there), next to the start of `tapfield --help`;
//   3. the peak memory of a one-minute session (frames drawn at 540x960, five taps a second),
//      next to the memory before the game started.
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/Wiring.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "platform/soft/SoftOffscreen.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/soft/Image.h"

// Every heap allocation of the process, C and C++ alike (operator new ends in malloc).
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}
static std::atomic<long long> g_mallocs{0};
extern "C" void* malloc(size_t n) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t s) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, s);
}
extern "C" void* realloc(void* p, size_t n) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Takes log lines and keeps nothing, so the figures are the game's and the renderer's own.
struct DiscardSink : engine::LogSink {
  void Write(engine::LogLevel, std::string_view) override {}
};

struct Game {
  DiscardSink log;
  engine::ScopedLogSink scoped{&log};
  engine::MemoryPreferenceStore prefs;
  std::unique_ptr<game::GameHost> host;
  Game() {
    game::GameHostConfig config;
    config.world.prefs = &prefs;
    config.world.contentDir = game::DefaultContentDir();
    config.extras = apps::ShippedExtras();
    std::vector<std::string> errors;
    host = game::GameHost::Start(config, &errors);
    if (!host) {
      for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      std::exit(1);
    }
  }
  engine::World& world() { return host->world(); }
  void Frame() { world().RunFrame(1.0 / 60); }
  void Press(engine::GameObject* go) {
    engine::Rect r = go->rectTransform()->worldRect();
    world().input().PointerDown({r.x + r.width / 2, r.y + r.height / 2});
    world().input().PointerUp({r.x + r.width / 2, r.y + r.height / 2});
    Frame();
  }
  // Past the loading screen and the first interlude, to the HUD over the play area.
  void ToHud() {
    for (int i = 0; i < 60 * 15; ++i) Frame();
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == "btn_Close" && go->activeInHierarchy()) {
        Press(go);
        break;
      }
    for (int i = 0; i < 60; ++i) Frame();
  }
  // A tap on the play area, away from the player, spread over the screen's width.
  void Tap(int i) {
    engine::Vec2 p{static_cast<float>(150 + (i * 97) % 780), 1500};
    world().input().PointerDown(p);
    world().input().PointerUp(p);
    Frame();
  }
};

// The floor: clear, one full-screen texture, present, through SDL's software renderer.
double FloorFrame(int w, int h) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  fs::path bg = game::DefaultContentDir() / "Sprites" / "Backgrounds" / "bg_normal.png";
  platform::Pixmap pixels;
  SDL_Surface* bgImage = platform::LoadImage(bg, pixels, nullptr)
                             ? SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), pixels.width(), pixels.height(), 32,
                                                                  pixels.width() * 4, SDL_PIXELFORMAT_ARGB8888)
                             : nullptr;
  SDL_Texture* tex = bgImage ? SDL_CreateTextureFromSurface(r, bgImage) : nullptr;
  if (!tex) {
    std::fprintf(stderr, "cannot load %s\n", bg.c_str());
    std::exit(1);
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  std::vector<double> floor;
  floor.reserve(300);
  for (int i = 0; i < 300; ++i) {
    auto t0 = Clock::now();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, tex, nullptr, nullptr);
    SDL_RenderPresent(r);
    SDL_RenderFlush(r);
    floor.push_back(Ms(Clock::now() - t0));
  }
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(bgImage);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  return Median(floor);
}

// The HUD drawn in software at w x h: whole frames with the image cache (the renderer's
// default) and without it (every draw filtered anew), next to the floor frame; the frame whose
// drawing did not change; heap allocations per steady frame.
void RenderedFrame(const fs::path& font, int w, int h, double floorTarget, double msTarget) {
  Game g;
  std::string error;
  auto image = platform::SoftOffscreen::Create(w, h, font, &error);
  auto uncached = platform::SoftOffscreen::Create(w, h, font, &error);
  if (!image || !uncached) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  uncached->renderer().SetImageCache(false);
  // Settle the start-up (a loading screen, then the HUD and an interlude, closed once its close
  // button shows), then tap every 6 frames so that 10 "+N" texts (1 s each) are in flight.
  g.ToHud();
  for (int i = 0; i < 60; ++i) {
    if (i % 6 == 0) g.Tap(i);
    else g.Frame();
    image->Render(g.world());
  }
  int texts = image->scene().stats().texts;

  // Whole frames of one steady world state (each drawn in full), cache warmed by the frames above.
  auto whole = [&](platform::SoftOffscreen& o, int n, double* allocsPerFrame) {
    std::vector<double> t;
    t.reserve(static_cast<size_t>(n));
    for (int i = 0; i < 2; ++i) {
      o.scene().Invalidate();
      o.Render(g.world());
    }
    long long allocs = g_mallocs.load();
    for (int i = 0; i < n; ++i) {
      auto t0 = Clock::now();
      o.scene().Invalidate();
      o.Render(g.world());
      t.push_back(Ms(Clock::now() - t0));
    }
    if (allocsPerFrame) *allocsPerFrame = static_cast<double>(g_mallocs.load() - allocs) / n;
    return Median(t);
  };
  double sceneAllocs = 0;
  const double s = whole(*image, 300, &sceneAllocs);
  const double before = whole(*uncached, 100, nullptr);

  // The same state again: nothing changed, so nothing is drawn.
  std::vector<double> same;
  same.reserve(300);
  long long allocs = g_mallocs.load();
  int drawn = 0;
  for (int i = 0; i < 300; ++i) {
    auto t0 = Clock::now();
    drawn += image->Render(g.world()) ? 1 : 0;
    same.push_back(Ms(Clock::now() - t0));
  }
  const double sameAllocs = static_cast<double>(g_mallocs.load() - allocs) / 300;

  // Whole frames of play: the world's step, then the drawing, taps going on.
  std::vector<double> play;
  play.reserve(600);
  allocs = g_mallocs.load();
  for (int i = 0; i < 600; ++i) {
    auto t0 = Clock::now();
    if (i % 6 == 0) g.Tap(i);
    else g.Frame();
    image->Render(g.world());
    play.push_back(Ms(Clock::now() - t0));
  }
  const double playAllocs = static_cast<double>(g_mallocs.load() - allocs) / 600;
  // Frames of play without taps: the numbers fade and the meter drains, then the HUD rests.
  int idleDrawn = 0, restDrawn = 0;
  for (int i = 0; i < 60 * 50; ++i) {
    g.Frame();
    const bool drew = image->Render(g.world());
    (i < 60 * 40 ? idleDrawn : restDrawn) += drew ? 1 : 0;
  }

  const double f = FloorFrame(w, h), p = Median(play), u = Median(same);
  std::printf("render %dx%d: HUD frame in software, %d texts drawn (10 floating), median %.2f ms (target under "
              "%.0f ms); without the image cache %.2f ms; cached / uncached = %.2fx\n",
              w, h, texts, s, msTarget, before, s / before);
  std::printf("render %dx%d: floor frame (clear, one full-screen texture, present) median %.2f ms; HUD / floor = "
              "%.2fx (target within %.0fx); without the cache %.2fx\n", w, h, f, s / f, floorTarget, before / f);
  std::printf("render %dx%d: unchanged frame (the same drawing again: not drawn, %d of 300 drawn) median %.4f ms "
              "(target under 0.1 ms), %.4fx the whole frame\n", w, h, drawn, u, u / s);
  std::printf("render %dx%d: heap allocations per steady drawn frame %.2f, per unchanged frame %.2f (target 0); per "
              "frame of play (step + draw, a tap every 6 frames) %.2f, median %.2f ms; frames drawn once the taps "
              "stop: %d of the first 2400 (the meter drains), %d of the next 600\n", w, h, sceneAllocs, sameAllocs, playAllocs, p, idleDrawn,
              restDrawn);
}

// The same steady frame in a real window (when there is a display): SDL's own renderer,
// hardware when present.
void WindowFrames(const fs::path& font) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::printf("window: no display; skipped\n");
    return;
  }
  {
    Game g;
    platform::SdlWindow::Options o;
    o.font = font;
    std::string error;
    auto window = platform::SdlWindow::Open(o, &error);
    if (!window) {
      std::printf("window: %s; skipped\n", error.c_str());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return;
    }
    g.ToHud();
    for (int i = 0; i < 120; ++i) {
      window->FitScreen(g.world().application());
      if (i % 6 == 0) g.Tap(i);
      else g.Frame();
      window->Present(g.world());
    }
    std::vector<double> times;
    times.reserve(200);
    long long allocs = g_mallocs.load();
    for (int i = 0; i < 200; ++i) {
      auto t0 = Clock::now();
      window->Present(g.world());
      times.push_back(Ms(Clock::now() - t0));
    }
    std::printf("window: steady frame through %s%s: median %.2f ms, %.2f heap allocations per frame\n",
                window->driver().c_str(), window->vsync() ? " (vsync: the time includes the wait)" : "", Median(times),
                static_cast<double>(g_mallocs.load() - allocs) / 200);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Runs a command line; returns its wall time in ms, or -1 when it failed.
double TimeCommand(const std::string& cmd) {
  auto t0 = Clock::now();
  int raw = std::system(cmd.c_str());
  double ms = Ms(Clock::now() - t0);
  return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? ms : -1;
}

void StartToFirstFrame(const fs::path& binary) {
  if (!fs::exists(binary)) {
    std::printf("start: %s is not built; skipped\n", binary.c_str());
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("tapfield-bench-render-" + std::to_string(::getpid()));
  // `wrap` runs the command (a display server around it, an environment); `fresh` starts every
  // run on an empty data directory, else on the one the first run made (a player's usual start).
  auto run = [&](const std::string& wrap, const char* label, bool fresh) {
    std::vector<double> first, whole;
    fs::remove_all(dir);
    for (int i = 0; i < 7; ++i) {
      if (fresh) fs::remove_all(dir);
      fs::path log = dir.string() + "-log.txt";
      std::string cmd = wrap + " " + binary.string() + " play --frames 1 --data-dir " + dir.string() + " --log " +
                        log.string() + " >/dev/null 2>&1";
      double ms = TimeCommand(cmd);
      std::ifstream in(log);
      std::string line;
      while (std::getline(in, line))
        if (auto at = line.find("first frame after "); at != std::string::npos)
          first.push_back(std::atof(line.c_str() + at + 18));
      if (ms >= 0) whole.push_back(ms);
      fs::remove(log);
    }
    fs::remove_all(dir);
    if (first.empty()) {
      std::printf("start: %s: tapfield play did not present a frame; skipped\n", label);
      return 0.0;
    }
    std::printf("start: %s, %s data directory: first presented frame %.1f ms after start (median of %zu); the "
                "whole run with --frames 1 %.1f ms\n", label, fresh ? "a new" : "an existing", Median(first),
                first.size(), Median(whole));
    return Median(first);
  };
  std::vector<double> help;
  for (int i = 0; i < 7; ++i) help.push_back(TimeCommand(binary.string() + " --help >/dev/null"));
  std::printf("start: baseline, tapfield --help: %.1f ms\n", Median(help));
  run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "SDL dummy video", true);
  if (const char* d = std::getenv("DISPLAY"); d && *d) run("SDL_AUDIODRIVER=dummy", "the display", true);
  // Under Xvfb with the machine's own sound (none here: SDL's audio then finds no device), the
  // window drawn by the game's software renderer, next to SDL's OpenGL renderer (software GL
  // under Xvfb) from the same run.
  if (TimeCommand("command -v xvfb-run >/dev/null") < 0) {
    std::printf("start: xvfb-run is not installed (scripts/setup installs it); Xvfb skipped\n");
    return;
  }
  const std::string xvfb = "xvfb-run -a -s '-screen 0 1024x1100x24'";
  const double existing = run(xvfb, "Xvfb", false);
  run(xvfb, "Xvfb", true);
  const double gl = run(xvfb + " env SDL_RENDER_DRIVER=opengl", "Xvfb, SDL's OpenGL renderer", false);
  if (existing > 0 && gl > 0)
    std::printf("start: Xvfb: first presented frame %.1f ms (target under 150 ms), %.2fx SDL's OpenGL renderer's\n",
                existing, existing / gl);
}

void SessionMemory(const fs::path& font) {
  long before = PeakRssKb();
  long long allocs = g_mallocs.load();
  {
    Game g;
    std::string error;
    auto image = platform::SoftOffscreen::Create(540, 960, font, &error);
    for (int i = 0; i < 3600; ++i) {  // one minute at 60 frames a second
      if (i % 12 == 0) g.Tap(i);
      else g.Frame();
      image->Render(g.world());
    }
  }
  long after = PeakRssKb();
  std::printf("memory: peak of a one-minute session (3600 frames drawn at 540x960, 5 taps a second) %.1f MB "
              "(target under 100 MB); before the game started %.1f MB; %lld heap allocations in the minute\n",
              static_cast<double>(after) / 1024, static_cast<double>(before) / 1024, g_mallocs.load() - allocs);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  fs::path font = platform::FindFont({}, &error);
  if (font.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The memory figure first, while the process is still small.
  SessionMemory(font);
  RenderedFrame(font, 540, 960, 2, 8);
  RenderedFrame(font, 1080, 1920, 2, 8);
  WindowFrames(font);
  fs::path self = fs::canonical("/proc/self/exe");
  StartToFirstFrame(argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "apps" / "tapfield");
  return 0;
}
