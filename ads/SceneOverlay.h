// The no-connection panel and the loading overlay are templates of content/; the component that
// owns one names the template, and at creation puts an instance of it on the scene's root canvas
// (as it was saved: hidden) so that its field names a scene object from then on.
#pragma once

#include "engine/Object.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace ads {

// Replaces a template in `field` by its instance on the first canvas of `owner`'s world; a scene
// object or an empty field stays as it is.
void PlaceOverlay(engine::Component& owner, engine::Ref<engine::GameObject>& field);

}  // namespace ads
