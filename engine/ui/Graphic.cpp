// Graphic geometry and canvas-group gates.
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Graphic::SetRaycastTarget(bool on) {
  if (raycastTarget_ == on) return;
  raycastTarget_ = on;
  FindCanvas();
}

void Graphic::OnEnable() {
  live_ = true;
  FindCanvas();
}

void Graphic::OnDisable() {
  live_ = false;
  FindCanvas();
}

// The target is worked out afresh from live_, raycastTarget_ and the hierarchy, so callers set
// their flag before calling. A null target only takes the graphic off its old list.
void Graphic::FindCanvas() {
  Canvas* target = live_ && raycastTarget_ ? Canvas::NearestLive(transform()) : nullptr;
  if (target == canvas_) return;
  // Leave the old list before joining the new one, as slot_ can index only one list at a time.
  if (canvas_) canvas_->Unlist(this);
  if (target) target->List(this);
}

// Multiplies on the way up to the root: color.a 0.8 under groups of 0.5 and 0.5 gives 0.2.
float Graphic::EffectiveAlpha() const {
  float a = color.a;
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
  return a;
}

Rect Image::drawRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->unrotatedWorldRect();
  // The size checks keep zero out of both divisions.
  if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && r.width > 0 && r.height > 0) {
    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    // A 200x100 rect with a square sprite becomes 100 wide, moved 50 right; a 100x200 one takes
    // the other branch and becomes 100 high, moved 50 up.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }
  // Cut after the fit, so 0.25 of a fitted width of 100 leaves 25, with the left edge unmoved.
  if (type == Type::Filled) r.width *= std::clamp(fillAmount, 0.0f, 1.0f);
  return r;
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
  if (on == blocksRaycasts_) return;
  blocksRaycasts_ = on;
  world().canvases().Touch();
}

void CanvasGroup::OnEnable() { world().canvases().Touch(); }
void CanvasGroup::OnDisable() { world().canvases().Touch(); }

bool CanvasGroup::RaycastsBlockedAbove(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts_) return true;
  return false;
}

bool CanvasGroup::InteractionOffAbove(const Transform* t) {
  for (; t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return true;
  return false;
}

}  // namespace engine
