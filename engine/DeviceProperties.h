// The device's build properties as a service: on a phone the fields of the Android build
// record ("MODEL", "PRODUCT", ...), on the desktop a properties file, scripted in tests.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace engine {

class DeviceProperties {
 public:
  virtual ~DeviceProperties() = default;
  // The value of the build field `name`; false when the properties cannot be read at all.
  // Main thread; may be slow (a call across to the platform), so callers ask only at decisions.
  virtual bool Read(std::string_view name, std::string& value) const = 0;
};

// Fixed values; a field that is not in the map reads as empty.
class ScriptedDeviceProperties : public DeviceProperties {
 public:
  bool Read(std::string_view name, std::string& value) const override {
    if (!readable) return false;
    auto it = values.find(name);
    value = it == values.end() ? std::string() : it->second;
    return true;
  }
  std::map<std::string, std::string, std::less<>> values;
  bool readable = true;
};

}  // namespace engine
