// Generated geometry drawn in the world: a mesh (vertices, texture coordinates, triangle list),
// the filter that holds it on an object, and the renderer that draws it with a texture,
// a tint, a texture offset and scale (or a material that gives them), and a place in the
// sorting order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct Mesh {
  std::vector<Vec3> vertices;  // local space of the object that draws it
  std::vector<Vec2> uv;        // one per vertex, origin bottom-left of the texture; missing: (0, 0)
  std::vector<Color> colors;   // one per vertex; missing: white
  std::vector<int32_t> triangles;  // three vertex indices per triangle

  void Clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
  }
};

class MeshFilter : public Component {
  ENGINE_COMPONENT(MeshFilter, Component)

 public:
  // Shared so that several filters may draw one mesh; built by code, not by content.
  std::shared_ptr<Mesh> mesh;
};

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer, Component)

 public:
  // When set, the material's texture is drawn (the renderer's own when the material has none),
  // tinted by its colour too, and its offset and scale apply after the renderer's own.
  // Texture coordinates past 0..1 repeat the texture.
  const Material* sharedMaterial = nullptr;  // an asset owned by the resources
  const Sprite* texture = nullptr;  // without a material, an asset owned by the resources
  Color color{};
  Vec2 textureOffset{0, 0};  // added to every texture coordinate after the scale
  Vec2 textureScale{1, 1};
  int sortingLayerID = 0;  // layers, then orders, sort the world's renderers; higher draws on top
  int sortingOrder = 0;

  void Fields(FieldVisitor& v) override {
    v("material", sharedMaterial);
    v("texture", texture);
    v("color", color);
    v("textureOffset", textureOffset);
    v("textureScale", textureScale);
    v("sortingLayerID", sortingLayerID);
    v("sortingOrder", sortingOrder);
  }
};

}  // namespace engine
