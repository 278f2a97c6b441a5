// Small self-playing animations for pooled templates, restarted every time the object is
// enabled: a floating label that rises and fades, and a burst that grows and fades.
#pragma once

#include <string>

#include "engine/Component.h"

namespace engine {
class SpriteRenderer;
class Text;
}  // namespace engine

// Rises by `rise` canvas units and fades out over `duration` seconds of game time.
class KAVFloatingText : public engine::Component {
  ENGINE_COMPONENT(KAVFloatingText, engine::Component)

 public:
  float rise = 160;
  float duration = 1.0f;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override {
    v("rise", rise);
    v("duration", duration);
  }

 private:
  float elapsed_ = 0;
  engine::Vec2 start_{};
  bool started_ = false;
  engine::Ref<engine::Text> text_;
};

// Scales its own object from `startScale` to `endScale` and fades its sprite; each time it
// starts it plays `sound` once on the sound manager (an effect-channel row, so it follows the
// sound volume), when it names one.
class KAVBurstEffect : public engine::Component {
  ENGINE_COMPONENT(KAVBurstEffect, engine::Component)

 public:
  float duration = 0.5f;
  float startScale = 0.4f;
  float endScale = 1.2f;
  std::string sound;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override {
    v("duration", duration);
    v("startScale", startScale);
    v("endScale", endScale);
    v("sound", sound);
  }
  float progress() const { return duration > 0 ? std::min(1.0f, elapsed_ / duration) : 1.0f; }

 private:
  float elapsed_ = 0;
  engine::Ref<engine::SpriteRenderer> sprite_;
};
