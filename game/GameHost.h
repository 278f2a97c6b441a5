// Starts the game: registers the component types, checks the content and loads the game scene
// into a world wired to the given services. The simulator, the desktop game, the tests and the
// benchmarks all start the game through here.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "game/ContentCheck.h"

namespace game {

struct GameHostConfig {
  engine::WorldConfig world;   // the services and start times of the game's world; prefs required
  std::string scene = "Game";  // content/Scenes/<scene>.json
  bool checkContent = true;    // refuse to start on content errors
  ContentExtras extras;        // registered at every start; checked with the game's when checkContent
};

class GameHost {
 public:
  // The running game scene, or null with every problem in `errors`. The scene has been told that
  // the application gained the focus (OnApplicationFocus(true)), as an app is when it starts.
  static std::unique_ptr<GameHost> Start(const GameHostConfig& config, std::vector<std::string>* errors);
  engine::World& world() { return *world_; }

 private:
  std::unique_ptr<engine::World> world_;
};

// The content directory the build was made from, unless TAPFIELD_CONTENT is set.
std::filesystem::path DefaultContentDir();

}  // namespace game
