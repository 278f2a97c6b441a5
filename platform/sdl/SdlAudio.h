// The desktop's sound: an SDL2 audio device that the engine's mixer feeds from the device's
// own thread.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/Mixer.h"

namespace platform {

class SdlAudio {
 public:
  // Starts SDL's audio and opens the default output device. Null with the reason when there is
  // none (the game then plays silently).
  static std::unique_ptr<SdlAudio> Open(std::string* error);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // The backend the world's audio sources play through; lives as long as this object.
  engine::Mixer& mixer() { return mixer_; }
  // Silence while the application is in the background.
  void SetPaused(bool paused) { mixer_.SetPaused(paused); }
  int rate() const { return spec_.freq; }

 private:
  SdlAudio() = default;
  static void Callback(void* self, Uint8* stream, int bytes);
  engine::Mixer mixer_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  bool started_ = false;
};

}  // namespace platform
