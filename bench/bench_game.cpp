// The game's hot paths from the real content: one tap through the whole path (input,
// controller, effect and floating text from the pool, score saved to SQLite, observers), with
// heap allocations and scene objects created per tap; and the simulator's speed on one hour
// of play at 60 fps with two taps a second, as a multiple of real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "AllocCounter.h"
#include "BenchGame.h"
#include "apps/sim/Simulator.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "game/GameHost.h"
#include "kav/KAVWindow.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

using bench::Game;

void BM_IdleFrame(benchmark::State& state) {
  Game g("idle");
  for (int i = 0; i < 600; ++i) g.Frame(i % 4 == 0);  // warm the pool, then let it all park
  for (int i = 0; i < 120; ++i) g.Frame(false);
  engine::EventSystem* events = engine::EventSystem::current(g.world());
  const uint64_t hitTests = events->hitTests();
  long long before = g_allocations.load();
  for (auto _ : state) g.Frame(false);
  state.counters["allocs/frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  // The target: none (the tap frame's figure below is the baseline).
  state.counters["hitTests/frame"] =
      static_cast<double>(events->hitTests() - hitTests) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_TapFrame(benchmark::State& state) {
  Game g("tap");
  // Warm up at the rate we measure: a tap every frame keeps the most effects and texts alive.
  for (int i = 0; i < 600; ++i) g.Frame(true);
  size_t objects = g.world().ObjectCount();
  engine::EventSystem* events = engine::EventSystem::current(g.world());
  const uint64_t hitTests = events->hitTests();
  long long before = g_allocations.load();
  for (auto _ : state) g.Frame(true);
  state.counters["hitTests/tap"] = static_cast<double>(events->hitTests() - hitTests) / static_cast<double>(state.iterations());
  state.counters["allocs/tap"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["objects/tap"] =
      static_cast<double>(g.world().ObjectCount() - objects) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TapFrame)->Unit(benchmark::kMicrosecond);

// A tap from rest (every effect and text parked) against taps sustained at 10 a second, where
// about six floating texts and effects are in flight. Each figure is the median of many taps in
// thread CPU time. The tap frame is what the target compares; the whole cycle (the tap frame
// and the five frames after it) is printed beside it, since the texts in flight also cost their
// own animation on every frame.
double MedianMicros(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2] * 1e6;
}

// This thread's CPU time: the machine's other load stays out of the figures.
double CpuNow() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ProcessCpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void TapComparison() {
  Game g("compare");
  for (int i = 0; i < 600; ++i) g.Frame(i % 6 == 0);  // warm the pool at the sustained rate

  const int restTaps = 200, sustainedTaps = 1200;
  // The UI hit test alone, as the input step and the game's "over UI" check make it (and as
  // the simulator makes it many times over to find the play area).
  engine::EventSystem* events = engine::EventSystem::current(g.world());
  std::vector<engine::GameObject*> hits;
  auto hitTest = [&] {
    double t0 = CpuNow();
    for (int i = 0; i < 10; ++i) events->RaycastAll({540, 960}, hits);
    return (CpuNow() - t0) / 10;
  };

  std::vector<double> rest, restHits;
  long long restAllocs = 0;
  for (int k = 0; k < restTaps; ++k) {
    for (int i = 0; i < 90; ++i) g.Frame(false);  // 1.5 s: every text and effect parks again
    restHits.push_back(hitTest());
    long long before = g_allocations.load();
    double t0 = CpuNow();
    g.Frame(true);
    double t1 = CpuNow();
    restAllocs += g_allocations.load() - before;
    rest.push_back(t1 - t0);
  }

  for (int i = 0; i < 120; ++i) g.Frame(i % 6 == 0);  // back to the sustained rate
  std::vector<double> tapFrame, cycle, sustainedHits;
  long long sustainedAllocs = 0;
  for (int k = 0; k < sustainedTaps; ++k) {
    long long before = g_allocations.load();
    double t0 = CpuNow();
    g.Frame(true);
    double t1 = CpuNow();
    for (int i = 0; i < 5; ++i) g.Frame(false);
    double t2 = CpuNow();
    sustainedAllocs += g_allocations.load() - before;
    tapFrame.push_back(t1 - t0);
    cycle.push_back(t2 - t0);
    if (k % 6 == 0) sustainedHits.push_back(hitTest());
  }
  const double r = MedianMicros(rest), s = MedianMicros(tapFrame), c = MedianMicros(cycle);
  std::printf("tap from rest: %.2f us per tap frame (median), %.3f allocations per tap\n", r,
              static_cast<double>(restAllocs) / restTaps);
  std::printf("sustained tap at 10/s: %.2f us per tap frame, %.2f us per whole cycle of 6 frames (medians), "
              "%.3f allocations per cycle\n",
              s, c, static_cast<double>(sustainedAllocs) / sustainedTaps);
  std::printf("sustained / from rest: %.2fx for the tap frame (target: within 1.2x, 0 allocations)\n", s / r);
  std::printf("UI hit test at the tap point: %.3f us at rest, %.3f us with the texts of 10 taps a second in flight\n",
              MedianMicros(restHits), MedianMicros(sustainedHits));
}

// One hour of game time at 60 fps with a tap every 30 frames, timed once.
void SimulatorHour() {
  Game g("hour");
  const int frames = 60 * 60 * 60;
  long long before = g_allocations.load();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) g.Frame(i % 30 == 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long long allocs = g_allocations.load() - before;
  std::printf("simulator: 1 h of game time (%d frames, %d taps) in %.3f s real time = %.0fx real time (target 1000x)\n",
              frames, frames / 30, seconds, 3600.0 / seconds);
  std::printf("simulator: %.2f us per frame, %lld heap allocations over the hour\n", seconds * 1e6 / frames, allocs);
}

// One hour of play through the simulator library as `tapfield sim` runs it (script parsing,
// command table, log lines to a file): past the start-up screens, then five taps a second on
// the HUD. Returns the wall seconds and the score of the closing dump.
struct ScriptRun {
  double seconds = 0;
  double cpuSeconds = 0;  // of the whole process: the store's writes are the kernel's time
  double score = -1;
  int status = -1;
};

ScriptRun RunScriptHour(const std::string& tap) {
  fs::path dir = fs::temp_directory_path() / ("tapfield-bench-script-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The interlude's close button shows 6 s after it opened, 13.1 s into the game.
  std::string script = "wait 13.1\npress btn_Close\n";
  for (int i = 0; i < 60 * 60 * 5; ++i) script += tap + "\nframes 11\n";
  script += "dump\n";
  sim::Options o;
  o.dataDir = dir;
  o.logFile = "/dev/null";
  o.startTime = "2026-03-01T09:00:00";
  std::istringstream in(script);
  char* dump = nullptr;
  size_t dumpSize = 0;
  FILE* out = open_memstream(&dump, &dumpSize);
  ScriptRun r;
  auto start = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuNow();
  r.status = sim::Run(o, in, sim::Streams{out, stderr});
  r.cpuSeconds = ProcessCpuNow() - cpu0;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fclose(out);
  std::string text(dump, dumpSize);
  std::free(dump);
  if (size_t at = text.find("\"score\":"); at != std::string::npos) r.score = std::atof(text.c_str() + at + 8);
  fs::remove_all(dir);
  return r;
}

void SimulatorScriptHour() {
  // The given point lies on the play area, below the character. Each script runs three times,
  // alternating; the best of each counts, as the machine's other load only ever adds time.
  ScriptRun given, byDefault;
  auto best = [](ScriptRun& b, const ScriptRun& r) {
    if (b.status < 0 || r.cpuSeconds < b.cpuSeconds) b = r;
  };
  for (int i = 0; i < 3; ++i) {
    best(given, RunScriptHour("tap 540 1300"));
    best(byDefault, RunScriptHour("tap"));
  }
  std::printf("simulator script, 1 h of game time, 5 taps a second on the HUD, through sim::Run (best of 3, CPU time "
              "of the process; wall time beside it):\n");
  std::printf("  taps at a given point: %.3f s = %.0fx real time (wall %.3f s; status %d, score %.0f)\n", given.cpuSeconds,
              3600.0 / given.cpuSeconds, given.seconds, given.status, given.score);
  std::printf("  default taps:          %.3f s = %.0fx real time (wall %.3f s; status %d, score %.0f; target 10000x)\n",
              byDefault.cpuSeconds, 3600.0 / byDefault.cpuSeconds, byDefault.seconds, byDefault.status, byDefault.score);
  std::printf("  default / given point: %.2fx (target: within 1.2x)\n", byDefault.cpuSeconds / given.cpuSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TapComparison();
  SimulatorHour();
  SimulatorScriptHour();
  return 0;
}
