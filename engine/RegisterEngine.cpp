// The engine's component types that content files may name.
#include "engine/RegisterEngine.h"

#include "engine/Transform.h"

namespace engine {

void RegisterEngineComponents() {
  RegisterComponent<Transform>();
  RegisterComponent<RectTransform>();
}

}  // namespace engine
