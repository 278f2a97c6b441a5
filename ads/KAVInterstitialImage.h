// The image interstitial: one ad-SDK interstitial loaded and shown outside the mediation package,
// for the idle sequence. Its open flag stays set while the ad is on screen and for 1 second after
// it closes, so that coming back from it does not chain an app-open ad.
#pragma once

#include <memory>
#include <string>

#include "ads/AdNetwork.h"
#include "ads/IdleHolds.h"
#include "engine/Component.h"
#include "engine/Delegate.h"

class KAVInterstitialImage : public engine::Component {
  ENGINE_COMPONENT(KAVInterstitialImage, engine::Component)

 public:
  static constexpr const char* kKeyword = "tap game";

  std::shared_ptr<ads::InterstitialAd> interstitialAd;
  bool isInterOpen = false;
  std::string idInterstitialImage;
  engine::Delegate<void()> pendingOnComplete;

  void Init() { LoadInterstitialAd(); }
  void LoadInterstitialAd();
  // True when the ad is being shown; otherwise `onComplete` has already run. Shows nothing while
  // another full-screen ad is open.
  bool ShowInterstitialAd(engine::Delegate<void()> onComplete);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Listens to the current ad's events, or stops listening to them; what is still subscribed
  // ends with the component.
  void Subscribe(bool on);
  void OnClicked();
  void OnClosed();
  void OnFailed(const ads::AdError& error);
  void Finish();
  engine::Routine ClearOpenFlag();
  engine::RoutineHandle openFlag_;
  ads::IdleHold adHold_;  // while the ad is on screen
  const engine::WaitSeconds wait1_{1.0f};
};
