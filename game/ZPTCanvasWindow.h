// The game's only window and the owner of navigation: the start-up sequence (loading screen,
// HUD, then an interlude), every screen the HUD opens with its callbacks wired, the interlude
// drawn after a screen closes, and the new-skin offer.
#pragma once

#include "ads/IdleHolds.h"
#include "engine/Routine.h"
#include "kav/KAVWindow.h"

class ZPTCanvasWindow : public KAVWindow {
  ENGINE_COMPONENT(ZPTCanvasWindow, KAVWindow)

 public:
  // Every screen this window opens, by view name (the registry needs a row for each).
  static constexpr const char* kScreens[] = {"ZPTLoadingView", "ZPTInGameView",    "ZPTClickPowerView",   "ZPTSkinView",
                                             "ZPTSettingView", "ZPTNativeAdsView", "ZPTNewSkinRewardView"};

  // Called once by the game controller before the first frame: opens the loading screen.
  void Init() override { ShowLoadingView(); }
  // Opens the offer of the twelfth skin for a rewarded video.
  void ShowNewSkinRewardView();

  // Held from the end of loading until the start-up interlude opens.
  static constexpr const char kHoldStartUpInterlude[] = "startUpInterlude";

 private:
  void ShowLoadingView();
  void ShowInGameView();
  void ShowClickPowerView();
  void ShowSkinView();
  void ShowSettingView();
  // One time in five, the interlude 2 s later.
  void RandomShowNativeAdsView();
  // The interlude 2 s from now, replacing one still waiting (the start-up one included), so that
  // at most one is ever on its way; `hold` is kept until it opens.
  void StartInterlude(ads::IdleHold hold);
  engine::Routine IEnumShowNativeAdsView(ads::IdleHold hold);
  // Opens the interlude unless one is already open.
  void ShowNativeAdsView();

  engine::RoutineHandle routineShowNativeAdsView;  // the interlude on its way, if any
  const engine::WaitSeconds waitInterlude{2.0f};
};
