// Vertical stacking of a rectangle's children.
#include "engine/ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

void VerticalLayoutGroup::SetLayoutVertical() {
  RectTransform* self = rectTransform();
  if (!self) return;
  float y = paddingTop;
  bool any = false;
  for (Transform* child : self->children()) {
    auto* rt = GameObject::As<RectTransform>(child);
    if (!rt || !child->gameObject()->activeSelf()) continue;
    if (any) y += spacing;
    any = true;
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta.x = -(paddingLeft + paddingRight);
    rt->anchoredPosition = {(paddingLeft - paddingRight) / 2, -y};
    y += rt->sizeDelta.y;
  }
  if (!fitContentHeight) return;
  // Grow or shrink from the top edge: keep where the top is, whatever the pivot.
  const float height = y + paddingBottom;
  const float delta = height - self->rect().height;
  if (delta == 0) return;
  self->sizeDelta.y += delta;
  self->anchoredPosition.y -= delta * (1 - self->pivot.y);
}

}  // namespace engine
