// The haptic setting and the gate in front of the world's haptics service.
#include "kav/KAVHapticManagement.h"

#include <string>

#include "engine/Haptics.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"

KAVHapticManagement::KAVHapticManagement()
    : KAVHaptic(
          std::string(kStored.key), [this](KAVLiveData<bool>& d) { world().prefs().SetInt(d.name, d.Get() ? 1 : 0); },
          [this](KAVLiveData<bool>& d) { return Load(d); }) {}

bool KAVHapticManagement::Load(KAVLiveData<bool>& d) {
  int stored = world().prefs().GetInt(d.name, 1);
  if (IsStoredSetting(stored)) return stored == 1;
  // The setting is on exactly when 1 is stored: an unknown value must not start the motor.
  engine::Log::Error("Stored \"" + d.name + "\" holds " + std::to_string(stored) +
                     ", but the haptic setting is 1 (on) or 0 (off); reading it as off");
  return false;
}

void KAVHapticManagement::Start() {
  hapticEnabled = KAVHaptic.Get();
  Listen(KAVHaptic.Binding(engine::Bind(this, &KAVHapticManagement::BindingHaptic)));
}

void KAVHapticManagement::BindingHaptic(bool value) {
  hapticEnabled = value;
  engine::Log::Info(std::string("Haptic setting changed to: ") + (value ? "True" : "False"));
}

void KAVHapticManagement::Vibrate() {
  if (hapticEnabled) world().haptics().Vibrate();
}

void KAVHapticManagement::VibrateCustom(int64_t milliseconds) {
  if (hapticEnabled) world().haptics().Vibrate(milliseconds);
}

void KAVHapticManagement::SetHapticEnabled(bool enabled) {
  // Assigned directly so that the gate is right even before Start has bound the observer;
  // afterwards the notification merely repeats it.
  hapticEnabled = enabled;
  KAVHaptic.Set(enabled, true);
}
