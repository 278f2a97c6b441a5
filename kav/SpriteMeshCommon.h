// What the sprite-mesh components share: the quad's corner order and triangles, the pixel to
// texture-coordinate conversions, finding or adding a mesh filter and renderer, and the content
// checks of their sprites.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Mesh.h"

namespace sprite_mesh {

// Corner order of every quad: top-left, top-right, bottom-left, bottom-right.
inline const std::vector<engine::Vec3> kUnitQuad{{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};
inline const std::vector<int32_t> kQuadTriangles{0, 1, 2, 2, 1, 3};

// (x / textureW, y / textureH), in float division.
engine::Vec2 ConverPixelsToUVCoordinates(int x, int y, int textureW, int textureH);
// The four texture coordinates of the pixel rectangle whose lower-left corner is (x, y), in the
// corner order above; pixel y counts up from the bottom of the texture.
std::array<engine::Vec2, 4> GetUVRectFromPixels(int x, int y, int w, int h, int textureW, int textureH);

// Takes the filter and renderer already on the object when the fields are empty, else adds
// them: the filter first, then the renderer.
void AddMissingThings(engine::Component& owner, engine::Ref<engine::MeshFilter>& filter,
                      engine::Ref<engine::MeshRenderer>& renderer);

// Whether `sprite` is a full rectangle of four corners in the corner order with matching
// texture coordinates (allocates nothing, for every frame).
bool IsRectangle(const engine::Sprite& sprite);
// Why `sprite` cannot be drawn as a full rectangle of four corners in the corner order with
// matching texture coordinates; empty when it can.
std::string NotARectangle(const engine::Sprite& sprite);
// Why `sprite` cannot be a glyph (four outline corners, six triangle indices); empty when it can.
std::string NotAGlyph(const engine::Sprite& sprite);

}  // namespace sprite_mesh
