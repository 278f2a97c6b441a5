// What one preference set costs: the SQLite store against the memory store and against the
// obvious alternative, rewriting a whole JSON file per set (with and without fsync); and the
// store as it ships (its log synced by a worker once a second) against the same store whose log
// is synced only at checkpoints.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "kav/KAVLiveData.h"
#include "engine/PreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// The baseline: the whole map serialised and written to a temporary file, then renamed over the
// old one so a crash leaves either the old or the new file. With `syncToDisk` the file is fsynced
// before the rename and the directory after it, which is what makes the rename itself durable.
class JsonFileStore : public engine::PreferenceStore {
 public:
  JsonFileStore(fs::path file, bool syncToDisk)
      : file_(std::move(file)), temp_(file_.string() + ".tmp"), sync_(syncToDisk) {
    dirFd_ = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  }
  ~JsonFileStore() override {
    if (dirFd_ >= 0) ::close(dirFd_);
  }

  std::optional<engine::PrefValue> Lookup(std::string_view key) override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }
  void DeleteKey(std::string_view key) override {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    Save();
  }
  void DeleteAll() override {
    values_.clear();
    Save();
  }
  std::vector<engine::PrefEntry> Entries() override {
    std::vector<engine::PrefEntry> out;
    for (const auto& [k, v] : values_) out.push_back({k, v});
    return out;
  }

 protected:
  void Put(std::string_view key, engine::PrefKind kind, int64_t i, double f, std::string_view s) override {
    engine::PrefValue v;
    switch (kind) {
      case engine::PrefKind::Int:
        v = i;
        break;
      case engine::PrefKind::Float:
        v = f;
        break;
      case engine::PrefKind::String:
        v = std::string(s);
        break;
    }
    auto it = values_.find(key);
    if (it == values_.end()) {
      values_.emplace(std::string(key), std::move(v));
    } else {
      it->second = std::move(v);
    }
    Save();
  }

 private:
  void Save() {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values_) {
      std::visit([&](const auto& x) { doc[k] = {{"kind", static_cast<int>(v.index())}, {"value", x}}; }, v);
    }
    std::string text = doc.dump();
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return Fail("open");
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) {
        ::close(fd);
        return Fail("write");
      }
      done += static_cast<size_t>(n);
    }
    if (sync_ && ::fsync(fd) != 0) {
      ::close(fd);
      return Fail("fsync");
    }
    ::close(fd);
    if (::rename(temp_.c_str(), file_.c_str()) != 0) return Fail("rename");
    if (sync_ && dirFd_ >= 0 && ::fsync(dirFd_) != 0) return Fail("fsync of the directory");
  }
  void Fail(const char* step) {
    engine::Log::Error(std::string("JsonFileStore: ") + step + " failed for " + temp_.string());
  }

  fs::path file_;
  fs::path temp_;
  bool sync_;
  int dirFd_ = -1;
  std::map<std::string, engine::PrefValue, std::less<>> values_;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tapfield-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

constexpr std::string_view kScoreKey = "score.best";

// Prepared up front so the loop measures the store, not number formatting. Twelve digits, and a
// different value each set, as a running score would be.
const std::array<std::string, 64>& ScoreTexts() {
  static const auto texts = [] {
    std::array<std::string, 64> t;
    for (size_t i = 0; i < t.size(); ++i) t[i] = std::to_string(100000000000ULL + i * 7919ULL * 1000003ULL);
    return t;
  }();
  return texts;
}

// About forty keys, of the kinds a game keeps, so the JSON file has a realistic size.
void Preload(engine::PreferenceStore& store) {
  const char* levels[] = {"meadow", "harbour", "canyon", "glacier", "orchard", "foundry", "lagoon", "summit"};
  for (const char* level : levels) {
    std::string base = std::string("level.") + level;
    store.SetInt(base + ".stars", 3);
    store.SetString(base + ".best", "000004815162");
    store.SetFloat(base + ".bestTime", 73.25f);
  }
  store.SetFloat("audio.music", 0.7f);
  store.SetFloat("audio.effects", 0.9f);
  store.SetInt("audio.muted", 0);
  store.SetString("player.name", "Player One");
  store.SetString("player.locale", "en-GB");
  store.SetInt("settings.haptics", 1);
  store.SetInt("settings.leftHanded", 0);
  store.SetInt("stats.gamesPlayed", 1289);
  store.SetInt("stats.taps", 931547);
  store.SetString("stats.firstLaunch", "2024-11-03T18:22:41Z");
  store.SetString("ads.consent", "granted");
  store.SetInt("tutorial.done", 1);
  store.SetInt("rating.prompted", 0);
  store.SetString(kScoreKey, ScoreTexts()[0]);
}

