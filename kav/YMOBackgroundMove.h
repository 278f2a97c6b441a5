// A texture background: scrolls the texture of the sprite renderer on its object through a
// private copy of the renderer's material, after every frame while not stopped, and releases the
// copy when destroyed. The texture offset is farScale * (tx + camera x) / width, less whole
// repeats (tx and the offset are kept within one); the material repeats the texture, so the
// picture drifts toward -x for ever.
#pragma once

#include "engine/Component.h"
#include "engine/SpriteRenderer.h"

class YMOBackgroundMove : public engine::Component {
  ENGINE_COMPONENT(YMOBackgroundMove, engine::Component)

 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Material* material = nullptr;  // this background's own copy, released with it
  engine::Vec2 size;                     // world width (halved for a doubled material) and height
  engine::Ref<engine::Transform> mainCameraTransform;
  float scrollSpeed = 0;  // own speed while no root YMOBackgroundControl exists; else the root's
  float far = 1;          // parallax depth: 0 moves fully, 1000 not at all
  float farScale = 0;
  engine::Vec3 orgPosition;
  bool isStop = true;  // while set the texture does not move
  bool isDoubleSizeMatereial = false;  // the material shows the texture twice across the sprite
  float offset = 0;
  float tx = 0;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override {
    v("scrollSpeed", scrollSpeed);
    v("far", far);
    v("isStop", isStop);
    v("isDoubleSizeMatereial", isDoubleSizeMatereial);
  }
  void Validate(engine::Validator& v) override;

 private:
  void cloneMaterial();
};
