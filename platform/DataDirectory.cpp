// Resolution of the default data directory from the environment.
#include "platform/DataDirectory.h"

#include <cstdlib>

namespace platform {

std::filesystem::path DefaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path p(xdg);
    if (p.is_absolute()) return p / "tapfield";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "tapfield";
  }
  return std::filesystem::path("tapfield-data");
}

}  // namespace platform
