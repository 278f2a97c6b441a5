// The sound manager: per-row sources, the two volume settings, and playback by row name.
#include "kav/KAVSoundManagement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"

namespace {

// Writes under data.name, the same key LoadFloat reads, so a saved volume is found again on the
// next load.
void SaveFloat(engine::PreferenceStore& prefs, KAVLiveData<float>& data) { prefs.SetFloat(data.name, data.Get()); }
// A volume the settings slider cannot produce (outside 0 to 1, infinite, NaN) is reported and
// the nearest volume used; NaN has none, so it gets the default.
float LoadFloat(engine::PreferenceStore& prefs, KAVLiveData<float>& data) {
  constexpr float kDefault = 1.0f;
  float stored = prefs.GetFloat(data.name, kDefault);
  // Both comparisons in IsVolume are false for NaN, so NaN falls through to the handling below.
  if (KAVSoundManagement::IsVolume(stored)) return stored;
  // NaN is tested first because std::clamp would hand it back unchanged. A stored 1.7 gives 1,
  // -0.2 gives 0 and NaN gives 1.
  float used = std::isnan(stored) ? kDefault : std::clamp(stored, 0.0f, 1.0f);
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, stored);
  // In-range values have already returned, so `used` is exactly 0 or 1 here and the two literals
  // cover both cases.
  engine::Log::Error("Stored \"" + data.name + "\" holds " + std::string(buf, static_cast<size_t>(end - buf)) +
                     ", but a volume lies between 0 and 1; using " + (used == 0.0f ? "0" : "1"));
  return used;
}

}  // namespace

// The lambdas hold `this` and ask for world() when they are called. The indices follow the order
// of kStored: effects first, then music.
KAVSoundManagement::KAVSoundManagement()
    : KAVSoundVolume(
          std::string(kStored[0].key), [this](KAVLiveData<float>& d) { SaveFloat(world().prefs(), d); },
          [this](KAVLiveData<float>& d) { return LoadFloat(world().prefs(), d); }),
      KAVMusicVolume(
          std::string(kStored[1].key), [this](KAVLiveData<float>& d) { SaveFloat(world().prefs(), d); },
          [this](KAVLiveData<float>& d) { return LoadFloat(world().prefs(), d); }) {}

// Relies on `sounds` keeping its size afterwards, since soundsBG stores raw pointers to its
// elements. The volumes used here are the members' current values; Start later replaces them with
// the stored settings.
void KAVSoundManagement::Awake() {
  soundsBG.clear();
  for (KAVSound& s : sounds) {
    // Configured before it is attached: its OnEnable then sees the row's playAwake, so a row
    // that must wait for a call never starts by itself.
    auto source = std::make_unique<engine::AudioSource>();
    source->SetClip(s.clip);
    source->SetLoop(s.loop);
    source->SetVolume(s.loop ? backgroundVolume : volume);
    source->playOnAwake = s.playAwake;
    // The object takes ownership of the source; the row keeps only a Ref to it.
    s.source = static_cast<engine::AudioSource*>(gameObject()->AddComponentInstance(std::move(source)));
    if (s.loop) soundsBG.push_back(&s);
  }
  // The guard keeps the random pick from indexing an empty list. The pick does not look at
  // playAwake, so the chosen row starts even when that flag is off.
  if (!soundsBG.empty()) {
    KAVSound* music = soundsBG[static_cast<size_t>(world().random().Range(0, static_cast<int>(soundsBG.size())))];
    if (engine::AudioSource* src = music->source.get()) {
      src->SetVolume(backgroundVolume);
      src->Play();
    }
  }
}

// Each binding walks the rows' sources, so this has to come after Awake has made them.
void KAVSoundManagement::Start() {
  Listen(KAVSoundVolume.Binding(engine::Bind(this, &KAVSoundManagement::BindingVolume)));
  Listen(KAVMusicVolume.Binding(engine::Bind(this, &KAVSoundManagement::BindingBackgroundVolume)));
}

void KAVSoundManagement::BindingVolume(float value) {
  volume = value;
  // The row's own loop flag picks the channel, not the source's. A non-looping row started through
  // PlayBGSound therefore still follows the effect volume.
  for (KAVSound& s : sounds)
    if (!s.loop && s.source) s.source->SetVolume(value);
}

void KAVSoundManagement::BindingBackgroundVolume(float value) {
  backgroundVolume = value;
  for (KAVSound& s : sounds)
    if (s.loop && s.source) s.source->SetVolume(value);
}

