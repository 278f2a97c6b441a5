// The UI event system: hit tests against every graphic that receives the pointer, topmost
// first, and turns the primary pointer's press, movement and release into pointer-down,
// pointer-up, click and drag events.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class World;

class EventSystem : public Component {
  ENGINE_COMPONENT(EventSystem, Component)

 public:
  // The most recently enabled event system of `world`, or null.
  // Only that one dispatches pointer events, so a second event system in a scene never
  // doubles a click.
  static EventSystem* current(const World& world);

  // The objects of every hit graphic under `screenPoint` (pixels, origin bottom-left), topmost
  // first. A graphic is hit when it and its object are enabled and active, it takes the
  // pointer (raycastTarget), no enabled canvas group at or above it has blocksRaycasts off,
  // the point lies in its rect (edges included; alpha does not matter) and no enabled mask
  // above it (RectMask2D) leaves the point out. Order: root
  // canvases by sortingOrder (higher first; equal orders: the later enabled first), then
  // within a canvas later in depth-first hierarchy order first (nested canvases draw as part
  // of their parent). Screen-space canvases are hit in screen pixels; world-space ones through
  // their camera. Only the graphics the canvases list are tested (see Canvas), never the
  // whole scene.
  // During a frame, the hits of one point are worked out once and shared by every caller of
  // that frame until a graphic, canvas, canvas group or mask is enabled, disabled or
  // re-parented, a group's blocksRaycasts changes, a sibling order changes, a transform moves
  // (the world's layout version) or a pointer handler runs. Outside frames every call tests
  // afresh.
  // Clears `out` first; no heap allocation once `out` and the internal buffers have grown.
  void RaycastAll(Vec2 screenPoint, std::vector<GameObject*>& out);
  // For each point (x, ys[i]) (screen pixels; ys ascending), whether RaycastAll there would
  // return an object tagged `tag`: covered[i] is 1 or 0 (resized to ys.size()). One pass over
  // the graphics rather than a hit test per point: each graphic's stretch of the column is
  // solved from its rectangle and the masks above it, and the points at either end of the
  // stretch are checked with the hit test's own arithmetic, so the answers are the same.
  void CoverageAlongColumn(float x, std::span<const float> ys, std::string_view tag, std::vector<uint8_t>& covered);
  // How far (screen pixels) a held pointer must move from its press before a drag begins, so
  // that a tap with a trembling finger stays a tap.
  float pixelDragThreshold = 10;

  // How many hit tests RaycastAll has worked out so far (answers shared from the frame's
  // earlier call not counted).
  uint64_t hitTests() const { return hitTests_; }

  void OnEnable() override;
  void OnDisable() override;
  // The input step (registered with the world while enabled). On a press of the primary
  // pointer: the topmost hit is found; pointer-down goes to the first object at or above it
  // with a down handler, and the press target is the first object at or above it with any
  // pointer handler. On a release: pointer-up goes to the press target (and to the object that
  // got pointer-down, if another); then, if the topmost hit under the release point is the
  // press target or inside it, its click handlers run. A press and release fed in one frame
  // make a tap: down, then up, in the same call. Handlers run synchronously, in component
  // order, each through the world's guard.
  // Drags: the press also picks the drag target, the first object at or above the topmost hit
  // with a drag handler, which gets initialize-potential-drag. Once the held pointer is
  // pixelDragThreshold away from the press, the target gets begin-drag, and drag on every
  // frame the pointer moved (the release's position included); the release sends end-drag
  // after pointer-up and click. A drag begun on a target other than the press target takes the
  // press over: the press target gets its pointer-up then, and no click follows. Drag events
  // go only to a target that is active and enabled.
  void Process();
  void Fields(FieldVisitor& v) override { v("pixelDragThreshold", pixelDragThreshold); }
  // The objects the primary pointer's press of the current frame hit, topmost first, as they
  // were before any handler ran (a click may close what was under it); empty in a frame
  // without a press.
  const std::vector<Ref<GameObject>>& PressHits() const;

 private:
  struct Hit {
    GameObject* object;
    int sortingOrder;
    int canvasIndex;
  };
  struct CacheKey {
    int64_t frame = -1;
    Vec2 point;
    uint64_t canvases = 0, hierarchy = 0, layout = 0, handlers = 0;
    bool operator==(const CacheKey&) const = default;
  };
  // Begins the drag once past the threshold, then sends the move (if any) to the drag target.
  void ProcessDrag(Vec2 position);
  PointerEventData DragEvent(Vec2 position) const;
  void CollectCanvas(Canvas* canvas, Canvas* root, int canvasIndex, Vec2 screenPoint);
  std::vector<Hit> hits_;
  std::vector<GameObject*> cached_;
  CacheKey cacheKey_;
  uint64_t handlerRuns_ = 0;
  uint64_t hitTests_ = 0;
  std::vector<GameObject*> processHits_;
  std::vector<Ref<GameObject>> pressHits_;
  int64_t pressFrame_ = -1;
  Ref<GameObject> pressed_;
  Ref<GameObject> downTarget_;
  Ref<GameObject> dragTarget_;
  bool dragging_ = false;
  Vec2 pressPosition_, lastDragPosition_;
};

}  // namespace engine
