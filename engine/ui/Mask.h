// A rectangular mask: descendants are drawn, and hit by the pointer, only inside this object's
// rectangle (as a scroll view's viewport clips its list).
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectMask2D : public Component {
  ENGINE_COMPONENT(RectMask2D, Component)

 public:
  // Whether the world point lies inside this object's rectangle (edges included).
  bool Contains(Vec3 worldPoint) const;
  // The nearest enabled mask on an active object at or above `t` whose rectangle leaves
  // `worldPoint` out, or null when no mask clips the point there.
  static RectMask2D* ClippingMask(const Transform* t, Vec3 worldPoint);
  // Hit tests kept across frames depend on which masks are on: the world's canvas version moves.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
