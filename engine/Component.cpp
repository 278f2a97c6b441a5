// The component base: its place on an object and the calls it forwards to its world.
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

// Gives components their root type record and short routes to their object and its world. The
// accessors go through gameObject_ unchecked, so they may be called only once the component sits
// on an object, not from its constructor.
const TypeInfo& Component::StaticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    return t;
  }();
  return info;
}

Transform* Component::transform() const { return gameObject_->transform(); }
RectTransform* Component::rectTransform() const { return gameObject_->rectTransform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name; }
// enabled_ is the component's own flag and stays true under an inactive object, hence the second
// test.
bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }
void Component::SetEnabled(bool e) { world().objects().EnableComponent(this, e); }
RoutineHandle Component::StartRoutine(Routine r) { return world().routines().Start(this, std::move(r)); }
void Component::StopRoutine(RoutineHandle h) { world().routines().Stop(this, h); }
void Component::StopAllRoutines() { world().routines().StopAll(this); }

}  // namespace engine
