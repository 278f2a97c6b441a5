// The in-memory preference store.
#include "engine/MemoryPreferenceStore.h"

namespace engine {

// Keeps preferences in an ordered map from key to a variant that holds an integer, a double or a
// string. Lookups take the string_view directly, so a key string is built just when a new entry is
// inserted. Put and PutRaw both overwrite an existing entry in place, and the new value may change
// its kind.
std::optional<PrefValue> MemoryPreferenceStore::Lookup(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemoryPreferenceStore::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferenceStore::DeleteAll() { values_.clear(); }

std::vector<PrefEntry> MemoryPreferenceStore::Entries() {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  // The map iterates in key order, so entries come out sorted by key, whatever order they were
  // stored in.
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

void MemoryPreferenceStore::PutRaw(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

void MemoryPreferenceStore::Put(std::string_view key, PrefKind kind, int64_t i, double f, std::string_view s) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    // kind selects which one of i, f and s is stored; the other two are ignored.
    switch (kind) {
      case PrefKind::Int:
        values_.emplace(std::string(key), i);
        break;
      case PrefKind::Float:
        values_.emplace(std::string(key), f);
        break;
      case PrefKind::String:
        values_.emplace(std::string(key), std::string(s));
        break;
    }
    return;
  }
  PrefValue& slot = it->second;
  switch (kind) {
    case PrefKind::Int:
      // emplace replaces whatever the slot held, so an integer written over a string destroys that
      // string and its buffer.
      slot.emplace<int64_t>(i);
      break;
    case PrefKind::Float:
      slot.emplace<double>(f);
      break;
    case PrefKind::String:
      // assign() keeps the existing buffer when the new text fits, which is the common case of
      // a score or name being rewritten with one of similar length.
      if (auto* str = std::get_if<std::string>(&slot)) {
        str->assign(s);
      } else {
        slot.emplace<std::string>(s);
      }
      break;
  }
}

}  // namespace engine
