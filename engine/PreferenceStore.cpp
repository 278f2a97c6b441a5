// Typed reads shared by every preference-store backend.
#include "engine/PreferenceStore.h"

#include <limits>

#include "engine/Log.h"

namespace engine {

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) {
  auto v = Lookup(key);
  if (!v || !std::holds_alternative<int64_t>(*v)) return defaultValue;
  int64_t i = std::get<int64_t>(*v);
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
    std::string msg = "Preference \"";
    msg += key;
    msg += "\" holds ";
    msg += std::to_string(i);
    msg += ", outside the 32-bit integer range; using ";
    msg += std::to_string(defaultValue);
    msg += " until it is next set";
    Log::Error(msg);
    return defaultValue;
  }
  return static_cast<int32_t>(i);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  auto v = Lookup(key);
  if (!v || !std::holds_alternative<double>(*v)) return defaultValue;
  return static_cast<float>(std::get<double>(*v));
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
  auto v = Lookup(key);
  if (!v || !std::holds_alternative<std::string>(*v)) return std::string(defaultValue);
  return std::get<std::string>(*v);
}

}  // namespace engine
