// The key-value preference store: integers, floats and strings by key, has-key, delete-all.
// Every set survives the game being killed once it returns, and a power cut within about a
// second (for the backends that persist at all). Reads never
// fail: a missing key yields the caller's default; a key stored as another kind is converted
// when that loses nothing, else yields the default, and either way logs an error line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class PrefKind { Int = 0, Float = 1, String = 2 };

// One stored value. Integers are kept at 64 bits so that a value written outside the game
// (or by a future version) is seen as it is and can be reported, not silently truncated.
using PrefValue = std::variant<int64_t, double, std::string>;

struct PrefEntry {
  std::string key;
  PrefValue value;
};

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // Typed reads with the caller's default for a missing key. Another stored kind logs an error
  // naming the key, the kind stored and the kind asked, and is used converted where that is
  // lossless (an integer as text or as a float it fits exactly, a whole number held as text or
  // as a float read as an integer, number text read as a float); otherwise the default stands
  // in. An integer outside the 32-bit range logs an error naming the key and yields the default.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});

  void SetInt(std::string_view key, int32_t value) { Put(key, PrefKind::Int, int64_t{value}, 0.0, {}); }
  void SetFloat(std::string_view key, float value) { Put(key, PrefKind::Float, 0, value, {}); }
  void SetString(std::string_view key, std::string_view value) { Put(key, PrefKind::String, 0, 0.0, value); }

  // The raw stored value, if any.
  virtual std::optional<PrefValue> Lookup(std::string_view key) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Every entry, ordered by key.
  virtual std::vector<PrefEntry> Entries() = 0;

  // Asks for every set so far to be made safe from a power cut as soon as possible, without
  // waiting for it (returns at once). The world calls it when the application loses focus or goes
  // to the background, where a device is most often switched off. A backend that keeps nothing
  // on disk has nothing to do.
  virtual void SyncSoon() {}

 protected:
  // Stores one value; exactly one of the three payloads is meaningful, chosen by `kind`.
  // Taking the payloads apart (rather than a PrefValue) keeps a set free of heap allocation.
  virtual void Put(std::string_view key, PrefKind kind, int64_t i, double f, std::string_view s) = 0;
};

}  // namespace engine
