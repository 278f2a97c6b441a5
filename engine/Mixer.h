// The engine's own small mixer: an audio backend whose sources are mixed into a float buffer
// that a device (SDL2 audio on the desktop) asks for from its own thread. Per source: volume,
// pitch by resampling, loop, pause; one-shots overlap over whatever a source plays. The play
// state is the one every backend keeps (AudioSourceTable), but time is the device's: a clip has
// ended when the device has played it to its end.
#pragma once

#include <mutex>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/AudioSources.h"

namespace engine {

class Mixer : public AudioBackend {
 public:
  // `maxOneShots`: one-shots heard at once; a further one replaces the one nearest its end.
  explicit Mixer(int maxOneShots = 24);

  SourceId CreateSource() override;
  void DestroySource(SourceId id) override;
  void SetClip(SourceId id, const AudioClip* clip) override;
  void Play(SourceId id) override;
  void Stop(SourceId id) override;
  void Pause(SourceId id) override;
  void PlayOneShot(SourceId id, const AudioClip* clip, float volumeScale) override;
  void SetLoop(SourceId id, bool loop) override;
  void SetVolume(SourceId id, float volume) override;
  void SetPitch(SourceId id, float pitch) override;
  bool IsPlaying(SourceId id) const override;
  double PlayPosition(SourceId id) const override;
  // Time is the device's (see Mix); the world's frame clock moves nothing here.
  void Advance(double) override {}

  // Silence while paused, and nothing moves on (the application went to the background).
  void SetPaused(bool paused);
  // Any thread (the device's): writes `frames` frames of `channels` interleaved floats at
  // `rate` Hz into `out`, replacing what was there. Allocates nothing.
  void Mix(float* out, int frames, int channels, int rate);

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    double position = 0;  // clip frames
    float volume = 1;
  };
  struct OneShot {
    SourceId source;
    Voice voice;
  };
  // Adds one voice into `out`; false when a clip without loop reached its end.
  static bool MixVoice(Voice& v, float pitch, bool loop, float* out, int frames, int channels, int rate);
  static const AudioClip* Loaded(const AudioClip* clip);

  mutable std::mutex mutex_;  // the device's thread mixes while the game's changes sources
  AudioSourceTable sources_;   // positions in clip frames
  std::vector<OneShot> oneShots_;
  size_t maxOneShots_;
  bool paused_ = false;
};

}  // namespace engine