// One store under test. The benchmark loop and the summary timing both go through `step`, so a
// case that saves by another route (an observable value whose observers write to the store,
// say) is one more entry in Cases() with its own step.
struct StoreCase {
  std::string name;
  engine::PreferenceStore* store;
  void (*step)(engine::PreferenceStore& store, uint64_t i);
};

void SetScoreText(engine::PreferenceStore& store, uint64_t i) {
  store.SetString(kScoreKey, ScoreTexts()[i % ScoreTexts().size()]);
}

// The game's route to the store: an observable score with three observers (the controller's
// copy, a label and a button, say) whose save function writes the score's text.
struct ObservedScore {
  engine::PreferenceStore* store;
  KAVLiveData<double> value;
  double copy = 0, label = 0, button = 0;
  explicit ObservedScore(engine::PreferenceStore* s)
      : store(s), value("ZPTScore", engine::Bind(this, &ObservedScore::Save), nullptr) {
    engine::Connection bound1 = value.Binding(engine::Bind(this, &ObservedScore::OnCopy));
    engine::Connection bound2 = value.Binding(engine::Bind(this, &ObservedScore::OnLabel));
    engine::Connection bound3 = value.Binding(engine::Bind(this, &ObservedScore::OnButton));
  }
  void Save(KAVLiveData<double>& v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.Get());
    store->SetString(v.name, std::string_view(buf, static_cast<size_t>(end - buf)));
  }
  void OnCopy(double v) { copy = v; }
  void OnLabel(double v) { label = v; }
  void OnButton(double v) { button = v; }
};

ObservedScore& ScoreFor(engine::PreferenceStore& store) {
  static std::vector<std::unique_ptr<ObservedScore>> scores;
  for (auto& s : scores)
    if (s->store == &store) return *s;
  scores.push_back(std::make_unique<ObservedScore>(&store));
  return *scores.back();
}

void SetThroughLiveData(engine::PreferenceStore& store, uint64_t i) {
  ScoreFor(store).value.Set(static_cast<double>(1000000000 + i * 7), true);
}

static void RunStoreCase(benchmark::State& state, engine::PreferenceStore& store,
                         void (*step)(engine::PreferenceStore&, uint64_t) = SetScoreText) {
  uint64_t i = 0;
  for (auto _ : state) step(store, ++i);
  state.SetItemsProcessed(static_cast<int64_t>(i));
}

