// The two-quad wrap of a rectangular sprite.
#include "kav/SpriteMeshOffset.h"

#include <cmath>

#include "engine/Transform.h"
#include "kav/SpriteMeshCommon.h"

// Draws a rectangular sprite as two quads side by side: the left one shows the picture from the
// scroll fraction to its right edge, the right one the part that wrapped around. Display does each
// redraw: AddMissingThing first secures the components, vertex template and mesh, then Display
// moves the split, sets the texture coordinates and copies the arrays into the mesh. Both work on
// `vertices`, whose outer corners come from the template and stay put while the picture scrolls.
const std::vector<int32_t> SpriteMeshOffset::triangles{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};

bool SpriteMeshOffset::Drawable(const engine::Sprite* s) const { return s && sprite_mesh::IsRectangle(*s); }

void SpriteMeshOffset::OnEnable() {
  // With _oldSprite cleared too, the template is rebuilt along with the mesh even when the sprite
  // is unchanged.
  mesh.reset();
  _oldSprite = nullptr;
  Display(sprite);
}

void SpriteMeshOffset::AddMissingThing(bool alwayUpdate) {
  sprite_mesh::AddMissingThings(*this, meshFilter, meshRenderer);
  if (!Drawable(sprite)) return;
  if (alwayUpdate || sprite != _oldSprite || ScaleToFix != oldScaleToFix) {
    oldScaleToFix = ScaleToFix;
    engine::Vec2 v[4] = {sprite->vertices[0], sprite->vertices[1], sprite->vertices[2], sprite->vertices[3]};
    if (ScaleToFix)
      for (int i = 0; i < 4; ++i) v[i] = sprite_mesh::kUnitQuad[static_cast<size_t>(i)].xy();
    const float a = std::fmod(MeshOffsetY, 1.0f);
    const float w = v[1].x - v[0].x;
    size = w;
    const float s = v[1].x - a * w, s3 = v[3].x - a * w;
    vertices[0] = {v[0].x, v[0].y, 0};
    vertices[1] = {s, v[1].y, 0};
    vertices[2] = {v[2].x, v[2].y, 0};
    vertices[3] = {s3, v[3].y, 0};
    vertices[4] = {s, v[1].y, 0};
    vertices[5] = {v[1].x, v[1].y, 0};
    vertices[6] = {s3, v[3].y, 0};
    vertices[7] = {v[3].x, v[3].y, 0};
  }
  // Reached only with a drawable sprite, so mesh can still be null when Display tests it.
  if (!mesh) {
    mesh = std::make_shared<engine::Mesh>();
    meshFilter->mesh = mesh;
    mesh->vertices = vertices;
    mesh->triangles = triangles;
  }
}

void SpriteMeshOffset::Display(const engine::Sprite* s) {
  sprite = s;
  AddMissingThing(false);
  if (!Drawable(s) || !mesh) {
    if (mesh) mesh->triangles.clear();  // nothing to draw
    return;
  }
  const float a = std::fmod(MeshOffsetY, 1.0f);
  float b;
  if (ScaleToFix) {
    size = transform()->lossyScale().x;
    b = 1;
  } else {
    b = s->vertices[1].x - s->vertices[0].x;
    size = b * transform()->localScale().x;
  }
  // Corners 5 and 7 hold the right edge, so the split is measured from them and never drifts. On
  // the unit quad a = 0.25 puts it at 0.5 - 0.25 = 0.25.
  vertices[1] = {vertices[5].x - a * b, vertices[5].y, 0};
  vertices[3] = {vertices[7].x - a * b, vertices[7].y, 0};
  vertices[4] = vertices[1];
  vertices[6] = vertices[3];
  listUV.assign(s->uv.begin(), s->uv.end());
  const engine::Vec2 u0 = listUV[0], u1 = listUV[1], u2 = listUV[2], u3 = listUV[3];
  uv[4] = u0;
  uv[1] = u1;
  uv[6] = u2;
  uv[3] = u3;
  // With a = 0.25 and u running from 0 to 1, the left quad covers u 0.25 to 1 and the right quad 0
  // to 0.25.
  uv[5] = u0 + (u1 - u0) * a;
  uv[7] = u2 + (u3 - u2) * a;
  uv[0] = uv[5];
  uv[2] = uv[7];
  meshRenderer->sortingLayerID = sortingLayerID;
  meshRenderer->sortingOrder = sortingOrder;
  mesh->vertices.assign(vertices.begin(), vertices.end());
  // Refilled on each redraw because one without a drawable sprite empties the mesh's indices.
  mesh->triangles.assign(triangles.begin(), triangles.end());
  _oldSprite = s;
  mesh->uv.assign(uv.begin(), uv.end());
  meshRenderer->sharedMaterial = amaterial;
  meshRenderer->texture = s;  // drawn when the material names no texture of its own
}

void SpriteMeshOffset::Validate(engine::Validator& v) {
  if (!sprite) {
    v.Error(".sprite", "not set; a scrolling sprite mesh needs a rectangular sprite to draw");
    return;
  }
  if (std::string why = sprite_mesh::NotARectangle(*sprite); !why.empty()) v.Error(".sprite", why);
}
