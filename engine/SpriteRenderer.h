// A sprite drawn at its object's world placement: what shows, its tint, draw order and
// flip are set by the game; the renderer draws bounds() as is.
#pragma once

#include <vector>

#include "engine/Component.h"

namespace engine {

class SpriteRenderer : public Component {
  ENGINE_COMPONENT(SpriteRenderer, Component)

 public:
  const Sprite* sprite = nullptr;  // an asset, owned by the resources
  Color color{};
  int sortingLayerID = 0;  // layers, then orders, sort the world's renderers; higher draws on top
  int sortingOrder = 0;  // higher draws on top
  bool flipX = false;
  // The first one, when there is one, tints the sprite and offsets and scales its texture
  // coordinates (past 0..1 the sprite's image repeats). Assets owned by the resources, or
  // copies the world keeps (Resources::CopyMaterial).
  std::vector<const Material*> sharedMaterials;

  // The world-space axis-aligned box the sprite covers: its pixel size over pixelsPerUnit,
  // centred on the object, scaled by the object's world scale (rotation ignored). Empty at the
  // object's position when there is no sprite.
  Rect bounds() const;

  void Fields(FieldVisitor& v) override {
    v("sprite", sprite);
    v("color", color);
    v("sortingLayerID", sortingLayerID);
    v("sortingOrder", sortingOrder);
    v("flipX", flipX);
    v("materials", sharedMaterials);
  }
};

}  // namespace engine
