// The desktop's sound: an SDL2 audio device that the engine's mixer feeds from the device's
// own thread. The device is opened on a thread of its own, so that neither the first frame
// waits for it (SDL's audio start can take a while, and on a machine without sound its
// hot-plug thread holds up a shutdown by up to 100 ms) nor does the exit.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Mixer.h"

namespace platform {

class SdlAudio {
 public:
  // Starts SDL's audio and opens the default output device in the background. Until the device
  // is open, and for good when there is none, the mixer plays into nothing (the game plays
  // silently); problem() then says why.
  static std::unique_ptr<SdlAudio> Open();
  // Pauses the device, so that its thread never calls the mixer again, and leaves the device
  // and SDL's audio threads to the process's exit instead of waiting for them; waits only for
  // an opening still under way. The caller then quits SDL's other subsystems, not all of SDL.
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // The backend the world's audio sources play through; lives as long as this object.
  engine::Mixer& mixer() { return mixer_; }
  // Silence while the application is in the background.
  void SetPaused(bool paused) { mixer_.SetPaused(paused); }
  // Once settled without a device, why; empty before and with a device.
  std::string problem() const;
  // The problem, the first time it is asked for after the opening failed; empty otherwise.
  std::string TakeProblem();
  int rate() const { return settled_ ? spec_.freq : 0; }

 private:
  SdlAudio() = default;
  void OpenDevice();
  static void Callback(void* self, Uint8* stream, int bytes);
  engine::Mixer mixer_;
  std::atomic<SDL_AudioDeviceID> device_{0};
  SDL_AudioSpec spec_{};
  std::atomic<bool> settled_{false}, closing_{false};
  bool reported_ = false;
  mutable std::mutex mutex_;  // guards problem_ and the pause state against the opening
  std::string problem_;
  std::thread opener_;
};

}  // namespace platform
