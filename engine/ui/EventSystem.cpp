// Hit testing and pointer dispatch.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

std::vector<Ref<EventSystem>>& Enabled() {
  static std::vector<Ref<EventSystem>> list;
  return list;
}

template <class H>
bool HasHandler(GameObject* go) {
  for (auto& c : go->components())
    if (c->enabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

bool HasAnyHandler(GameObject* go) {
  return HasHandler<IPointerDownHandler>(go) || HasHandler<IPointerUpHandler>(go) || HasHandler<IPointerClickHandler>(go);
}

template <class Pred>
GameObject* FirstUp(GameObject* hit, Pred pred) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (pred(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Calls `call` on every enabled H of `target`, re-checking after each one: a handler may
// destroy or deactivate objects, or add and remove components.
template <class H, class Call>
void Send(const Ref<GameObject>& target, Call call) {
  for (size_t i = 0;; ++i) {
    GameObject* go = target.get();
    if (!go || i >= go->components().size()) return;
    Component* c = go->components()[i].get();
    if (!c->IsAlive() || !c->enabled()) continue;
    auto* h = dynamic_cast<H*>(c);
    if (!h) continue;
    // Listener code runs here (click handlers): a failure is logged, the frame goes on.
    const std::string& type = c->GetType().name;  // type records outlive components
    try {
      call(*h);
    } catch (const std::exception& ex) {
      Log::Error("EventSystem: pointer handler " + type + " failed: " + ex.what());
    } catch (...) {
      Log::Error("EventSystem: pointer handler " + type + " failed");
    }
  }
}

}  // namespace

EventSystem* EventSystem::current() {
  auto& list = Enabled();
  while (!list.empty() && !list.back()) list.pop_back();
  return list.empty() ? nullptr : list.back().get();
}

void EventSystem::OnEnable() {
  std::erase_if(Enabled(), [](const Ref<EventSystem>& r) { return !r; });  // systems of ended worlds
  Enabled().push_back(this);
  world().AddInputProcessor(Bind(this, &EventSystem::Process));
}

void EventSystem::OnDisable() {
  std::erase_if(Enabled(), [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
  world().RemoveInputProcessor(Bind(this, &EventSystem::Process));
}

void EventSystem::CollectGraphics(Transform* t, int sortingOrder, int canvasIndex, Vec3 point, bool blocked, int& order) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // One pass over the components finds both a blocking group and a graphic that takes the pointer.
  Graphic* target = nullptr;
  for (auto& c : go->components()) {
    if (!c->enabled()) continue;
    const TypeInfo& type = c->GetType();
    if (type.IsA(CanvasGroup::StaticType())) {
      if (!static_cast<CanvasGroup*>(c.get())->blocksRaycasts) blocked = true;
    } else if (!target && type.IsA(Graphic::StaticType()) && static_cast<Graphic*>(c.get())->raycastTarget) {
      target = static_cast<Graphic*>(c.get());
    }
  }
  RectTransform* rt = !blocked && target ? go->rectTransform() : nullptr;
  if (rt) {
    // In the rect's own space, so rotated rects hit where they are drawn; a zero scale (a
    // popup scaled in from nothing) covers no area.
    const Vec3 s = rt->lossyScale();
    if (s.x != 0 && s.y != 0) {
      const Vec3 local = rt->InverseTransformPoint(point);
      if (rt->rect().Contains({local.x, local.y})) hits_.push_back({go, sortingOrder, canvasIndex, order});
    }
  }
  ++order;
  for (Transform* child : t->children()) CollectGraphics(child, sortingOrder, canvasIndex, point, blocked, order);
}

void EventSystem::CollectCanvas(Canvas* canvas, int canvasIndex, Vec2 p) {
  Vec3 point{p.x, p.y, 0};
  if (canvas->renderMode == Canvas::RenderMode::WorldSpace) {
    Camera* cam = canvas->eventCamera();
    if (!cam) return;
    const float planeZ = canvas->transform()->position().z;
    point = cam->ScreenToWorldPoint({p.x, p.y, planeZ - cam->transform()->position().z});
  }
  // A group above the canvas gates it too.
  const bool blocked = CanvasGroup::RaycastsBlockedAbove(canvas->transform()->parent());
  int order = 0;
  CollectGraphics(canvas->transform(), canvas->sortingOrder, canvasIndex, point, blocked, order);
}

void EventSystem::RaycastAll(Vec2 point, std::vector<GameObject*>& out) {
  out.clear();
  hits_.clear();
  // Root canvases in the order they were enabled: for a scene, its hierarchy order.
  int canvasIndex = 0;
  for (const Ref<Canvas>& ref : Canvas::Enabled()) {
    Canvas* c = ref.get();
    if (!c || &c->world() != &world() || !c->gameObject()->activeInHierarchy() || c->gameObject()->isTemplate()) continue;
    if (Transform* parent = c->transform()->parent(); parent && Canvas::FindRootCanvas(parent)) continue;  // nested
    CollectCanvas(c, canvasIndex++, point);
  }
  std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.canvasIndex != b.canvasIndex) return a.canvasIndex > b.canvasIndex;
    return a.order > b.order;
  });
  for (const Hit& h : hits_) out.push_back(h.object);
}

void EventSystem::Process() {
  if (current() != this) return;
  Input& input = world().input();
  const Vec2 pos = input.mousePosition;
  if (input.GetMouseButtonDown(0)) {
    RaycastAll(pos, processHits_);
    GameObject* top = processHits_.empty() ? nullptr : processHits_.front();
    pressed_ = FirstUp(top, HasAnyHandler);
    downTarget_ = FirstUp(top, HasHandler<IPointerDownHandler>);
    PointerEventData e{pos, 0, pressed_.get(), top};
    Send<IPointerDownHandler>(downTarget_, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  }
  if (input.GetMouseButtonUp(0)) {
    Ref<GameObject> pressed = pressed_, down = downTarget_;
    pressed_ = nullptr;
    downTarget_ = nullptr;
    if (!pressed && !down) return;
    PointerEventData e{pos, 0, pressed.get(), nullptr};
    Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (down && down != pressed) Send<IPointerUpHandler>(down, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The up handlers may have moved or removed things: hit-test the release afterwards.
    if (!pressed) return;
    RaycastAll(pos, processHits_);
    GameObject* top = processHits_.empty() ? nullptr : processHits_.front();
    e.pointerCurrentRaycast = top;
    if (top && pressed && top->transform()->IsChildOf(pressed->transform()))
      Send<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }
}

}  // namespace engine
