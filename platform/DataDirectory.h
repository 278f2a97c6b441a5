// Where the game keeps what it writes (preferences, scores) when no --data-dir is given.
#pragma once

#include <filesystem>

namespace platform {

// $XDG_DATA_HOME/tapfield when XDG_DATA_HOME is set to an absolute path (the XDG rule is that a
// relative one is invalid and ignored), otherwise $HOME/.local/share/tapfield. With neither
// variable usable it falls back to ./tapfield-data, so the game still runs from a bare shell.
std::filesystem::path DefaultDataDirectory();

}  // namespace platform
