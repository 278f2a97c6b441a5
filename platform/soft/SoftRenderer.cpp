// Frames drawn in software into 32-bit pixels.
#include "platform/soft/SoftRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "platform/soft/Image.h"

namespace platform {
namespace {

// Clamping first keeps an out-of-range colour within a byte, and rounding goes to the nearest
// step: 0.5 gives 127.5, which becomes 128.
int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
Tint TintOf(engine::Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Versions of what a target shows, unique across the renderers of the process.
uint64_t NewVersion() {
  // Atomic because Invalidate may run on another thread. The numbers start at 1, so none equals
  // the 0 a renderer's shown_ starts with.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

void Fill(Bitmap& b, const PixelRect& r, uint32_t pixel) {
  // The rectangle is cut to the bitmap, so it may hang over the edges; one with nothing inside
  // returns before a negative count reaches std::fill_n.
  const int x0 = std::max(0, r.x), x1 = std::min(b.w, r.x + r.w);
  const int y0 = std::max(0, r.y), y1 = std::min(b.h, r.y + r.h);
  if (x0 >= x1 || y0 >= y1) return;
  // One row filled, then copied: the library's copy is much faster than a loop of stores.
  uint32_t* first = b.pixels + static_cast<ptrdiff_t>(y0) * b.stride + x0;
  std::fill_n(first, x1 - x0, pixel);
  for (int y = y0 + 1; y < y1; ++y)
    std::memcpy(b.pixels + static_cast<ptrdiff_t>(y) * b.stride + x0, first,
                static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
}

}  // namespace

// Receives the glyphs that SetText places for one DrawText call. DrawText has already scaled the
// box and the text size, so positions arrive in target pixels and go to the blitter without more
// mapping.
class SoftRenderer::TextSink : public GlyphSink {
 public:
  TextSink(SoftRenderer& r, Tint tint) : r_(r), tint_(tint) {}
  void Glyph(const GlyphCache::Face& face, const GlyphCache::Glyph& g, float x, float y, float w, float h) override {
    BlitImage(face.pages[static_cast<size_t>(g.page)].bitmap(), g.src, r_.target_, x, y, w, h, 0, false, tint_,
              r_.clip_, r_.cacheWanted_ ? &r_.cache_ : nullptr);
  }

 private:
  SoftRenderer& r_;
  Tint tint_;
};

SoftRenderer::SoftRenderer(const std::filesystem::path& fontFile) : glyphs_(fontFile) { SetImageCache(true); }

SoftRenderer::~SoftRenderer() = default;

void SoftRenderer::SetTarget(const Bitmap& target) {
  // The same bitmap set again must neither empty the cache nor force a redraw.
  if (target.pixels == target_.pixels && target.w == target_.w && target.h == target_.h &&
      target.stride == target_.stride)
    return;
  target_ = target;
  // The cache's budget follows the target's size, so it is worked out again here.
  SetImageCache(cacheWanted_);
  Invalidate();
}

void SoftRenderer::SetImageCache(bool on) {
  cacheWanted_ = on;
  cache_.Clear();
  // Negative sizes count as 0, since one cast to size_t would become a huge budget. A target of
  // 800 x 600 gets 1,440,000.
  cache_.SetBudget(on ? 3 * static_cast<size_t>(std::max(0, target_.w)) * static_cast<size_t>(std::max(0, target_.h))
                      : 0);
}

void SoftRenderer::Invalidate() { shown_ = NewVersion(); }

void SoftRenderer::BeginFrame(int width, int height, engine::Color clear) {
  screenW_ = std::max(1, width);
  screenH_ = std::max(1, height);
  const int w = target_.w, h = target_.h;
  shown_ = NewVersion();
  // The smaller ratio fits the whole screen without distortion. A 400 x 600 screen in an 800 x 600
  // target has ratios 2 and 1, so the scale is 1, offsetX_ is 200 and the viewport is 400 wide
  // with a bar on each side.
  scale_ = std::min(static_cast<float>(w) / static_cast<float>(screenW_),
                    static_cast<float>(h) / static_cast<float>(screenH_));
  // Whole-pixel offsets keep the screen's corner on a pixel boundary and equal to the viewport's
  // corner.
  offsetX_ = std::floor((static_cast<float>(w) - static_cast<float>(screenW_) * scale_) / 2);
  offsetY_ = std::floor((static_cast<float>(h) - static_cast<float>(screenH_) * scale_) / 2);
  viewport_ = {static_cast<int>(offsetX_), static_cast<int>(offsetY_),
               static_cast<int>(std::lround(static_cast<float>(screenW_) * scale_)),
               static_cast<int>(std::lround(static_cast<float>(screenH_) * scale_))};
  clip_ = viewport_;
  // The mapping and clip above are set even when there are no pixels to draw into.
  if (!target_.pixels) return;
  cache_.NextFrame();
  if (viewport_.w < w || viewport_.h < h) Fill(target_, {0, 0, w, h}, 0xFF000000u);  // the bars
  // Alpha is forced to opaque and the clear colour's own is ignored: red (1, 0, 0) gives
  // 0xFFFF0000.
  const uint32_t c = 0xFF000000u | (static_cast<uint32_t>(Byte(clear.r)) << 16) |
                     (static_cast<uint32_t>(Byte(clear.g)) << 8) | static_cast<uint32_t>(Byte(clear.b));
  Fill(target_, viewport_, c);
}

// Undoes the mapping of the draw methods: offset, scale, then the flip of y. With scale 2, no
// offsets and a screen 300 high, target point (100, 40) is screen point (50, 280).
engine::Vec2 SoftRenderer::OutputToScreen(float x, float y) const {
  return {(x - offsetX_) / scale_, static_cast<float>(screenH_) - (y - offsetY_) / scale_};
}

// Keyed by file, so sprites cut from one image share its Pixmap. The pointer stays good while the
// map grows, because the map holds the Pixmap through a unique_ptr.
const Pixmap* SoftRenderer::ImageFor(const engine::Sprite* sprite) {
  const std::string& key = sprite->file.native();
  if (auto it = images_.find(key); it != images_.end()) return it->second.get();
  auto image = std::make_unique<Pixmap>();
  std::string error;
  if (LoadImage(sprite->file, *image, &error)) {
    Bitmap b = image->bitmap();
    Premultiply(b);
  } else {
    engine::Log::Warning("renderer: cannot load the image of " + sprite->address + " (" + error + "); it is not drawn");
    // The null is stored like an image, so a file that failed is neither read nor reported again.
    image.reset();
  }
  return images_.emplace(key, std::move(image)).first->second.get();
}

void SoftRenderer::DrawSprite(const engine::Sprite* sprite, const engine::Rect& dest, const engine::Rect& uv,
                              engine::Color color, float degrees, bool flipX) {
  if (!target_.pixels) return;
  // Screen y grows upwards and target y downwards, so the top edge comes from yMax: on a screen
  // 600 high, a box at y 100 with height 50 starts 450 screen pixels below the top.
  const float x = offsetX_ + dest.x * scale_, y = offsetY_ + (static_cast<float>(screenH_) - dest.yMax()) * scale_;
  const float w = dest.width * scale_, h = dest.height * scale_;
  if (!sprite) {
    FillRect(target_, x, y, w, h, TintOf(color), clip_);
    return;
  }
  const Pixmap* image = ImageFor(sprite);
  if (!image) return;
  const float iw = static_cast<float>(image->width()), ih = static_cast<float>(image->height());
  // Fractions of the image become whole pixels, rounded because a float product can land just
  // below the intended one.
  const PixelRect src{static_cast<int>(std::lround(uv.x * iw)), static_cast<int>(std::lround(uv.y * ih)),
                      static_cast<int>(std::lround(uv.width * iw)), static_cast<int>(std::lround(uv.height * ih))};
  // The angle changes sign because y is flipped, which would otherwise reverse the turn.
  BlitImage(image->bitmap(), src, target_, x, y, w, h, -degrees, flipX, TintOf(color), clip_,
            cacheWanted_ ? &cache_ : nullptr);
}

void SoftRenderer::DrawTriangles(const engine::Sprite* texture, std::span<const engine::RenderVertex> vertices,
                                 std::span<const int32_t> indices) {
  if (!target_.pixels || vertices.empty() || indices.size() < 3) return;
  // The blitter clamps: coordinates past 0..1 are cut into pieces that each lie in one repeat.
  if (texture && wrap_.Cut(vertices, indices)) {
    // From here the spans point into wrap_'s buffers instead of the caller's, so wrap_ must not
    // cut again before the blit.
    vertices = wrap_.vertices();
    indices = wrap_.indices();
    if (vertices.empty() || indices.size() < 3) return;
  }
  const Pixmap* image = texture ? ImageFor(texture) : nullptr;
  // A texture that failed to load draws nothing, rather than falling through to untextured
  // triangles.
  if (texture && !image) return;
  const float h = static_cast<float>(screenH_);
  // A member, so its memory is reused from one call to the next.
  corners_.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const engine::RenderVertex& v = vertices[i];
    corners_[i] = {offsetX_ + v.position.x * scale_, offsetY_ + (h - v.position.y) * scale_, v.uv.x, v.uv.y,
                   TintOf(v.color)};
  }
  Bitmap src = image ? image->bitmap() : Bitmap{};
  BlitTriangles(image ? &src : nullptr, corners_, indices, target_, clip_);
}

PixelRect SoftRenderer::MapClip(const engine::Rect& r) const {
  const float x = offsetX_ + r.x * scale_, y = offsetY_ + (static_cast<float>(screenH_) - r.yMax()) * scale_;
  const float x1 = x + r.width * scale_, y1 = y + r.height * scale_;
  // Rounded outwards so that partly covered pixels stay inside: edges at 10.4 and 15.6 give x 10
  // and width 6.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  return {ix, iy, static_cast<int>(std::ceil(x1)) - ix, static_cast<int>(std::ceil(y1)) - iy};
}

void SoftRenderer::SetClip(const engine::Rect* clip) {
  if (!clip) {
    clip_ = viewport_;
    return;
  }
  const PixelRect r = MapClip(*clip);
  // Cut to the viewport, so a clip cannot let drawing reach the bars. No overlap gives a
  // zero-sized clip, not a negative one.
  const int x0 = std::max(r.x, viewport_.x), y0 = std::max(r.y, viewport_.y);
  const int x1 = std::min(r.x + r.w, viewport_.x + viewport_.w), y1 = std::min(r.y + r.h, viewport_.y + viewport_.h);
  clip_ = x0 < x1 && y0 < y1 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{viewport_.x, viewport_.y, 0, 0};
}

void SoftRenderer::DrawText(std::string_view text, float pixelSize, const engine::Rect& box, engine::TextAnchor anchor,
                            engine::Color color, engine::TextFit fit) {
  if (!target_.pixels || text.empty()) return;
  // Layout happens in target pixels, so glyphs are drawn at the size they show.
  const float x = offsetX_ + box.x * scale_, y = offsetY_ + (static_cast<float>(screenH_) - box.yMax()) * scale_;
  TextSink sink(*this, TintOf(color));
  SetText(glyphs_, text, pixelSize * scale_, x, y, box.width * scale_, box.height * scale_, anchor, fit, sink);
}

}  // namespace platform
