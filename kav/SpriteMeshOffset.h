// One rectangular sprite drawn as two quads whose split point and texture coordinates follow a
// scroll fraction (the fractional part of MeshOffsetY), so that the picture shifts left by that
// many sprite widths and wraps around, without a repeating texture. YMOSpriteMeshOffset and
// KAVSpriteMeshOffset are this, under their two names; the mesh-offset background mover drives
// the second. Redraws at creation, when enabled (with a fresh mesh) and after every frame; the
// eight vertices and texture coordinates are rewritten in place, so a frame allocates nothing.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Mesh.h"

class SpriteMeshOffset : public engine::Component {
  ENGINE_COMPONENT(SpriteMeshOffset, engine::Component)

 public:
  const engine::Material* amaterial = nullptr;
  const engine::Sprite* sprite = nullptr;
  int sortingLayerID = 0;
  int sortingOrder = 0;
  bool ScaleToFix = false;  // draw on the unit quad; the world size then comes from the scale alone
  float size = 0;           // world width of the drawn sprite, recomputed on every redraw
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::Mesh> mesh;
  float MeshOffsetY = 0;  // horizontal scroll in sprite widths; only its fractional part shows
  static const std::vector<int32_t> triangles;  // two quads, the second offset by 4
  std::vector<engine::Vec2> uv = std::vector<engine::Vec2>(8);
  std::vector<engine::Vec3> vertices = std::vector<engine::Vec3>(8);
  std::vector<engine::Vec2> listUV;  // the sprite's own four texture coordinates as last read
  bool oldScaleToFix = true;

  // Redraws with `sprite` (see the top of this file). A sprite that is not a four-corner
  // rectangle (content reports it) or none draws nothing.
  void Display(const engine::Sprite* sprite);
  // Takes or adds the mesh filter and renderer, then rebuilds the vertex template when
  // `alwayUpdate` is set or the sprite or ScaleToFix changed since it was built.
  void AddMissingThing(bool alwayUpdate);

  void Awake() override { Display(sprite); }
  void OnEnable() override;
  void LateUpdate() override { Display(sprite); }
  void Fields(engine::FieldVisitor& v) override {
    v("amaterial", amaterial);
    v("sprite", sprite);
    v("sortingLayerID", sortingLayerID);
    v("sortingOrder", sortingOrder);
    v("ScaleToFix", ScaleToFix);
    v("MeshOffsetY", MeshOffsetY);
  }
  void Validate(engine::Validator& v) override;

 private:
  bool Drawable(const engine::Sprite* s) const;
  const engine::Sprite* _oldSprite = nullptr;
};
