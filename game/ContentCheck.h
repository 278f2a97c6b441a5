// Loads every content file and checks what the game relies on beyond the file format: each
// component checks its own fields (power names from the fixed list, skins "level_1" ...
// "level_12" in order), and the scene as a whole must hold the components the game needs and
// every sound the game plays. Every problem is reported in one run, not only the first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Content.h"

namespace game {

// A scene that ships beside the game's, with its checks across components (each component
// checks its own fields as it loads).
struct SceneCheck {
  std::string scene;  // content/Scenes/<scene>.json
  engine::LoadChecks checks;
};

// What the content holds beyond the game: whoever ships more scenes (apps/) says which, and
// which component types their files name, since every template is loaded, theirs too.
struct ContentExtras {
  std::vector<void (*)()> registrations;  // each registers component types; run before anything loads
  std::vector<SceneCheck> scenes;
};

// The errors, each "content/<file>: <JSON path>: <what is wrong>"; the game refuses to start
// on any. Warnings (the content works, but not as written) go to `warnings` when given.
std::vector<std::string> CheckContent(const std::filesystem::path& contentDir, const ContentExtras& extras,
                                      std::vector<std::string>* warnings = nullptr);

}  // namespace game
