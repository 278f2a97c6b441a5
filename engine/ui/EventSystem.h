// The UI event system: hit tests against every graphic that receives the pointer, topmost
// first, and turns the primary pointer's press and release into pointer-down, pointer-up and
// click events.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;

class EventSystem : public Component {
  ENGINE_COMPONENT(EventSystem, Component)

 public:
  // The most recently enabled live event system, or null. Only that one dispatches pointer
  // events, so a second event system in a scene never doubles a click.
  static EventSystem* current();

  // The objects of every hit graphic under `screenPoint` (pixels, origin bottom-left), topmost
  // first. A graphic is hit when it and its object are enabled and active, raycastTarget is
  // set, no enabled canvas group at or above it has blocksRaycasts off, and the point lies in
  // its rect (edges included; alpha does not matter). Order: root canvases by sortingOrder
  // (higher first; equal orders: later in the hierarchy first), then within a canvas later in
  // depth-first hierarchy order first (nested canvases draw as part of their parent).
  // Screen-space canvases are hit in screen pixels; world-space ones through their camera.
  // Clears `out` first; no heap allocation once `out` and the internal buffers have grown.
  void RaycastAll(Vec2 screenPoint, std::vector<GameObject*>& out);

  void OnEnable() override;
  void OnDisable() override;
  // The input step (registered with the world while enabled). On a press of the primary
  // pointer: the topmost hit is found; pointer-down goes to the first object at or above it
  // with a down handler, and the press target is the first object at or above it with any
  // pointer handler. On a release: pointer-up goes to the press target (and to the object that
  // got pointer-down, if another); then, if the topmost hit under the release point is the
  // press target or inside it, its click handlers run. A press and release fed in one frame
  // make a tap: down, then up, in the same call. Handlers run synchronously, in component order.
  void Process();

 private:
  struct Hit {
    GameObject* object;
    int sortingOrder;
    int canvasIndex;
    int order;
  };
  void CollectCanvas(Canvas* canvas, int canvasIndex, Vec2 screenPoint);
  void CollectGraphics(Transform* t, int sortingOrder, int canvasIndex, Vec3 point, bool blocked, int& order);
  std::vector<Hit> hits_;
  std::vector<GameObject*> processHits_;
  Ref<GameObject> pressed_;
  Ref<GameObject> downTarget_;
};

}  // namespace engine
