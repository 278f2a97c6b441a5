// The game's desktop window: portrait, resizable, the world's 9:16 screen letterboxed inside
// it, drawn in software by the game's own renderer (platform/soft, the same frames as
// screenshots and the browser) into the window's pixels, or by SDL2's renderer when
// SDL_RENDER_DRIVER names one (hardware with vsync when there is one).
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/SceneRenderer.h"
#include "engine/Time.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/soft/SoftRenderer.h"

namespace engine {
class World;
}

namespace platform {

class SdlWindow {
 public:
  struct Options {
    int width = 540, height = 960;  // window size in window units
    bool fullscreen = false;
    std::filesystem::path font;  // the TTF file labels are drawn with (see FindFont)
  };
  // SDL's video must have been started. Null with the reason when no window can be made.
  static std::unique_ptr<SdlWindow> Open(const Options& options, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Sets the application's screen to the 9:16 rectangle that fits the window now, in output
  // pixels, so the canvas and the camera lay out at the size the player sees. A minimised
  // window keeps the last size.
  void FitScreen(engine::Application& app);
  // Draws the world's frame and presents it (waits for the display's refresh with vsync). A
  // frame that would show exactly what the window shows is neither drawn nor presented: the
  // window keeps showing it (and the caller's clock paces the loop). Exposing, resizing or
  // resetting the window has the next frame drawn. Returns whether it drew.
  bool Present(engine::World& world);
  // A point in window units (mouse events) to the world's screen pixels (origin bottom-left).
  engine::Vec2 WindowToScreen(float x, float y) const;
  // A point in 0..1 of the window (touch events) to the world's screen pixels.
  engine::Vec2 NormalizedToScreen(float x, float y) const;

  bool vsync() const { return vsync_; }
  bool software() const { return software_; }
  const std::string& driver() const { return driver_; }  // the SDL render driver's name
  Uint32 id() const { return SDL_GetWindowID(window_); }
  SDL_Window* sdl() const { return window_; }
  // The software renderer, or SDL's.
  engine::Renderer& renderer() { return soft_ ? static_cast<engine::Renderer&>(*soft_) : *gpu_; }
  engine::SceneRenderer& scene() { return scene_; }

 private:
  SdlWindow() = default;
  // Runs as SDL queues an event, on the thread that queues it.
  static int Watch(void* self, SDL_Event* e);
  // The window's size in pixels (which may differ from window units on a high-density display).
  void OutputSize(int* w, int* h) const;
  engine::Vec2 OutputToScreen(float x, float y) const;
  void Invalidate();
  // Points the software renderer at the window's pixels as they are now; false when there are
  // none to draw into.
  bool Retarget();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;        // with SDL's renderer only
  std::unique_ptr<SdlRenderer> gpu_;
  std::unique_ptr<SoftRenderer> soft_;
  // When the window's pixels are not 32-bit RGB, frames are drawn here and converted.
  Pixmap frame_;
  engine::SceneRenderer scene_;
  bool vsync_ = false, software_ = false;
  std::string driver_;
  int screenW_ = 0, screenH_ = 0;  // the world's screen, output pixels
};

}  // namespace platform
