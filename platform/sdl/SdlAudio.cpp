// The audio device and its callback into the mixer.
#include "platform/sdl/SdlAudio.h"

namespace platform {

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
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
