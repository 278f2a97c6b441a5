// Conversions between screen points and UI rectangles.
#pragma once

#include "engine/Transform.h"

namespace engine {

class Camera;

struct RectTransformUtility {
  // The screen point (pixels, origin bottom-left) in the rectangle's local space, relative to
  // its pivot (the inverse of its world placement, rotation and scale included). Under a
  // screen-space canvas world space is screen space and `cam` is not needed (camera-space
  // canvases are laid out like overlay ones). Under a world-space canvas the point is cast
  // through `cam`, or the canvas's camera when `cam` is null. False only when the conversion
  // is impossible: no rect, a zero scale, or a world-space canvas with no camera.
  static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vec2 screenPoint, Camera* cam, Vec2& localPoint);
  // Whether the screen point falls inside rect() (edges included), by the conversion above.
  static bool RectangleContainsScreenPoint(RectTransform* rect, Vec2 screenPoint, Camera* cam);
  // The world point a screen point stands for on the plane of `rect`'s canvas; false as above.
  static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vec2 screenPoint, Camera* cam, Vec3& worldPoint);
};

}  // namespace engine
