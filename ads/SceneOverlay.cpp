// Placement of overlay templates.
#include "ads/SceneOverlay.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"

namespace ads {

// Copies the template under the world's first canvas, counting inactive ones so a hidden canvas
// still serves, and repoints the field at the copy; with no canvas found, the parent is null.
void PlaceOverlay(engine::Component& owner, engine::Ref<engine::GameObject>& field) {
  engine::GameObject* original = field.get();
  if (!original || !original->isTemplate()) return;
  engine::World& world = owner.world();
  engine::Canvas* canvas = world.FindObjectOfType<engine::Canvas>(/*includeInactive=*/true);
  field = world.Instantiate(original, canvas ? canvas->transform() : nullptr);
}

}  // namespace ads
