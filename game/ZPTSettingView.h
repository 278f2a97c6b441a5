// The settings screen: two sliders for the music and effect volumes, which are the sound
// manager's stored channel volumes; moving a slider stores and applies the value at once.
#pragma once

#include "engine/Delegate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "kav/KAVButton.h"
#include "engine/ui/Text.h"
#include "game/ZPTCoveringView.h"

class ZPTSettingView : public ZPTCoveringView {
  ENGINE_COMPONENT(ZPTSettingView, ZPTCoveringView)

 public:
  ZPTSettingView() : ZPTCoveringView(/*adWhenClosed=*/true) {}
  engine::Ref<KAVButton> btn_Back;
  engine::Ref<engine::Slider> slider_Music;
  engine::Ref<engine::Slider> slider_Sound;
  engine::Ref<engine::Image> img_Music;  // gauges drawn by fill fraction
  engine::Ref<engine::Image> img_Sound;
  // Optional: the volumes as percentages beside the sliders.
  engine::Ref<engine::Text> txt_Music;
  engine::Ref<engine::Text> txt_Sound;
  engine::Delegate<void()> callback_Back;  // set by the canvas window

  // Binds the back button, observes both volumes (filling the sliders before they have
  // listeners, so nothing is stored), then listens to the sliders.
  void Init() override;
  // Slider listeners: store the volume and tell its observers.
  void MusicVolume(float value);
  void SoundVolume(float value);
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  void Fields(engine::FieldVisitor& v) override;

 protected:
  using KAVView::Hide;

 private:
  void BindingBack();
  // Each writes the value back into its slider; a slider set to the value it holds reports no
  // change, which ends the round trip after one pass.
  void BindingMusicVolume(float value);
  void BindingSoundVolume(float value);
};
