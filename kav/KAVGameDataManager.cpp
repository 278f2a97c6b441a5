// The shared currencies: their stored forms, registration and the home-menu rule.
#include "kav/KAVGameDataManager.h"

#include <charconv>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"

namespace {
// Keeps three counters in the preferences, each loaded on its first read and saved whenever it is
// set. The two 64-bit values share SaveText and LoadText, while the 32-bit one goes straight
// through the integer preferences. Awake lets the registered instance alone persist across scenes
// and listen for scene loads, and the listener ends it when the home menu arrives.
constexpr int64_t kDefaultText = 10;  // what "10", the stored-text fallback, parses to
constexpr int32_t kDefaultHearts = 2;
}  // namespace

// The callbacks capture this and reach world() when a value is read or set, not while the object
// is being constructed.
KAVGameDataManager::KAVGameDataManager()
    : DiamondLiveData("DiamondLiveData", [this](KAVLiveData<int64_t>& v) { SaveText(v); },
                      [this](KAVLiveData<int64_t>& v) { return LoadText(v); }),
      HeartLiveData(
          "HeartLiveData", [this](KAVLiveData<int32_t>& v) { world().prefs().SetInt(v.name, v.Get()); },
          [this](KAVLiveData<int32_t>& v) { return world().prefs().GetInt(v.name, kDefaultHearts); }),
      LuckyLiveData("LuckyLiveData", [this](KAVLiveData<int64_t>& v) { SaveText(v); },
                    [this](KAVLiveData<int64_t>& v) { return LoadText(v); }) {}

void KAVGameDataManager::SaveText(KAVLiveData<int64_t>& value) {
  world().prefs().SetString(value.name, std::to_string(value.Get()));
}

int64_t KAVGameDataManager::LoadText(KAVLiveData<int64_t>& value) {
  const std::string text = world().prefs().GetString(value.name, std::to_string(kDefaultText));
  int64_t parsed = 0;
  const char* end = text.data() + text.size();
  // from_chars stops without an error at the first character it cannot use: "12x" gives 12 with at
  // short of end, so the comparison with end is what rejects it.
  auto [at, ec] = std::from_chars(text.data(), end, parsed);
  if (ec == std::errc() && at == end && !text.empty()) return parsed;
  // Nothing is written back: the stored text stays as it is until the value is next set.
  engine::Log::Error("Stored \"" + value.name + "\" holds \"" + text +
                     "\", which is not a decimal integer; using " + std::to_string(kDefaultText) +
                     " and keeping the stored text until the value is next set");
  // The live value caches this result and drops its loader, so the error is logged once, not on
  // every read.
  return kDefaultText;
}

void KAVGameDataManager::Awake() {
  if (Instance(world()) != this) return;  // a later one lives on unregistered
  world().DontDestroyOnLoad(gameObject());
  Listen(world().sceneLoaded, engine::Bind(this, &KAVGameDataManager::OnSceneLoaded));
}

void KAVGameDataManager::Start() { engine::Log::Info("KAVGameDataManager Start"); }

void KAVGameDataManager::OnSceneLoaded(engine::Scene* scene) {
  // The IsAlive test skips an object that is already destroyed.
  if (scene && scene->name == kHomeMenuScene && gameObject()->IsAlive()) world().Destroy(gameObject());
}
