// Emulator detection.
#include "ads/DeviceChecker.h"

#include <cctype>

#include "ads/AdServices.h"
#include "engine/DeviceProperties.h"
#include "engine/World.h"

namespace {

// Decides from seven build fields whether the device is an emulator. The check gets the property
// source from the world's ad services, has ReadBuildFields fetch and lower-case the fields, then
// passes them to a plain string test. That order matters because the test's patterns are lower
// case. A missing source or a failed read gives false.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool Contains(const std::string& s, const char* p) { return s.find(p) != std::string::npos; }

}  // namespace

// The two arrays are paired by index, so a new field needs an entry at the same place in both and
// a higher loop bound. On false, the fields after the failing one are untouched.
bool DeviceChecker::ReadBuildFields(const engine::DeviceProperties& props, BuildFields& out) {
  std::string* fields[] = {&out.model, &out.product, &out.hardware, &out.fingerprint, &out.manufacturer, &out.brand, &out.device};
  const char* names[] = {"MODEL", "PRODUCT", "HARDWARE", "FINGERPRINT", "MANUFACTURER", "BRAND", "DEVICE"};
  for (size_t i = 0; i < 7; ++i) {
    if (!props.Read(names[i], *fields[i])) return false;
    *fields[i] = Lower(*fields[i]);
  }
  return true;
}

bool DeviceChecker::LooksLikeEmulator(const BuildFields& f) {
  // One match is enough, but a "generic" brand counts only together with a "generic" device.
  return StartsWith(f.fingerprint, "generic") || StartsWith(f.fingerprint, "unknown") || Contains(f.model, "google_sdk") ||
         Contains(f.model, "emulator") || Contains(f.model, "android sdk built for x86") ||
         Contains(f.manufacturer, "genymotion") || (StartsWith(f.brand, "generic") && StartsWith(f.device, "generic")) ||
         f.product == "google_sdk" || Contains(f.hardware, "goldfish") || Contains(f.hardware, "ranchu") ||
         Contains(f.hardware, "vbox86") || Contains(f.product, "sdk_google") || Contains(f.product, "google_sdk") ||
         Contains(f.product, "sdk") || Contains(f.product, "sdk_x86") || Contains(f.product, "vbox86p") ||
         Contains(f.product, "emulator") || Contains(f.product, "simulator");
}

bool DeviceChecker::CheckAndroidEmulator() const {
  const engine::DeviceProperties* props = ads::AdServices::Of(world()).device();
  BuildFields f;
  if (!props || !ReadBuildFields(*props, f)) return false;
  return LooksLikeEmulator(f);
}
