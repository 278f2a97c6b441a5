// A component that draws itself in the world pass through the main camera, sorted with the
// sprite and mesh renderers by its sorting layer and order; for drawings that are neither one
// sprite nor one mesh (texts in the world, particles).
#pragma once

#include "engine/Component.h"
#include "engine/Renderer.h"

namespace engine {

class Camera;

class WorldGraphic : public Component {
  ENGINE_COMPONENT(WorldGraphic, Component)

 public:
  int sortingLayerID = 0;
  int sortingOrder = 0;

  // What the drawing is made on: world points become screen pixels through the camera.
  struct Target {
    const Camera& camera;
    Renderer& renderer;
    // Screen pixels per world unit at the object's depth.
    float pixelsPerUnit;
  };
  // Draws this frame's picture on `target`, between BeginFrame and EndFrame of the scene
  // renderer; called only while the component is enabled on an active object.
  virtual void DrawWorld(const Target& target) = 0;

  void Fields(FieldVisitor& v) override {
    v("sortingLayerID", sortingLayerID);
    v("sortingOrder", sortingOrder);
  }
};

}  // namespace engine
