// Event translation from SDL to the engine.
#include "platform/sdl/SdlInput.h"

#include <algorithm>

#include "engine/World.h"
#include "platform/sdl/SdlWindow.h"

namespace platform {

void SdlInput::SetFocus(engine::World& world, bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  world.SetApplicationFocus(focused);
}

void SdlInput::SetPause(engine::World& world, bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  world.SetApplicationPause(paused);
}

void SdlInput::Handle(const SDL_Event& e, const SdlWindow& window, engine::World& world, Requests& requests) {
  engine::Input& in = world.input();
  switch (e.type) {
    case SDL_QUIT:
      requests.quit = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Fingers arrive as mouse events too (SDL makes them), so the first finger is the
      // primary pointer exactly as on a phone.
      if (e.button.button == SDL_BUTTON_LEFT) in.PointerDown(window.WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) in.PointerUp(window.WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      in.PointerMove(window.WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int id = static_cast<int>(e.tfinger.fingerId);
      auto it = std::find_if(touches_.begin(), touches_.end(), [id](const engine::Touch& t) { return t.fingerId == id; });
      engine::Vec2 p = window.NormalizedToScreen(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN) {
        if (it == touches_.end()) touches_.push_back({id, p, engine::TouchPhase::Began});
      } else if (it != touches_.end()) {
        it->position = p;
        // A finger that went down and up before a frame saw it still counts as a tap.
        if (e.type == SDL_FINGERUP) it->phase = engine::TouchPhase::Ended;
        else if (it->phase != engine::TouchPhase::Began) it->phase = engine::TouchPhase::Moved;
      }
      touchesChanged_ = true;
      break;
    }
    case SDL_KEYDOWN:
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) requests.back = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetPause(world, false);
          SetFocus(world, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          SetFocus(world, false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          SetFocus(world, false);
          SetPause(world, true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          SetPause(world, false);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          requests.quit = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void SdlInput::BeginFrame(engine::World& world) {
  if (!touchesChanged_ && touches_.empty()) return;
  world.input().SetTouches(touches_);
  // What the frame will see as ended is gone after it; the rest stand still until they move.
  std::erase_if(touches_, [](const engine::Touch& t) { return t.phase == engine::TouchPhase::Ended; });
  for (engine::Touch& t : touches_) t.phase = engine::TouchPhase::Stationary;
  touchesChanged_ = false;
}

}  // namespace platform
