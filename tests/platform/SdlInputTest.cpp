// SDL's events as the engine sees a phone's, in a window on SDL's dummy video driver: the mouse
// and fingers as the pointer and touches at the right screen points, focus and minimising as
// the application's focus and pause, Escape as the back key, closing as the end.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

namespace {

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the hint when the video subsystem starts, so it has to be set first. The dummy
    // driver needs no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::SdlWindow::Options o;
    o.width = 540;
    o.height = 1200;  // taller than 9:16: bars above and below
    std::string error;
    window = platform::SdlWindow::Open(o, &error);
    ASSERT_TRUE(window) << error;
    window->FitScreen(world.application());
    window->Present(world);  // lays the screen into the output
  }
  void TearDown() override {
    // The window has to be closed while the video subsystem it belongs to is still running.
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Starts from empty requests each time, so what comes back was asked for by this one event and
  // not by an earlier one.
  platform::SdlInput::Requests Feed(SDL_Event e) {
    platform::SdlInput::Requests r;
    input.Handle(e, *window, world, r);
    return r;
  }
  SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, bars included, unlike the
  // mouse's pixels.
  SDL_Event Finger(Uint32 type, int id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }

  engine::CapturingLogSink log;
  engine::ScopedLogSink scoped{&log};
  engine::MemoryPreferenceStore prefs;
  engine::World world{engine::WorldConfig{&prefs}};
  std::unique_ptr<platform::SdlWindow> window;
  platform::SdlInput input;
};

TEST_F(SdlInputTest, TheMouseIsThePointerAtTheScreenPointUnderIt) {
  // 540x960 screen centred in 540x1200: 120 px bars above and below.
  EXPECT_EQ(world.application().screenWidth, 540);
  EXPECT_EQ(world.application().screenHeight, 960);
  // The point is 60 pixels below the upper bar, so 60 below the screen's top edge: 960 - 60 = 900
  // counted from the bottom.
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 120 + 60));
  EXPECT_TRUE(world.input().GetMouseButtonDown(0));
  EXPECT_NEAR(world.input().mousePosition.x, 100, 0.5);
  EXPECT_NEAR(world.input().mousePosition.y, 960 - 60, 0.5) << "y counts up from the bottom";
  // No frame has run since the press, so the press and the release fall into the same frame.
  Feed(Mouse(SDL_MOUSEBUTTONUP, 110, 120 + 70));
  EXPECT_TRUE(world.input().GetMouseButtonUp(0)) << "down and up before a frame make a tap";
  SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  right.button.button = SDL_BUTTON_RIGHT;
  // The frame ends the left button's press; without it GetMouseButtonDown(0) would still be true
  // from above and the check on the right button would fail.
  world.RunFrame(1.0 / 60);
  Feed(right);
  EXPECT_FALSE(world.input().GetMouseButtonDown(0)) << "only the left button is the finger";
}

TEST_F(SdlInputTest, FingersBecomeTouchesWithTheirPhases) {
  Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  // Every round keeps this order: events first, then BeginFrame, which turns the finger's state
  // into touches, then the checks, then the frame.
  input.BeginFrame(world);
  ASSERT_EQ(world.input().touchCount(), 1);
  EXPECT_EQ(world.input().GetTouch(0).phase, engine::TouchPhase::Began);
  EXPECT_NEAR(world.input().GetTouch(0).position.x, 270, 0.5);
  // Half of the window's 1200 is 600; less the 120 pixel bar that is 480 from the top, and 960 -
  // 480 is again 480 from the bottom.
  EXPECT_NEAR(world.input().GetTouch(0).position.y, 480, 0.5);
  world.RunFrame(1.0 / 60);
  input.BeginFrame(world);
  // No event came for the finger, so it counts as resting and not as gone.
  EXPECT_EQ(world.input().GetTouch(0).phase, engine::TouchPhase::Stationary);
  Feed(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
  input.BeginFrame(world);
  EXPECT_EQ(world.input().GetTouch(0).phase, engine::TouchPhase::Moved);
  // A quarter of the 540 pixel width.
  EXPECT_NEAR(world.input().GetTouch(0).position.x, 135, 0.5);
  world.RunFrame(1.0 / 60);
  // A lifted finger is still reported for one frame, as Ended; the BeginFrame after that frame
  // drops it.
  Feed(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  input.BeginFrame(world);
  EXPECT_EQ(world.input().GetTouch(0).phase, engine::TouchPhase::Ended);
  world.RunFrame(1.0 / 60);
  input.BeginFrame(world);
  EXPECT_EQ(world.input().touchCount(), 0);
}

TEST_F(SdlInputTest, FocusMinimisingEscapeAndClosingReachTheGame) {
  Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  // Losing focus alone does not pause; only minimising does.
  EXPECT_FALSE(world.application().isFocused);
  EXPECT_FALSE(world.application().isPaused);
  Feed(Window(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(world.application().isPaused);
  EXPECT_TRUE(input.paused());
  // Restoring ends the pause on its own, before the focus has come back.
  Feed(Window(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(world.application().isPaused);
  Feed(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(world.application().isFocused);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  EXPECT_TRUE(Feed(key).back);
  // The same event again, now marked as SDL marks the repeats of a key held down.
  key.key.repeat = 1;
  EXPECT_FALSE(Feed(key).back) << "a held key is one press";
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(Feed(quit).quit);
  // Closing the window asks for the same end as SDL's own quit event.
  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_CLOSE)).quit);
}

}  // namespace
