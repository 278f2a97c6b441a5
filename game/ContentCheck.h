// Loads every content file and checks what the game relies on beyond the file format: each
// component checks its own fields (power names from the fixed list, skins "level_1" ...
// "level_12" in order), and the scene as a whole must hold the components the game needs and
// every sound the game plays. Every problem is reported in one run, not only the first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace game {

// The errors, each "content/<file>: <JSON path>: <what is wrong>"; the game refuses to start
// on any. Warnings (the content works, but not as written) go to `warnings` when given.
std::vector<std::string> CheckContent(const std::filesystem::path& contentDir, std::vector<std::string>* warnings = nullptr);

}  // namespace game
