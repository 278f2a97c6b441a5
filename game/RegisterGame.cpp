// The component types that the game's content files may name.
#include "game/RegisterGame.h"

#include "engine/RegisterEngine.h"

namespace game {

void RegisterGameComponents() {
  engine::RegisterEngineComponents();
}

}  // namespace game
