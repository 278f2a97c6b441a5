// The first screen of every launch: a bar and a percentage that fill over a fixed 5 seconds of
// frame time, then one completion callback.
#pragma once

#include "engine/Delegate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ZPTCoveringView.h"

class ZPTLoadingView : public ZPTCoveringView {
  ENGINE_COMPONENT(ZPTLoadingView, ZPTCoveringView)

 public:
  // Set by the canvas window; runs once, inside the frame in which the bar fills.
  engine::Delegate<void()> callback_LoadingComplete;
  engine::Ref<engine::Image> img_BG;
  engine::Ref<engine::Image> img_Logo;
  engine::Ref<engine::Text> loadingText;
  engine::Ref<engine::Image> loadingBar;  // drawn by fill fraction

  void Init() override {}
  using KAVView::Back;
  void Back() override { KAVView::Back(); }
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

  bool IsLoadingComplete() const { return isLoadingComplete; }

 protected:
  using KAVView::Hide;
  // Restarts the bar from 0 and holds the idle countdown off.
  void Show() override;

 private:
  void ShowLoading();
  bool isLoadingComplete = false;
  float loadingTime = 0;
  const float loadingDuration = 5;
};
