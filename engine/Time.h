// Game time and application settings, owned by the world.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  double time = 0;           // game seconds since the world started (scaled)
  double unscaledTime = 0;   // real seconds since the world started
  double fixedTime = 0;      // game time of the last fixed step
  float deltaTime = 0;       // duration of this frame in game seconds (fixedDeltaTime in FixedUpdate)
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  // The most game time one frame may cover (before scaling): a frame after a long stall, such
  // as the first one back from the background, moves the game on by at most this much.
  float maximumDeltaTime = 1.0f / 3.0f;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

enum class ScreenOrientation { AutoRotation, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct Application {
  int targetFrameRate = -1;  // -1: the platform default
  bool multiTouchEnabled = false;
  ScreenOrientation orientation = ScreenOrientation::AutoRotation;
  bool isPlaying = true;
  bool isFocused = true;
  bool isPaused = false;
  int screenWidth = 1080;
  int screenHeight = 1920;
};

}  // namespace engine
