// The root of a UI tree. A screen-space canvas covers the screen on the 1080x1920 portrait
// reference: its rectangle is the screen, scaled so that UI units stay reference pixels.
#pragma once

#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"

namespace engine {

class Graphic;

class Canvas : public Component {
  ENGINE_COMPONENT(Canvas, Component)

 public:
  // ScreenSpaceCamera is laid out and hit-tested like ScreenSpaceOverlay (the game's canvases
  // face the screen square on); worldCamera only serves the screen/world conversions of
  // WorldSpace canvases. A WorldSpace canvas keeps whatever placement content gives it.
  enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  int sortingOrder = 0;  // among root canvases, higher draws (and is hit) on top
  Vec2 referenceResolution{1080, 1920};

  // Screen pixels per UI unit (1 on a 1080x1920 screen).
  float scaleFactor() const { return scaleFactor_; }
  bool isRootCanvas() const;
  // Lays a screen-space root canvas over the screen again; runs by itself on Awake, OnEnable
  // and in LateUpdate after the screen size changed. Nested canvases follow their parent.
  void Refresh();
  // The nearest enabled canvas at or above `t`, or null.
  static Canvas* FindRootCanvas(Transform* t);
  // The camera that converts screen points for this canvas: worldCamera, else the main camera.
  Camera* eventCamera() const;

  // The nearest canvas at or above `t` that is enabled on an active object, or null.
  static Canvas* NearestLive(Transform* t);
  // The topmost canvas at or above this one that is enabled on an active object: the root
  // whose sorting order and place in the draw order apply to everything below it.
  Canvas* RootLive();
  // The graphics that take the pointer and have this as their nearest enabled canvas, in no
  // particular order. Kept up to date as graphics and canvases are enabled, disabled and
  // re-parented, and as raycastTarget changes.
  const std::vector<Graphic*>& raycastGraphics() const { return graphics_; }

  void Awake() override { Refresh(); }
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Fields(FieldVisitor& v) override {
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("sortingOrder", sortingOrder);
    v("referenceResolution", referenceResolution);
  }

 private:
  friend class Graphic;
  void List(Graphic* g);
  void Unlist(Graphic* g);
  // Lets every enabled graphic below (down to the next enabled canvas) find its canvas again.
  void ReclaimBelow(Transform* t);
  std::vector<Graphic*> graphics_;
  bool live_ = false;  // between OnEnable and OnDisable
  float scaleFactor_ = 1;
  int laidWidth_ = 0, laidHeight_ = 0;
};

}  // namespace engine
