// Screen/world conversions and the main-camera lookup.
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

// Registers enabled cameras with their world, so that main searches only those, and maps between
// screen pixels and world units. Both conversions scale around the screen centre by HalfHeightAt;
// one scale serves x and y, so a wider screen shows more at the sides.
void Camera::OnEnable() { world().cameras().Add(this); }
void Camera::OnDisable() { world().cameras().Remove(this); }

Camera* Camera::main(const World& world) {
  for (Camera* c : world.cameras().items())
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

float Camera::HalfHeightAt(float distance) const {
  if (orthographic) return orthographicSize;
  // Degrees times pi / 360 is half the angle in radians: 60 degrees at distance 10 gives 10 *
  // tan(30 degrees), about 5.77.
  return std::fabs(distance) * std::tan(fieldOfView * 3.14159265358979f / 360.0f);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  const Application& app = world().application();
  Vec3 p = transform()->position();
  if (app.screenWidth <= 0 || app.screenHeight <= 0) return {p.x, p.y, p.z + s.z};
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  // With an orthographic size of 9.6 and 1920 pixels of height, one pixel is 0.01 units.
  const float unitsPerPixel = 2 * HalfHeightAt(s.z) / h;
  return {p.x + (s.x - w / 2) * unitsPerPixel, p.y + (s.y - h / 2) * unitsPerPixel, p.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Application& app = this->world().application();
  Vec3 p = transform()->position();
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  const float distance = world.z - p.z;
  const float half = HalfHeightAt(distance);
  // A perspective camera has no view height at distance 0; the screen centre stands in for a
  // division by zero.
  if (half <= 0 || h <= 0) return {w / 2, h / 2, distance};
  const float pixelsPerUnit = h / (2 * half);
  return {w / 2 + (world.x - p.x) * pixelsPerUnit, h / 2 + (world.y - p.y) * pixelsPerUnit, distance};
}

}  // namespace engine
