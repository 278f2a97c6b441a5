// The settings screen's sliders and gauges.
#include "game/ZPTSettingView.h"

#include "engine/World.h"
#include "game/ZPTAds.h"
#include "game/ZPTRequire.h"
#include "kav/KAVNumber.h"
#include "kav/KAVSoundManagement.h"

// Keeps two sliders, their gauges and the optional percentage texts in step with the sound
// manager's volumes. Moving a slider writes the volume, and the volume's observer draws the
// slider, gauge and text from it, so a change made elsewhere shows here too.
void ZPTSettingView::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("btn_Back", btn_Back, engine::Required);
  v("slider_Music", slider_Music, engine::Required);
  v("slider_Sound", slider_Sound, engine::Required);
  v("img_Music", img_Music, engine::Required);
  v("img_Sound", img_Sound, engine::Required);
  v("txt_Music", txt_Music);
  v("txt_Sound", txt_Sound);
}

void ZPTSettingView::Init() {
  Listen(btn_Back->Callback_OnClick, engine::Bind(this, &ZPTSettingView::BindingBack));
  if (auto* sound = game::RequireInstance<KAVSoundManagement>(this, "the sliders neither show nor set the volumes")) {
    Listen(sound->KAVMusicVolume.Binding(engine::Bind(this, &ZPTSettingView::BindingMusicVolume)));
    Listen(sound->KAVSoundVolume.Binding(engine::Bind(this, &ZPTSettingView::BindingSoundVolume)));
  }
  slider_Music->onValueChanged.AddListener(engine::Bind(this, &ZPTSettingView::MusicVolume));
  slider_Sound->onValueChanged.AddListener(engine::Bind(this, &ZPTSettingView::SoundVolume));
}

void ZPTSettingView::BindingBack() {
  // The delegate may be unset, in which case a press on the back button does nothing.
  if (callback_Back) callback_Back();
}

void ZPTSettingView::BindingMusicVolume(float value) {
  slider_Music->SetValue(value);
  // The volume serves directly as the fill fraction, so 0.5 fills half the gauge.
  img_Music->fillAmount = value;
  if (txt_Music) txt_Music->SetText(KAVNumber::FormatPercent(value, 1));
}

void ZPTSettingView::BindingSoundVolume(float value) {
  slider_Sound->SetValue(value);
  img_Sound->fillAmount = value;
  if (txt_Sound) txt_Sound->SetText(KAVNumber::FormatPercent(value, 1));
}

void ZPTSettingView::MusicVolume(float value) {
  // The manager is looked up at each change and not kept from Init, so its absence costs an error
  // line instead of a stale pointer.
  if (auto* sound = game::RequireInstance<KAVSoundManagement>(this, "the music volume is not changed"))
    sound->KAVMusicVolume.Set(value, true);
}
void ZPTSettingView::SoundVolume(float value) {
  // The slider does not touch its gauge itself: moved to 0.3, it stores 0.3 here, and
  // BindingSoundVolume then fills the gauge to 0.3.
  if (auto* sound = game::RequireInstance<KAVSoundManagement>(this, "the sound volume is not changed"))
    sound->KAVSoundVolume.Set(value, true);
}
