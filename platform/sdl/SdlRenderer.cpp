// Drawing through SDL2's renderer, with textures and glyph atlases cached.
#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "platform/FileKind.h"
#include "platform/sdl/SoftBlit.h"

namespace platform {
namespace {

// Pack doubles an atlas page's side up to the first limit and FaceSize caps the font size at the
// second, so even the largest face gets pages four times its size across.
constexpr int kMaxPageSize = 1024;
constexpr int kMaxFaceSize = 256;

// Values outside 0..1 are clamped before scaling, so the cast cannot wrap; 0.5 gives 127.5, which
// rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Decodes one UTF-8 character at `i` and moves past it; malformed bytes read as U+FFFD.
char32_t NextChar(std::string_view s, size_t& i) {
  // The caller must make sure that `i` is inside the text: this first byte is read unchecked. At
  // least one byte is consumed per call, which is what lets the loops over a text end.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The lead byte's payload shrinks as the sequence grows: 5 bits for one extra byte, 4 for two, 3
  // for three. E2 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC, the euro
  // sign, after the third.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A byte that does not continue the sequence is left unread, so the next call decodes it as a
    // character of its own; a truncated sequence costs one replacement mark and not the letter
    // after it.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Versions of what a target shows, unique across the renderers of the process.
uint64_t NewVersion() {
  // Counting starts at 1, which leaves 0 free for shownVersion to mean "nothing valid is shown".
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// The font size a text of `pixels` is drawn from: exact up to 24, then steps of 1/8, so that a
// label scaled by a tween reuses a few atlases instead of filling one per frame.
int FaceSize(float pixels) {
  int px = std::max(4, static_cast<int>(std::lround(pixels)));
  if (px <= 24) return px;
  // The steps run 24, 27, 30.4, 34.2 and so on, and the first one that reaches the size is rounded
  // up: 28 pixels use the face of size 31. FaceFor's factor then scales the glyphs down to the
  // size asked for.
  float step = 24;
  while (step < static_cast<float>(px) && step < kMaxFaceSize) step *= 1.125f;
  return std::min(kMaxFaceSize, static_cast<int>(std::ceil(step)));
}

}  // namespace

std::filesystem::path FindFont(const std::filesystem::path& preferred, std::string* error) {
  std::error_code ec;
  // The sources are tried in order: the caller's choice, the environment variable, the usual
  // directories. A font that was named but cannot be read ends the search with an error instead of
  // falling through, so a mistyped name does not silently show another font.
  if (!preferred.empty()) {
    std::string why = NotARegularFile(preferred);
    if (why.empty()) return preferred;
    if (error)
      *error = "cannot read the font file " + engine::QuotedPath(preferred.string()) + ": " + why + "; name a TTF file";
    return {};
  }
  if (const char* env = std::getenv("TAPFIELD_FONT"); env && *env) {
    std::string why = NotARegularFile(env);
    if (why.empty()) return env;
    if (error)
      *error = "TAPFIELD_FONT names " + engine::QuotedPath(env) + ", which cannot be read as a font: " + why +
               "; name a TTF file";
    return {};
  }
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts/truetype/dejavu",
                          "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu"})
    for (const char* name : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
      std::filesystem::path p = std::filesystem::path(dir) / name;
      // The overload with an error code reports an unreadable directory as "not there" instead of
      // throwing; the search just goes on.
      if (std::filesystem::is_regular_file(p, ec)) return p;
    }
  if (error)
    *error = "no DejaVu Sans font found; install Debian's fonts-dejavu-core (scripts/setup does) or name a TTF "
             "file with --font FILE or TAPFIELD_FONT";
  return {};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path fontFile, SDL_Surface* surface)
    : renderer_(renderer),
      fontFile_(std::move(fontFile)),
      surface_(surface),
      surfaceW_(surface ? surface->w : 0),
      surfaceH_(surface ? surface->h : 0) {
  if (!fontFile_.empty()) {
    // TTF_Init counts its calls, so ttfStarted_ records whether this object owes a TTF_Quit. When
    // it fails the font path is cleared, and FaceFor then returns null for every text without
    // trying to open anything.
    if (TTF_Init() == 0) {
      ttfStarted_ = true;
    } else {
      engine::Log::Warning(std::string("SdlRenderer: the font library did not start (") + TTF_GetError() +
                           "); text is not drawn");
      fontFile_.clear();
    }
  }
  // SDL's draw colour ignores alpha by default; without blending, a translucent rectangle from
  // DrawSprite would cover what is beneath it.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SetImageCache(true);
}

void SdlRenderer::SetSurface(SDL_Surface* surface) {
  // Only these two 32-bit layouts are accepted for direct drawing; any other surface counts as
  // none.
  if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
      surface->format->format != SDL_PIXELFORMAT_RGB888)
    surface = nullptr;
  // The size is compared with the remembered one and not only the pointer, because a new surface
  // can turn up at the old one's address after a resize. With nothing changed, the image cache and
  // the shown version are kept.
  if (surface == surface_ && (!surface || (surface->w == surfaceW_ && surface->h == surfaceH_))) return;
  surface_ = surface;
  surfaceW_ = surface ? surface->w : 0;
  surfaceH_ = surface ? surface->h : 0;
  // The cache's budget follows the surface's size, so the last wish is applied again to the new
  // surface.
  SetImageCache(cacheWanted_);
  Invalidate();
}

