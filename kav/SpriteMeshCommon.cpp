// Shared pieces of the sprite-mesh components.
#include "kav/SpriteMeshCommon.h"

#include "engine/GameObject.h"

namespace sprite_mesh {

// Turns pixel positions into texture coordinates, completes the components a sprite mesh needs,
// and tests sprites for the expected shape. The corner order top-left, top-right, bottom-left,
// bottom-right is shared: GetUVRectFromPixels returns it and IsRectangle demands it. NotARectangle
// and NotAGlyph return the problem as text, or an empty string when the sprite fits. Texture sizes
// must be above zero, as they are divisors.
engine::Vec2 ConverPixelsToUVCoordinates(int x, int y, int textureW, int textureH) {
  return {static_cast<float>(x) / static_cast<float>(textureW), static_cast<float>(y) / static_cast<float>(textureH)};
}

// For x 64, y 0, w 32, h 32 in a 128 by 64 texture, the result is (0.5, 0.5), (0.75, 0.5), (0.5,
// 0), (0.75, 0).
std::array<engine::Vec2, 4> GetUVRectFromPixels(int x, int y, int w, int h, int textureW, int textureH) {
  const float tw = static_cast<float>(textureW), th = static_cast<float>(textureH);
  const float x0 = static_cast<float>(x) / tw, x1 = static_cast<float>(x + w) / tw;
  const float y0 = static_cast<float>(y) / th, y1 = static_cast<float>(y + h) / th;
  return {engine::Vec2{x0, y1}, engine::Vec2{x1, y1}, engine::Vec2{x0, y0}, engine::Vec2{x1, y0}};
}

void AddMissingThings(engine::Component& owner, engine::Ref<engine::MeshFilter>& filter,
                      engine::Ref<engine::MeshRenderer>& renderer) {
  engine::GameObject* go = owner.gameObject();
  // A reference already set is kept, then an existing component is used, and only then is one
  // added, so repeated calls add no second one.
  if (!filter) filter = go->GetComponent<engine::MeshFilter>();
  if (!filter) filter = go->AddComponent<engine::MeshFilter>();
  if (!renderer) renderer = go->GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = go->AddComponent<engine::MeshRenderer>();
}

bool IsRectangle(const engine::Sprite& s) {
  // Checked first, because the comparisons below index four entries in both lists.
  if (s.vertices.size() != 4 || s.uv.size() != 4) return false;
  const auto& v = s.vertices;
  const auto& u = s.uv;
  // The comparisons are exact, and the strict ones reject zero-sized and mirrored rectangles, in
  // the outline and in the texture coordinates alike.
  return v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x && v[0].x < v[1].x &&
         v[0].y > v[2].y && u[0].y == u[1].y && u[2].y == u[3].y && u[0].x == u[2].x && u[1].x == u[3].x &&
         u[0].x < u[1].x && u[0].y > u[2].y;
}

std::string NotARectangle(const engine::Sprite& s) {
  if (IsRectangle(s)) return {};
  const std::string name = "the sprite " + s.address;
  if (s.vertices.size() != 4 || s.uv.size() != 4)
    return name + " has an outline of " + std::to_string(s.vertices.size()) +
           " points; an offset mesh needs a full rectangle of four (a sprite without an outline in its sheet)";
  return name + " is not a rectangle with its corners in the order top-left, top-right, bottom-left, bottom-right";
}

std::string NotAGlyph(const engine::Sprite& s) {
  // Only the counts are checked here, not where the corners lie.
  if (s.vertices.size() != 4 || s.triangles.size() != 6)
    return "the glyph sprite " + s.address + " has " + std::to_string(s.vertices.size()) + " outline points and " +
           std::to_string(s.triangles.size()) + " triangle indices; a glyph needs four and six";
  return {};
}

}  // namespace sprite_mesh
