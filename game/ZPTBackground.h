// Swaps the play area's background at the top multiplier.
#pragma once

#include <vector>

#include "engine/Component.h"

#include "engine/SpriteRenderer.h"

class ZPTBackground : public engine::Component {
  ENGINE_COMPONENT(ZPTBackground, engine::Component)

 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  std::vector<const engine::Sprite*> sprites;  // 0: normal, 1: at the top multiplier

  // Follows the controller's multiplier until this component is destroyed.
  void Start() override;
  void Fields(engine::FieldVisitor& v) override {
    v("spriteRenderer", spriteRenderer);
    v("sprites", sprites);
  }
  void OnXClaim(int index);
};
