// The sources of an audio backend and their play state, kept the same way by every backend (the
// mixer, the null backend): ids handed out and reused, and per source the clip, the play, pause
// and loop flags, volume, pitch and position, with the rules that change them.
#pragma once

#include <vector>

#include "engine/AudioBackend.h"

namespace engine {

struct AudioSourceState {
  const AudioClip* clip = nullptr;
  bool playing = false;  // the source's own clip plays (one-shots do not count)
  bool paused = false;
  bool loop = false;
  float volume = 1;  // 0 to 1
  float pitch = 1;   // 0 to 8; the sign of a pitch set is dropped
  double position = 0;  // into the clip, in the backend's unit (seconds, or clip frames)
  int oneShots = 0;     // one-shots started on this source

  // The clip played to its end without loop: the source stops at its start.
  void Ended() {
    playing = false;
    position = 0;
  }
};

class AudioSourceTable {
 public:
  using SourceId = AudioBackend::SourceId;

  SourceId Create();
  // False when `id` names no live source.
  bool Destroy(SourceId id);
  // An unknown id is ignored by every call below, as the backend interface asks.
  void SetClip(SourceId id, const AudioClip* clip);
  void Play(SourceId id);
  void Stop(SourceId id);
  void Pause(SourceId id);
  // Counts a one-shot on the source; false (nothing to play) without a live source or a clip.
  bool OneShot(SourceId id, const AudioClip* clip);
  void SetLoop(SourceId id, bool loop);
  // Out-of-range values are clamped; NaN reads as silence, and as pitch 1.
  void SetVolume(SourceId id, float volume);
  void SetPitch(SourceId id, float pitch);
  bool IsPlaying(SourceId id) const;

  AudioSourceState* Find(SourceId id) { return id < slots_.size() && slots_[id].alive ? &slots_[id].state : nullptr; }
  const AudioSourceState* Get(SourceId id) const {
    return id < slots_.size() && slots_[id].alive ? &slots_[id].state : nullptr;
  }
  // Calls f(state) for every live source whose clip plays.
  template <class F>
  void ForEachPlaying(F&& f) {
    for (Slot& s : slots_)
      if (s.alive && s.state.playing && s.state.clip) f(s.state);
  }

 private:
  struct Slot {
    bool alive = false;
    AudioSourceState state;
  };
  std::vector<Slot> slots_;
  std::vector<SourceId> free_;
};

}  // namespace engine
