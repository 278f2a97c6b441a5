// An audio backend without a device: it keeps each source's clip, play position, loop flag,
// volume and pitch, so that "is playing" holds exactly while a clip would be heard.
#pragma once

#include <vector>

#include "engine/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  struct Source {
    bool alive = false;
    const AudioClip* clip = nullptr;
    bool playing = false;
    bool paused = false;
    bool loop = false;
    float volume = 1, pitch = 1;
    double position = 0;
    int oneShots = 0;  // one-shots started on this source
  };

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
  void Advance(double seconds) override;

  const Source* Get(SourceId id) const { return id < sources_.size() && sources_[id].alive ? &sources_[id] : nullptr; }

 private:
  Source* Find(SourceId id) { return id < sources_.size() && sources_[id].alive ? &sources_[id] : nullptr; }
  std::vector<Source> sources_;
  std::vector<SourceId> free_;
};

}  // namespace engine