void SdlRenderer::SetImageCache(bool on) {
  // The wish is stored apart from useCache_, since the cache works only with a surface: a wish
  // made without one takes effect when SetSurface brings one.
  cacheWanted_ = on;
  useCache_ = on && surface_;
  cache_.Clear();
  // The budget is three times the surface's pixel count, 6,220,800 for 1920 x 1080, and 0 when the
  // cache is off. The product is made in size_t so that it is not limited to int.
  cache_.SetBudget(useCache_ ? 3 * static_cast<size_t>(surface_->w) * static_cast<size_t>(surface_->h) : 0);
}

SdlRenderer::~SdlRenderer() {
  // The SDL renderer must still exist here, as destroying it frees its textures too. Null entries
  // are files that failed to load.
  for (auto& [file, tex] : textures_)
    if (tex) SDL_DestroyTexture(tex);
  for (auto& [file, image] : images_)
    if (image) SDL_FreeSurface(image);
  for (auto& face : faces_) {
    for (SDL_Texture* page : face->pages) SDL_DestroyTexture(page);
    for (SDL_Surface* page : face->pageImages) SDL_FreeSurface(page);
    // Fonts have to be closed before TTF_Quit shuts the library down below.
    if (face->font) TTF_CloseFont(face->font);
  }
  if (ttfStarted_) TTF_Quit();
}

void SdlRenderer::BeginFrame(int width, int height, engine::Color clear) {
  // A size of at least 1 keeps the divisions for the scale defined.
  screenW_ = std::max(1, width);
  screenH_ = std::max(1, height);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  outputW_ = w;
  outputH_ = h;
  shown_ = NewVersion();
  // The smaller ratio fits the whole screen into the output and leaves bars on the other axis. A
  // 1080 x 1920 screen in a 1280 x 720 output gets min(1.185, 0.375) = 0.375, a viewport 405 wide
  // and an offset of floor(437.5) = 437.
  scale_ = std::min(static_cast<float>(w) / static_cast<float>(screenW_),
                    static_cast<float>(h) / static_cast<float>(screenH_));
  offsetX_ = std::floor((static_cast<float>(w) - static_cast<float>(screenW_) * scale_) / 2);
  offsetY_ = std::floor((static_cast<float>(h) - static_cast<float>(screenH_) * scale_) / 2);
  viewport_ = {static_cast<int>(offsetX_), static_cast<int>(offsetY_),
               static_cast<int>(std::lround(static_cast<float>(screenW_) * scale_)),
               static_cast<int>(std::lround(static_cast<float>(screenH_) * scale_))};
  clip_ = viewport_;
  if (surface_) {
    cache_.NextFrame();
    if (viewport_.w < surface_->w || viewport_.h < surface_->h)
      SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));  // the bars
    SDL_FillRect(surface_, &viewport_, SDL_MapRGB(surface_->format, Byte(clear.r), Byte(clear.g), Byte(clear.b)));
    SDL_RenderSetClipRect(renderer_, &viewport_);
    return;
  }
  // The clip of the previous frame is still set on the renderer and would cut the background fill,
  // so it is lifted first and set to the viewport afterwards.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
  SDL_RenderFillRect(renderer_, &viewport_);
  SDL_RenderSetClipRect(renderer_, &viewport_);
}

