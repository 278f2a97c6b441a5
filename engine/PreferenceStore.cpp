// Typed reads shared by every preference-store backend, and what they do with a value stored as
// another kind than the one asked for.
#include "engine/PreferenceStore.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace engine {
namespace {

const char* KindName(const PrefValue& v) {
  if (std::holds_alternative<int64_t>(v)) return "an integer";
  if (std::holds_alternative<double>(v)) return "a float";
  return "text";
}

std::string FloatText(double d) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, static_cast<size_t>(end - buf));
}

// The stored value as the error line shows it; long texts are cut so one line stays a line.
std::string Shown(const PrefValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return FloatText(*d);
  const std::string& s = std::get<std::string>(v);
  constexpr size_t kMax = 64;
  if (s.size() <= kMax) return "\"" + s + "\"";
  return "\"" + s.substr(0, kMax) + "...\" (" + std::to_string(s.size()) + " bytes)";
}

// One line for every read that meets another kind: the value is either converted (shown as
// `used`) or, when no conversion keeps it whole, left alone while the default stands in.
void ReportKind(std::string_view key, const PrefValue& stored, const char* asked, const std::string* used,
                const std::string& defaultShown) {
  std::string msg = "Preference \"";
  msg += key;
  msg += "\" is stored as ";
  msg += KindName(stored);
  msg += " (" + Shown(stored) + ") but read as ";
  msg += asked;
  if (used) {
    msg += "; using it converted, " + *used;
  } else {
    msg += "; it does not convert without loss, so " + defaultShown +
           " (the default) is used and the stored value is kept until it is next set";
  }
  Log::Error(msg);
}

template <typename T>
bool ParseWhole(const std::string& s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) {
  auto v = Lookup(key);
  if (!v) return defaultValue;
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  if (auto* stored = std::get_if<int64_t>(&*v)) {
    int64_t i = *stored;
    if (i < kMin || i > kMax) {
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
  std::optional<int32_t> converted;
  if (auto* d = std::get_if<double>(&*v)) {
    if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= static_cast<double>(kMin) && *d <= static_cast<double>(kMax))
      converted = static_cast<int32_t>(*d);
  } else if (int64_t i; ParseWhole(std::get<std::string>(*v), i) && i >= kMin && i <= kMax) {
    converted = static_cast<int32_t>(i);
  }
  std::string used = converted ? std::to_string(*converted) : std::string();
  ReportKind(key, *v, "an integer", converted ? &used : nullptr, std::to_string(defaultValue));
  return converted.value_or(defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  auto v = Lookup(key);
  if (!v) return defaultValue;
  if (auto* d = std::get_if<double>(&*v)) return static_cast<float>(*d);
  std::optional<float> converted;
  if (auto* i = std::get_if<int64_t>(&*v)) {
    // Only integers a float holds exactly: a count of 16777217 must not come back as 16777216.
    constexpr int64_t kExact = int64_t{1} << 24;
    float f = static_cast<float>(*i);
    if ((*i >= -kExact && *i <= kExact) || (std::fabs(f) < 9.2e18f && static_cast<int64_t>(f) == *i)) converted = f;
  } else if (double d; ParseWhole(std::get<std::string>(*v), d) && std::isfinite(d) &&
                       std::fabs(d) <= std::numeric_limits<float>::max()) {
    converted = static_cast<float>(d);
  }
  std::string used = converted ? FloatText(*converted) : std::string();
  ReportKind(key, *v, "a float", converted ? &used : nullptr, FloatText(defaultValue));
  return converted.value_or(defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
  auto v = Lookup(key);
  if (!v) return std::string(defaultValue);
  if (auto* s = std::get_if<std::string>(&*v)) return std::move(*s);
  // Numbers always have a text that reads back as the same number.
  std::string text = std::holds_alternative<int64_t>(*v) ? std::to_string(std::get<int64_t>(*v))
                                                          : FloatText(std::get<double>(*v));
  std::string used = "\"" + text + "\"";
  ReportKind(key, *v, "text", &used, {});
  return text;
}

}  // namespace engine
