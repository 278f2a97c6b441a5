// The 2D camera: orthographic by default, with conversions between screen pixels and world
// units for the play area.
#pragma once

#include "engine/Component.h"

namespace engine {

class Camera : public Component {
  ENGINE_COMPONENT(Camera, Component)

 public:
  bool orthographic = true;
  float orthographicSize = 9.6f;  // half the view height in world units (100 px per unit on 1920)
  float fieldOfView = 60;         // vertical, degrees; perspective cameras only

  // The first enabled camera (in the order they were enabled) on an active object tagged
  // "MainCamera" in `world`, or null. No allocation.
  static Camera* main(const World& world);

  // Screen pixels (origin bottom-left, y up) with z = distance in front of the camera, to a
  // world point. The camera looks along +z; its rotation is ignored. The aspect comes from the
  // application's screen size; with no screen size the camera position is returned.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // The inverse: world point to screen pixels, z = distance in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Half the view height in world units at `distance` in front of the camera.
  float HalfHeightAt(float distance) const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override {
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("fieldOfView", fieldOfView);
  }
};

}  // namespace engine
