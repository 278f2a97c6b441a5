// The play-state rules of audio sources, shared by the backends.
#include "engine/AudioSources.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Hands out source ids as indexes into slots_ and applies play-state changes to the slot found.
// Find gives null for an id that is out of range or not alive, which turns calls on it into
// no-ops. The id freed last is reused first, so none may be kept after Destroy: it can come to
// name a different source.
AudioSourceTable::SourceId AudioSourceTable::Create() {
  SourceId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<SourceId>(slots_.size());
    slots_.emplace_back();
  }
  // Overwrites the whole slot, so a reused id starts with default settings instead of its former
  // owner's.
  slots_[id] = Slot{true, {}};
  return id;
}

bool AudioSourceTable::Destroy(SourceId id) {
  // A second Destroy of a freed id stops here; otherwise free_ would hold it twice and two sources
  // could share it.
  if (!Find(id)) return false;
  slots_[id].alive = false;
  free_.push_back(id);
  return true;
}

void AudioSourceTable::SetClip(SourceId id, const AudioClip* clip) {
  if (AudioSourceState* s = Find(id)) {
    s->clip = clip;
    s->playing = false;
    s->position = 0;
  }
}

void AudioSourceTable::Play(SourceId id) {
  if (AudioSourceState* s = Find(id)) {
    s->position = 0;
    s->paused = false;
    s->playing = s->clip != nullptr;
  }
}

void AudioSourceTable::Stop(SourceId id) {
  if (AudioSourceState* s = Find(id)) {
    s->playing = false;
    s->paused = false;
    s->position = 0;
  }
}

void AudioSourceTable::Pause(SourceId id) {
  if (AudioSourceState* s = Find(id); s && s->playing) {
    s->playing = false;
    s->paused = true;
  }
}

bool AudioSourceTable::OneShot(SourceId id, const AudioClip* clip) {
  AudioSourceState* s = Find(id);
  if (!s || !clip) return false;
  ++s->oneShots;
  return true;
}

void AudioSourceTable::SetLoop(SourceId id, bool loop) {
  if (AudioSourceState* s = Find(id)) s->loop = loop;
}

void AudioSourceTable::SetVolume(SourceId id, float volume) {
  if (AudioSourceState* s = Find(id)) s->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSourceTable::SetPitch(SourceId id, float pitch) {
  // Infinity is treated like NaN. A pitch of -1.5 becomes 1.5, and 20 becomes 8.
  if (AudioSourceState* s = Find(id)) s->pitch = std::isfinite(pitch) ? std::clamp(std::fabs(pitch), 0.0f, 8.0f) : 1.0f;
}

bool AudioSourceTable::IsPlaying(SourceId id) const {
  const AudioSourceState* s = Get(id);
  return s && s->playing;
}

}  // namespace engine