uint64_t SdlRenderer::shownVersion() const {
  // The output is measured again because it can change between frames. A size other than the one
  // BeginFrame saw yields 0, which matches no version handed out, so a caller comparing versions
  // sees that the frame no longer stands.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w == outputW_ && h == outputH_ ? shown_.load() : 0;
}

void SdlRenderer::Invalidate() { shown_ = NewVersion(); }

void SdlRenderer::EndFrame() {
  // Drawn already into a surface; presenting copies a window's surface to the screen.
  if (present_) SDL_RenderPresent(renderer_);
}

engine::Vec2 SdlRenderer::OutputToScreen(float x, float y) const {
  // The inverse of Map's scaling: the screen's y runs upwards and the output's downwards. With
  // scale 0.375, offsets 437 and 0 and a screen height of 1920, output point (437, 0) is screen
  // point (0, 1920), the top-left corner.
  return {(x - offsetX_) / scale_, static_cast<float>(screenH_) - (y - offsetY_) / scale_};
}

SDL_FRect SdlRenderer::Map(const engine::Rect& r) const {
  // The rectangle's upper edge, yMax, becomes the output's top. On a screen 1920 high at scale
  // 0.375, a rectangle with y 1820 and height 100 starts at the viewport's top and is 37.5 high.
  return {offsetX_ + r.x * scale_, offsetY_ + (static_cast<float>(screenH_) - r.yMax()) * scale_, r.width * scale_,
          r.height * scale_};
}

SDL_Texture* SdlRenderer::TextureFor(const engine::Sprite* sprite) {
  // The file is the key, so sprites cut from the same image share one texture.
  const std::string& key = sprite->file.native();
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  if (SDL_Surface* image = IMG_Load(key.c_str())) {
    tex = SDL_CreateTextureFromSurface(renderer_, image);
    SDL_FreeSurface(image);
  }
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  } else {
    engine::Log::Warning("SdlRenderer: cannot load the image of " + sprite->address + " (" + key + "): " +
                         SDL_GetError() + "; it is not drawn");
  }
  // A failed load is stored as null too; later draws find it and neither read the file nor warn
  // again.
  textures_.emplace(key, tex);
  return tex;
}

SDL_Surface* SdlRenderer::ImageFor(const engine::Sprite* sprite) {
  const std::string& key = sprite->file.native();
  if (auto it = images_.find(key); it != images_.end()) return it->second;
  SDL_Surface* argb = nullptr;
  if (SDL_Surface* image = IMG_Load(key.c_str())) {
    // The blitter path works on ARGB pixels with premultiplied alpha, so the converted copy is
    // premultiplied once here and then kept for the renderer's lifetime.
    argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    if (argb) Premultiply(*argb);
  }
  if (!argb)
    engine::Log::Warning("SdlRenderer: cannot load the image of " + sprite->address + " (" + key + "): " +
                         SDL_GetError() + "; it is not drawn");
  images_.emplace(key, argb);
  return argb;
}

