// Aging of text particles.
#include "kav/KAVTextParticles.h"

#include "engine/World.h"

void KAVTextParticles::Spawn(std::string_view text, engine::Vec3 position, engine::Color color) {
  particles_.push_back({std::string(text), position, color, 0});
}

void KAVTextParticles::Update() {
  float dt = world().time().deltaTime;
  for (auto& p : particles_) {
    p.age += dt;
    p.position.y += riseSpeed * dt;
    p.color.a = std::max(0.0f, 1 - p.age / lifetime);
  }
  std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
}
