// Loads every content file and checks what the game relies on beyond the file format: power
// names from the fixed list, skins "level_1" ... "level_12" in order, every sound the game plays
// present in the sound table. Every problem is reported, not only the first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace game {

// Each entry reads "content/<file>: <JSON path>: <what is wrong>".
std::vector<std::string> CheckContent(const std::filesystem::path& contentDir);

}  // namespace game