namespace {
Tint TintOf(engine::Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
}  // namespace

void SdlRenderer::DrawSprite(const engine::Sprite* sprite, const engine::Rect& dest, const engine::Rect& uv,
                             engine::Color color, float degrees, bool flipX) {
  SDL_FRect d = Map(dest);
  if (surface_) {
    if (!sprite) {
      FillRect(*surface_, d.x, d.y, d.w, d.h, TintOf(color), clip_);
      return;
    }
    SDL_Surface* image = ImageFor(sprite);
    if (!image) return;
    // The uv rectangle is in fractions of the image, counted from its top-left: on an image 256
    // wide, x 0.25 and width 0.5 select 128 pixels from pixel 64 on.
    SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(image->w))),
                 static_cast<int>(std::lround(uv.y * static_cast<float>(image->h))),
                 static_cast<int>(std::lround(uv.width * static_cast<float>(image->w))),
                 static_cast<int>(std::lround(uv.height * static_cast<float>(image->h)))};
    BlitImage(*image, src, *surface_, d.x, d.y, d.w, d.h, -degrees, flipX, TintOf(color), clip_,
              useCache_ ? &cache_ : nullptr);
    return;
  }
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
  // The tint stays on the shared texture after the draw, so each draw sets its own.
  SDL_SetTextureColorMod(tex, Byte(color.r), Byte(color.g), Byte(color.b));
  SDL_SetTextureAlphaMod(tex, Byte(color.a));
  if (degrees == 0 && !flipX) {
    SDL_RenderCopyF(renderer_, tex, &src, &d);
  } else {
    // SDL turns clockwise for positive angles, hence the sign change. A null centre means the
    // middle of the destination.
    SDL_RenderCopyExF(renderer_, tex, &src, &d, -degrees, nullptr, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
}

void SdlRenderer::DrawTriangles(const engine::Sprite* texture, std::span<const engine::RenderVertex> vertices,
                                std::span<const int32_t> indices) {
  if (vertices.empty() || indices.size() < 3) return;
  // Neither SDL nor the blitter repeats a texture: coordinates past 0..1 are cut into pieces.
  if (texture && wrap_.Cut(vertices, indices)) {
    // The spans now point into wrap_'s own buffers, so they hold only until it cuts again.
    vertices = wrap_.vertices();
    indices = wrap_.indices();
    if (vertices.empty() || indices.size() < 3) return;
  }
  const float h = static_cast<float>(screenH_);
  if (surface_) {
    SDL_Surface* image = texture ? ImageFor(texture) : nullptr;
    // A texture that failed to load draws nothing; passing null on would paint the triangles in
    // plain vertex colours.
    if (texture && !image) return;
    corners_.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
      const engine::RenderVertex& v = vertices[i];
      corners_[i] = {offsetX_ + v.position.x * scale_, offsetY_ + (h - v.position.y) * scale_, v.uv.x, v.uv.y,
                     TintOf(v.color)};
    }
    BlitTriangles(image, corners_, indices, *surface_, clip_);
    return;
  }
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
    // The colours come with the vertices here, so a tint that DrawSprite left on the same texture
    // must be reset or it would be multiplied in.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  // SDL takes the indices as int, and the cast below depends on equal sizes.
  static_assert(sizeof(int) == sizeof(int32_t));
  SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()),
                     reinterpret_cast<const int*>(indices.data()), static_cast<int>(indices.size()));
}

void SdlRenderer::SetClip(const engine::Rect* clip) {
  if (!clip) {
    clip_ = viewport_;
    SDL_RenderSetClipRect(renderer_, &viewport_);
    return;
  }
  SDL_FRect f = Map(*clip);
  // The edges are rounded outwards so that partly covered pixels stay visible: x 10.4 and width
  // 5.2 give floor 10 and ceil 16, six pixels.
  SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
             static_cast<int>(std::ceil(f.x + f.w) - std::floor(f.x)),
             static_cast<int>(std::ceil(f.y + f.h) - std::floor(f.y))};
  SDL_Rect both;
  if (!SDL_IntersectRect(&r, &viewport_, &both)) both = {viewport_.x, viewport_.y, 0, 0};
  // SDL reads an empty clip rectangle as "no clipping"; a one-pixel rectangle off the output
  // stands for "nothing shows".
  if (both.w <= 0 || both.h <= 0) both = {-2, -2, 1, 1};
  // The blitter reads clip_ and SDL its own copy, so both must change together.
  clip_ = both;
  SDL_RenderSetClipRect(renderer_, &both);
}

