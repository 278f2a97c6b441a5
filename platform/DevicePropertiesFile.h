// Device build properties read from a key=value file (the desktop stand-in for the Android build
// fields): one "NAME=value" per line for MODEL, PRODUCT, HARDWARE, FINGERPRINT, MANUFACTURER,
// BRAND and DEVICE; blank lines and lines starting with # are skipped, other names ignored.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/DeviceProperties.h"

namespace platform {

class DevicePropertiesFile : public engine::DeviceProperties {
 public:
  // The properties of `file`, or null with `error` saying what is wrong and where.
  static std::unique_ptr<DevicePropertiesFile> Load(const std::filesystem::path& file, std::string* error);
  bool Read(std::string_view name, std::string& value) const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace platform
