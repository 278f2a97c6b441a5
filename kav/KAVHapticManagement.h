// The vibration setting (persisted, on by default) and vibration calls that honour it.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/StoredKey.h"
#include "kav/KAVLiveData.h"

class KAVHapticManagement : public engine::Component {
  ENGINE_COMPONENT(KAVHapticManagement, engine::Component)
  ENGINE_INSTANCE(LastWins)

 public:
  KAVHapticManagement();


  // Stored as the integer 1 (on) or 0 (off) under its name; any other stored value is reported
  // and reads as off (missing, it reads as on).
  KAVLiveData<bool> KAVHaptic;
  // The setting's stored key; the values it is read from as they are, which are all a save
  // import accepts.
  static constexpr engine::StoredKey kStored = engine::StoredKey::Int("KAVHaptic", 0, 1, "1 on, 0 off");
  static std::span<const engine::StoredKey> StoredKeys() { return {&kStored, 1}; }
  static bool IsStoredSetting(int64_t stored) { return kStored.Holds(stored); }

  // Reads the setting and binds to it (the binding runs at once).
  void Start() override;

  // Observer of the setting; logs every change it is told.
  void BindingHaptic(bool value);
  // One vibration of the platform's default length, if enabled.
  void Vibrate();
  // One vibration of `milliseconds`, if enabled.
  void VibrateCustom(int64_t milliseconds);
  bool IsHapticEnabled() const { return hapticEnabled; }
  // Changes, stores and announces the setting.
  void SetHapticEnabled(bool enabled);

 private:
  bool Load(KAVLiveData<bool>& d);
  bool hapticEnabled = true;
};