SdlRenderer::Face* SdlRenderer::FaceFor(float pixelSize, float* k) {
  // On success `k` receives the factor from the face's size to the one asked for: 28 pixels use
  // face 31 with k about 0.9, while 20 uses face 20 with k 1. Without a font file it is left
  // unset.
  if (fontFile_.empty()) return nullptr;
  const int size = FaceSize(pixelSize);
  *k = pixelSize / static_cast<float>(size);
  for (auto& f : faces_)
    if (f->size == size) return f->font ? f.get() : nullptr;
  auto face = std::make_unique<Face>();
  face->size = size;
  face->font = TTF_OpenFont(fontFile_.c_str(), size);
  if (!face->font) {
    if (!warnedFont_)
      engine::Log::Warning("SdlRenderer: cannot open the font " + fontFile_.string() + ": " + TTF_GetError() +
                           "; text is not drawn");
    warnedFont_ = true;
  } else {
    face->lineSkip = TTF_FontLineSkip(face->font);
  }
  // A face whose font did not open is kept as well, so that size is not tried again at each text.
  // Faces are held by pointer, and the one returned stays valid when the list grows.
  faces_.push_back(std::move(face));
  return faces_.back()->font ? faces_.back().get() : nullptr;
}

bool SdlRenderer::Pack(Face& face, SDL_Surface* image, Glyph& g) {
  const int w = image->w, h = image->h;
  // Pages sized to the font: a label's few dozen glyphs fit one, and small sizes stay small.
  int pageSize = 256;
  while (pageSize < face.size * 8 && pageSize < kMaxPageSize) pageSize *= 2;
  // A page keeps one free pixel on each side of a glyph, so one larger than the page less two can
  // never fit; GlyphFor then marks it as having no image.
  if (w + 2 > pageSize || h + 2 > pageSize) return false;
  const size_t pages = surface_ ? face.pageImages.size() : face.pages.size();
  // Glyphs fill a page in rows from left to right. A full row moves the pen down by the tallest
  // glyph in it plus one pixel, a gap that keeps linear filtering from picking up a neighbour's
  // edge when glyphs are scaled.
  if (pages == 0 || face.penX + w + 1 > pageSize) {
    face.penX = 1;
    face.penY += face.rowHeight + 1;
    face.rowHeight = 0;
  }
  if (pages == 0 || face.penY + h + 1 > pageSize) {
    if (surface_) {
      SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, pageSize, pageSize, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!page) return false;
      SDL_FillRect(page, nullptr, 0);
      face.pageImages.push_back(page);
    } else {
      SDL_Texture* page =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pageSize, pageSize);
      if (!page) return false;
      // A new texture's contents are undefined, so it is filled with transparent pixels; the gaps
      // between glyphs would otherwise show garbage when filtered.
      std::vector<Uint32> clear(static_cast<size_t>(pageSize) * pageSize, 0);
      SDL_UpdateTexture(page, nullptr, clear.data(), pageSize * 4);
      SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(page, SDL_ScaleModeLinear);
      face.pages.push_back(page);
    }
    face.penX = face.penY = 1;
    face.rowHeight = 0;
  }
  SDL_Surface* argb = image->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? image
                          : SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return false;
  // New glyphs go only to the last page; room left on earlier ones is not used again.
  g.page = static_cast<int>(surface_ ? face.pageImages.size() : face.pages.size()) - 1;
  g.src = {face.penX, face.penY, w, h};
  if (surface_) {
    // The image belongs to the caller, who frees it, so it is premultiplied in a copy. The copy is
    // released below by the comparison with `image`.
    if (argb == image) {
      argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);  // a copy to premultiply
      if (!argb) return false;
    }
    Premultiply(*argb);
    SDL_Surface* page = face.pageImages.back();
    // Rows are copied one at a time because the two surfaces can differ in pitch.
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<uint8_t*>(page->pixels) + static_cast<ptrdiff_t>(g.src.y + y) * page->pitch + g.src.x * 4,
                  static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch,
                  static_cast<size_t>(w) * 4);
  } else {
    SDL_UpdateTexture(face.pages.back(), &g.src, argb->pixels, argb->pitch);
  }
  if (argb != image) SDL_FreeSurface(argb);
  face.penX += w + 1;
  face.rowHeight = std::max(face.rowHeight, h);
  return true;
}

