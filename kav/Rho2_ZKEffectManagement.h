// The toolkit's general effect player: named effects at a chosen scale, skin variants named
// with a "_skin" suffix, and floating "+N" numbers drawn by the text-particle emitter.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

class Rho2_ZKEffectManagement : public engine::Component {
  ENGINE_COMPONENT(Rho2_ZKEffectManagement, engine::Component)
  ENGINE_INSTANCE(LastWins)

 public:
  struct ZKTEffect {
    std::string name;
    engine::Ref<engine::GameObject> obj;
    void Fields(engine::FieldVisitor& v) {
      v("name", name);
      v("obj", obj);
    }
  };

  std::vector<ZKTEffect> effects;
  std::vector<engine::Color> colorChoices;

  void Fields(engine::FieldVisitor& v) override {
    v("effects", effects);
    v("colorChoices", colorChoices);
  }

  // Plays the first effect of that name; it returns to the pool after 1 s.
  void ShowEffect(std::string_view name, engine::Vec3 position, engine::Vec3 scale);
  void ShowEffectBasedOnSkin(int skinEffect, std::string_view type, engine::Vec3 position, engine::Vec3 scale);
  void ShowEffectPoint(int point, engine::Vec3 position);
};
