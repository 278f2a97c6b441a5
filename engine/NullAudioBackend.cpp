// Clip time of the null audio backend (its sources' play state is the shared table's).
#include "engine/NullAudioBackend.h"

#include <cmath>

#include "engine/Assets.h"
#include "engine/Haptics.h"
#include "engine/Log.h"

namespace engine {

double NullAudioBackend::PlayPosition(SourceId id) const {
  const Source* s = sources_.Get(id);
  return s ? s->position : 0;
}

void NullAudioBackend::Advance(double seconds) {
  sources_.ForEachPlaying([seconds](Source& s) {
    s.position += seconds * s.pitch;
    const double len = s.clip->length;
    if (len <= 0) {
      // Nothing to hear; a looping clip keeps "playing", a one-time clip ends at once.
      s.position = 0;
      if (!s.loop) s.Ended();
    } else if (s.position >= len) {
      if (s.loop) s.position = std::fmod(s.position, len);
      else s.Ended();
    }
  });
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