// Median microseconds per set over several timed batches, each sized to take about 50 ms, so a
// periodic cost (a WAL checkpoint, say) lands inside batches rather than between them.
double MedianMicrosPerSet(const StoreCase& c) {
  using Clock = std::chrono::steady_clock;
  uint64_t i = 0;
  auto time = [&](uint64_t count) {
    auto start = Clock::now();
    for (uint64_t n = 0; n < count; ++n) c.step(*c.store, ++i);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };
  uint64_t batch = 1;
  while (time(batch) < 5'000.0 && batch < (1ULL << 30)) batch *= 2;
  batch = std::max<uint64_t>(1, batch * 10);
  std::vector<double> perSet;
  for (int b = 0; b < 7; ++b) perSet.push_back(time(batch) / static_cast<double>(batch));
  std::sort(perSet.begin(), perSet.end());
  return perSet[perSet.size() / 2];
}

// Two cases timed in alternating batches of ~50 ms each, so that the load of the machine falls on
// both alike: the median of the per-batch ratios a/b, and the ratio of the totals (which keeps a
// rare slow batch, as a set stalled behind a sync would make).
struct Paired {
  double medianRatio, totalRatio, aMicros, bMicros;
};
Paired TimePaired(const StoreCase& a, const StoreCase& b) {
  using Clock = std::chrono::steady_clock;
  uint64_t ia = 0, ib = 0;
  auto time = [](const StoreCase& c, uint64_t& i, uint64_t count) {
    auto start = Clock::now();
    for (uint64_t n = 0; n < count; ++n) c.step(*c.store, ++i);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };
  uint64_t batch = 1;
  while (time(a, ia, batch) < 5'000.0 && batch < (1ULL << 30)) batch *= 2;
  batch = std::max<uint64_t>(1, batch * 10);
  std::vector<double> ratios;
  double totalA = 0, totalB = 0;
  for (int round = 0; round < 40; ++round) {  // about four seconds: four syncs of the worker
    double ta = time(a, ia, batch), tb = time(b, ib, batch);
    ratios.push_back(ta / tb);
    totalA += ta;
    totalB += tb;
  }
  std::sort(ratios.begin(), ratios.end());
  double sets = 40.0 * static_cast<double>(batch);
  return {ratios[ratios.size() / 2], totalA / totalB, totalA / sets, totalB / sets};
}

void PrintRatio(const char* label, double sqlite, double other) {
  if (sqlite <= other) {
    std::printf("sqlite vs %s: %.1fx faster\n", label, other / sqlite);
  } else {
    std::printf("sqlite vs %s: %.1fx slower\n", label, sqlite / other);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  TempDir dir;
  if (dir.path().empty()) {
    std::fprintf(stderr, "bench_store: cannot create a temporary directory under %s\n",
                 fs::temp_directory_path().c_str());
    return 1;
  }
  std::string error;
  auto sqlite = platform::SqlitePreferenceStore::Open(dir.path() / "sqlite", &error);
  if (!sqlite) {
    std::fprintf(stderr, "bench_store: %s\n", error.c_str());
    return 1;
  }
  // The same store with its log synced only at checkpoints, as before the store had its syncer.
  auto unsynced = platform::SqlitePreferenceStore::Open(dir.path() / "sqlite-unsynced", &error,
                                                        {.syncInterval = std::chrono::milliseconds(0)});
  if (!unsynced) {
    std::fprintf(stderr, "bench_store: %s\n", error.c_str());
    return 1;
  }
  engine::MemoryPreferenceStore memory;
  fs::create_directories(dir.path() / "json");
  fs::create_directories(dir.path() / "json-fsync");
  JsonFileStore json(dir.path() / "json" / "prefs.json", false);
  JsonFileStore jsonSync(dir.path() / "json-fsync" / "prefs.json", true);

  std::vector<StoreCase> cases = {
      {"sqlite", sqlite.get(), SetScoreText},
      {"memory", &memory, SetScoreText},
      {"json write+rename", &json, SetScoreText},
      {"json write+fsync+rename", &jsonSync, SetScoreText},
      {"live data + sqlite", sqlite.get(), SetThroughLiveData},
      {"live data + memory", &memory, SetThroughLiveData},
      {"live data + json write+rename", &json, SetThroughLiveData},
      {"live data + json write+fsync+rename", &jsonSync, SetThroughLiveData},
      {"sqlite, log synced at checkpoints only", unsynced.get(), SetScoreText},
      {"live data + sqlite, log synced at checkpoints only", unsynced.get(), SetThroughLiveData},
  };
  for (auto& c : cases) Preload(*c.store);
  std::printf("JSON file with the preloaded keys: %ju bytes\n",
              static_cast<uintmax_t>(fs::file_size(dir.path() / "json" / "prefs.json")));

  for (auto& c : cases) {
    benchmark::RegisterBenchmark(("SetString/" + c.name).c_str(),
                                 [&c](benchmark::State& state) { RunStoreCase(state, *c.store, c.step); })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::RunSpecifiedBenchmarks();

  std::printf("\nMedian per set, 7 batches of ~50 ms each:\n");
  std::vector<double> medians;
  for (auto& c : cases) {
    medians.push_back(MedianMicrosPerSet(c));
    std::printf("  %-50s %10.3f us\n", c.name.c_str(), medians.back());
  }
  std::printf("\nKAVLiveData<double>::Set(v, true), three observers (target: sqlite <= 20 us, >= 5x and >= 20x):\n");
  std::printf("live data + sqlite: %.3f us median per set\n", medians[4]);
  PrintRatio("write+rename", medians[4], medians[6]);
  PrintRatio("write+fsync+rename", medians[4], medians[7]);
  std::printf("\nThe store alone:\n");
  PrintRatio("write+rename", medians[0], medians[2]);
  PrintRatio("write+fsync+rename", medians[0], medians[3]);
  std::printf(
      "\nThe log synced by the worker once a second, against synced at checkpoints only (target: ~1.0x),\n"
      "in alternating batches of ~50 ms over ~4 s:\n");
  for (auto [synced, unsynced] : {std::pair{0, 8}, std::pair{4, 9}}) {
    Paired p = TimePaired(cases[synced], cases[unsynced]);
    std::printf("%s: %.3f us against %.3f us per set; median batch ratio %.2fx, total ratio %.2fx\n",
                synced == 0 ? "a set" : "live data", p.aMicros, p.bMicros, p.medianRatio, p.totalRatio);
  }
  benchmark::Shutdown();
  return 0;
}
