// Canvas layout over the screen.
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Canvas::isRootCanvas() const {
  Transform* p = transform()->parent();
  return !p || !FindRootCanvas(p);
}

void Canvas::Refresh() {
  RectTransform* rt = rectTransform();
  if (!rt || renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
  const Application& app = world().application();
  laidWidth_ = app.screenWidth;
  laidHeight_ = app.screenHeight;
  if (app.screenWidth <= 0 || app.screenHeight <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) {
    // Minimised window or bad content: keep the last layout rather than divide by zero.
    Log::Warning("Canvas: no usable screen or reference size; layout left as it was");
    return;
  }
  const float w = static_cast<float>(app.screenWidth), h = static_cast<float>(app.screenHeight);
  // Match width and height half and half, in log space, as reference-resolution scalers do.
  const float sw = w / referenceResolution.x, sh = h / referenceResolution.y;
  scaleFactor_ = std::exp2((std::log2(sw) + std::log2(sh)) / 2);
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({w / scaleFactor_, h / scaleFactor_});
  rt->SetLocalScale(Vec3(scaleFactor_, scaleFactor_, 1));
  rt->SetLocalRotation(Quat::Identity());
  rt->SetPosition({w / 2, h / 2, 0});
}

void Canvas::LateUpdate() {
  const Application& app = world().application();
  if (app.screenWidth != laidWidth_ || app.screenHeight != laidHeight_) Refresh();
}

Canvas* Canvas::FindRootCanvas(Transform* t) {
  for (; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

Camera* Canvas::eventCamera() const { return worldCamera ? worldCamera.get() : Camera::main(world()); }

Canvas* Canvas::NearestLive(Transform* t) {
  for (; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->live_) return c;
  return nullptr;
}

Canvas* Canvas::RootLive() {
  Canvas* root = live_ ? this : nullptr;
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->live_) root = c;
  return root;
}

void Canvas::List(Graphic* g) {
  g->canvas_ = this;
  g->slot_ = graphics_.size();
  graphics_.push_back(g);
  world().canvases().Touch();
}

void Canvas::Unlist(Graphic* g) {
  Graphic* last = graphics_.back();
  graphics_[g->slot_] = last;
  last->slot_ = g->slot_;
  graphics_.pop_back();
  g->canvas_ = nullptr;
  world().canvases().Touch();
}

void Canvas::ReclaimBelow(Transform* t) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  if (t != transform())
    if (auto* c = go->GetComponent<Canvas>(); c && c->live_) return;  // that canvas keeps its own
  for (auto& comp : go->components())
    if (comp->GetType().IsA(Graphic::StaticType())) static_cast<Graphic*>(comp.get())->FindCanvas();
  for (Transform* child : t->children()) ReclaimBelow(child);
}

void Canvas::OnEnable() {
  // The event system looks only at the world's enabled canvases and the graphics they list.
  live_ = true;
  world().canvases().Add(this);
  ReclaimBelow(transform());
  Refresh();
}

void Canvas::OnDisable() {
  live_ = false;
  world().canvases().Remove(this);
  // Each listed graphic moves to the next enabled canvas above, or to none.
  while (!graphics_.empty()) graphics_.back()->FindCanvas();
}

}  // namespace engine
