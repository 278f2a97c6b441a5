// The shared speed source of the mesh-offset backgrounds (KAVBackgroundSpriteMeshMove): the
// root instance's speed.x is the scroll speed, in world units per 16 ms.
#pragma once

#include "engine/Component.h"
#include "kav/BackgroundRoot.h"

class KAVBackgroundController : public engine::Component {
  ENGINE_COMPONENT(KAVBackgroundController, engine::Component)

 public:
  bool isRootBgController = false;  // registers itself as the world's root at creation
  engine::Vec3 speed{0.1f, 0, 0};   // only x is read
  engine::Vec3 currentSpeed{};      // kept for content; nothing reads it

  // The world's root controller, or null (none was made, or it was destroyed).
  static KAVBackgroundController* control(engine::World& world) {
    return BackgroundRoot<KAVBackgroundController>::Of(world).get();
  }

  void Awake() override {
    if (isRootBgController) BackgroundRoot<KAVBackgroundController>::Of(world()) = this;
  }
  void Fields(engine::FieldVisitor& v) override {
    v("isRootBgController", isRootBgController);
    v("speed", speed);
    v("currentSpeed", currentSpeed);
  }
};
