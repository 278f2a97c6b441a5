// The scene walk behind every drawn frame, on screen and in screenshots.
#include "engine/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/WorldGraphic.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

// DrawCanvasTree casts a label's alignment to TextAnchor by number, so the two enums have to line
// up; the build stops here if their LowerRight values drift apart.
static_assert(static_cast<int>(Text::Alignment::LowerRight) == static_cast<int>(TextAnchor::LowerRight));

Color Faded(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A control that cannot be pressed shows it: its images and labels, its own and those of the
// objects below it (a button's caption, a price), are drawn greyed and half transparent, the
// usual disabled tint of a colour-tint transition.
constexpr Color kDisabledTint{0.784f, 0.784f, 0.784f, 0.502f};

// One enabled Selectable that is not interactable is enough. A Selectable that is itself disabled
// has no say.
bool ShowsDisabled(const GameObject* go) {
  for (const auto& c : go->components())
    if (auto* s = GameObject::As<Selectable>(c.get()); s && s->enabled() && !s->IsInteractable()) return true;
  return false;
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The rectangle a clipping component cuts its subtree to, or null when `go` clips nothing.
const RectTransform* ClipRectOf(const GameObject* go) {
  for (const auto& c : go->components())
    if (auto* mask = GameObject::As<RectMask2D>(c.get()); mask && mask->enabled()) return go->rectTransform();
  return nullptr;
}

const Outline* OutlineOf(const GameObject* go) {
  // The first enabled outline wins; further ones on the same object are not drawn.
  for (const auto& c : go->components())
    if (auto* o = GameObject::As<Outline>(c.get()); o && o->enabled()) return o;
  return nullptr;
}

}  // namespace

// The frame is recorded into recording_ first, and the target is drawn on only by the Replay at
// the end. The work lists are cleared, not freed, so they keep their capacity for the next frame.
bool SceneRenderer::Render(World& world, Renderer& target, Color clear) {
  Renderer& r = recording_;
  stats_ = {};
  worldItems_.clear();
  canvases_.clear();
  clips_.clear();
  const Application& app = world.application();
  r.BeginFrame(app.screenWidth, app.screenHeight, clear);

  // Collect numbers each item by the length of its list at that moment, so the indices follow the
  // hierarchy and can settle ties in both sorts below.
  for (const auto& scene : world.scenes())
    for (Transform* root : scene->roots) Collect(root);

  // Without a main camera the collected world items stay undrawn, but the canvases are still
  // drawn.
  camera_ = Camera::main(world);
  if (camera_) {
    // Distance is measured along z alone and filled in here, since Collect stores 0: an item at z
    // 5 seen from a camera at z -10 gets 15.
    const float cameraZ = camera_->transform()->position().z;
    for (WorldItem& item : worldItems_) item.distance = item.renderer->transform()->position().z - cameraZ;
    // std::sort with the hierarchy index as the last key: stable_sort would allocate a buffer.
    std::sort(worldItems_.begin(), worldItems_.end(), [](const WorldItem& a, const WorldItem& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      // Painter's order: with layer and order equal, an item at distance 15 is drawn before one at
      // 12, which then covers it.
      if (a.distance != b.distance) return a.distance > b.distance;
      return a.index < b.index;
    });
    for (const WorldItem& item : worldItems_) DrawWorldItem(item, *camera_, r);
  }

  std::sort(canvases_.begin(), canvases_.end(), [](const CanvasItem& a, const CanvasItem& b) {
    return a.order != b.order ? a.order < b.order : a.index < b.index;
  });
  for (const CanvasItem& item : canvases_) {
    // canvas_, worldSpaceCanvas_, camera_ and canvasPixelsPerUnit_ are what ToScreen and
    // DrawCanvasTree read, so they must be set for this canvas before its tree is drawn.
    canvas_ = item.canvas;
    worldSpaceCanvas_ = canvas_->renderMode == Canvas::RenderMode::WorldSpace;
    if (worldSpaceCanvas_) {
      Camera* cam = canvas_->eventCamera();
      if (!cam) continue;  // nothing to see a world-space canvas through
      // Replacing the main camera does no harm here: the world pass is over, and ToScreen reads
      // camera_ only for world-space canvases, which each set their own.
      camera_ = cam;
      const float distance = canvas_->transform()->position().z - cam->transform()->position().z;
      const float half = cam->HalfHeightAt(distance);
      if (half <= 0) continue;
      // A screen 1920 pixels high that shows 5 units above and below the centre gives 1920 / 10 =
      // 192 pixels per unit. A half height of zero or less was turned away above, as it gives no
      // usable scale.
      canvasPixelsPerUnit_ = static_cast<float>(app.screenHeight) / (2 * half);
    } else {
      // Units of the other canvases are taken as pixels; ToScreen returns their rectangles
      // unchanged.
      canvasPixelsPerUnit_ = 1;
    }
    ++stats_.canvases;
    DrawCanvasTree(canvas_->transform(), 1, false, r);
  }
  canvas_ = nullptr;
  r.EndFrame();

  // The cheap tests come first and the comparison of whole lists last. A version of 0 never counts
  // as a match, and another target or another world forces a draw even when the lists are equal.
  const uint64_t version = target.shownVersion();
  if (version != 0 && version == shownVersion_ && &target == shownOn_ && world.serial() == shownWorld_ &&
      recording_.SameAs(shown_))
    return false;  // the target shows this very frame
  recording_.Replay(target);
  // shown_ now holds the list just replayed, and recording_ takes over the older one to be
  // recorded over next time.
  std::swap(recording_, shown_);
  shownOn_ = &target;
  // Read again after Replay, because the value taken above belongs to what the target showed
  // before.
  shownVersion_ = target.shownVersion();
  shownWorld_ = world.serial();
  return true;
}

// Walks depth first, a parent's components before its children. An inactive object ends the walk
// for its whole subtree.
void SceneRenderer::Collect(Transform* t) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  for (const auto& c : go->components()) {
    if (!c->enabled() || !c->IsAlive()) continue;
    if (auto* sr = GameObject::As<SpriteRenderer>(c.get())) {
      // DrawWorldItem uses the sprite pointer without a null test and relies on this check.
      if (sr->sprite && sr->color.a > 0)
        worldItems_.push_back(
            {sr, sr->sortingLayerID, sr->sortingOrder, 0, static_cast<int>(worldItems_.size()), Kind::Sprite});
    } else if (auto* mr = GameObject::As<MeshRenderer>(c.get())) {
      worldItems_.push_back({mr, mr->sortingLayerID, mr->sortingOrder, 0, static_cast<int>(worldItems_.size()), Kind::Mesh});
    } else if (auto* g = GameObject::As<WorldGraphic>(c.get())) {
      worldItems_.push_back({g, g->sortingLayerID, g->sortingOrder, 0, static_cast<int>(worldItems_.size()), Kind::Graphic});
    } else if (auto* canvas = GameObject::As<Canvas>(c.get()); canvas && canvas->isRootCanvas()) {
      // Everything below a root canvas is drawn by the canvas pass.
      canvases_.push_back({canvas, canvas->sortingOrder, static_cast<int>(canvases_.size())});
      // This also ends the component loop: a renderer listed after the canvas on the same object
      // is not collected, while one listed before it already has been.
      return;
    }
  }
  for (Transform* child : t->children()) Collect(child);
}

