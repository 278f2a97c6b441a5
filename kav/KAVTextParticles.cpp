// Aging and drawing of text particles.
#include "kav/KAVTextParticles.h"

#include "engine/Camera.h"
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

void KAVTextParticles::DrawWorld(const Target& target) {
  const float pixels = size * target.pixelsPerUnit;
  if (pixels < 1) return;
  const float width = static_cast<float>(world().application().screenWidth);
  for (const Particle& p : particles_) {
    if (p.color.a <= 0 || p.text.empty()) continue;
    const engine::Vec3 at = target.camera.WorldToScreenPoint(p.position);
    // A box as wide as the screen keeps a short text on one line, centred on its position.
    target.renderer.DrawText(p.text, pixels, {at.x - width, at.y - pixels, 2 * width, 2 * pixels},
                             engine::TextAnchor::MiddleCenter, p.color, engine::TextFit::Wrap);
  }
}
