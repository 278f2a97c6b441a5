// Software frames into an image, and PNG screenshots.
#include "platform/soft/SoftOffscreen.h"

#include "engine/World.h"
#include "platform/soft/Image.h"

namespace platform {

std::unique_ptr<SoftOffscreen> SoftOffscreen::Create(int width, int height, const std::filesystem::path& fontFile,
                                                     std::string* error) {
  // Checked before anything is constructed, so a rejected size allocates no image; 16384 itself
  // passes, 0 and 16385 do not.
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    if (error)
      *error = "an image size of " + std::to_string(width) + "x" + std::to_string(height) +
               " is out of range (1 to 16384 each way)";
    return nullptr;
  }
  // `std::make_unique` cannot reach the private constructor, hence the plain `new`, owned at once
  // by the returned pointer.
  return std::unique_ptr<SoftOffscreen>(new SoftOffscreen(width, height, fontFile));
}

SoftOffscreen::SoftOffscreen(int width, int height, const std::filesystem::path& fontFile)
    : pixels_(width, height, 0xFF000000u), renderer_(fontFile) {
  // Set once, here: later `Render` calls draw into the same image that `SavePng` and `Pixel` read.
  renderer_.SetTarget(pixels_.bitmap());
}

bool SoftOffscreen::Render(engine::World& world) { return scene_.Render(world, renderer_); }

bool SoftOffscreen::SavePng(const std::filesystem::path& file, std::string* error) const {
  return WritePng(pixels_.bitmap(), file, error);
}

uint32_t SoftOffscreen::Pixel(int x, int y) const {
  // Outside the image the answer is 0, which a caller cannot tell from a black pixel.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  // Drops the alpha byte: 0xFF102030 comes back as 0x102030.
  return pixels_.row(y)[x] & 0xFFFFFFu;
}

bool SaveScreenshot(engine::World& world, const std::filesystem::path& file, int width, int height,
                    const std::filesystem::path& fontFile, std::string* error) {
  auto target = SoftOffscreen::Create(width, height, fontFile, error);
  if (!target) return false;
  target->Render(world);
  return target->SavePng(file, error);
}

}  // namespace platform
