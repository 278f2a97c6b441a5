// Game start-up.
#include "game/GameHost.h"

#include <cstdlib>

#include "game/ContentCheck.h"
#include "game/RegisterGame.h"

namespace game {

std::unique_ptr<GameHost> GameHost::Start(const GameHostConfig& config, std::vector<std::string>* errors) {
  RegisterGameComponents();
  for (void (*registration)() : config.extras.registrations) registration();
  if (config.checkContent) {
    std::vector<std::string> problems = CheckContent(config.world.contentDir, config.extras);
    if (!problems.empty()) {
      if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
      return nullptr;
    }
  }
  auto host = std::unique_ptr<GameHost>(new GameHost());
  host->world_ = std::make_unique<engine::World>(config.world);
  std::vector<std::string> local;
  if (!host->world_->LoadScene(config.scene, errors ? errors : &local)) return nullptr;
  // A phone's engine tells a starting app that it has the focus, after its objects awoke and
  // before their first frame; what counts days of use (the daily reward) counts the launch on it.
  host->world_->SetApplicationFocus(true);
  return host;
}

std::filesystem::path DefaultContentDir() {
  // An empty TAPFIELD_CONTENT counts as unset.
  if (const char* env = std::getenv("TAPFIELD_CONTENT"); env && *env) return env;
#ifdef TAPFIELD_CONTENT_DIR
  return TAPFIELD_CONTENT_DIR;
#else
  return "content";
#endif
}

}  // namespace game
