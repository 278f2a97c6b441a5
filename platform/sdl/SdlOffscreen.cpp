// Software frames into an image, and PNG screenshots.
#include "platform/sdl/SdlOffscreen.h"

#include <SDL_image.h>

#include "engine/World.h"

namespace platform {

std::unique_ptr<SdlOffscreen> SdlOffscreen::Create(int width, int height, const std::filesystem::path& fontFile,
                                                   std::string* error) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    if (error) *error = "an image size of " + std::to_string(width) + "x" + std::to_string(height) +
                        " is out of range (1 to 16384 each way)";
    return nullptr;
  }
  std::unique_ptr<SdlOffscreen> o(new SdlOffscreen());
  o->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (o->surface_) o->sdl_ = SDL_CreateSoftwareRenderer(o->surface_);
  if (!o->sdl_) {
    if (error) *error = std::string("SDL cannot make an image to draw on: ") + SDL_GetError();
    return nullptr;
  }
  o->renderer_ = std::make_unique<SdlRenderer>(o->sdl_, fontFile, o->surface_);
  o->renderer_->SetPresent(false);
  return o;
}

SdlOffscreen::~SdlOffscreen() {
  renderer_.reset();  // its textures belong to the SDL renderer
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

void SdlOffscreen::Render(engine::World& world) {
  scene_.Render(world, *renderer_);
  // The software renderer queues its commands; reading needs them drawn.
  SDL_RenderFlush(sdl_);
}

bool SdlOffscreen::SavePng(const std::filesystem::path& file, std::string* error) {
  if (IMG_SavePNG(surface_, file.c_str()) != 0) {
    if (error) *error = "cannot write the image " + file.string() + ": " + IMG_GetError();
    return false;
  }
  return true;
}

uint32_t SdlOffscreen::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
}

bool SaveScreenshot(engine::World& world, const std::filesystem::path& file, int width, int height,
                    const std::filesystem::path& fontFile, std::string* error) {
  auto target = SdlOffscreen::Create(width, height, fontFile, error);
  if (!target) return false;
  target->Render(world);
  return target->SavePng(file, error);
}

}  // namespace platform
