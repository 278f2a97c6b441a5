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
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta({-(paddingLeft + paddingRight), rt->sizeDelta().y});
    rt->SetAnchoredPosition({(paddingLeft - paddingRight) / 2, -y});
    y += rt->sizeDelta().y;
  }
  if (!fitContentHeight) return;
  // Grow or shrink from the top edge: keep where the top is, whatever the pivot.
  const float height = y + paddingBottom;
  const float delta = height - self->rect().height;
  if (delta == 0) return;
  self->SetSizeDelta({self->sizeDelta().x, self->sizeDelta().y + delta});
  self->SetAnchoredPosition({self->anchoredPosition().x, self->anchoredPosition().y - delta * (1 - self->pivot().y)});
}

}  // namespace engine
