// Interaction state of controls.
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Turns pointer input into slider values and decides whether a control takes input at all. A
// press, the held frames in LateUpdate and the release go through SetFromPointer, which maps the
// pointer's x to 0..1 and ends in Set, where value_ is stored, redrawn and announced. dragging_
// ties them together: the press sets it, and the other two ignore the pointer without it.
bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && !CanvasGroup::InteractionOffAbove(transform());
}

void Slider::Set(float v, bool notify) {
  // NaN never equals value_, so it would pass the change test below on every call.
  if (std::isnan(v)) return;
  // std::clamp needs its bounds in order, and the two limits may be set in reverse.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  if (RectTransform* f = fillRect.get()) f->SetAnchorMax({normalizedValue(), f->anchorMax().y});
  if (RectTransform* h = handleRect.get()) {
    h->SetAnchorMin({normalizedValue(), h->anchorMin().y});
    h->SetAnchorMax({normalizedValue(), h->anchorMax().y});
  }
}

void Slider::SetFromPointer(Vec2 p) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->worldRect();
  if (r.width <= 0) return;
  SetNormalizedValue(std::clamp((p.x - r.x) / r.width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (!IsInteractable()) return;
  dragging_ = true;
  SetFromPointer(e.position);
}

void Slider::OnPointerUp(PointerEventData& e) {
  if (dragging_ && IsInteractable()) SetFromPointer(e.position);
  dragging_ = false;
}

void Slider::LateUpdate() {
  if (!dragging_) return;
  const Input& input = world().input();
  if (!input.GetMouseButton(0) || !IsInteractable()) {
    dragging_ = false;
    return;
  }
  SetFromPointer(input.mousePosition);
}

void Slider::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("minValue", minValue);
  v("maxValue", maxValue);
  v("wholeNumbers", wholeNumbers);
  v("fillRect", fillRect);
  v("handleRect", handleRect);
  // The value is visited after the limits, so Set applies the ones just read: with limits 0 and 5,
  // a read 9 is stored as 5, silently.
  float read = value_;
  v("value", read);
  if (read != value_) Set(read, false);
}

}  // namespace engine
