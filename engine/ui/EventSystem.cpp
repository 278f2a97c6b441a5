// Hit testing and pointer dispatch.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// Where a screen point falls on a root canvas, as the hit test casts it: screen-space canvases
// are hit in screen pixels, world-space ones on their plane through their camera.
struct CanvasCast {
  Camera* camera = nullptr;  // null: screen space
  float depth = 0;
  Vec3 operator()(float x, float y) const { return camera ? camera->ScreenToWorldPoint({x, y, depth}) : Vec3{x, y, 0}; }
};

bool Unrotated(const Transform* t) {
  const Quat q = t->rotation();
  return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}

// Narrows [lo, hi] (screen y) to where the column's points land inside `rt`'s rectangle. The
// map from screen y to `rt`'s local space is affine, so it is solved from its values at y0 and
// y1. False when it cannot be solved (a value that is not finite).
bool NarrowToRect(const RectTransform* rt, const CanvasCast& cast, float x, double y0, double y1, double& lo, double& hi) {
  const Vec3 l0 = rt->InverseTransformPoint(cast(x, static_cast<float>(y0)));
  const Vec3 l1 = rt->InverseTransformPoint(cast(x, static_cast<float>(y1)));
  const Rect r = rt->rect();
  auto axis = [&](double a0, double a1, double min, double max) {
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(min) || !std::isfinite(max)) return false;
    if (a0 == a1) {
      if (a0 < min || a0 > max) lo = std::numeric_limits<double>::infinity();
      return true;
    }
    const double ta = y0 + (min - a0) * (y1 - y0) / (a1 - a0), tb = y0 + (max - a0) * (y1 - y0) / (a1 - a0);
    lo = std::max(lo, std::min(ta, tb));
    hi = std::min(hi, std::max(ta, tb));
    return true;
  };
  return axis(l0.x, l1.x, r.x, r.xMax()) && axis(l0.y, l1.y, r.y, r.yMax());
}

}  // namespace

void EventSystem::CoverageAlongColumn(float x, std::span<const float> ys, std::string_view tag, std::vector<uint8_t>& covered) {
  covered.assign(ys.size(), 0);
  if (ys.empty()) return;
  const size_t n = ys.size();
  const double y0 = ys.front(), y1 = ys.back();
  // The solved stretch is widened by this much before its end points are checked one by one:
  // far more than the rounding of the solution, far less than points are apart.
  constexpr double kMargin = 0.5;
  for (Canvas* c : world().canvases().items()) {
    if (c->raycastGraphics().empty() || c->gameObject()->isTemplate()) continue;
    Canvas* root = c->RootLive();
    if (!root) continue;
    CanvasCast cast;
    if (root->renderMode == Canvas::RenderMode::WorldSpace) {
      cast.camera = root->eventCamera();
      if (!cast.camera) continue;
      cast.depth = root->transform()->position().z - cast.camera->transform()->position().z;
    }
    const RectTransform* previous = nullptr;
    for (Graphic* g : c->raycastGraphics()) {
      RectTransform* rt = g->rectTransform();
      if (!rt || rt == previous) continue;
      previous = rt;
      if (!g->gameObject()->CompareTag(tag)) continue;
      // The tests of RaycastAll that do not depend on the point.
      const Vec3 s = rt->lossyScale();
      if (s.x == 0 || s.y == 0) continue;
      if (CanvasGroup::RaycastsBlockedAbove(rt)) continue;
      // The hit test of one point, exactly as CollectCanvas makes it.
      auto hit = [&](size_t i) {
        const Vec3 point = cast(x, ys[i]);
        const Vec3 local = rt->InverseTransformPoint(point);
        return rt->rect().Contains({local.x, local.y}) && !RectMask2D::ClippingMask(rt->parent(), point);
      };
      double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
      bool solved = y0 < y1 && NarrowToRect(rt, cast, x, y0, y1, lo, hi);
      // Without rotation the points inside the solved stretch are hits for certain (the map
      // to local y is monotonic and local x is the same everywhere); with one, each is checked.
      bool straight = Unrotated(rt);
      for (const Transform* t = rt->parent(); t && solved && lo <= hi; t = t->parent()) {
        auto* m = t->gameObject()->GetComponent<RectMask2D>();
        if (!m || !m->enabled() || !t->gameObject()->activeInHierarchy()) continue;
        const RectTransform* mrt = m->rectTransform();
        if (!mrt) continue;  // a mask without a rectangle clips nothing
        const Vec3 ms = mrt->lossyScale();
        if (ms.x == 0 || ms.y == 0) {
          lo = std::numeric_limits<double>::infinity();
          break;
        }
        solved = NarrowToRect(mrt, cast, x, y0, y1, lo, hi);
        straight = straight && Unrotated(mrt);
      }
      size_t first = 0, last = n;  // candidates: [first, last)
      if (solved) {
        if (!(lo <= hi + 2 * kMargin)) continue;
        first = static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), lo - kMargin) - ys.begin());
        last = static_cast<size_t>(std::upper_bound(ys.begin(), ys.end(), hi + kMargin) - ys.begin());
        if (first >= last) continue;
      } else {
        straight = false;  // check every point
      }
      if (straight) {
        while (first < last && !hit(first)) ++first;
        while (last > first && !hit(last - 1)) --last;
        if (first == last) continue;
        for (size_t i = first; i < last; ++i) covered[i] = 1;
      } else {
        bool any = false;
        for (size_t i = first; i < last; ++i)
          if (hit(i)) {
            covered[i] = 1;
            any = true;
          }
        if (!any) continue;
        while (first < last && !covered[first]) ++first;
        while (last > first && !covered[last - 1]) --last;
      }
      // Past either end of the solved stretch only rounding could leave a hit; look until a miss.
      while (first > 0 && hit(first - 1)) covered[--first] = 1;
      while (last < n && hit(last)) covered[last++] = 1;
    }
  }
}

