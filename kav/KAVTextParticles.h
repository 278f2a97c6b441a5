// A text-particle emitter: short texts that rise and fade at a world position, in a colour,
// drawn in the world pass (centred on their position, `size` world units tall). One instance
// serves the scene; without a renderer the live particles are still kept, so tests and the
// simulator can see what would be drawn.
#pragma once

#include <string>
#include <vector>

#include "engine/WorldGraphic.h"

class KAVTextParticles : public engine::WorldGraphic {
  ENGINE_COMPONENT(KAVTextParticles, engine::WorldGraphic)
  ENGINE_INSTANCE(LastWins)

 public:
  struct Particle {
    std::string text;
    engine::Vec3 position;
    engine::Color color;
    float age = 0;
  };

  float lifetime = 1.0f;       // seconds of game time
  float riseSpeed = 1.5f;      // world units per second
  float size = 0.6f;           // world units

  void Update() override;
  void DrawWorld(const Target& target) override;
  void Fields(engine::FieldVisitor& v) override {
    Super::Fields(v);
    v("lifetime", lifetime);
    v("riseSpeed", riseSpeed);
    v("size", size);
  }

  void Spawn(std::string_view text, engine::Vec3 position, engine::Color color);
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  std::vector<Particle> particles_;
};
