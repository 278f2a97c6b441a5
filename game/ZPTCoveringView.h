// The base of the game's screens that cover the HUD: while one is shown, idle time does not
// count (it holds the countdown under its own type name).
#pragma once

#include "ads/IdleHolds.h"
#include "kav/KAVView.h"

class ZPTCoveringView : public KAVView {
  ENGINE_COMPONENT(ZPTCoveringView, KAVView)

 public:
  // Subclasses extend these and call them.
  void OnDestroy() override {
    idleHold_.Release();
    KAVView::OnDestroy();
  }

 protected:
  using KAVView::Hide;
  // The view's show, then the hold.
  void Show() override {
    KAVView::Show();
    // Type names live in the type registry for the whole process, longer than any world.
    idleHold_ = ads::IdleHolds::Of(world()).Take(GetType().name.c_str());
  }
  // The hold goes, then the view's hide.
  void Hide() override {
    idleHold_.Release();
    KAVView::Hide();
  }

 private:
  ads::IdleHold idleHold_;  // while shown
};
