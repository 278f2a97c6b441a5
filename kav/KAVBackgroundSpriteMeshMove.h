// A mesh-offset background: computes the scroll fraction of the KAVSpriteMeshOffset on its
// object after every frame while not stopped, so that its two-quad mesh wraps the sprite
// around; the fraction and tx are kept within one sprite width, their sign kept. Place it
// before the mesh on the object so the mesh shows this frame's fraction.
#pragma once

#include "engine/Component.h"
#include "kav/KAVBackgroundController.h"
#include "kav/KAVSpriteMeshOffset.h"

class KAVBackgroundSpriteMeshMove : public engine::Component {
  ENGINE_COMPONENT(KAVBackgroundSpriteMeshMove, engine::Component)

 public:
  engine::Ref<KAVSpriteMeshOffset> spriteRenderer;  // the one on this object, found at creation
  // When set (and alive), the speed is the world's root KAVBackgroundController's; only the
  // link's presence is read. Without a root the mover keeps its own scrollSpeed.
  engine::Ref<KAVBackgroundController> control;
  engine::Ref<engine::Transform> mainCameraTransform;
  float scrollSpeed = 0;
  float far = 1;
  float farScale = 0;
  engine::Vec3 orgPosition;
  bool isStop = true;
  float offset = 0;
  float tx = 0;

  void Awake() override;
  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override {
    v("control", control);
    v("scrollSpeed", scrollSpeed);
    v("far", far);
    v("isStop", isStop);
  }
  void Validate(engine::Validator& v) override;
};
