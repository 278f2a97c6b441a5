// The page's canvas as the game's screen: a portrait 9:16 box as large as the page allows,
// letterboxed and centred, whose pixels the software renderer draws (the desktop's renderer,
// so both draw the same frames) and which are handed to the canvas with putImageData. The
// backing store follows the device's pixel ratio up to a limit that keeps a frame within the
// phone's budget (see Options::maxPixelRatio).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/SceneRenderer.h"
#include "engine/Time.h"

namespace engine {
class World;
}

namespace platform {
class SoftRenderer;
}

namespace platform::web {

class WebCanvas {
 public:
  struct Options {
    const char* selector = "#canvas";
    std::filesystem::path font;  // the TTF file labels are drawn with
    // Device pixels per CSS pixel at most: the box's pixels grow with the square of it, and the
    // renderer draws every pixel in software.
    double maxPixelRatio = 1.0;
  };
  explicit WebCanvas(const Options& options);
  ~WebCanvas();
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  // Sizes the box to the page now and gives the world's screen its pixels.
  void FitScreen(engine::Application& app);
  // Draws the world's frame and puts it on the canvas, unless the canvas shows it already.
  // Returns whether it drew.
  bool Present(engine::World& world);
  // A point in CSS pixels from the canvas's top-left corner to the world's screen pixels
  // (origin bottom-left).
  engine::Vec2 PageToScreen(float x, float y) const;
  // The other way: screen pixels to CSS pixels from the canvas's top-left corner.
  engine::Vec2 ScreenToPage(engine::Vec2 p) const;

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  Options options_;
  std::unique_ptr<SoftRenderer> renderer_;
  engine::SceneRenderer scene_;
  std::vector<uint32_t> argb_, rgba_;
  int width_ = 0, height_ = 0;
  double cssW_ = 1, cssH_ = 1;
};

}  // namespace platform::web
