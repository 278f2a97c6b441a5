// Play-state bookkeeping of the null audio backend.
#include "engine/NullAudioBackend.h"

#include <cmath>

#include "engine/Assets.h"
#include "engine/Haptics.h"
#include "engine/Log.h"

namespace engine {

AudioBackend::SourceId NullAudioBackend::CreateSource() {
  SourceId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<SourceId>(sources_.size());
    sources_.emplace_back();
  }
  sources_[id] = Source{};
  sources_[id].alive = true;
  return id;
}

void NullAudioBackend::DestroySource(SourceId id) {
  if (Source* s = Find(id)) {
    s->alive = false;
    free_.push_back(id);
  }
}

void NullAudioBackend::SetClip(SourceId id, const AudioClip* clip) {
  if (Source* s = Find(id)) {
    s->clip = clip;
    s->playing = false;
    s->position = 0;
  }
}

void NullAudioBackend::Play(SourceId id) {
  if (Source* s = Find(id)) {
    s->position = 0;
    s->paused = false;
    s->playing = s->clip != nullptr;
  }
}

void NullAudioBackend::Stop(SourceId id) {
  if (Source* s = Find(id)) {
    s->playing = false;
    s->paused = false;
    s->position = 0;
  }
}

void NullAudioBackend::Pause(SourceId id) {
  if (Source* s = Find(id); s && s->playing) {
    s->playing = false;
    s->paused = true;
  }
}

void NullAudioBackend::PlayOneShot(SourceId id, const AudioClip* clip, float) {
  if (Source* s = Find(id); s && clip) ++s->oneShots;
}

void NullAudioBackend::SetLoop(SourceId id, bool loop) {
  if (Source* s = Find(id)) s->loop = loop;
}
void NullAudioBackend::SetVolume(SourceId id, float v) {
  if (Source* s = Find(id)) s->volume = v;
}
void NullAudioBackend::SetPitch(SourceId id, float p) {
  if (Source* s = Find(id)) s->pitch = p;
}
bool NullAudioBackend::IsPlaying(SourceId id) const {
  const Source* s = Get(id);
  return s && s->playing;
}
double NullAudioBackend::PlayPosition(SourceId id) const {
  const Source* s = Get(id);
  return s ? s->position : 0;
}

void NullAudioBackend::Advance(double seconds) {
  for (auto& s : sources_) {
    if (!s.alive || !s.playing || !s.clip) continue;
    s.position += seconds * std::fabs(s.pitch);
    double len = s.clip->length;
    if (len <= 0) {
      s.playing = s.loop;
      s.position = 0;
    } else if (s.position >= len) {
      if (s.loop) {
        s.position = std::fmod(s.position, len);
      } else {
        s.playing = false;
        s.position = 0;
      }
    }
  }
}

void LogHaptics::Vibrate() {
  ++count;
  Log::Info("Vibrate");
}
void LogHaptics::Vibrate(int64_t ms) {
  ++count;
  Log::Info("Vibrate " + std::to_string(ms) + " ms");
}

}  // namespace engine
