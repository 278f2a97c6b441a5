// Window creation, letterboxing and presenting.
#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace platform {

std::unique_ptr<SdlWindow> SdlWindow::Open(const Options& options, std::string* error) {
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow("Tapfield", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 90, 160);
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (!asked || !*asked || SDL_strcasecmp(asked, "software") == 0) {
    // The game's own software renderer, straight into the window's pixels: near its floor, the
    // same frames as screenshots, and no graphics driver to start (a GL context alone takes
    // 150-250 ms to make on a machine that renders GL in software). SDL must not put the
    // window's pixels in a GL texture of its own for that.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(w->window_)) {
      w->soft_ = std::make_unique<SoftRenderer>(options.font);
      w->software_ = true;
      w->driver_ = "software";
    }
  }
  if (!w->soft_) {
    w->sdl_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w->sdl_) w->sdl_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->sdl_) {
      if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
      SDL_DestroyWindow(w->window_);
      w->window_ = nullptr;
      return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->sdl_, &info);
    w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    w->driver_ = info.name ? info.name : "";
    w->gpu_ = std::make_unique<SdlRenderer>(w->sdl_, options.font);
  }
  SDL_AddEventWatch(&SdlWindow::Watch, w.get());
  return w;
}

int SdlWindow::Watch(void* self, SDL_Event* e) {
  auto* w = static_cast<SdlWindow*>(self);
  // Any change to the window (shown, exposed, resized, restored, moved to another display) may
  // have lost what it shows; focus and pointer crossings cost one frame, which is harmless.
  const bool lost = (e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(w->window_)) ||
                    e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET;
  if (lost) w->Invalidate();
  return 1;
}

void SdlWindow::Invalidate() {
  if (soft_) soft_->Invalidate();
  if (gpu_) gpu_->Invalidate();
}

SdlWindow::~SdlWindow() {
  if (soft_ || gpu_) SDL_DelEventWatch(&SdlWindow::Watch, this);
  soft_.reset();
  gpu_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::OutputSize(int* w, int* h) const {
  if (sdl_) {
    SDL_GetRendererOutputSize(sdl_, w, h);
  } else {
    SDL_GetWindowSizeInPixels(window_, w, h);
  }
}

engine::Vec2 SdlWindow::OutputToScreen(float x, float y) const {
  return soft_ ? soft_->OutputToScreen(x, y) : gpu_->OutputToScreen(x, y);
}

void SdlWindow::FitScreen(engine::Application& app) {
  int w = 0, h = 0;
  OutputSize(&w, &h);
  if (w <= 0 || h <= 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
  // The largest 9:16 rectangle inside the output.
  int sw = w, sh = static_cast<int>(std::lround(static_cast<double>(w) * 16 / 9));
  if (sh > h) {
    sh = h;
    sw = static_cast<int>(std::lround(static_cast<double>(h) * 9 / 16));
  }
  screenW_ = std::max(1, sw);
  screenH_ = std::max(1, sh);
  app.screenWidth = screenW_;
  app.screenHeight = screenH_;
}

bool SdlWindow::Retarget() {
  // A resized window has new pixels.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->w <= 0 || surface->h <= 0) return false;
  const Uint32 format = surface->format->format;
  if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) && surface->pitch % 4 == 0 &&
      !SDL_MUSTLOCK(surface)) {
    frame_.Reset(0, 0);
    soft_->SetTarget({static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4});
  } else {
    if (frame_.width() != surface->w || frame_.height() != surface->h) frame_.Reset(surface->w, surface->h);
    soft_->SetTarget(frame_.bitmap());
  }
  return true;
}

bool SdlWindow::Present(engine::World& world) {
  if (!soft_) return scene_.Render(world, *gpu_);
  if (!Retarget() || !scene_.Render(world, *soft_)) return false;
  if (!frame_.empty()) {
    // Pixels of another format: converted on the way (a rare display; the common ones take the
    // frame as it is drawn).
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (SDL_LockSurface(surface) == 0) {
      SDL_ConvertPixels(frame_.width(), frame_.height(), SDL_PIXELFORMAT_ARGB8888, frame_.data(), frame_.width() * 4,
                        surface->format->format, surface->pixels, surface->pitch);
      SDL_UnlockSurface(surface);
    }
  }
  SDL_UpdateWindowSurface(window_);
  return true;
}

engine::Vec2 SdlWindow::WindowToScreen(float x, float y) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  OutputSize(&ow, &oh);
  const float sx = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1;
  const float sy = wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1;
  return OutputToScreen(x * sx, y * sy);
}

engine::Vec2 SdlWindow::NormalizedToScreen(float x, float y) const {
  int ow = 0, oh = 0;
  OutputSize(&ow, &oh);
  return OutputToScreen(x * static_cast<float>(ow), y * static_cast<float>(oh));
}

}  // namespace platform
