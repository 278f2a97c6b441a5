// Draws a world's frame on a Renderer, by component kind and in a fixed order:
//   1. the world through the main camera: sprite renderers, mesh renderers and world graphics
//      sorted by sorting layer, then sorting order, then distance from the camera (farther
//      first), then hierarchy order; a sprite whose material moves or scales its texture, and
//      every mesh, are drawn as triangles whose texture coordinates may pass 0..1 (the backend
//      repeats the texture);
//   2. the root canvases over it, by sorting order (equal orders in hierarchy order), each drawn
//      depth first in hierarchy order: images (fill fraction), raw images and text labels (each over
//      its outline, when it has one), faded by the canvas groups above them, greyed below a
//      control that cannot be pressed, and clipped by the masks above them.
// Inactive objects, disabled components and subtrees faded to nothing are skipped. The walk
// records the frame as a display list; a frame whose list is the last one's, bit for bit, on a
// target that still shows that one, is not drawn again. Whatever changes what is drawn
// (transforms, sprites, colours, fills, texts, enabling, groups, masks, the screen's size)
// changes the list, so nothing else has to announce a change. One instance keeps its lists
// between frames, so a steady frame makes no heap allocation.
#pragma once

#include <vector>

#include "engine/DisplayList.h"
#include "engine/Math.h"
#include "engine/Renderer.h"

namespace engine {

class World;
class Component;
class Transform;
class Camera;
class Canvas;

class SceneRenderer {
 public:
  // Draws the frame of `world` (screen size from its application settings), cleared to `clear`,
  // unless `renderer` still shows exactly that frame from this renderer's last call (see
  // Renderer::shownVersion). Returns whether it drew. Must run between frames, not inside one.
  bool Render(World& world, Renderer& renderer, Color clear = {0, 0, 0, 1});
  // The next Render draws, whatever the target shows (for benchmarks of whole frames).
  void Invalidate() { shown_.Clear(); }

  // What the last frame drew, for tests and benchmarks.
  struct Stats {
    int sprites = 0, meshes = 0, graphics = 0, images = 0, texts = 0, canvases = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  enum class Kind { Sprite, Mesh, Graphic };
  struct WorldItem {
    Component* renderer;
    int layer, order;
    float distance;
    int index;
    Kind kind;
  };
  struct CanvasItem {
    Canvas* canvas;
    int order, index;
  };
  void Collect(Transform* t);
  void DrawWorldItem(const WorldItem& item, Camera& camera, Renderer& r);
  void DrawCanvasTree(Transform* t, float alpha, bool disabled, Renderer& r);
  Rect ToScreen(const Rect& world) const;

  DisplayList recording_, shown_;  // this frame's, and the one the target shows
  const Renderer* shownOn_ = nullptr;
  uint64_t shownVersion_ = 0;
  uint64_t shownWorld_ = 0;
  std::vector<WorldItem> worldItems_;
  std::vector<CanvasItem> canvases_;
  std::vector<RenderVertex> vertices_;
  std::vector<int32_t> quad_{0, 1, 2, 2, 1, 3};
  std::vector<Rect> clips_;
  Camera* camera_ = nullptr;
  Canvas* canvas_ = nullptr;  // the canvas being drawn
  bool worldSpaceCanvas_ = false;
  float canvasPixelsPerUnit_ = 1;
  bool warnedBadMesh_ = false;
  Stats stats_;
};

}  // namespace engine
