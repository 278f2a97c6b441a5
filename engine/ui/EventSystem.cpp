// Hit testing and pointer dispatch.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {
namespace {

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
void Send(const Ref<GameObject>& target, uint64_t& runs, Call call) {
  for (size_t i = 0;; ++i) {
    GameObject* go = target.get();
    if (!go || i >= go->components().size()) return;
    Component* c = go->components()[i].get();
    if (!c->IsAlive() || !c->enabled()) continue;
    auto* h = dynamic_cast<H*>(c);
    if (!h) continue;
    ++runs;  // what the handler does may change what lies under the pointer
    // The memory of anything the handler destroys stays until the frame ends.
    RunGuarded([&] { call(*h); }, [c] { return DescribeCall("Pointer handler", c); });
  }
}

int Depth(const Transform* t) {
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}

// Whether `a` comes before `b` in depth-first hierarchy order (a parent before its children).
bool HierarchyBefore(const Transform* a, const Transform* b) {
  if (a == b) return false;
  int da = Depth(a), db = Depth(b);
  const Transform* x = a;
  const Transform* y = b;
  for (; da > db; --da) x = x->parent();
  for (; db > da; --db) y = y->parent();
  if (x == y) return Depth(a) < Depth(b);  // one is the other's ancestor
  while (x->parent() != y->parent()) {
    x = x->parent();
    y = y->parent();
  }
  return ChildList::OrderKey(x) < ChildList::OrderKey(y);
}

}  // namespace

EventSystem* EventSystem::current(const World& world) {
  auto& list = const_cast<World&>(world).eventSystems().items();
  return list.empty() ? nullptr : list.back();
}

EventSystem* EventSystem::current() {
  World* w = World::Current();
  return w ? current(*w) : nullptr;
}

void EventSystem::OnEnable() {
  world().eventSystems().Add(this);
  world().AddInputProcessor(Bind(this, &EventSystem::Process));
}

void EventSystem::OnDisable() {
  world().eventSystems().Remove(this);
  world().RemoveInputProcessor(Bind(this, &EventSystem::Process));
}

void EventSystem::CollectCanvas(Canvas* canvas, Canvas* root, int canvasIndex, Vec2 p) {
  Vec3 point{p.x, p.y, 0};
  if (root->renderMode == Canvas::RenderMode::WorldSpace) {
    Camera* cam = root->eventCamera();
    if (!cam) return;
    const float planeZ = root->transform()->position().z;
    point = cam->ScreenToWorldPoint({p.x, p.y, planeZ - cam->transform()->position().z});
  }
  // The graphics of one object come one after another and share its rect, so they share the
  // outcome too: an object with thousands of them is tested, and walked up, once.
  const RectTransform* previous = nullptr;
  for (Graphic* g : canvas->raycastGraphics()) {
    RectTransform* rt = g->rectTransform();
    if (!rt || rt == previous) continue;
    previous = rt;
    // In the rect's own space, so rotated rects hit where they are drawn; a zero scale (a
    // popup scaled in from nothing) covers no area.
    const Vec3 s = rt->lossyScale();
    if (s.x == 0 || s.y == 0) continue;
    const Vec3 local = rt->InverseTransformPoint(point);
    if (!rt->rect().Contains({local.x, local.y})) continue;
    // Groups gate only what is under the point, so the walk up is paid for hits alone.
    if (CanvasGroup::RaycastsBlockedAbove(rt)) continue;
    // A mask above (a scroll view's viewport) clips the hit as it clips the drawing.
    if (RectMask2D::ClippingMask(rt->parent(), point)) continue;
    hits_.push_back({g->gameObject(), root->sortingOrder, canvasIndex});
  }
}

void EventSystem::RaycastAll(Vec2 point, std::vector<GameObject*>& out) {
  World& w = world();
  const CacheKey key{w.time().frameCount, point, w.canvases().version(), w.hierarchyVersion(), w.layoutVersion(),
                     handlerRuns_};
  if (w.InFrame() && key == cacheKey_) {
    out.assign(cached_.begin(), cached_.end());
    return;
  }
  ++hitTests_;
  out.clear();
  hits_.clear();
  const std::vector<Canvas*>& canvases = w.canvases().items();
  for (Canvas* c : canvases) {
    if (c->raycastGraphics().empty() || c->gameObject()->isTemplate()) continue;
    Canvas* root = c->RootLive();
    if (!root) continue;
    // Root canvases in the order they were enabled: for a scene, its hierarchy order.
    const int canvasIndex = static_cast<int>(std::find(canvases.begin(), canvases.end(), root) - canvases.begin());
    CollectCanvas(c, root, canvasIndex, point);
  }
  std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.canvasIndex != b.canvasIndex) return a.canvasIndex > b.canvasIndex;
    return HierarchyBefore(b.object->transform(), a.object->transform());
  });
  // An object with two graphics is one hit.
  for (const Hit& h : hits_)
    if (out.empty() || out.back() != h.object) out.push_back(h.object);
  cached_.assign(out.begin(), out.end());
  cacheKey_ = key;
}

const std::vector<Ref<GameObject>>& EventSystem::PressHits() const {
  static const std::vector<Ref<GameObject>> none;
  return pressFrame_ == world().time().frameCount ? pressHits_ : none;
}

void EventSystem::Process() {
  if (current(world()) != this) return;
  Input& input = world().input();
  const Vec2 pos = input.mousePosition;
  if (input.GetMouseButtonDown(0)) {
    RaycastAll(pos, processHits_);
    pressHits_.clear();
    for (GameObject* go : processHits_) pressHits_.emplace_back(go);
    pressFrame_ = world().time().frameCount;
    GameObject* top = processHits_.empty() ? nullptr : processHits_.front();
    pressed_ = FirstUp(top, HasAnyHandler);
    downTarget_ = FirstUp(top, HasHandler<IPointerDownHandler>);
    PointerEventData e{pos, 0, pressed_.get(), top};
    Send<IPointerDownHandler>(downTarget_, handlerRuns_, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  }
  if (input.GetMouseButtonUp(0)) {
    Ref<GameObject> pressed = pressed_, down = downTarget_;
    pressed_ = nullptr;
    downTarget_ = nullptr;
    if (!pressed && !down) return;
    PointerEventData e{pos, 0, pressed.get(), nullptr};
    Send<IPointerUpHandler>(pressed, handlerRuns_, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (down && down != pressed) Send<IPointerUpHandler>(down, handlerRuns_, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The up handlers may have moved or removed things: hit-test the release afterwards.
    if (!pressed) return;
    RaycastAll(pos, processHits_);
    GameObject* top = processHits_.empty() ? nullptr : processHits_.front();
    e.pointerCurrentRaycast = top;
    if (top && pressed && top->transform()->IsChildOf(pressed->transform()))
      Send<IPointerClickHandler>(pressed, handlerRuns_, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }
}

}  // namespace engine
