// Scroll view geometry and dragging.
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {
namespace {
// Normalized position of `c` in `v` along one axis, and its inverse.
float AxisPosition(float viewMin, float viewSize, float contentMin, float contentSize) {
  const float range = contentSize - viewSize;
  return range > 0 ? std::clamp((viewMin - contentMin) / range, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

RectTransform* ScrollRect::View() const { return viewport ? viewport.get() : rectTransform(); }

Vec2 ScrollRect::normalizedPosition() const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return {};
  const Rect cr = c->worldRect(), vr = v->worldRect();
  return {AxisPosition(vr.x, vr.width, cr.x, cr.width), AxisPosition(vr.y, vr.height, cr.y, cr.height)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return;
  const Rect cr = c->worldRect(), vr = v->worldRect();
  const float tx = std::clamp(p.x, 0.0f, 1.0f), ty = std::clamp(p.y, 0.0f, 1.0f);
  const float wantX = vr.x - tx * std::max(0.0f, cr.width - vr.width);
  const float wantY = vr.y - ty * std::max(0.0f, cr.height - vr.height);
  MoveBy({wantX - cr.x, wantY - cr.y});
}

void ScrollRect::MoveBy(Vec2 d) {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  // Keep the viewport covered: content min stays within [view max - content size, view min].
  const Rect cr = c->worldRect(), vr = v->worldRect();
  auto clampAxis = [](float delta, float cMin, float cSize, float vMin, float vSize) {
    const float lo = vMin - std::max(0.0f, cSize - vSize), hi = vMin;
    return std::clamp(cMin + delta, std::min(lo, cMin), std::max(hi, cMin)) - cMin;
  };
  d.x = clampAxis(d.x, cr.x, cr.width, vr.x, vr.width);
  d.y = clampAxis(d.y, cr.y, cr.height, vr.y, vr.height);
  if (d.x == 0 && d.y == 0) return;
  const Vec3 s = c->parent() ? c->parent()->lossyScale() : Vec3::One();
  if (s.x == 0 || s.y == 0) return;
  c->SetAnchoredPosition(c->anchoredPosition() + Vec2{d.x / s.x, d.y / s.y});
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  // Nothing coasts here, so there is no motion to stop before a drag.
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !enabled() || !gameObject()->activeInHierarchy()) return;
  dragging_ = true;
  // From the press, not from where the threshold was crossed: the content stays under the finger.
  lastPointer_ = e.pressPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !dragging_) return;
  MoveBy(e.position - lastPointer_);
  lastPointer_ = e.position;
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  dragging_ = false;
}

}  // namespace engine
