// Where audio sources play: SDL2 audio with the engine's mixer on the desktop, a null backend
// that keeps play state and clip time in tests and the simulator.
#pragma once

#include <cstdint>

namespace engine {

struct AudioClip;

class AudioBackend {
 public:
  using SourceId = uint32_t;
  virtual ~AudioBackend() = default;
  virtual SourceId CreateSource() = 0;
  virtual void DestroySource(SourceId id) = 0;
  virtual void SetClip(SourceId id, const AudioClip* clip) = 0;
  // Starts the source's clip from the beginning.
  virtual void Play(SourceId id) = 0;
  virtual void Stop(SourceId id) = 0;
  virtual void Pause(SourceId id) = 0;
  // Plays `clip` once on the source, mixed over whatever the source plays.
  virtual void PlayOneShot(SourceId id, const AudioClip* clip, float volumeScale) = 0;
  virtual void SetLoop(SourceId id, bool loop) = 0;
  virtual void SetVolume(SourceId id, float volume) = 0;
  virtual void SetPitch(SourceId id, float pitch) = 0;
  // True exactly while the source's own clip plays (one-shots do not count).
  virtual bool IsPlaying(SourceId id) const = 0;
  // Seconds into the source's clip.
  virtual double PlayPosition(SourceId id) const = 0;
  // Moves playback on by `seconds` of real time; the world calls it once per frame.
  virtual void Advance(double seconds) = 0;
};

}  // namespace engine