// The kind stored by Collect decides the static_cast, so the two must agree. Graphics draw
// themselves with the scale worked out here, sprites go out as a rectangle or as two triangles,
// meshes as triangles. An item that is skipped is not counted in the stats.
void SceneRenderer::DrawWorldItem(const WorldItem& item, Camera& camera, Renderer& r) {
  Transform* t = item.renderer->transform();
  if (item.kind == Kind::Graphic) {
    const float distance = t->position().z - camera.transform()->position().z;
    // Under a perspective camera nothing at or behind the camera's plane is drawn; an orthographic
    // camera has no such limit here.
    if (distance <= 0 && !camera.orthographic) return;
    const float half = camera.HalfHeightAt(distance);
    if (half <= 0) return;
    const float pixelsPerUnit = static_cast<float>(item.renderer->world().application().screenHeight) / (2 * half);
    static_cast<WorldGraphic*>(item.renderer)->DrawWorld({camera, r, pixelsPerUnit});
    ++stats_.graphics;
    return;
  }
  // Only DrawSprite needs the angle; the triangle paths get their rotation through TransformPoint.
  const float degrees = t->rotation().EulerZ();
  if (item.kind == Kind::Sprite) {
    auto* sr = static_cast<SpriteRenderer*>(item.renderer);
    const Material* material = sr->sharedMaterials.empty() ? nullptr : sr->sharedMaterials.front();
    const Sprite* sprite = sr->sprite;
    // A material with the default offset and scale only tints, so it takes the plain rectangle
    // path further down.
    if (material && (material->mainTextureOffset != Vec2{0, 0} || material->mainTextureScale != Vec2{1, 1})) {
      // The sprite's rectangle with its texture coordinates moved by the material: triangles.
      if (sprite->pixelsPerUnit <= 0) return;
      // Half extents in local units: 200 pixels at 100 pixelsPerUnit give 200 / 100 / 2 = 1, so
      // the corners lie at -1 and 1. The object's scale comes in through TransformPoint.
      const float w = static_cast<float>(sprite->width) / sprite->pixelsPerUnit / 2;
      const float h = static_cast<float>(sprite->height) / sprite->pixelsPerUnit / 2;
      const Rect part = sprite->TexturePart({0, 0, 1, 1});
      // Whole repeats of the offset change nothing; dropping them keeps the precision of
      // an offset that grows frame after frame.
      const Vec2 offset{material->mainTextureOffset.x - std::floor(material->mainTextureOffset.x),
                        material->mainTextureOffset.y - std::floor(material->mainTextureOffset.y)};
      // Top left, top right, bottom left, bottom right: the order quad_ expects, whose triangles 0
      // 1 2 and 2 1 3 share the diagonal from 1 to 2.
      const Vec3 corners[4] = {{-w, h, 0}, {w, h, 0}, {-w, -h, 0}, {w, -h, 0}};
      const Vec2 uvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};  // of the sprite's part, origin bottom-left
      const Color color = Multiply(sr->color, material->color);
      vertices_.resize(4);
      for (int i = 0; i < 4; ++i) {
        Vec3 s = camera.WorldToScreenPoint(t->TransformPoint(corners[i]));
        // The flip is done within the sprite's own part, before the mapping into the whole image,
        // so a flipped sprite still shows its own pixels.
        Vec2 uv{sr->flipX ? 1 - uvs[i].x : uvs[i].x, uvs[i].y};
        // Into the image (origin bottom-left), then the material's scale and offset.
        uv = {part.x + uv.x * part.width, 1 - part.y - part.height + uv.y * part.height};
        uv = {uv.x * material->mainTextureScale.x + offset.x, uv.y * material->mainTextureScale.y + offset.y};
        // The renderer counts v from the top, hence the turn back with 1 - uv.y.
        vertices_[static_cast<size_t>(i)] = {{s.x, s.y}, color, {uv.x, 1 - uv.y}};
      }
      r.DrawTriangles(sprite, vertices_, quad_);
      ++stats_.sprites;
      return;
    }
    Rect b = sr->bounds();
    Vec3 p0 = camera.WorldToScreenPoint({b.x, b.y, t->position().z});
    Vec3 p1 = camera.WorldToScreenPoint({b.xMax(), b.yMax(), t->position().z});
    if (p0.z <= 0 && !camera.orthographic) return;  // behind a perspective camera
    // Minimum and absolute difference give a proper rectangle whichever way the projection runs
    // the axes.
    Rect dest{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    r.DrawSprite(sprite, dest, sprite->TexturePart({0, 0, 1, 1}), material ? Multiply(sr->color, material->color) : sr->color,
                 degrees, sr->flipX);
    ++stats_.sprites;
    return;
  }
  auto* mr = static_cast<MeshRenderer*>(item.renderer);
  auto* filter = mr->GetComponent<MeshFilter>();
  if (!filter || !filter->enabled() || !filter->mesh) return;
  const Mesh& mesh = *filter->mesh;
  const size_t n = mesh.vertices.size();
  // A stray last one or two indices are dropped: 8 indices give 6, two triangles.
  const size_t triangles = mesh.triangles.size() - mesh.triangles.size() % 3;
  // Every index is checked before a vertex is written, so a bad mesh is left out whole, not drawn
  // in part.
  for (size_t i = 0; i < triangles; ++i) {
    if (mesh.triangles[i] < 0 || static_cast<size_t>(mesh.triangles[i]) >= n) {
      if (!warnedBadMesh_) Log::Warning("SceneRenderer: a mesh of " + item.renderer->gameObject()->Path() +
                                        " names a vertex it does not have; it is not drawn");
      // Not reset anywhere in this class, so one line is logged per SceneRenderer instead of one
      // per frame; later bad meshes are skipped silently.
      warnedBadMesh_ = true;
      return;
    }
  }
  const Material* material = mr->sharedMaterial;
  const Color tint = material ? Multiply(mr->color, material->color) : mr->color;
  Vec2 offset = material ? material->mainTextureOffset : Vec2{};
  // An offset of 7.25 becomes 0.25, and -0.25 becomes 0.75, which show the same on a repeating
  // texture.
  offset = {offset.x - std::floor(offset.x), offset.y - std::floor(offset.y)};  // whole repeats change nothing
  vertices_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Vec3 s = camera.WorldToScreenPoint(t->TransformPoint(mesh.vertices[i]));
    // Meshes may carry fewer coordinates or colours than vertices; the rest get a default
    // coordinate and the plain tint.
    Vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vec2{};
    // The renderer's own scale and offset apply first, the material's after: u 0.5 with scale 2
    // and offset 0.1 is 1.1, then with scale 3 and offset 0.25 it is 3.55.
    uv = {uv.x * mr->textureScale.x + mr->textureOffset.x, uv.y * mr->textureScale.y + mr->textureOffset.y};
    if (material)
      uv = {uv.x * material->mainTextureScale.x + offset.x, uv.y * material->mainTextureScale.y + offset.y};
    Color c = i < mesh.colors.size() ? Multiply(tint, mesh.colors[i]) : tint;
    vertices_[i] = {{s.x, s.y}, c, {uv.x, 1 - uv.y}};
  }
  // The material's texture goes before the renderer's own, which serves when the material is
  // missing or has none.
  r.DrawTriangles(material && material->mainTexture ? material->mainTexture : mr->texture, vertices_,
                  std::span<const int32_t>(mesh.triangles.data(), triangles));
  ++stats_.meshes;
}

