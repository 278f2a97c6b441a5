// The narrow door through which loading and cloning build objects in a world.
#include "engine/TreeBuilder.h"

#include "engine/World.h"

namespace engine {

GameObject* TreeBuilder::NewObject(std::string name, bool rect, GameObject* parent) {
  GameObject* go = world_.objects().NewUnplaced(std::move(name), rect);
  if (parent) world_.objects().SetParentUnplaced(go, parent);
  return go;
}

void TreeBuilder::Place(GameObject* root, Transform* parent, Scene* scene) { world_.objects().Place(root, parent, scene); }
void TreeBuilder::MarkTemplate(GameObject* root) { world_.objects().Settle(root, nullptr, true); }
void TreeBuilder::Discard(GameObject* root) { world_.objects().DiscardUnplaced(root); }

}  // namespace engine
