// Drawing through SDL2's renderer, with textures and glyph pages uploaded once.
#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "platform/soft/Bitmap.h"
#include "platform/soft/Image.h"

namespace platform {
namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Versions of what a target shows, unique across the renderers of the process.
uint64_t NewVersion() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

}  // namespace

class SdlRenderer::TextSink : public GlyphSink {
 public:
  TextSink(SdlRenderer& r, engine::Color c)
      : r_(r), red_(Byte(c.r)), green_(Byte(c.g)), blue_(Byte(c.b)), alpha_(Byte(c.a)) {}
  void Glyph(const GlyphCache::Face& face, const GlyphCache::Glyph& g, float x, float y, float w, float h) override {
    auto it = r_.pages_.find(&face);
    if (it == r_.pages_.end() || static_cast<size_t>(g.page) >= it->second.size()) return;
    SDL_Texture* page = it->second[static_cast<size_t>(g.page)];
    if (!page) return;
    SDL_SetTextureColorMod(page, red_, green_, blue_);
    SDL_SetTextureAlphaMod(page, alpha_);
    const SDL_Rect src{g.src.x, g.src.y, g.src.w, g.src.h};
    const SDL_FRect d{x, y, w, h};
    SDL_RenderCopyF(r_.renderer_, page, &src, &d);
  }

 private:
  SdlRenderer& r_;
  Uint8 red_, green_, blue_, alpha_;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const std::filesystem::path& fontFile)
    : renderer_(renderer), glyphs_(fontFile) {
  glyphs_.SetPackListener(
      [this](const GlyphCache::Face& face, int page, const PixelRect& where) { Mirror(face, page, where); });
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
  for (auto& [file, tex] : textures_)
    if (tex) SDL_DestroyTexture(tex);
  for (auto& [face, pages] : pages_)
    for (SDL_Texture* page : pages)
      if (page) SDL_DestroyTexture(page);
}

void SdlRenderer::Mirror(const GlyphCache::Face& face, int page, const PixelRect& where) {
  std::vector<SDL_Texture*>& pages = pages_[&face];
  const Pixmap& pixels = face.pages[static_cast<size_t>(page)];
  if (static_cast<size_t>(page) >= pages.size()) {
    pages.resize(static_cast<size_t>(page) + 1, nullptr);
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pixels.width(),
                                         pixels.height());
    if (!tex) {
      engine::Log::Warning(std::string("SdlRenderer: cannot make a glyph page: ") + SDL_GetError());
      return;
    }
    upload_.assign(static_cast<size_t>(pixels.width()) * static_cast<size_t>(pixels.height()), 0);
    SDL_UpdateTexture(tex, nullptr, upload_.data(), pixels.width() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    pages[static_cast<size_t>(page)] = tex;
  }
  SDL_Texture* tex = pages[static_cast<size_t>(page)];
  if (!tex) return;
  // The cache keeps white glyphs premultiplied; SDL's blending takes straight alpha.
  upload_.resize(static_cast<size_t>(where.w) * static_cast<size_t>(where.h));
  for (int y = 0; y < where.h; ++y)
    for (int x = 0; x < where.w; ++x) {
      const uint32_t a = pixels.row(where.y + y)[where.x + x] >> 24;
      upload_[static_cast<size_t>(y) * static_cast<size_t>(where.w) + static_cast<size_t>(x)] =
          (a << 24) | (a ? 0xFFFFFFu : 0);
    }
  const SDL_Rect r{where.x, where.y, where.w, where.h};
  SDL_UpdateTexture(tex, &r, upload_.data(), where.w * 4);
}

void SdlRenderer::BeginFrame(int width, int height, engine::Color clear) {
  screenW_ = std::max(1, width);
  screenH_ = std::max(1, height);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  outputW_ = w;
  outputH_ = h;
  shown_ = NewVersion();
  scale_ = std::min(static_cast<float>(w) / static_cast<float>(screenW_),
                    static_cast<float>(h) / static_cast<float>(screenH_));
  offsetX_ = std::floor((static_cast<float>(w) - static_cast<float>(screenW_) * scale_) / 2);
  offsetY_ = std::floor((static_cast<float>(h) - static_cast<float>(screenH_) * scale_) / 2);
  viewport_ = {static_cast<int>(offsetX_), static_cast<int>(offsetY_),
               static_cast<int>(std::lround(static_cast<float>(screenW_) * scale_)),
               static_cast<int>(std::lround(static_cast<float>(screenH_) * scale_))};
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
  SDL_RenderFillRect(renderer_, &viewport_);
  SDL_RenderSetClipRect(renderer_, &viewport_);
}

uint64_t SdlRenderer::shownVersion() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w == outputW_ && h == outputH_ ? shown_.load() : 0;
}

void SdlRenderer::Invalidate() { shown_ = NewVersion(); }

