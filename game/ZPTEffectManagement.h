// Plays named effects (the hit burst "CFXR3") at a world position, from the object pool.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

struct ZPTEffect {
  std::string name;
  engine::Ref<engine::GameObject> obj;  // a self-playing effect template
  void Fields(engine::FieldVisitor& v) {
    v("name", name);
    v("obj", obj);
  }
};

class ZPTEffectManagement : public engine::Component {
  ENGINE_COMPONENT(ZPTEffectManagement, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:
  std::vector<ZPTEffect> effects;

  void Fields(engine::FieldVisitor& v) override { v("effects", effects); }
  // Plays every effect of that name at `position`; each returns to the pool after 0.51 s.
  void ShowEffect(std::string_view name, engine::Vec3 position);
};