// Projects two opposite corners at the canvas's own z, so an element with a different z is still
// placed on the canvas's plane.
Rect SceneRenderer::ToScreen(const Rect& w) const {
  if (!worldSpaceCanvas_) return w;
  const float z = canvas_->transform()->position().z;
  Vec3 p0 = camera_->WorldToScreenPoint({w.x, w.y, z});
  Vec3 p1 = camera_->WorldToScreenPoint({w.xMax(), w.yMax(), z});
  return {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
}

// alpha and disabled are passed by value, so a group or control affects its own object and subtree
// but not its siblings. clips_ is a stack that each call leaves as it found it.
void SceneRenderer::DrawCanvasTree(Transform* t, float alpha, bool disabled, Renderer& r) {
  GameObject* go = t->gameObject();
  // activeSelf is enough: Collect took the root canvas only when active in the hierarchy, and this
  // walk does not go below an inactive object.
  if (!go->activeSelf()) return;
  disabled = disabled || ShowsDisabled(go);
  for (const auto& c : go->components())
    if (auto* group = GameObject::As<CanvasGroup>(c.get()); group && group->enabled()) alpha *= group->alpha;
  // Must stay ahead of the clip push, or this return would leave a rectangle on the stack.
  if (alpha <= 0) return;  // nothing below can show

  const RectTransform* clip = ClipRectOf(go);
  if (clip) {
    Rect rect = ToScreen(clip->worldRect());
    // Nested masks can only narrow the visible area. The push comes before the component loop, so
    // a mask also clips its own object's graphics.
    clips_.push_back(clips_.empty() ? rect : Intersect(clips_.back(), rect));
    r.SetClip(&clips_.back());
  }

  for (const auto& c : go->components()) {
    if (!c->enabled() || !c->IsAlive()) continue;
    Component* comp = c.get();
    if (auto* img = GameObject::As<Image>(comp)) {
      // Greying and fading multiply: an opaque image on a disabled control in a group of alpha 0.5
      // ends at 0.502 * 0.5 = 0.251.
      Color color = Faded(disabled ? Multiply(img->color, kDisabledTint) : img->color, alpha);
      if (color.a <= 0) continue;
      Rect dest = ToScreen(img->drawRect());
      Rect uv{0, 0, 1, 1};
      // A fill of 0.25 takes the left quarter of the sprite's texture; the clamp keeps the
      // sampling within its part.
      if (img->type == Image::Type::Filled) uv.width = Clamp01(img->fillAmount);
      if (dest.width <= 0 || dest.height <= 0) continue;
      r.DrawSprite(img->sprite, dest, img->sprite ? img->sprite->TexturePart(uv) : uv, color,
                   img->transform()->rotation().EulerZ(), false);
      ++stats_.images;
    } else if (auto* raw = GameObject::As<RawImage>(comp)) {
      Color color = Faded(raw->color, alpha);
      RectTransform* rt = raw->rectTransform();
      if (color.a <= 0 || !rt) continue;
      r.DrawSprite(raw->texture, ToScreen(rt->worldRect()), raw->texture ? raw->texture->TexturePart({0, 0, 1, 1}) : Rect{0, 0, 1, 1},
                   color, 0, false);
      ++stats_.images;
    } else if (auto* text = GameObject::As<Text>(comp)) {
      Color color = Faded(disabled ? Multiply(text->color, kDisabledTint) : text->color, alpha);
      RectTransform* rt = text->rectTransform();
      if (color.a <= 0 || !rt || text->text.empty()) continue;
      // Font size in canvas units turned into pixels: size 40 at a world scale of 0.5 on a canvas
      // of 1 pixel per unit gives 20. Labels under one pixel are skipped.
      const float pixelSize =
          static_cast<float>(text->fontSize) * std::fabs(rt->lossyScale().y) * canvasPixelsPerUnit_;
      if (pixelSize < 1) continue;
      const Rect box = ToScreen(rt->worldRect());
      const auto anchor = static_cast<TextAnchor>(text->alignment);
      const TextFit fit = text->shrinkToFit ? TextFit::Shrink : TextFit::Wrap;
      if (const Outline* outline = OutlineOf(go)) {
        Color ink = outline->effectColor;
        // The outline takes on the label's final alpha, so the two fade together.
        ink.a *= color.a;
        // The same scale as in pixelSize without the font size: an effect distance of 2 at k 1.5
        // moves the copies by 3 pixels.
        const float k = std::fabs(rt->lossyScale().y) * canvasPixelsPerUnit_;
        const float dx = outline->effectDistance.x * k, dy = outline->effectDistance.y * k;
        // The outline is the text itself drawn at eight offsets, ahead of the label so that the
        // label lies on top.
        static constexpr float kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        if (ink.a > 0)
          for (const auto& d : kAround)
            r.DrawText(text->text, pixelSize, {box.x + d[0] * dx, box.y + d[1] * dy, box.width, box.height}, anchor,
                       ink, fit);
      }
      r.DrawText(text->text, pixelSize, box, anchor, color, fit);
      ++stats_.texts;
    }
  }
  // Children come after their parent's graphics and so cover them.
  for (Transform* child : t->children()) DrawCanvasTree(child, alpha, disabled, r);

  if (clip) {
    clips_.pop_back();
    // Brings back the enclosing mask's rectangle, or no clipping at all, for the siblings that
    // follow.
    r.SetClip(clips_.empty() ? nullptr : &clips_.back());
  }
}

}  // namespace engine