const SdlRenderer::Glyph& SdlRenderer::GlyphFor(Face& face, char32_t c) {
  Glyph* slot;
  if (c < 128) {
    slot = &face.ascii[c];
  } else {
    slot = &face.other[c];  // allocates once per new character
  }
  if (slot->loaded) return *slot;
  // Marked before the work, so a glyph that cannot be rendered or packed is not tried again for
  // each text.
  slot->loaded = true;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphIsProvided32(face.font, c) && TTF_GlyphMetrics32(face.font, c, &minx, &maxx, &miny, &maxy, &advance) == 0) {
    slot->advance = advance;
    // A glyph that reaches left of the pen is drawn that much further left: minx -2 gives -2,
    // while a positive minx gives 0.
    slot->offsetX = std::min(0, minx);
    if (c != ' ' && c != '\t') {
      // Rendered in white so that one atlas serves every colour through tinting.
      if (SDL_Surface* image = TTF_RenderGlyph32_Blended(face.font, c, SDL_Color{255, 255, 255, 255})) {
        if (!Pack(face, image, *slot)) slot->page = -1;
        SDL_FreeSurface(image);
      }
    }
  } else if (c != 0xFFFD) {
    // Characters the font lacks show as the replacement mark, as text engines do.
    *slot = GlyphFor(face, 0xFFFD);
  }
  return *slot;
}

float SdlRenderer::Advance(Face& face, std::string_view text, size_t begin, size_t end, float k) {
  float w = 0;
  // NextChar moves `i`, so the loop has no step of its own. DrawText moves its pen by the same
  // scaled advances, so the width measured here is the width drawn.
  for (size_t i = begin; i < end;) w += static_cast<float>(GlyphFor(face, NextChar(text, i)).advance) * k;
  return w;
}

// The end of the line that starts at `begin` (exclusive) and where the next one starts: at a
// newline, or before the word that would cross `maxWidth`; a word wider than the whole line
// (a long URL, a line of digits) breaks before the character that would cross it, so that no
// text spills out of its box.
size_t SdlRenderer::LineEnd(Face& face, std::string_view text, size_t begin, float maxWidth, float k, size_t* next) {
  size_t i = begin, lastBreak = std::string_view::npos;
  float width = 0;
  while (i < text.size()) {
    size_t at = i;
    char32_t c = NextChar(text, i);
    if (c == '\n') {
      *next = i;
      return at;
    }
    if (c == ' ') lastBreak = at;
    width += static_cast<float>(GlyphFor(face, c).advance) * k;
    // Half a pixel of slack absorbs rounding, and a space never forces a break, so spaces may hang
    // over the edge. A maxWidth of 0 leaves newlines as the only breaks.
    if (maxWidth > 0 && width > maxWidth + 0.5f && c != ' ') {
      // With glyphs 10 wide and a limit of 35, "ab cd" reaches 40 at "c": the line ends at 2,
      // before the space, and the next one starts at 3. The spaces at the break belong to neither
      // line.
      if (lastBreak != std::string_view::npos) {
        size_t after = lastBreak;
        while (after < text.size() && text[after] == ' ') ++after;
        *next = after;
        return lastBreak;
      }
      // Without this condition a box narrower than one character would return the same position
      // for ever, and DrawText's loops would not end.
      if (at > begin) {  // a line holds one character at least
        *next = at;
        return at;
      }
    }
  }
  *next = text.size();
  return text.size();
}

