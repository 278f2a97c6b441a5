// A component base for managers that exist once per world: derive as
// `class X : public KAVSingletonMB<X>` and reach the one instance with X::Instance(world), which
// makes one if the world has none.
#pragma once

#include "engine/Component.h"
#include "kav/KAVMono.h"

template <class T>
class KAVSingletonMB : public KAVMono {
 public:
  // The world keeps the instance (ENGINE_INSTANCE's rule, declared here for every T): a later one
  // replaces an earlier one, which is left alive; reading an empty slot takes an active T of the
  // loaded scenes, else puts a T on a new unnamed scene object.
  static constexpr engine::InstanceRule kInstanceRule = engine::InstanceRule::OnDemand;
  using InstanceOwner = T;
  // The live instance of `world`; null only while the world is torn down.
  static T* Instance(engine::World& world) { return static_cast<T*>(engine::InstanceOf(world, T::StaticType())); }
};
