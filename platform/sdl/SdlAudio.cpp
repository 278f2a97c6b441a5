// The audio device, opened in the background, and its callback into the mixer.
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

std::unique_ptr<SdlAudio> SdlAudio::Open() {
  std::unique_ptr<SdlAudio> a(new SdlAudio());
  a->opener_ = std::thread([self = a.get()] { self->OpenDevice(); });
  return a;
}

void SdlAudio::OpenDevice() {
  QuietAlsa();
  std::string problem;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem = std::string("SDL audio did not start: ") + SDL_GetError();
  } else {
    SDL_AudioSpec want{};
    want.freq = 44100;  // the generated clips' rate: no resampling at pitch 1
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
      problem = std::string("no audio output device: ") + SDL_GetError();
    } else {
      std::lock_guard lock(mutex_);
      device_ = device;
      if (!closing_) SDL_PauseAudioDevice(device, 0);
    }
  }
  {
    std::lock_guard lock(mutex_);
    problem_ = std::move(problem);
    settled_ = true;
  }
  // SDL keeps thread-local state (its error text) for every thread that calls it; only its own
  // threads free theirs when they end.
  SDL_TLSCleanup();
}

SdlAudio::~SdlAudio() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    // Pausing takes the device's lock: once it returns the callback has finished and is not
    // called again (a paused device plays silence by itself).
    if (device_) SDL_PauseAudioDevice(device_, 1);
  }
  if (opener_.joinable()) opener_.join();
}

std::string SdlAudio::problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

std::string SdlAudio::TakeProblem() {
  if (!settled_ || reported_) return {};
  reported_ = true;
  return problem();
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
  auto* a = static_cast<SdlAudio*>(self);
  const int channels = a->spec_.channels;
  a->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / channels, channels,
                a->spec_.freq);
}

}  // namespace platform
