// Event translation from the page to the engine (see WebInput.h).
#include "platform/web/WebInput.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "engine/World.h"
#include "platform/web/WebCanvas.h"

namespace platform::web {
namespace {
// The browser's back button: the page keeps one history entry of its own above the first, and
// a press that goes back to the first is the back key (tapfield_shell.js counts them).
EM_JS(int, tapfield_take_back, (), {
  var n = Module.tapfieldBackPresses || 0;
  Module.tapfieldBackPresses = 0;
  return n;
});
}  // namespace

WebInput::WebInput(const char* canvas, const WebCanvas& view) : canvas_(canvas), view_(view) {
  mouse_.reserve(64);
  touches_.reserve(16);
  Subscribe(true);
  EmscriptenVisibilityChangeEvent v;
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = v.hidden;
}

WebInput::~WebInput() { Subscribe(false); }

// One list for both directions, so that every callback set is also taken away.
void WebInput::Subscribe(bool on) {
  void* self = on ? this : nullptr;
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_touchstart_callback(canvas_, self, 1, on ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(canvas_, self, 1, on ? OnTouch : nullptr);
  emscripten_set_touchend_callback(canvas_, self, 1, on ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(canvas_, self, 1, on ? OnTouch : nullptr);
  emscripten_set_mousedown_callback(canvas_, self, 1, on ? OnMouse : nullptr);
  emscripten_set_mousemove_callback(document, self, 1, on ? OnMouse : nullptr);
  emscripten_set_mouseup_callback(document, self, 1, on ? OnMouse : nullptr);
  emscripten_set_keydown_callback(document, self, 1, on ? OnKey : nullptr);
  emscripten_set_visibilitychange_callback(self, 1, on ? OnVisibility : nullptr);
}

EM_BOOL WebInput::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* in = static_cast<WebInput*>(self);
  in->touched_ = true;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& p = e->touches[i];
    if (!p.isChanged) continue;
    const int id = static_cast<int>(p.identifier);
    engine::Vec2 at = in->view_.PageToScreen(static_cast<float>(p.targetX), static_cast<float>(p.targetY));
    auto it = std::find_if(in->touches_.begin(), in->touches_.end(), [id](const engine::Touch& t) { return t.fingerId == id; });
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (it == in->touches_.end()) in->touches_.push_back({id, at, engine::TouchPhase::Began});
    } else if (it != in->touches_.end()) {
      it->position = at;
      // A finger that went down and up before a frame saw it still counts as a tap.
      if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
        it->phase = engine::TouchPhase::Ended;
      else if (it->phase != engine::TouchPhase::Began)
        it->phase = engine::TouchPhase::Moved;
    }
    // The first finger is the primary pointer, as on a phone.
    if (in->touches_.size() <= 1 || (it != in->touches_.end() && it == in->touches_.begin())) {
      Kind k = type == EMSCRIPTEN_EVENT_TOUCHSTART ? Kind::Down
               : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Kind::Move
                                                     : Kind::Up;
      if (in->mouse_.size() < in->mouse_.capacity()) in->mouse_.push_back({k, at});
    }
  }
  in->touchesChanged_ = true;
  return EM_TRUE;  // no mouse events made up from the touch, no scrolling or zooming
}

EM_BOOL WebInput::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* in = static_cast<WebInput*>(self);
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
  // Positions relative to the canvas, wherever on the page the pointer is.
  engine::Vec2 at = in->view_.PageToScreen(static_cast<float>(e->targetX), static_cast<float>(e->targetY));
  Kind k = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::Down : type == EMSCRIPTEN_EVENT_MOUSEUP ? Kind::Up : Kind::Move;
  if (k == Kind::Down) in->touched_ = true;
  if (k == Kind::Move && !in->mouse_.empty() && in->mouse_.back().kind == Kind::Move)
    in->mouse_.back().at = at;
  else if (in->mouse_.size() < in->mouse_.capacity())
    in->mouse_.push_back({k, at});
  return k == Kind::Down ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebInput::OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
  auto* in = static_cast<WebInput*>(self);
  if (!e->repeat && (std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "GoBack") == 0)) {
    in->back_ = true;
    return EM_TRUE;
  }
  return EM_FALSE;
}

EM_BOOL WebInput::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto* in = static_cast<WebInput*>(self);
  if (static_cast<bool>(e->hidden) == in->hidden_) return EM_FALSE;
  in->hidden_ = e->hidden;
  if (in->onVisibility) in->onVisibility(in->hidden_);
  return EM_FALSE;
}

WebInput::Requests WebInput::BeginFrame(engine::World& world) {
  Requests r;
  r.back = back_ || tapfield_take_back() > 0;
  back_ = false;
  engine::Input& in = world.input();
  for (const Pointer& p : mouse_) {
    switch (p.kind) {
      case Kind::Down: in.PointerDown(p.at); break;
      case Kind::Move: in.PointerMove(p.at); break;
      case Kind::Up: in.PointerUp(p.at); break;
    }
  }
  mouse_.clear();
  if (touchesChanged_ || !touches_.empty()) {
    in.SetTouches(touches_);
    std::erase_if(touches_, [](const engine::Touch& t) { return t.phase == engine::TouchPhase::Ended; });
    for (engine::Touch& t : touches_) t.phase = engine::TouchPhase::Stationary;
    touchesChanged_ = false;
  }
  return r;
}

}  // namespace platform::web
