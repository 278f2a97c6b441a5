// A key a component keeps in the preference store, as that component publishes it: the kind it
// is stored as, which stored values the component reads as they are, and the words that say
// what the value is. A component's keys make one table beside the code that reads and writes
// them; whatever moves stored values between games (a save import) accepts only those values.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/PreferenceStore.h"

namespace engine {

struct StoredKey {
  // How a refused value is spoken of after it is shown ("holds 12, but ..."): the words that
  // follow it, and whether a text is shown quoted. No words: the value is read as it is.
  struct Refusal {
    std::string_view words;
    bool quoted = true;
  };

  std::string_view key;
  PrefKind kind = PrefKind::Int;
  // Integers: the values read as they are, low to high.
  int64_t low = 0;
  int64_t high = 0;
  // What an integer counts or means ("1 on, 0 off"); what a float may be ("a volume is 0 to 1").
  std::string_view what;
  // Floats: the values read as they are.
  bool (*acceptsFloat)(double) = nullptr;
  // Texts: the owner's reading of a text, and why it refuses one.
  Refusal (*refusesText)(std::string_view text) = nullptr;

  static constexpr StoredKey Int(std::string_view key, int64_t low, int64_t high, std::string_view what) {
    return {key, PrefKind::Int, low, high, what, nullptr, nullptr};
  }
  static constexpr StoredKey Float(std::string_view key, bool (*accepts)(double), std::string_view what) {
    return {key, PrefKind::Float, 0, 0, what, accepts, nullptr};
  }
  static constexpr StoredKey Text(std::string_view key, Refusal (*refuses)(std::string_view)) {
    return {key, PrefKind::String, 0, 0, {}, nullptr, refuses};
  }

  constexpr bool Holds(int64_t value) const { return value >= low && value <= high; }
};

}  // namespace engine
