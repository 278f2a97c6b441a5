// The ad layer's cost in an idle frame: the game scene with every ad component alive (remote
// configuration done, banner loop running, native pool filled, the connectivity gate checking
// every fixed step) next to the same scene without them, in the same run. Prints microseconds
// per frame for both, the difference, and heap allocations per idle frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "AllocCounter.h"
#include "ads/AdAssignment.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "game/GameHost.h"

namespace {

namespace fs = std::filesystem;

class NullSink : public engine::LogSink {
 public:
  void Write(engine::LogLevel, std::string_view) override {}
};

// A copy of the content whose game scene has no ad or online-service objects.
fs::path ContentWithoutAds() {
  fs::path dir = fs::temp_directory_path() / ("tapfield-bench-noads-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(game::DefaultContentDir(), dir, fs::copy_options::recursive);
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(dir / "Scenes" / "Game.json"));
  auto& objects = scene["objects"];
  const char* adRoots[] = {"FirebaseInit", "InternetChecker", "AdAssignment", "KAVGoogleMobileAds"};
  for (size_t i = objects.size(); i-- > 0;)
    if (std::find(std::begin(adRoots), std::end(adRoots), objects[i]["name"].get<std::string>()) != std::end(adRoots))
      objects.erase(i);
  std::ofstream(dir / "Scenes" / "Game.json") << scene.dump(2);
  return dir;
}

struct Game {
  engine::MemoryPreferenceStore prefs;
  std::unique_ptr<game::GameHost> host;
  explicit Game(const fs::path& content) {
    game::GameHostConfig config;
    config.world.prefs = &prefs;
    config.world.contentDir = content;
    config.checkContent = false;
    std::vector<std::string> errors;
    host = game::GameHost::Start(config, &errors);
    if (!host) {
      for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      std::exit(1);
    }
  }
  void Frame() { host->world().RunFrame(1.0 / 60); }
};

// Microseconds per frame over `frames` frames.
double Time(Game& g, int frames) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) g.Frame();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

int main() {
  NullSink sink;
  engine::ScopedLogSink scoped(&sink);
  fs::path bare = ContentWithoutAds();
  {
    Game withAds(game::DefaultContentDir());
    Game without(bare);
    // Warm up: configuration ends, the ad components load, the banner loop starts and turns.
    withAds.Frame();
    if (AdAssignment* a = AdAssignment::Instance(withAds.host->world())) a->ShowBanner();
    for (int i = 0; i < 60 * 70; ++i) {
      withAds.Frame();
      without.Frame();
    }
    long long before = g_allocations.load();
    const int kAllocFrames = 60 * 60;
    for (int i = 0; i < kAllocFrames; ++i) withAds.Frame();
    double allocsWith = static_cast<double>(g_allocations.load() - before) / kAllocFrames;
    before = g_allocations.load();
    for (int i = 0; i < kAllocFrames; ++i) without.Frame();
    double allocsWithout = static_cast<double>(g_allocations.load() - before) / kAllocFrames;

    // Interleaved rounds; the median of each side.
    std::vector<double> a, b;
    for (int round = 0; round < 21; ++round) {
      a.push_back(Time(withAds, 600));
      b.push_back(Time(without, 600));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    double with = a[a.size() / 2], base = b[b.size() / 2];
    std::printf("ads: idle frame of the game scene with every ad component: %.2f us (median of 21 x 600 frames)\n", with);
    std::printf("ads: the same scene without them (baseline):               %.2f us\n", base);
    std::printf("ads: the ad layer adds %.2f us a frame (%.2fx the baseline; target under 5 us)\n", with - base, with / base);
    std::printf("ads: heap allocations per idle frame: %.3f with the ad layer, %.3f without (target 0 added)\n", allocsWith,
                allocsWithout);
  }
  fs::remove_all(bare);
  return 0;
}
