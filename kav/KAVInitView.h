// The creation service of the view framework: looks a view's name up in the registry, loads its
// template and takes an instance from the object pool, returned inactive under the given parent.
#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"
#include "kav/KAVViewInfoSystem.h"

namespace engine {
class Transform;
}
class KAVView;

class KAVInitView : public engine::Component {
  ENGINE_COMPONENT(KAVInitView, engine::Component)
  ENGINE_INSTANCE(LastWins)

 public:
  // The creation service the whole view framework uses: the component of `world` created last,
  // null once it is destroyed (the toolkit's name for Instance).
  static KAVInitView* _instance(engine::World& world) { return Instance(world); }

  // The registry asset (a template carrying KAVViewInfoSystem).
  engine::Ref<KAVViewInfoSystem> ViewInfoSystem;

  // The KAVView of a new or reused (pooled) instance of the view named `nameView`, inactive,
  // parented under `parent`; it is not shown and no history is touched. Null, with a log line,
  // when the name is not registered or no template is found at its address. The instance is
  // owned by the pool.
  KAVView* Init(std::string_view nameView, engine::Transform* parent);
  // The same for the view class `type` (its simple name).
  KAVView* Init(const engine::TypeInfo& type, engine::Transform* parent) { return Init(std::string_view(type.name), parent); }
  // Another view of the same run-time class as `view`.
  KAVView* Init(KAVView* view, engine::Transform* parent);
  template <class T>
  KAVView* Init(engine::Transform* parent) {
    return Init(T::StaticType(), parent);
  }

  void Fields(engine::FieldVisitor& v) override { v("ViewInfoSystem", ViewInfoSystem); }
};
