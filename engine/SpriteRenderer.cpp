// Sprite placement in world units.
#include "engine/SpriteRenderer.h"

#include <cmath>

#include "engine/Transform.h"

namespace engine {

Rect SpriteRenderer::bounds() const {
  Vec3 p = transform()->position();
  if (!sprite || sprite->pixelsPerUnit <= 0) return {p.x, p.y, 0, 0};
  Vec3 s = transform()->lossyScale();
  // The absolute value keeps a mirrored object's box positive: 200 pixels at 100 pixelsPerUnit and
  // an x scale of -1.5 give a width of 3.
  float w = std::fabs(static_cast<float>(sprite->width) / sprite->pixelsPerUnit * s.x);
  float h = std::fabs(static_cast<float>(sprite->height) / sprite->pixelsPerUnit * s.y);
  return {p.x - w / 2, p.y - h / 2, w, h};
}

}  // namespace engine