// Returns a pointer into `sounds`, or null when no row has the name.
KAVSound* KAVSoundManagement::Find(const std::string& name) {
  for (KAVSound& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

const engine::AudioClip* KAVSoundManagement::PickClip(const KAVSound& sound) {
  if (sound.clips.empty()) return nullptr;
  return sound.clips[static_cast<size_t>(world().random().Range(0, static_cast<int>(sound.clips.size())))];
}

void KAVSoundManagement::Play(const std::string& name) {
  KAVSound* s = Find(name);
  if (!s) {
    engine::Log::Warning("Sound: " + name + " is not found");
    return;
  }
  engine::AudioSource* src = s->source.get();
  // A row without a live source is skipped silently; only an unknown name is warned about.
  if (!src) return;
  if (s->random) {
    if (const engine::AudioClip* c = PickClip(*s)) src->PlayOneShot(c);
    return;
  }
  src->Play();
}

void KAVSoundManagement::Stop(const std::string& name) {
  KAVSound* s = Find(name);
  if (!s) {
    engine::Log::Warning("Sound: " + name + " is not found");
    return;
  }
  if (s->source) s->source->Stop();
}

void KAVSoundManagement::PlayOneShot(const std::string& name) {
  KAVSound* s = Find(name);
  if (!s || !s->source) return;
  s->source->PlayOneShot(s->random ? PickClip(*s) : s->clip);
}

void KAVSoundManagement::PlayOneShot(const std::string& name, float deltaVolume) {
  engine::Log::Info("PlayOneShot: " + name);
  KAVSound* s = Find(name);
  if (!s || !s->source) return;
  // Returns before the pitch change, which matches sources by the row's `clip` and not by the
  // entries of `clips`.
  if (s->random) {
    s->source->PlayOneShot(PickClip(*s));
    return;
  }
  s->source->PlayOneShot(s->clip);
  ChangeVolume(name, deltaVolume);
}

bool KAVSoundManagement::IsSoundPlaying(const std::string& name) {
  KAVSound* s = Find(name);
  return s && s->source && s->source->isPlaying();
}

void KAVSoundManagement::PlayBGSound(const std::string& name) {
  KAVSound* s = Find(name);
  if (!s || !s->source) return;
  if (s->random) {
    s->source->PlayOneShot(PickClip(*s));
    return;
  }
  // Changes the source only and lasts until StopSound clears it. Stop leaves it set, so a later
  // Play loops again.
  s->source->SetLoop(true);
  s->source->Play();
}

void KAVSoundManagement::PauseSound(const std::string& name) {
  KAVSound* s = Find(name);
  if (s && s->source) s->source->Pause();
}

void KAVSoundManagement::StopSound(const std::string& name) {
  KAVSound* s = Find(name);
  if (!s || !s->source) return;
  // This also affects rows marked as looping: after StopSound, Play runs their clip once, until
  // PlayBGSound sets the flag again.
  if (s->source->loop()) s->source->SetLoop(false);
  s->source->Stop();
}

void KAVSoundManagement::AddAudioSourceAndPlay(const std::string& name) {
  KAVSound* s = Find(name);
  if (!s) return;
  // The new source is not stored in the row, so Stop, StopSound and the volume bindings do not
  // reach it; the pitch changes do.
  auto* src = gameObject()->AddComponent<engine::AudioSource>();
  src->SetClip(s->clip);
  src->Play();
}

template <class F>
void KAVSoundManagement::ForEachSourceOfRow(const std::string& soundName, F&& f) {
  // There is no break in the loop, so the last row with the name decides, whereas Find takes the
  // first. Matching by clip name means rows that share a clip are changed together.
  std::string clipName;
  for (const KAVSound& s : sounds)
    if (s.name == soundName) clipName = s.clip ? s.clip->name : std::string();
  // `f` runs while the component list is being walked, so it must not add or remove components on
  // this object.
  for (const auto& c : gameObject()->components()) {
    auto* src = dynamic_cast<engine::AudioSource*>(c.get());
    if (src && src->IsAlive() && src->clip() && src->clip()->name == clipName) f(*src);
  }
}

// Repeated calls add up: from pitch 1, two calls with 0.1 give 1.2.
void KAVSoundManagement::ChangeVolume(const std::string& soundName, float delta) {
  ForEachSourceOfRow(soundName, [delta](engine::AudioSource& src) { src.SetPitch(src.pitch() + delta); });
}

void KAVSoundManagement::SetVolume(const std::string& soundName, float value) {
  ForEachSourceOfRow(soundName, [value](engine::AudioSource& src) { src.SetPitch(value); });
}

void KAVSoundManagement::ConfigVolume(bool value) {
  for (KAVSound& s : sounds)
    if (s.source) s.source->SetVolume(value ? 1.0f : 0.0f);
}
