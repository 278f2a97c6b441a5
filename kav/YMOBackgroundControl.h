// The shared speed source of the texture-offset backgrounds (YMOBackgroundMove,
// YMOObjectBackgroundMove): the root instance's speed.x is the scroll speed, in world units per
// 16 ms.
#pragma once

#include "engine/Component.h"
#include "kav/BackgroundRoot.h"

class YMOBackgroundControl : public engine::Component {
  ENGINE_COMPONENT(YMOBackgroundControl, engine::Component)

 public:
  bool isRootBgController = false;  // registers itself as the world's root at creation
  engine::Vec3 speed{0.1f, 0, 0};   // only x is read

  // The world's root controller, or null (none was made, or it was destroyed).
  static YMOBackgroundControl* control(engine::World& world) { return BackgroundRoot<YMOBackgroundControl>::Of(world).get(); }

  void Awake() override {
    if (isRootBgController) BackgroundRoot<YMOBackgroundControl>::Of(world()) = this;
  }
  void Fields(engine::FieldVisitor& v) override {
    v("isRootBgController", isRootBgController);
    v("speed", speed);
  }
};
