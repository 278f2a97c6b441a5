// Ad orchestration: starts the mediation package and then the game's own ad components, shows
// paced interstitials (mediation and image) behind a 2-second loading overlay, rewarded videos
// with their fallbacks, keeps the adaptive banner on screen with a loop, and shows an app-open
// ad on returning to the foreground. Persists the time of the last counted full-screen ad.
// At most one full-screen ad is open at a time: every one it opens holds the idle countdown under
// ads::kHoldFullScreenAd until it closes, and none opens while another holds; the loading overlay
// holds under ads::kHoldLoadingOverlay and is never drawn while a full-screen ad is open.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "ads/AdNetwork.h"
#include "ads/IdleHolds.h"
#include "ads/RemoteSettings.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/StoredKey.h"

class DeviceChecker;

class AdAssignment : public engine::Component {
  ENGINE_COMPONENT(AdAssignment, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:
  using Callback = engine::Delegate<void()>;
  static constexpr const char* kLastTimeShowInterKey = "LastTimeShowInter";
  // The time of the last counted full-screen ad, stored in the text form of FormatLocalTime.
  static std::span<const engine::StoredKey> StoredKeys();

  // Local wall-clock time, seconds since 1970-01-01 00:00:00 of the local calendar.
  double lastTimeShowInter = 0;
  // Minimum seconds between counted full-screen ads: the world's RemoteSettings interval once
  // configuration has ended, RemoteSettings::kAdIntervalUntilReady before.
  int adInterval() const;
  bool isShowCollapseBanner = false;
  engine::Ref<DeviceChecker> deviceChecker;
  bool IsTesting = false;
  float timeShowBanner = 60;
  engine::Ref<engine::GameObject> obj_LoadingAds;

  void ShowInterstitial(const std::string& where, Callback onComplete);
  void ShowRewardedVideo(Callback onComplete, Callback onFail, const std::string& where);
  void ShowInterstitialImage(Callback onComplete);
  void ShowLoadingInterstitialAds(Callback onComplete);
  void ShowLoadingInterstitialImageAds(Callback onComplete);
  void ShowBanner();
  void SaveLastTimeShowInter();
  bool IsInterstitialAdReady() const;
  bool IsRewardedAdReady() const;
  void OnAppStateChanged(ads::AppState state);
  // Whether the emulator test of `deviceChecker` holds (false when there is none).
  bool IsEmulator() const;
  bool MediationReady() const;
  // A full-screen ad (mediation or image) is open.
  bool FullScreenAdOpen() const;

  // The stored text form of a local time: ISO 8601, whole seconds ("2026-12-23T12:04:41").
  static std::string FormatLocalTime(double localSeconds);
  static bool ParseLocalTime(const std::string& text, double& localSeconds);
  // The earliest date the text form holds (0001-01-01T00:00:00).
  static double EarliestLocalTime();

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  bool IsDue() const;
  bool ReviewMode() const { return !settings_ || settings_->isReviewApp; }
  double NowLocal() const;
  void OnMediationInitialized();
  // The overlay's hold lives in the routine: given back after 2 s, or when it is replaced.
  engine::Routine IEnumShowLoadingAds(ads::IdleHold overlay, Callback onComplete);
  engine::Routine IEnumShowLoadingImageAds(ads::IdleHold overlay, Callback onComplete);
  // The overlay shows while a loading routine holds it and no full-screen ad is open.
  void RefreshOverlay();
  // A hold for a full-screen ad about to open, for its closed callback to keep.
  std::shared_ptr<ads::IdleHold> FullScreenHold();
  engine::Routine LoopShowBanner();
  bool CollapseBannerGone() const { return !isShowCollapseBanner; }

  engine::RoutineHandle bannerLoop_, loadingRoutine_, loadingImageRoutine_;
  bool subscribed_ = false;
  ads::AdNetwork* network_ = nullptr;
  ads::IdleHolds* holds_ = nullptr;
  ads::RemoteSettings* settings_ = nullptr;  // the world's, from creation
};
