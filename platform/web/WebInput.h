// The page's events to the engine: touches and the mouse's left button as the finger, Escape and
// the browser's back as the phone's back key, the page's visibility as focus and pause (a hidden
// page runs no frames, as a phone's app in the background). Events are queued as the browser
// delivers them, between frames, and handed to the world at the start of the next one.
#pragma once

#include <emscripten/html5.h>

#include <functional>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {
class World;
}

namespace platform::web {

class WebCanvas;

class WebInput {
 public:
  // Listens on the page's canvas (`canvas`, a CSS selector) until destroyed.
  WebInput(const char* canvas, const WebCanvas& view);
  ~WebInput();
  WebInput(const WebInput&) = delete;
  WebInput& operator=(const WebInput&) = delete;

  struct Requests {
    bool back = false;
  };
  // Hands what arrived since the last frame to `world`; what the page asked for otherwise.
  Requests BeginFrame(engine::World& world);
  bool hidden() const { return hidden_; }
  // Runs as the page is hidden (true) or shown again, at once: a hidden page may get no frame
  // before it is closed.
  std::function<void(bool hidden)> onVisibility;
  // Whether the page has been touched or clicked yet (the browser lets sound start then).
  bool touched() const { return touched_; }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);

 private:
  // Sets the page's callbacks to this input, or takes them away.
  void Subscribe(bool on);
  enum class Kind { Down, Move, Up };
  struct Pointer {
    Kind kind;
    engine::Vec2 at;
  };
  const char* canvas_;
  const WebCanvas& view_;
  std::vector<Pointer> mouse_;
  std::vector<engine::Touch> touches_;
  bool touchesChanged_ = false;
  bool back_ = false;
  bool hidden_ = false;
  bool touched_ = false;
};

}  // namespace platform::web
