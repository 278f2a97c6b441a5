// Emulator detection from the device's build properties. Nothing is cached: every ad decision
// asks again. When the properties cannot be read (a desktop without a properties file) the
// device is not an emulator.
#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class DeviceProperties;
}

class DeviceChecker : public engine::Component {
  ENGINE_COMPONENT(DeviceChecker, engine::Component)

 public:
  bool IsEmulator() const { return CheckAndroidEmulator(); }
  bool CheckAndroidEmulator() const;

  // The test of the seven lower-cased build fields, as CheckAndroidEmulator applies it.
  struct BuildFields {
    std::string model, product, hardware, fingerprint, manufacturer, brand, device;
  };
  static bool LooksLikeEmulator(const BuildFields& f);
  // Reads the seven fields in table order; false when they cannot be read.
  static bool ReadBuildFields(const engine::DeviceProperties& props, BuildFields& out);
};
