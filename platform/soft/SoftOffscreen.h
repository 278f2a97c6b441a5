// Frames drawn in software into an image, without any display: the simulator's screenshots,
// the screenshot tests and the rendering benchmark use it. The drawing is the window's own
// (SoftRenderer), so what it shows is what a player sees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/SceneRenderer.h"
#include "platform/soft/Bitmap.h"
#include "platform/soft/SoftRenderer.h"

namespace engine {
class World;
}

namespace platform {

class SoftOffscreen {
 public:
  // An image of `width` x `height` pixels with text in `fontFile` (see FindFont). Null, with
  // the reason, for a size out of range.
  static std::unique_ptr<SoftOffscreen> Create(int width, int height, const std::filesystem::path& fontFile,
                                               std::string* error);
  SoftOffscreen(const SoftOffscreen&) = delete;
  SoftOffscreen& operator=(const SoftOffscreen&) = delete;

  // Draws the world's current frame into the image (the world's screen scaled to fit); a frame
  // the image already holds is left as it is. Returns whether it drew.
  bool Render(engine::World& world);
  // Writes the image as a PNG file; false with a reason on failure (no file is left behind).
  bool SavePng(const std::filesystem::path& file, std::string* error) const;

  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  // The pixel at (x, y), origin top-left, as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const;
  // Every pixel, 0xAARRGGBB (opaque), row after row.
  const Pixmap& pixels() const { return pixels_; }
  SoftRenderer& renderer() { return renderer_; }
  engine::SceneRenderer& scene() { return scene_; }

 private:
  SoftOffscreen(int width, int height, const std::filesystem::path& fontFile);
  Pixmap pixels_;
  SoftRenderer renderer_;
  engine::SceneRenderer scene_;
};

// Renders `world` once at `width` x `height` into a PNG file: the screenshot of `tapfield sim`.
bool SaveScreenshot(engine::World& world, const std::filesystem::path& file, int width, int height,
                    const std::filesystem::path& fontFile, std::string* error);

}  // namespace platform
