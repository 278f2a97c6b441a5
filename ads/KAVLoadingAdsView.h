// A loading overlay that can precede an interstitial; a scene may wire its two entry points to
// controls (the game itself uses AdAssignment's overlay).
#pragma once

#include "engine/Component.h"
#include "engine/Delegate.h"

class KAVLoadingAdsView : public engine::Component {
  ENGINE_COMPONENT(KAVLoadingAdsView, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:
  using Callback = engine::Delegate<void()>;
  engine::Ref<engine::GameObject> obj_LoadingAds;

  void Show(Callback callback_LoadingComplete, bool showInterstitialDefault);
  void ShowLoadingViewAds(Callback callback_LoadingComplete, bool showInterstitialDefault);
  void Hide();
  bool Shown() const;

  void Awake() override;
  void Start() override { Hide(); }
  void Fields(engine::FieldVisitor& v) override { v("obj_LoadingAds", obj_LoadingAds); }

 private:
  engine::Routine IEnumShow(Callback callback, bool showInterstitialDefault);
  engine::Routine IEnumShowLoadingViewAds(Callback callback, bool showInterstitialDefault);
  engine::RoutineHandle show_, showLoadingViewAds_;
};
