// Canvas layout over the screen.
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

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
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = {w / scaleFactor_, h / scaleFactor_};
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

Camera* Canvas::eventCamera() const { return worldCamera ? worldCamera.get() : Camera::main(); }

namespace {
std::vector<Ref<Canvas>>& EnabledCanvases() {
  static std::vector<Ref<Canvas>> list;
  return list;
}
}  // namespace

const std::vector<Ref<Canvas>>& Canvas::Enabled() { return EnabledCanvases(); }

void Canvas::OnEnable() {
  // The event system walks this list instead of the whole scene to find what can be hit.
  std::erase_if(EnabledCanvases(), [](const Ref<Canvas>& r) { return !r; });
  EnabledCanvases().push_back(this);
  Refresh();
}

void Canvas::OnDisable() {
  std::erase_if(EnabledCanvases(), [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

}  // namespace engine
