// The Web Audio side lives in the page (tapfield_shell.js: tapfieldAudio); this is the mixer end.
#include "platform/web/WebAudio.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>

namespace platform::web {
namespace {

WebAudio* current = nullptr;

EM_JS(void, tapfield_audio_start, (), { if (Module.tapfieldAudioStart) Module.tapfieldAudioStart(); });
EM_JS(void, tapfield_audio_pause, (int paused), { if (Module.tapfieldAudioPause) Module.tapfieldAudioPause(!!paused); });

}  // namespace

// The page's audio callback: a pointer to `frames` stereo frames, or 0 when nothing plays.
extern "C" EMSCRIPTEN_KEEPALIVE float* tapfield_audio_block(int frames, int rate) {
  return current ? current->Block(frames, rate) : nullptr;
}

WebAudio::WebAudio() {
  current = this;
  tapfield_audio_start();
}

WebAudio::~WebAudio() {
  if (current == this) current = nullptr;
}

void WebAudio::SetPaused(bool paused) {
  mixer_.SetPaused(paused);
  tapfield_audio_pause(paused ? 1 : 0);
}

float* WebAudio::Block(int frames, int rate) {
  frames = std::clamp(frames, 0, 4096);
  mixer_.Mix(block_, frames, 2, rate);
  return block_;
}

}  // namespace platform::web
