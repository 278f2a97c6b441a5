// The game's only window and the owner of navigation: the start-up sequence (loading screen,
// HUD, then an interlude), every screen the HUD opens with its callbacks wired, the interlude
// drawn after a screen closes, and the new-skin offer.
#pragma once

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

 private:
  void ShowLoadingView();
  void ShowInGameView();
  void ShowClickPowerView();
  void ShowSkinView();
  void ShowSettingView();
  // One time in five, the interlude 2 s later (a newer draw replaces a waiting one).
  void RandomShowNativeAdsView();
  engine::Routine IEnumShowNativeAdsView();
  void ShowNativeAdsView();

  engine::RoutineHandle routineShowNativeAdsView;
  const engine::WaitSeconds waitInterlude{2.0f};
};
