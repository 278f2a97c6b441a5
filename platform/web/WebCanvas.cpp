// Sizing the canvas, drawing into its buffer and putting it on the page (see WebCanvas.h).
#include "platform/web/WebCanvas.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>
#include <cmath>

#include "engine/World.h"
#include "platform/soft/Bitmap.h"
#include "platform/soft/SoftRenderer.h"

namespace platform::web {
namespace {

// The page's size in CSS pixels and the device's pixel ratio.
EM_JS(void, tapfield_page_size, (double* out), {
  HEAPF64[out >> 3] = window.innerWidth;
  HEAPF64[(out >> 3) + 1] = window.innerHeight;
  HEAPF64[(out >> 3) + 2] = window.devicePixelRatio || 1;
});

// Places the canvas: `cssW` x `cssH` CSS pixels centred on the page, `w` x `h` pixels behind.
EM_JS(void, tapfield_place_canvas, (const char* selector, double cssW, double cssH, int w, int h), {
  var c = document.querySelector(UTF8ToString(selector));
  if (!c) return;
  if (c.width !== w) c.width = w;
  if (c.height !== h) c.height = h;
  c.style.width = cssW + "px";
  c.style.height = cssH + "px";
  c.style.left = Math.round((window.innerWidth - cssW) / 2) + "px";
  c.style.top = Math.round((window.innerHeight - cssH) / 2) + "px";
});

// Puts `w` x `h` RGBA pixels on the canvas.
EM_JS(void, tapfield_put_pixels, (const char* selector, const uint8_t* rgba, int w, int h), {
  var m = Module.tapfieldCanvas;
  if (!m || m.w !== w || m.h !== h || m.ptr !== rgba || m.buffer !== HEAPU8.buffer) {
    var c = document.querySelector(UTF8ToString(selector));
    var ctx = c.getContext("2d", {alpha: false});
    m = Module.tapfieldCanvas = {
      w: w, h: h, ptr: rgba, buffer: HEAPU8.buffer, ctx: ctx,
      image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h)
    };
  }
  m.ctx.putImageData(m.image, 0, 0);
  if (Module.tapfieldFirstFrame) Module.tapfieldFirstFrame();
});

}  // namespace

WebCanvas::WebCanvas(const Options& options) : options_(options), renderer_(std::make_unique<SoftRenderer>(options.font)) {}

WebCanvas::~WebCanvas() = default;

void WebCanvas::FitScreen(engine::Application& app) {
  double page[3] = {0, 0, 1};
  tapfield_page_size(page);
  if (page[0] <= 0 || page[1] <= 0) return;
  // The largest 9:16 box inside the page.
  double cssW = page[0], cssH = page[0] * 16 / 9;
  if (cssH > page[1]) {
    cssH = page[1];
    cssW = page[1] * 9 / 16;
  }
  const double ratio = std::clamp(page[2], 1.0, options_.maxPixelRatio);
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  if (w != width_ || h != height_ || cssW != cssW_ || cssH != cssH_) {
    width_ = w;
    height_ = h;
    cssW_ = cssW;
    cssH_ = cssH;
    argb_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xff000000u);
    rgba_.assign(argb_.size(), 0xff000000u);
    renderer_->SetTarget(Bitmap{argb_.data(), w, h, w});
    tapfield_place_canvas(options_.selector, cssW, cssH, w, h);
  }
  app.screenWidth = width_;
  app.screenHeight = height_;
}

bool WebCanvas::Present(engine::World& world) {
  if (argb_.empty()) return false;
  if (!scene_.Render(world, *renderer_)) return false;
  // 0xAARRGGBB words to the canvas's R, G, B, A bytes.
  const size_t n = argb_.size();
  const uint32_t* src = argb_.data();
  uint32_t* dst = rgba_.data();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = src[i];
    dst[i] = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
  }
  tapfield_put_pixels(options_.selector, reinterpret_cast<const uint8_t*>(rgba_.data()), width_, height_);
  return true;
}

engine::Vec2 WebCanvas::PageToScreen(float x, float y) const {
  return {static_cast<float>(x / cssW_ * width_), static_cast<float>((1 - y / cssH_) * height_)};
}

engine::Vec2 WebCanvas::ScreenToPage(engine::Vec2 p) const {
  return {static_cast<float>(p.x / width_ * cssW_), static_cast<float>((1 - p.y / height_) * cssH_)};
}

}  // namespace platform::web
