// Screen/world conversions and the main-camera lookup.
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {
namespace {
// Enabled cameras of every live world, in enable order; dead entries are dropped on the way.
std::vector<Ref<Camera>>& Enabled() {
  static std::vector<Ref<Camera>> list;
  return list;
}
}  // namespace

void Camera::OnEnable() {
  std::erase_if(Enabled(), [](const Ref<Camera>& r) { return !r; });  // cameras of ended worlds
  Enabled().push_back(this);
}

void Camera::OnDisable() {
  std::erase_if(Enabled(), [this](const Ref<Camera>& r) { return !r || r.get() == this; });
}

Camera* Camera::main() {
  World* w = World::Current();
  if (!w) return nullptr;
  for (const Ref<Camera>& r : Enabled()) {
    Camera* c = r.get();
    if (c && &c->world() == w && c->enabled() && c->gameObject()->activeInHierarchy() &&
        c->gameObject()->CompareTag("MainCamera"))
      return c;
  }
  return nullptr;
}

float Camera::HalfHeightAt(float distance) const {
  if (orthographic) return orthographicSize;
  return std::fabs(distance) * std::tan(fieldOfView * 3.14159265358979f / 360.0f);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  const Application& app = world().application();
  Vec3 p = transform()->position();
  if (app.screenWidth <= 0 || app.screenHeight <= 0) return {p.x, p.y, p.z + s.z};
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  const float unitsPerPixel = 2 * HalfHeightAt(s.z) / h;
  return {p.x + (s.x - w / 2) * unitsPerPixel, p.y + (s.y - h / 2) * unitsPerPixel, p.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Application& app = this->world().application();
  Vec3 p = transform()->position();
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  const float distance = world.z - p.z;
  const float half = HalfHeightAt(distance);
  if (half <= 0 || h <= 0) return {w / 2, h / 2, distance};
  const float pixelsPerUnit = h / (2 * half);
  return {w / 2 + (world.x - p.x) * pixelsPerUnit, h / 2 + (world.y - p.y) * pixelsPerUnit, distance};
}

}  // namespace engine
