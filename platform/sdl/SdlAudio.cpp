// The audio device and its callback into the mixer.
#include "platform/sdl/SdlAudio.h"

#include <dlfcn.h>

namespace platform {
namespace {

// ALSA's own error printer: lines of its configuration search on standard error before SDL
// reports the failure that the game then warns about once.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Quietens ALSA's error printer when the library is there; SDL loads the same copy of it. The
// library stays loaded: SDL's audio uses it from here on.
void QuietAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&IgnoreAlsaError);
    return set != nullptr;
  }();
  (void)done;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("SDL audio did not start: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudio> a(new SdlAudio());
  a->started_ = true;
  SDL_AudioSpec want{};
  want.freq = 44100;  // the generated clips' rate: no resampling at pitch 1
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = a.get();
  a->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &a->spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (a->device_ == 0) {
    if (error) *error = std::string("no audio output device: ") + SDL_GetError();
    return nullptr;
  }
  SDL_PauseAudioDevice(a->device_, 0);
  return a;
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  auto* a = static_cast<SdlAudio*>(self);
  const int channels = a->spec_.channels;
  a->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / channels, channels,
                a->spec_.freq);
}

}  // namespace platform
