// The tapped character: shows the selected skin's picture for the multiplier and bounces on
// every tap, faster as the speed meter fills.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Tween.h"

#include "engine/SpriteRenderer.h"

class ZPTPlayer : public engine::Component {
  ENGINE_COMPONENT(ZPTPlayer, engine::Component)

 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<engine::GameObject> scaleObject;
  std::vector<const engine::Sprite*> sprites;
  float speed = 1;
  float scaleUpDuration = 0.15f;
  float scaleDownDelay = 0.15f;
  float scaleDownDuration = 0.1f;
  float fastClickSpeedMultiplier = 0.35f;  // editor range 0.2 .. 1

  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

  void BindingSelectedSkin(int skinIndex);
  void ChangeSpriteSpeed(int xClaim);
  void SetSkin(const std::vector<const engine::Sprite*>& skinSprites) { (void)skinSprites; }
  void PingPongAnimation();

 private:
  void Settle(float factor);
  engine::TweenHandle scaleDownTween;
};
