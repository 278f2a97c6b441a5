// The vibration setting (persisted, on by default) and vibration calls that honour it.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"
#include "kav/KAVLiveData.h"

class KAVHapticManagement : public engine::Component {
  ENGINE_COMPONENT(KAVHapticManagement, engine::Component)
  ENGINE_INSTANCE(LastWins)

 public:
  KAVHapticManagement();


  // Stored as the integer 1 (on) or 0 (off) under its name; any other stored value is reported
  // and reads as off (missing, it reads as on).
  KAVLiveData<bool> KAVHaptic;
  // The stored values the setting is read from as they are; a save import accepts only these.
  static bool IsStoredSetting(int64_t stored) { return stored == 0 || stored == 1; }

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
