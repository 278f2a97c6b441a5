// An audio backend without a device: it keeps each source's clip, play position, loop flag,
// volume and pitch, so that "is playing" holds exactly while a clip would be heard.
#pragma once

#include "engine/AudioBackend.h"
#include "engine/AudioSources.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  using Source = AudioSourceState;  // position in seconds

  SourceId CreateSource() override { return sources_.Create(); }
  void DestroySource(SourceId id) override { sources_.Destroy(id); }
  void SetClip(SourceId id, const AudioClip* clip) override { sources_.SetClip(id, clip); }
  void Play(SourceId id) override { sources_.Play(id); }
  void Stop(SourceId id) override { sources_.Stop(id); }
  void Pause(SourceId id) override { sources_.Pause(id); }
  void PlayOneShot(SourceId id, const AudioClip* clip, float) override { sources_.OneShot(id, clip); }
  void SetLoop(SourceId id, bool loop) override { sources_.SetLoop(id, loop); }
  void SetVolume(SourceId id, float volume) override { sources_.SetVolume(id, volume); }
  void SetPitch(SourceId id, float pitch) override { sources_.SetPitch(id, pitch); }
  bool IsPlaying(SourceId id) const override { return sources_.IsPlaying(id); }
  double PlayPosition(SourceId id) const override;
  // Moves every playing clip on by `seconds` times its pitch; a clip that reaches its end wraps
  // when it loops and stops otherwise.
  void Advance(double seconds) override;

  const Source* Get(SourceId id) const { return sources_.Get(id); }

 private:
  AudioSourceTable sources_;
};

}  // namespace engine
