// Device build properties read from a key=value file (the desktop stand-in for the Android build
// fields): one "NAME=value" per line for MODEL, PRODUCT, HARDWARE, FINGERPRINT, MANUFACTURER,
// BRAND and DEVICE; blank lines and lines starting with # are skipped, other names ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/DeviceProperties.h"

namespace platform {

class DevicePropertiesFile : public engine::DeviceProperties {
 public:
  // A build.prop line is well under a kilobyte and the whole file a few dozen; these bounds keep
  // a file that never ends (a device node, a damaged file) from taking all memory.
  static constexpr size_t kMaxLineBytes = 4096;
  static constexpr uint64_t kMaxFileBytes = 1 << 20;

  // The properties of `file`, or null with `error` saying what is wrong and where.
  static std::unique_ptr<DevicePropertiesFile> Load(const std::filesystem::path& file, std::string* error);
  bool Read(std::string_view name, std::string& value) const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace platform