void SdlRenderer::EndFrame() {
  if (present_) SDL_RenderPresent(renderer_);
}

engine::Vec2 SdlRenderer::OutputToScreen(float x, float y) const {
  return {(x - offsetX_) / scale_, static_cast<float>(screenH_) - (y - offsetY_) / scale_};
}

SDL_FRect SdlRenderer::Map(const engine::Rect& r) const {
  return {offsetX_ + r.x * scale_, offsetY_ + (static_cast<float>(screenH_) - r.yMax()) * scale_, r.width * scale_,
          r.height * scale_};
}

SDL_Texture* SdlRenderer::TextureFor(const engine::Sprite* sprite) {
  const std::string& key = sprite->file.native();
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  Pixmap image;
  std::string error;
  if (LoadImage(sprite->file, image, &error)) {
    tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width(), image.height());
    if (tex) {
      SDL_UpdateTexture(tex, nullptr, image.data(), image.width() * 4);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    } else {
      error = SDL_GetError();
    }
  }
  if (!tex)
    engine::Log::Warning("SdlRenderer: cannot load the image of " + sprite->address + " (" + error +
                         "); it is not drawn");
  textures_.emplace(key, tex);
  return tex;
}

void SdlRenderer::DrawSprite(const engine::Sprite* sprite, const engine::Rect& dest, const engine::Rect& uv,
                             engine::Color color, float degrees, bool flipX) {
  SDL_FRect d = Map(dest);
  if (!sprite) {
    SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    SDL_RenderFillRectF(renderer_, &d);
    return;
  }
  SDL_Texture* tex = TextureFor(sprite);
  if (!tex) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(tw))),
               static_cast<int>(std::lround(uv.y * static_cast<float>(th))),
               static_cast<int>(std::lround(uv.width * static_cast<float>(tw))),
               static_cast<int>(std::lround(uv.height * static_cast<float>(th)))};
  if (src.w <= 0 || src.h <= 0) return;
  SDL_SetTextureColorMod(tex, Byte(color.r), Byte(color.g), Byte(color.b));
  SDL_SetTextureAlphaMod(tex, Byte(color.a));
  if (degrees == 0 && !flipX) {
    SDL_RenderCopyF(renderer_, tex, &src, &d);
  } else {
    SDL_RenderCopyExF(renderer_, tex, &src, &d, -degrees, nullptr, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
}

void SdlRenderer::DrawTriangles(const engine::Sprite* texture, std::span<const engine::RenderVertex> vertices,
                                std::span<const int32_t> indices) {
  if (vertices.empty() || indices.size() < 3) return;
  // SDL does not repeat a texture: coordinates past 0..1 are cut into pieces.
  if (texture && wrap_.Cut(vertices, indices)) {
    vertices = wrap_.vertices();
    indices = wrap_.indices();
    if (vertices.empty() || indices.size() < 3) return;
  }
  const float h = static_cast<float>(screenH_);
  SDL_Texture* tex = texture ? TextureFor(texture) : nullptr;
  if (texture && !tex) return;
  vertices_.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const engine::RenderVertex& v = vertices[i];
    vertices_[i] = {{offsetX_ + v.position.x * scale_, offsetY_ + (h - v.position.y) * scale_},
                    {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)},
                    {v.uv.x, v.uv.y}};
  }
  if (tex) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  static_assert(sizeof(int) == sizeof(int32_t));
  SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()),
                     reinterpret_cast<const int*>(indices.data()), static_cast<int>(indices.size()));
}

void SdlRenderer::SetClip(const engine::Rect* clip) {
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, &viewport_);
    return;
  }
  SDL_FRect f = Map(*clip);
  SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
             static_cast<int>(std::ceil(f.x + f.w) - std::floor(f.x)),
             static_cast<int>(std::ceil(f.y + f.h) - std::floor(f.y))};
  SDL_Rect both;
  if (!SDL_IntersectRect(&r, &viewport_, &both)) both = {viewport_.x, viewport_.y, 0, 0};
  // SDL reads an empty clip rectangle as "no clipping"; a one-pixel rectangle off the output
  // stands for "nothing shows".
  if (both.w <= 0 || both.h <= 0) both = {-2, -2, 1, 1};
  SDL_RenderSetClipRect(renderer_, &both);
}

void SdlRenderer::DrawText(std::string_view text, float pixelSize, const engine::Rect& box, engine::TextAnchor anchor,
                           engine::Color color, engine::TextFit fit) {
  if (text.empty()) return;
  // Layout happens in output pixels, so glyphs are drawn at the size they show.
  const SDL_FRect out = Map(box);
  TextSink sink(*this, color);
  SetText(glyphs_, text, pixelSize * scale_, out.x, out.y, out.w, out.h, anchor, fit, sink);
}

}  // namespace platform