void SdlRenderer::DrawText(std::string_view text, float pixelSize, const engine::Rect& box, engine::TextAnchor anchor,
                           engine::Color color, engine::TextFit fit) {
  if (text.empty()) return;
  // Layout happens in output pixels, so glyphs are drawn at the size they show.
  float k = 1;
  Face* face = FaceFor(pixelSize * scale_, &k);
  if (!face) return;
  const SDL_FRect out = Map(box);
  const bool wrap = fit == engine::TextFit::Wrap;
  const float maxWidth = wrap ? out.w : 0;
  if (fit == engine::TextFit::Shrink && out.w > 0) {
    // Widths scale with the size but hinting rounds them, so a size found by proportion is
    // checked and stepped down until the widest line fits.
    float size = pixelSize * scale_;
    // Each try scales by the overshoot but takes off at least half a pixel, so rounding cannot
    // stall it. At size 40 with a box 100 wide and a widest line of 120, the next size is
    // min(33.3, 39.5) = 33.3. It stops at size 1 or after eight tries.
    for (int attempt = 0; attempt < 8; ++attempt) {
      float widest = 0;
      for (size_t begin = 0, next = 0; begin < text.size(); begin = next)
        widest = std::max(widest, Advance(*face, text, begin, LineEnd(*face, text, begin, 0, k, &next), k));
      if (widest <= out.w + 0.5f || size <= 1) break;
      size = std::max(1.0f, std::min(size * out.w / widest, size - 0.5f));
      // `face` and `k` change together; all the layout below uses this last pair.
      face = FaceFor(size, &k);
      if (!face) return;
    }
  }
  // The lines are counted before drawing because the middle and lower anchors need the block's
  // height. A newline at the very end adds no empty line.
  int lines = 0;
  for (size_t begin = 0, next = 0; begin < text.size(); begin = next) {
    LineEnd(*face, text, begin, maxWidth, k, &next);
    ++lines;
  }
  const float lineSkip = static_cast<float>(face->lineSkip) * k;
  const float blockHeight = lineSkip * static_cast<float>(lines);
  const int a = static_cast<int>(anchor);
  const int row = a / 3, column = a % 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
  float y = row == 0 ? out.y : row == 1 ? out.y + (out.h - blockHeight) / 2 : out.y + out.h - blockHeight;
  const Uint8 r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), al = Byte(color.a);
  if (!surface_)
    for (SDL_Texture* page : face->pages) {
      SDL_SetTextureColorMod(page, r, g, b);
      SDL_SetTextureAlphaMod(page, al);
    }
  // Pages from this index on came after the tint loop above and still carry SDL's default white,
  // so the drawing loop tints them itself.
  const size_t pagesBefore = face->pages.size();
  for (size_t begin = 0, next = 0; begin < text.size(); begin = next, y += lineSkip) {
    size_t end = LineEnd(*face, text, begin, maxWidth, k, &next);
    float width = Advance(*face, text, begin, end, k);
    float x = column == 0 ? out.x : column == 1 ? out.x + (out.w - width) / 2 : out.x + out.w - width;
    // Unscaled glyphs are put on whole pixels so that they are copied without filtering blur;
    // scaled ones are filtered anyway and keep their fractions.
    if (k == 1) {
      x = std::round(x);
      y = std::round(y);
    }
    for (size_t i = begin; i < end;) {
      const Glyph& gl = GlyphFor(*face, NextChar(text, i));
      // Spaces and glyphs without an image only move the pen.
      if (gl.page >= 0) {
        SDL_FRect d{x + static_cast<float>(gl.offsetX) * k, y, static_cast<float>(gl.src.w) * k,
                    static_cast<float>(gl.src.h) * k};
        if (surface_) {
          BlitImage(*face->pageImages[static_cast<size_t>(gl.page)], gl.src, *surface_, d.x, d.y, d.w, d.h, 0, false,
                    {r, g, b, al}, clip_, useCache_ ? &cache_ : nullptr);
        } else {
          SDL_Texture* page = face->pages[static_cast<size_t>(gl.page)];
          if (static_cast<size_t>(gl.page) >= pagesBefore) {
            SDL_SetTextureColorMod(page, r, g, b);
            SDL_SetTextureAlphaMod(page, al);
          }
          SDL_RenderCopyF(renderer_, page, &gl.src, &d);
        }
      }
      x += static_cast<float>(gl.advance) * k;
    }
  }
}

}  // namespace platform
