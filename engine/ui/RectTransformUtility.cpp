// Screen point conversions for UI rectangles.
#include "engine/ui/RectTransformUtility.h"

#include "engine/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Outside a world-space canvas the pixel is already the world point, so `cam` is ignored. On
// failure `out` is left untouched.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vec2 p, Camera* cam, Vec3& out) {
  if (!rect) return false;
  const float planeZ = rect->position().z;
  Canvas* canvas = Canvas::FindRootCanvas(rect);
  if (!canvas || canvas->renderMode != Canvas::RenderMode::WorldSpace) {
    out = {p.x, p.y, planeZ};
    return true;
  }
  if (!cam) cam = canvas->eventCamera();
  if (!cam) return false;
  // Depth from the camera to the rectangle along z: a plane at 5 and a camera at -10 give 15.
  const float distance = planeZ - cam->transform()->position().z;
  out = cam->ScreenToWorldPoint({p.x, p.y, distance});
  // Pin z to the plane exactly, whatever rounding the camera conversion brought in.
  out.z = planeZ;
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vec2 p, Camera* cam, Vec2& local) {
  if (!rect) return false;
  const Vec3 s = rect->lossyScale();
  if (s.x == 0 || s.y == 0) return false;
  Vec3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, p, cam, world)) return false;
  const Vec3 l = rect->InverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

// The conversion must come first: it rejects a null `rect` before rect() is called on it, and sets
// `local` only when it succeeds.
bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vec2 p, Camera* cam) {
  Vec2 local;
  return ScreenPointToLocalPointInRectangle(rect, p, cam, local) && rect->rect().Contains(local);
}

}  // namespace engine