const std::vector<Ref<GameObject>>& EventSystem::PressHits() const {
  static const std::vector<Ref<GameObject>> none;
  return pressFrame_ == world().time().frameCount ? pressHits_ : none;
}

PointerEventData EventSystem::DragEvent(Vec2 position) const {
  PointerEventData e{position, 0, pressed_.get(), nullptr};
  e.pressPosition = pressPosition_;
  e.delta = position - lastDragPosition_;
  e.pointerDrag = dragTarget_.get();
  e.dragging = dragging_;
  return e;
}

namespace {
// Drag events reach only an active target (a list hidden mid-drag hears nothing more).
template <class H, class Call>
void SendDrag(const Ref<GameObject>& target, uint64_t& runs, Call call) {
  if (GameObject* go = target.get(); go && go->activeInHierarchy()) Send<H>(target, runs, call);
}
}  // namespace

void EventSystem::ProcessDrag(Vec2 pos) {
  if (!dragging_) {
    const Vec2 d = pos - pressPosition_;
    if (d == Vec2{} || d.x * d.x + d.y * d.y < pixelDragThreshold * pixelDragThreshold) return;
    dragging_ = true;
    if (pressed_ != dragTarget_ || (downTarget_ && downTarget_ != dragTarget_)) {
      // The drag takes the press over: dragging a list must not press what the finger went
      // down on.
      Ref<GameObject> pressed = pressed_, down = downTarget_;
      pressed_ = nullptr;
      downTarget_ = nullptr;
      PointerEventData up{pos, 0, pressed.get(), nullptr};
      if (pressed && pressed != dragTarget_)
        Send<IPointerUpHandler>(pressed, handlerRuns_, [&](IPointerUpHandler& h) { h.OnPointerUp(up); });
      if (down && down != pressed && down != dragTarget_)
        Send<IPointerUpHandler>(down, handlerRuns_, [&](IPointerUpHandler& h) { h.OnPointerUp(up); });
    }
    PointerEventData e = DragEvent(pos);
    e.delta = {};
    SendDrag<IBeginDragHandler>(dragTarget_, handlerRuns_, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
  }
  if (pos == lastDragPosition_) return;
  PointerEventData e = DragEvent(pos);
  lastDragPosition_ = pos;
  SendDrag<IDragHandler>(dragTarget_, handlerRuns_, [&](IDragHandler& h) { h.OnDrag(e); });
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
    dragTarget_ = FirstUp(top, HasHandler<IDragHandler>);
    dragging_ = false;
    pressPosition_ = lastDragPosition_ = pos;
    PointerEventData e{pos, 0, pressed_.get(), top};
    e.pressPosition = pos;
    e.pointerDrag = dragTarget_.get();
    Send<IPointerDownHandler>(downTarget_, handlerRuns_, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    SendDrag<IInitializePotentialDragHandler>(dragTarget_, handlerRuns_,
                                              [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
  }
  if (dragTarget_ && (input.GetMouseButton(0) || input.GetMouseButtonUp(0))) ProcessDrag(pos);
  if (input.GetMouseButtonUp(0)) {
    Ref<GameObject> pressed = pressed_, down = downTarget_, drag = dragTarget_;
    const bool wasDragging = dragging_;
    PointerEventData e{pos, 0, pressed.get(), nullptr};
    e.pressPosition = pressPosition_;
    e.pointerDrag = drag.get();
    e.dragging = wasDragging;
    pressed_ = nullptr;
    downTarget_ = nullptr;
    dragTarget_ = nullptr;
    dragging_ = false;
    Send<IPointerUpHandler>(pressed, handlerRuns_, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (down && down != pressed) Send<IPointerUpHandler>(down, handlerRuns_, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // The up handlers may have moved or removed things: hit-test the release afterwards.
    if (pressed) {
      RaycastAll(pos, processHits_);
      GameObject* top = processHits_.empty() ? nullptr : processHits_.front();
      e.pointerCurrentRaycast = top;
      if (top && top->transform()->IsChildOf(pressed->transform()))
        Send<IPointerClickHandler>(pressed, handlerRuns_, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (wasDragging) {
      e.delta = {};
      SendDrag<IEndDragHandler>(drag, handlerRuns_, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    }
  }
}

}  // namespace engine
