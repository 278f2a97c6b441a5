// The remote-configuration values of one world, with each key, built-in default and accepted
// range declared once here. FirebaseInit fills the record when configuration ends and raises its
// ready event; the ad layer and the game read it. A service of the world's (made on first use),
// so every world has its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "ads/AppServices.h"
#include "engine/Delegate.h"

namespace engine {
class World;
}

namespace ads {

// An integer setting: its key, its built-in default and the values accepted from the service
// (anything else keeps the current value, with a warning).
struct IntSetting {
  const char* key;
  int defaultValue;
  int64_t min, max;
  constexpr bool Accepts(int64_t v) const { return v >= min && v <= max; }
};

// A flag setting: its key and its built-in default.
struct BoolSetting {
  const char* key;
  bool defaultValue;
};

class RemoteSettings {
 public:
  // Seconds between counted full-screen ads.
  static constexpr IntSetting kAdInterval{"bop_tapper_ad_interval", 60, 1, std::numeric_limits<int32_t>::max()};
  // Review mode: suppresses most ads and the idle interstitial.
  static constexpr BoolSetting kReviewMode{"bop_tapper_is_review_mode", true};
  // Idle seconds before the free boost and its image interstitial.
  static constexpr IntSetting kInterRuntimeInterval{"bop_tapper_inter_runtime_interval", 60, 1,
                                                    std::numeric_limits<int32_t>::max()};
  // The ad layer's pacing interval (seconds) until configuration ends.
  static constexpr int kAdIntervalUntilReady = 2;

  // The settings of `world`, made with the built-in defaults on first use; they live as long as
  // the world's services. Main thread.
  static RemoteSettings& Of(engine::World& world);
  // The defaults the app-services SDK registers before fetching.
  static ConfigDefaults Defaults();

  // The values, written on the main thread (the scene's start values at creation of the
  // configuration component, then the remote values or the fallback).
  int adInterval = kAdInterval.defaultValue;
  int interRuntimeInterval = kInterRuntimeInterval.defaultValue;
  bool isReviewApp = kReviewMode.defaultValue;
  // Configuration has ended. Set true on the main thread only; the dependency check's worker may
  // store false.
  std::atomic<bool> isFirebaseReady{false};
  // Raised on the main thread each time configuration ends (once per start of configuration).
  engine::Event<> OnFirebaseReady;

  bool IsFirebaseReady() const { return isFirebaseReady.load(); }
  // The interval the ad layer paces full-screen ads with: adInterval once configuration has
  // ended, kAdIntervalUntilReady before.
  int PacingInterval() const { return IsFirebaseReady() ? adInterval : kAdIntervalUntilReady; }
  // The fallback: every value back to its built-in default.
  void SetDefaults();
  // Configuration has ended: marks it and raises OnFirebaseReady.
  void MarkReady();
};

}  // namespace ads
