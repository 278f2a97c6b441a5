// A text-particle emitter: short texts that rise and fade at a world position, in a colour.
// One instance serves the scene; without a renderer the live particles are still kept, so
// tests and the simulator can see what would be drawn.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

class KAVTextParticles : public engine::Component {
  ENGINE_COMPONENT(KAVTextParticles, engine::Component)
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
  void Fields(engine::FieldVisitor& v) override {
    v("lifetime", lifetime);
    v("riseSpeed", riseSpeed);
    v("size", size);
  }

  void Spawn(std::string_view text, engine::Vec3 position, engine::Color color);
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  std::vector<Particle> particles_;
};
