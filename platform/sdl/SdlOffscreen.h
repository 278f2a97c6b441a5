// Frames drawn in software into an image, without any display: the simulator's screenshots,
// the screenshot tests and the rendering benchmark use it. The drawing is the window's own
// (SdlRenderer over a software SDL renderer), so what it shows is what a player sees.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/SceneRenderer.h"
#include "platform/sdl/SdlRenderer.h"

namespace engine {
class World;
}

namespace platform {

class SdlOffscreen {
 public:
  // An image of `width` x `height` pixels with text in `fontFile` (see FindFont). Null, with
  // the reason, when SDL cannot make the image.
  static std::unique_ptr<SdlOffscreen> Create(int width, int height, const std::filesystem::path& fontFile,
                                              std::string* error);
  ~SdlOffscreen();
  SdlOffscreen(const SdlOffscreen&) = delete;
  SdlOffscreen& operator=(const SdlOffscreen&) = delete;

  // Draws the world's current frame into the image (the world's screen scaled to fit); a frame
  // the image already holds is left as it is. Returns whether it drew.
  bool Render(engine::World& world);
  // Finishes drawing done straight through renderer(), so the pixels can be read.
  void Flush() { SDL_RenderFlush(sdl_); }
  // Writes the image as a PNG file; false with a reason on failure.
  bool SavePng(const std::filesystem::path& file, std::string* error);

  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  // The pixel at (x, y), origin top-left, as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const;
  SDL_Surface* surface() const { return surface_; }
  SdlRenderer& renderer() { return *renderer_; }
  engine::SceneRenderer& scene() { return scene_; }

 private:
  SdlOffscreen() = default;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  engine::SceneRenderer scene_;
};

// Renders `world` once at `width` x `height` into a PNG file: the screenshot of `tapfield sim`.
bool SaveScreenshot(engine::World& world, const std::filesystem::path& file, int width, int height,
                    const std::filesystem::path& fontFile, std::string* error);

}  // namespace platform
