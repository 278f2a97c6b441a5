// The sound table's player: one audio source per row on its own object, the effect and music
// volumes as persisted settings, and play/stop by row name.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/StoredKey.h"
#include "kav/KAVLiveData.h"
#include "kav/KAVMono.h"
#include "kav/KAVSound.h"

class KAVSoundManagement : public KAVMono {
  ENGINE_COMPONENT(KAVSoundManagement, KAVMono)
  ENGINE_INSTANCE(LastWins)

 public:
  KAVSoundManagement();

  // Editor-set; rows are looked up by exact name, first match. Not resized after creation.
  std::vector<KAVSound> sounds;


  // Effect (non-looping rows) and music (looping rows) volume, 0..1, stored under their names.
  KAVLiveData<float> KAVSoundVolume;
  KAVLiveData<float> KAVMusicVolume;
  // A volume the settings slider can produce, which a stored one must be to be used as it is (NaN
  // is none); a save import accepts only these.
  static bool IsVolume(double volume) { return volume >= 0.0 && volume <= 1.0; }
  // The two settings' stored keys: effects, then music.
  static constexpr std::array<engine::StoredKey, 2> kStored = {
      engine::StoredKey::Float("KAVSoundVolume", &IsVolume, "a volume is 0 to 1"),
      engine::StoredKey::Float("KAVMusicVolume", &IsVolume, "a volume is 0 to 1")};
  static std::span<const engine::StoredKey> StoredKeys() { return kStored; }

  // Makes the rows' sources and starts one looping row, chosen uniformly, as the music.
  void Awake() override;
  // Binds the volume settings (each binding applies the stored value at once).
  void Start() override;
  void Fields(engine::FieldVisitor& v) override { v("sounds", sounds); }

  // Observers of the volume settings.
  void BindingVolume(float value);
  void BindingBackgroundVolume(float value);

  // Missing rows: a warning. A random row plays a chosen clip as a one-shot; else the row's
  // clip starts from the beginning.
  void Play(const std::string& name);
  void Stop(const std::string& name);
  // Missing rows: nothing.
  void PlayOneShot(const std::string& name);
  // Logs the call (also for a missing row); after a non-random row's one-shot, the pitch of
  // the sources with its clip moves by deltaVolume (see ChangeVolume).
  void PlayOneShot(const std::string& name, float deltaVolume);
  bool IsSoundPlaying(const std::string& name);
  // Starts the row looping from the beginning (a random row: a one-shot of a chosen clip).
  void PlayBGSound(const std::string& name);
  void PauseSound(const std::string& name);
  // Clears the row's loop flag, then stops it.
  void StopSound(const std::string& name);
  // A further source on this object with the row's clip, started now; it keeps default settings.
  void AddAudioSourceAndPlay(const std::string& name);
  // Despite the names, these two change PITCH: of every source on this object (added ones too)
  // whose clip has the name of the clip of the last row called soundName; sources without a
  // clip never match. ChangeVolume adds delta; SetVolume sets value.
  void ChangeVolume(const std::string& soundName, float delta);
  void SetVolume(const std::string& soundName, float value);
  // Every row's source at full (true) or zero (false) volume; the settings are left alone, so
  // the next change of a setting restores its channel.
  void ConfigVolume(bool value);

 private:
  KAVSound* Find(const std::string& name);
  const engine::AudioClip* PickClip(const KAVSound& sound);
  template <class F>
  void ForEachSourceOfRow(const std::string& soundName, F&& f);

  float volume = 1;
  float backgroundVolume = 1;
  // The looping rows, in table order (pointers into `sounds`).
  std::vector<KAVSound*> soundsBG;
};
