// The game with its screens: a steady frame of the full scene with the HUD open (idle, and at
// ten taps a second) next to an empty world's frame, in microseconds and heap allocations per
// frame; reopening a screen (objects created: 0 expected); and the simulator on one hour of the
// full game at 60 fps as a multiple of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "AllocCounter.h"
#include "BenchGame.h"
#include "ads/IdleHolds.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTClickPowerView.h"
#include "game/ZPTGameController.h"
#include "kav/KAVPoolingGameManager.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// The game past the start-up screens, with the HUD alone on the window.
struct Game : bench::Game {
  explicit Game(const char* name) : bench::Game(std::string("views-") + name) {
    if (!interludeClosed) Fail("the start-up interlude did not open");
  }
  ZPTCanvasWindow& window() { return *ZPTGameController::Instance(world())->window; }
};

void Count(benchmark::State& state, long long allocsBefore) {
  state.counters["allocs/frame"] =
      static_cast<double>(g_allocations.load() - allocsBefore) / static_cast<double>(state.iterations());
}

void BM_EmptyWorldFrame(benchmark::State& state) {
  engine::MemoryPreferenceStore prefs;
  engine::World world{engine::WorldConfig{&prefs}};
  for (int i = 0; i < 10; ++i) world.RunFrame(1.0 / 60);
  long long before = g_allocations.load();
  for (auto _ : state) world.RunFrame(1.0 / 60);
  Count(state, before);
}
BENCHMARK(BM_EmptyWorldFrame)->Unit(benchmark::kMicrosecond);

void BM_HudFrameIdle(benchmark::State& state) {
  Game g("idle");
  // Without taps the idle sequence comes every minute or so (an interstitial, a boost, an
  // offer): events, not steady frames. Its cost is in the simulator's hour below.
  ads::IdleHold held = ads::IdleHolds::Of(g.world()).Take("bench");
  for (int i = 0; i < 120; ++i) g.Frame(false);
  long long before = g_allocations.load();
  for (auto _ : state) g.Frame(false);
  Count(state, before);
}
BENCHMARK(BM_HudFrameIdle)->Unit(benchmark::kMicrosecond);

// A tap every sixth frame; the figure is per frame, taps and the frames between included.
void BM_HudFrameTenTapsASecond(benchmark::State& state) {
  Game g("taps");
  for (int i = 0; i < 600; ++i) g.Frame(i % 6 == 0);  // warm the pool at the rate measured
  long long before = g_allocations.load();
  int i = 0;
  for (auto _ : state) g.Frame(i++ % 6 == 0);
  Count(state, before);
}
BENCHMARK(BM_HudFrameTenTapsASecond)->Unit(benchmark::kMicrosecond);

// Opening the power screen (15 rows) a second time, after it was closed once.
void ReopenScreen() {
  Game g("reopen");
  auto& window = g.window();
  auto* pool = KAVPoolingGameManager::Instance(g.world());
  auto created = [&] { return g.world().ObjectCount(); };
  size_t before = created();
  window.ShowSubView(window.GetView<ZPTClickPowerView>());
  size_t first = created() - before;
  g.Frame(false);
  window.Back();
  g.Frame(false);
  before = created();
  long long allocs = g_allocations.load();
  auto start = std::chrono::steady_clock::now();
  window.ShowSubView(window.GetView<ZPTClickPowerView>());
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  std::printf("reopen power screen: %zu objects created (first opening: %zu), %lld heap allocations, %.1f us, "
              "%zu parked in the pool\n",
              created() - before, first, g_allocations.load() - allocs, us, pool->hashSet.size());
}

// One hour of the full game at 60 fps with two taps a second, timed once.
void SimulatorHour() {
  Game g("hour");
  const int frames = 60 * 60 * 60;
  long long before = g_allocations.load();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) g.Frame(i % 30 == 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("simulator, full game with the HUD: 1 h of game time in %.3f s = %.0fx real time (target 2000x), "
              "%.2f us per frame, %lld heap allocations over the hour\n",
              seconds, 3600.0 / seconds, seconds * 1e6 / frames, g_allocations.load() - before);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReopenScreen();
  SimulatorHour();
  return 0;
}
