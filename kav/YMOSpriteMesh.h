// A sprite drawn as a generated mesh on a mesh renderer: the sprite's own outline (any number
// of points) and texture coordinates, with a material and a sorting place set here.
#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Mesh.h"

class YMOSpriteMesh : public engine::Component {
  ENGINE_COMPONENT(YMOSpriteMesh, engine::Component)

 public:
  const engine::Material* amaterial = nullptr;
  const engine::Sprite* sprite = nullptr;
  int sortingLayerID = 0;
  int sortingOrder = 0;

  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::Mesh> mesh;

  // Redraws with `sprite`: sorting every time, geometry only when the sprite differs from the
  // one last drawn. Without a sprite the mesh is the unit quad and no material is assigned.
  void Display(const engine::Sprite* sprite);
  // Takes or adds the mesh filter and renderer (see sprite_mesh::AddMissingThings).
  void AddMissingThings();

  void Awake() override { Display(sprite); }
  void Fields(engine::FieldVisitor& v) override {
    v("amaterial", amaterial);
    v("sprite", sprite);
    v("sortingLayerID", sortingLayerID);
    v("sortingOrder", sortingOrder);
  }
  void Validate(engine::Validator& v) override;

 private:
  const engine::Sprite* _oldSprite = nullptr;
};
