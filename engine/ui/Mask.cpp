// Mask geometry.
#include "engine/ui/Mask.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"

namespace engine {

bool RectMask2D::Contains(Vec3 worldPoint) const {
  RectTransform* rt = rectTransform();
  if (!rt) return true;  // a mask without a rectangle has nothing to clip with
  const Vec3 s = rt->lossyScale();
  // A rectangle scaled to nothing has no inverse to test with; it contains no point, so such a
  // mask clips everything below it.
  if (s.x == 0 || s.y == 0) return false;
  const Vec3 local = rt->InverseTransformPoint(worldPoint);
  return rt->rect().Contains({local.x, local.y});
}

void RectMask2D::OnEnable() { world().canvases().Touch(); }
void RectMask2D::OnDisable() { world().canvases().Touch(); }

// The walk goes on past masks that contain the point, since an outer mask can still clip what an
// inner one lets through. A null `t` gives null.
RectMask2D* RectMask2D::ClippingMask(const Transform* t, Vec3 worldPoint) {
  for (; t; t = t->parent()) {
    auto* m = t->gameObject()->GetComponent<RectMask2D>();
    if (m && m->enabled() && t->gameObject()->activeInHierarchy() && !m->Contains(worldPoint)) return m;
  }
  return nullptr;
}

}  // namespace engine
