// Redrawing a sprite as its own mesh.
#include "kav/YMOSpriteMesh.h"

#include "kav/SpriteMeshCommon.h"

// Copies a sprite's outline, triangles and texture coordinates into a mesh of its own. Display
// makes sure the filter and renderer exist, refreshes the sorting, creates the mesh on first use
// and then refills it only for a sprite other than _oldSprite.
void YMOSpriteMesh::AddMissingThings() { sprite_mesh::AddMissingThings(*this, meshFilter, meshRenderer); }

void YMOSpriteMesh::Display(const engine::Sprite* s) {
  AddMissingThings();
  meshRenderer->sortingLayerID = sortingLayerID;
  meshRenderer->sortingOrder = sortingOrder;
  if (!mesh) {
    mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = sprite_mesh::kUnitQuad;
    mesh->triangles = sprite_mesh::kQuadTriangles;
    meshFilter->mesh = mesh;
  }
  // On a first call without a sprite both sides are null, so this return keeps the unit quad and
  // comes before `s` is dereferenced. The material is assigned below it, so a changed amaterial
  // shows only with the next different sprite.
  if (s == _oldSprite) return;
  mesh->vertices.clear();
  for (engine::Vec2 p : s->vertices) mesh->vertices.push_back({p.x, p.y, 0});
  mesh->triangles.assign(s->triangles.begin(), s->triangles.end());
  _oldSprite = s;
  mesh->uv = s->uv;
  meshFilter->mesh = mesh;
  meshRenderer->sharedMaterial = amaterial;
  meshRenderer->texture = s;  // drawn when the material names no texture of its own
}

// Compares image files rather than assets, so a material whose texture comes from the same image
// as the sprite passes.
void YMOSpriteMesh::Validate(engine::Validator& v) {
  if (sprite && amaterial && amaterial->mainTexture && amaterial->mainTexture->file != sprite->file)
    v.Warning(".amaterial", "the material's texture " + amaterial->mainTexture->address + " is not the image of " +
                                sprite->address + ", so the mesh shows another picture (use a material without a texture, "
                                "or one of the sprite's image)");
}
