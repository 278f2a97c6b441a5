// Sound in the browser: Web Audio pulls the engine's mixer (a ScriptProcessorNode asks for a
// block of samples on the page's thread, between frames). Browsers start audio suspended until
// the player touches the page, so the context is resumed on the first tap; until then, and for
// good without Web Audio, the mixer plays into nothing.
#pragma once

#include "engine/Mixer.h"

namespace platform::web {

class WebAudio {
 public:
  WebAudio();
  ~WebAudio();
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  engine::Mixer& mixer() { return mixer_; }
  // Silence while the page is hidden; the context is suspended too.
  void SetPaused(bool paused);
  // Fills the block the page asks for: `frames` interleaved stereo frames at `rate` Hz.
  float* Block(int frames, int rate);

 private:
  engine::Mixer mixer_;
  float block_[2 * 4096];
};

}  // namespace platform::web
