// State time of the minimal animator.
#include "engine/ui/Animator.h"

#include "engine/World.h"

namespace engine {

void Animator::Update() {
  if (!state_.empty()) stateTime_ += world().time().deltaTime * speed;
}

}  // namespace engine
