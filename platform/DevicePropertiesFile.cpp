// Device properties from a key=value file.
#include "platform/DevicePropertiesFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/LineReader.h"
#include "engine/Log.h"
#include "platform/FileKind.h"

namespace platform {

namespace {
// Parses a properties file once into a map and answers lookups from that map. Load trims and
// checks line by line, giving up at the first fault with null and a message, and only then checks
// that the names below are present. An object therefore exists only with a complete set, and Read
// never touches the file.
const char* const kFields[] = {"MODEL", "PRODUCT", "HARDWARE", "FINGERPRINT", "MANUFACTURER", "BRAND", "DEVICE"};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}
}  // namespace

std::unique_ptr<DevicePropertiesFile> DevicePropertiesFile::Load(const std::filesystem::path& file, std::string* error) {
  // Asked before opening: a FIFO without a writer would block the open for ever.
  std::string why = NotARegularFile(file);
  std::ifstream in;
  if (why.empty()) {
    in.open(file);
    if (!in) why = std::strerror(errno);
  }
  if (!why.empty()) {
    if (error)
      *error = "cannot read the device properties file " + engine::QuotedPath(file.string()) + ": " + why +
               "; name a file of NAME=value lines";
    return nullptr;
  }
  auto props = std::unique_ptr<DevicePropertiesFile>(new DevicePropertiesFile());
  std::string line;
  uint64_t number = 0, bytes = 0;
  for (engine::LineRead r; (r = engine::ReadLine(in, line, kMaxLineBytes, &bytes)) != engine::LineRead::End;) {
    ++number;
    if (r == engine::LineRead::TooLong) {
      if (error)
        *error = file.string() + ":" + std::to_string(number) + ": a line longer than " + std::to_string(kMaxLineBytes) +
                 " bytes; a device properties file holds short NAME=value lines";
      return nullptr;
    }
    if (bytes > kMaxFileBytes) {
      if (error)
        *error = file.string() + ": larger than " + std::to_string(kMaxFileBytes) +
                 " bytes (1 MiB); a device properties file holds a few short NAME=value lines";
      return nullptr;
    }
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos || Trim(t.substr(0, eq)).empty()) {
      if (error) *error = file.string() + ":" + std::to_string(number) + ": expected NAME=value, got " + engine::Quoted(t);
      return nullptr;
    }
    props->values_[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
  }
  std::string missing;
  for (const char* f : kFields)
    if (!props->values_.count(f)) missing += (missing.empty() ? "" : ", ") + std::string(f);
  if (!missing.empty()) {
    if (error) *error = file.string() + ": the build fields " + missing + " are missing (each as NAME=value)";
    return nullptr;
  }
  return props;
}

// Returns true even for an unknown name, which yields an empty string.
bool DevicePropertiesFile::Read(std::string_view name, std::string& value) const {
  auto it = values_.find(name);
  value = it == values_.end() ? std::string() : it->second;
  return true;
}

}  // namespace platform
