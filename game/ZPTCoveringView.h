// The base of the game's screens that cover the HUD: while one is shown, idle time does not
// count (it holds the countdown under its own type name). Those the player closes to go back
// to play (powers, skins, settings) request a paced interstitial behind the loading overlay as
// they close.
#pragma once

#include "ads/IdleHolds.h"
#include "game/ZPTAds.h"
#include "kav/KAVView.h"

class ZPTCoveringView : public KAVView {
  ENGINE_COMPONENT(ZPTCoveringView, KAVView)

 public:
  ZPTCoveringView() = default;

  // Subclasses extend these and call them.
  void OnDestroy() override {
    idleHold_.Release();
    KAVView::OnDestroy();
  }

 protected:
  // `adWhenClosed`: closing shows the loading overlay and a paced interstitial.
  explicit ZPTCoveringView(bool adWhenClosed) : adWhenClosed_(adWhenClosed) {}

  using KAVView::Hide;
  // The view's show, then the hold.
  void Show() override {
    KAVView::Show();
    // Type names live in the type registry for the whole process, longer than any world.
    idleHold_ = ads::IdleHolds::Of(world()).Take(GetType().name.c_str());
  }
  // The loading overlay and a paced interstitial when asked for, the hold given back, then the
  // view's hide.
  void Hide() override {
    if (adWhenClosed_) ZPTAds::ShowLoadingInterstitialAds(world(), nullptr);
    idleHold_.Release();
    KAVView::Hide();
  }

 private:
  bool adWhenClosed_ = false;
  ads::IdleHold idleHold_;  // while shown
};
