// SDL's events as the engine sees a phone's: the mouse and the first finger are the primary
// pointer, every finger is a touch, window focus and minimising are the application's focus and
// pause, Escape (and a phone's back key) is the back key, closing the window ends the game.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/Input.h"

namespace engine {
class World;
}

namespace platform {

class SdlWindow;

class SdlInput {
 public:
  struct Requests {
    bool quit = false;  // the window was closed
    bool back = false;  // the back key was pressed
  };

  // Feeds one event into `world` (pointer state for the coming frame, focus and pause at once)
  // and notes what the application must do about it.
  void Handle(const SDL_Event& e, const SdlWindow& window, engine::World& world, Requests& requests);
  // Hands the fingers seen so far to the world's input; call once before each frame.
  void BeginFrame(engine::World& world);

  bool focused() const { return focused_; }
  bool paused() const { return paused_; }

 private:
  void SetFocus(engine::World& world, bool focused);
  void SetPause(engine::World& world, bool paused);
  std::vector<engine::Touch> touches_;
  bool touchesChanged_ = false;
  bool focused_ = true, paused_ = false;
};

}  // namespace platform
