// A preference store that lives only in memory: for tests and tools that must not touch disk.
// Overwriting a key reuses its slot, so a frame-loop set costs no allocation once a key exists.
#pragma once

#include <map>
#include <string>

#include "engine/PreferenceStore.h"

namespace engine {

class MemoryPreferenceStore : public PreferenceStore {
 public:
  std::optional<PrefValue> Lookup(std::string_view key) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  std::vector<PrefEntry> Entries() override;

  // Stores a value exactly as given, bypassing the typed setters: lets a test plant what an
  // older or newer version might have written (a 64-bit integer, say) and check how reads cope.
  void PutRaw(std::string_view key, PrefValue value);

 protected:
  void Put(std::string_view key, PrefKind kind, int64_t i, double f, std::string_view s) override;

 private:
  std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace engine
